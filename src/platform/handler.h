#pragma once
// Handlers of the windows run inside RunHandler: a failed input check throws
// SilentStop after it has shown its message, and any other error is shown in
// the default error dialog.  No exception ever crosses Qt code.
#include <QObject>
#include <QString>
#include <functional>
#include <stdexcept>
#include <type_traits>

namespace tessaly {

// Ends the running handler and every handler that "clicked" it, quietly.
struct SilentStop {};

// An error whose text the default error dialog shows.
class AppError : public std::runtime_error {
 public:
  explicit AppError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& Text() const { return text_; }

 private:
  QString text_;
};

// The platform's conversion error ("'x' is not a valid integer value" ...).
class EConvertError : public AppError {
 public:
  using AppError::AppError;
};

// Runs fn; SilentStop ends it quietly, any other exception is shown in the
// default error dialog.  Returns false when fn did not run to its end.
bool RunHandler(const std::function<void()>& fn);

// The one way a window wires a signal to its handler: the handler runs inside
// RunHandler, so a stop ends it quietly and an error reaches the default
// error dialog.  handler is a member function of receiver taking no
// arguments (Wire(ui.BitBtn1, &QPushButton::clicked, this,
// &TEntryPage::BitBtn1Click)), or a callable that names the handler it runs,
// taking the signal's arguments (a clicked title's section) or none.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection Wire(Sender* sender, Signal signal, Receiver* receiver, Handler handler) {
  if constexpr (std::is_member_function_pointer_v<Handler>) {
    return QObject::connect(sender, signal, receiver, [receiver, handler] {
      RunHandler([receiver, handler] { (receiver->*handler)(); });
    });
  } else {
    return QObject::connect(
        sender, signal, receiver,
        [handler]<typename... Args>(
            const Args&... args) requires std::is_invocable_v<const Handler&, const Args&...> {
          RunHandler([&] { handler(args...); });
        });
  }
}

// Shows text in the default error dialog (stop icon, application title, a
// full stop added when the text ends without one).
void ShowErrorDialog(const QString& text);

// Text of the current exception as the default error dialog shows it.
QString ErrorText(const std::exception& e);

}  // namespace tessaly
