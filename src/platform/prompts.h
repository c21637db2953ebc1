#pragma once
// Message boxes, questions, input, open and save dialogs.  Windows call them through
// CurrentPrompts(); tests install a scripted double.
#include <QString>
#include <optional>

class QWidget;

namespace tessaly {

enum class BoxIcon { None, Information, Warning, Stop, Question };

// The application title: caption of plain message boxes and of the error dialog.
inline const QString kAppTitle = QStringLiteral("Quillet");

class Prompts {
 public:
  virtual ~Prompts() = default;
  // Plain message box: OK button, no icon, caption "Quillet".
  virtual void Message(const QString& text) = 0;
  // The default error dialog: stop icon, caption "Quillet".
  virtual void ErrorDialog(const QString& text) = 0;
  // A notice with its own caption and icon ("提示", "Morvane提示" ...).
  virtual void Notice(const QString& caption, const QString& text, BoxIcon icon) = 0;
  // Yes/No question with the question icon, caption "询问"; true for Yes.
  virtual bool AskYesNo(const QString& text) = 0;
  // OK/Cancel confirmation (the grids' "Delete record?"); true for OK.
  virtual bool AskOkCancel(const QString& caption, const QString& text, BoxIcon icon) = 0;
  // Input box; nullopt when cancelled.
  virtual std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                          const QString& value) = 0;
  // File-save dialog; empty when cancelled.
  virtual QString SaveFileName(const QString& caption, const QString& folder, const QString& filter,
                               const QString& defaultSuffix) = 0;
  // File-open dialog for an existing file; empty when cancelled.
  virtual QString OpenFileName(const QString& caption, const QString& folder,
                               const QString& filter) = 0;
  // File-save dialog that takes an existing file without asking whether to
  // replace it (the worksheet export); by default the plain one.
  virtual QString SaveFileNameOverwriting(const QString& caption, const QString& folder,
                                          const QString& filter, const QString& defaultSuffix) {
    return SaveFileName(caption, folder, filter, defaultSuffix);
  }
};

// The prompts in use: the real dialogs unless a test installed its own.
Prompts& CurrentPrompts();
// Installs p (not owned); nullptr goes back to the real dialogs.
void InstallPrompts(Prompts* p);

// A failed input check: shows message in the plain message box, moves the
// focus to the offending box (when given) and ends the handler silently.
[[noreturn]] void StopWith(const QString& message, QWidget* focus = nullptr);

// The real dialogs over QMessageBox, QInputDialog and QFileDialog.
class WidgetPrompts : public Prompts {
 public:
  void Message(const QString& text) override;
  void ErrorDialog(const QString& text) override;
  void Notice(const QString& caption, const QString& text, BoxIcon icon) override;
  bool AskYesNo(const QString& text) override;
  bool AskOkCancel(const QString& caption, const QString& text, BoxIcon icon) override;
  std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                  const QString& value) override;
  QString SaveFileName(const QString& caption, const QString& folder, const QString& filter,
                       const QString& defaultSuffix) override;
  QString SaveFileNameOverwriting(const QString& caption, const QString& folder,
                                  const QString& filter, const QString& defaultSuffix) override;
  QString OpenFileName(const QString& caption, const QString& folder,
                       const QString& filter) override;
};

}  // namespace tessaly
