#include "platform/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "platform/focus.h"
#include "platform/handler.h"

namespace tessaly {
namespace {

Prompts* installed = nullptr;

QMessageBox::Icon ToQt(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Stop: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

int ShowBox(const QString& caption, const QString& text, BoxIcon icon,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def) {
  QMessageBox box(ToQt(icon), caption, text, buttons, QApplication::activeWindow());
  box.setDefaultButton(def);
  return box.exec();
}

QString SaveDialog(const QString& caption, const QString& folder, const QString& filter,
                   const QString& defaultSuffix, bool askBeforeReplacing) {
  QFileDialog dialog(QApplication::activeWindow(), caption, folder, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !askBeforeReplacing);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace

Prompts& CurrentPrompts() {
  static WidgetPrompts real;
  return installed ? *installed : real;
}

void InstallPrompts(Prompts* p) { installed = p; }

void StopWith(const QString& message, QWidget* focus) {
  CurrentPrompts().Message(message);
  if (focus) FocusAndSelect(focus);
  throw SilentStop();
}

void WidgetPrompts::Message(const QString& text) {
  ShowBox(kAppTitle, text, BoxIcon::None, QMessageBox::Ok, QMessageBox::Ok);
}

void WidgetPrompts::ErrorDialog(const QString& text) {
  ShowBox(kAppTitle, text, BoxIcon::Stop, QMessageBox::Ok, QMessageBox::Ok);
}

void WidgetPrompts::Notice(const QString& caption, const QString& text, BoxIcon icon) {
  ShowBox(caption, text, icon, QMessageBox::Ok, QMessageBox::Ok);
}

bool WidgetPrompts::AskYesNo(const QString& text) {
  return ShowBox(QStringLiteral("询问"), text, BoxIcon::Question,
                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool WidgetPrompts::AskOkCancel(const QString& caption, const QString& text, BoxIcon icon) {
  return ShowBox(caption, text, icon, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
         QMessageBox::Ok;
}

std::optional<QString> WidgetPrompts::InputBox(const QString& caption, const QString& prompt,
                                               const QString& value) {
  bool ok = false;
  QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                       QLineEdit::Normal, value, &ok);
  if (!ok) return std::nullopt;
  return text;
}

QString WidgetPrompts::SaveFileName(const QString& caption, const QString& folder,
                                    const QString& filter, const QString& defaultSuffix) {
  return SaveDialog(caption, folder, filter, defaultSuffix, true);
}

QString WidgetPrompts::SaveFileNameOverwriting(const QString& caption, const QString& folder,
                                               const QString& filter,
                                               const QString& defaultSuffix) {
  return SaveDialog(caption, folder, filter, defaultSuffix, false);
}

QString WidgetPrompts::OpenFileName(const QString& caption, const QString& folder,
                                    const QString& filter) {
  QFileDialog dialog(QApplication::activeWindow(), caption, folder, filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace tessaly
