// Opening a folder with the desktop's opener (xdg-open): a machine without
// one, or whose opener finds no file manager, says so, however long the
// opener takes to find out; the program is not held up meanwhile.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "platform/shell.h"

using namespace tessaly;

TEST(DesktopShell, OpenFolderTellsWhetherAWindowOpenedWhenTheOpenerEnds) {
  struct Case {
    const char* name;
    const char* opener;  // the script standing for xdg-open; nullptr: none on the machine
    bool opens;
    bool answersAtOnce;  // the answer comes before OpenFolder returns
  };
  const Case cases[] = {
      {"no opener", nullptr, false, true},
      {"no file manager",
       "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n", false, false},
      {"opened and handed over", "#!/bin/sh\nexit 0\n", true, false},
      {"file manager coming up slowly", "#!/bin/sh\nsleep 3\n", true, false},
      {"no file manager, found out after 3 s", "#!/bin/sh\nsleep 3\nexit 4\n", false, false},
      {"opener killed", "#!/bin/sh\nkill -9 $$\n", false, false},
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
    std::optional<bool> opened;
    int answers = 0;
    shell.OpenFolder(QDir::tempPath(), [&](bool o) {
      opened = o;
      ++answers;
    });
    EXPECT_EQ(opened.has_value(), c.answersAtOnce);
    // The event loop runs on while the opener works; its end brings the answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 60000));
    EXPECT_EQ(opened, c.opens);
    QTest::qWait(50);
    EXPECT_EQ(answers, 1);
  }
  qputenv("PATH", oldPath);
}
