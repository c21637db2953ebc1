#pragma once
// Opening folders and links in the desktop's own programs.
#include <QString>

namespace tessaly {

class Shell {
 public:
  virtual ~Shell() = default;
  // Opens a new file-manager window on folder.
  virtual void OpenFolder(const QString& folder) = 0;
  // Opens a web or chat link in its program.
  virtual void OpenUrl(const QString& url) = 0;
};

Shell& CurrentShell();
void InstallShell(Shell* s);  // nullptr: back to the desktop

class DesktopShell : public Shell {
 public:
  void OpenFolder(const QString& folder) override;
  void OpenUrl(const QString& url) override;
};

}  // namespace tessaly
