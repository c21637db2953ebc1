// Opening a folder with the desktop's opener (xdg-open): a machine without
// one, or whose opener finds no file manager, says so.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/shell.h"

using namespace tessaly;

TEST(DesktopShell, OpenFolderTellsWhetherAWindowCanOpen) {
  struct Case {
    const char* name;
    const char* opener;  // the script standing for xdg-open; nullptr: none on the machine
    bool opens;
  };
  const Case cases[] = {
      {"no opener", nullptr, false},
      {"no file manager", "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n", false},
      {"opened and handed over", "#!/bin/sh\nexit 0\n", true},
      {"file manager still coming up", "#!/bin/sh\nsleep 3\n", true},
  };
  const QByteArray oldPath = qgetenv("PATH");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    if (c.opener) {
      QFile script(bin.filePath("xdg-open"));
      ASSERT_TRUE(script.open(QIODevice::WriteOnly));
      script.write(c.opener);
      script.close();
      script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // The scripts' folder first; without a script nothing else is searched.
    qputenv("PATH", QFile::encodeName(bin.path()) + (c.opener ? ":/bin:/usr/bin" : ""));
    DesktopShell shell;
    EXPECT_EQ(shell.OpenFolder(QDir::tempPath()), c.opens);
  }
  qputenv("PATH", oldPath);
}
