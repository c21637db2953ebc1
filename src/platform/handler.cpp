#include "platform/handler.h"

#include "platform/prompts.h"

namespace tessaly {

QString ErrorText(const std::exception& e) {
  if (auto* app = dynamic_cast<const AppError*>(&e)) return app->Text();
  return QString::fromUtf8(e.what());
}

void ShowErrorDialog(const QString& text) {
  QString shown = text;
  if (!shown.endsWith('.') && !shown.endsWith(QChar(0x3002))) shown += '.';
  CurrentPrompts().ErrorDialog(shown);
}

bool RunHandler(const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const SilentStop&) {
  } catch (const std::exception& e) {
    ShowErrorDialog(ErrorText(e));
  } catch (...) {
    ShowErrorDialog(QStringLiteral("Unknown error"));
  }
  return false;
}

}  // namespace tessaly
