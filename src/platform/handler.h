#pragma once
// Handlers of the windows run inside RunHandler: a failed input check throws
// SilentStop after it has shown its message, and any other error is shown in
// the default error dialog.  No exception ever crosses Qt code.
#include <QString>
#include <functional>
#include <stdexcept>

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

// Shows text in the default error dialog (stop icon, application title, a
// full stop added when the text ends without one).
void ShowErrorDialog(const QString& text);

// Text of the current exception as the default error dialog shows it.
QString ErrorText(const std::exception& e);

}  // namespace tessaly
