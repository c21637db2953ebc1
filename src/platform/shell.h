#pragma once
// Opening folders and links in the desktop's own programs.
#include <QString>
#include <functional>

namespace tessaly {

class Shell {
 public:
  virtual ~Shell() = default;
  // Opens a new file-manager window on folder and tells then whether one
  // opened: false when none could (no file manager, no opener on the
  // machine).  The answer may come at once or later, when the opener ends;
  // the program goes on meanwhile.
  virtual void OpenFolder(const QString& folder, std::function<void(bool opened)> then) = 0;
  // Opens a web or chat link in its program.
  virtual void OpenUrl(const QString& url) = 0;
};

Shell& CurrentShell();
void InstallShell(Shell* s);  // nullptr: back to the desktop

// Opens folder after a file was written there; when it cannot be opened,
// tells the operator where the file is instead, also when the opener fails
// only after a while.
void OpenFolderOfWrittenFile(const QString& folder, const QString& file);

class DesktopShell : public Shell {
 public:
  // Runs xdg-open on the folder and watches it until it ends, without
  // waiting for it: an opener that is missing or cannot start means no
  // window at once; one that ends with a failure, however late, means no
  // window then.
  void OpenFolder(const QString& folder, std::function<void(bool opened)> then) override;
  void OpenUrl(const QString& url) override;
};

}  // namespace tessaly
