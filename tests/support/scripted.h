#pragma once
// Test doubles of the platform services: prompts that record every box and
// answer from a queue, and a shell that records what it was asked to open.
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <vector>

#include "platform/prompts.h"
#include "platform/shell.h"

namespace tessaly::test {

struct Box {
  QString kind;  // "message", "error", "notice", "yesno", "okcancel", "input", "save", "open"
  QString caption;
  QString text;
  BoxIcon icon = BoxIcon::None;
};

class ScriptedPrompts : public Prompts {
 public:
  ScriptedPrompts() { InstallPrompts(this); }
  ~ScriptedPrompts() override { InstallPrompts(nullptr); }

  // Answers for questions, input, open and save dialogs, taken in order: bool
  // for Yes/No and OK/Cancel, QString (or an invalid QVariant for Cancel) for
  // input, open and save.  An unanswered question gets No / Cancel.
  std::deque<QVariant> answers;
  std::vector<Box> boxes;
  // Runs when a box is shown, e.g. to act on a modal window opened meanwhile.
  std::function<void(const Box&)> onBox;

  void Message(const QString& text) override { Record({"message", kAppTitle, text}); }
  void ErrorDialog(const QString& text) override {
    Record({"error", kAppTitle, text, BoxIcon::Stop});
  }
  void Notice(const QString& caption, const QString& text, BoxIcon icon) override {
    Record({"notice", caption, text, icon});
  }
  bool AskYesNo(const QString& text) override {
    Record({"yesno", QStringLiteral("询问"), text, BoxIcon::Question});
    return Next().toBool();
  }
  bool AskOkCancel(const QString& caption, const QString& text, BoxIcon icon) override {
    Record({"okcancel", caption, text, icon});
    return Next().toBool();
  }
  std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                  const QString&) override {
    Record({"input", caption, prompt});
    QVariant v = Next();
    if (!v.isValid()) return std::nullopt;
    return v.toString();
  }
  QString SaveFileName(const QString& caption, const QString&, const QString&,
                       const QString&) override {
    Record({"save", caption, QString()});
    return Next().toString();
  }
  QString OpenFileName(const QString& caption, const QString&, const QString&) override {
    Record({"open", caption, QString()});
    return Next().toString();
  }

  // Texts of every box shown, in order.
  QStringList Texts() const {
    QStringList out;
    for (const auto& b : boxes) out << b.text;
    return out;
  }
  QString LastText() const { return boxes.empty() ? QString() : boxes.back().text; }
  void Clear() { boxes.clear(); }

 private:
  void Record(const Box& b) {
    boxes.push_back(b);
    if (onBox) onBox(b);
  }
  QVariant Next() {
    if (answers.empty()) return {};
    QVariant v = answers.front();
    answers.pop_front();
    return v;
  }
};

class RecordingShell : public Shell {
 public:
  RecordingShell() { InstallShell(this); }
  ~RecordingShell() override { InstallShell(nullptr); }
  QStringList folders, urls;
  bool opens = true;  // false: the machine has no file manager
  void OpenFolder(const QString& folder, std::function<void(bool opened)> then) override {
    folders << folder;
    if (then) then(opens);
  }
  void OpenUrl(const QString& url) override { urls << url; }
};

}  // namespace tessaly::test
