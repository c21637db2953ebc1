#pragma once
// Opening folders and links in the desktop's own programs.
#include <QString>

namespace tessaly {

class Shell {
 public:
  virtual ~Shell() = default;
  // Opens a new file-manager window on folder; false when none could be
  // opened (no file manager, no opener on the machine).
  virtual bool OpenFolder(const QString& folder) = 0;
  // Opens a web or chat link in its program.
  virtual void OpenUrl(const QString& url) = 0;
};

Shell& CurrentShell();
void InstallShell(Shell* s);  // nullptr: back to the desktop

// Opens folder after a file was written there; when it cannot be opened,
// tells the operator where the file is instead.
void OpenFolderOfWrittenFile(const QString& folder, const QString& file);

class DesktopShell : public Shell {
 public:
  // Runs xdg-open on the folder and gives it a moment: an opener that is
  // missing, cannot start or reports failure at once means no window.
  bool OpenFolder(const QString& folder) override;
  void OpenUrl(const QString& url) override;
};

}  // namespace tessaly
