/*
 * Tests the settings held by TGlobal. SettingsPathFor derives the settings file path. LoadSettings
 * and SaveSettings read and write the [Judge] section in GBK with CRLF line ends. A newly
 * constructed TGlobal reads whatever an earlier save wrote. The fixture helpers FileBytes and
 * WriteFile read and replace the file at GlobalSettings->IniPath. The tests cover defaults,
 * case-insensitive matching of the section and keys, foreign lines kept in place, cut values,
 * failed writes that leave the older file alone, and links onto the program's own files.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "frame/datamod.h"
#include "frame/global.h"
#include "platform/folderlock.h"
#include "platform/gbk.h"
#include "platform/handler.h"
#include "support/files.h"
#include "support/fixture.h"
#include "support/fulldisk.h"

using namespace tessaly;

class Settings : public test::ProgramFolderFixture {
 protected:
  QByteArray FileBytes() {
    QFile f(GlobalSettings->IniPath);
    // A missing or unreadable file reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void WriteFile(const QByteArray& bytes) {
    QFile f(GlobalSettings->IniPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
};

// Only the file name's extension is replaced; the dot in the folder name "q.d" is left alone and
// ".ini" is appended.
TEST(SettingsPath, ExtensionReplacedOrAppended) {
  EXPECT_EQ(SettingsPathFor("/opt/q/tessaly"), "/opt/q/tessaly.ini");
  EXPECT_EQ(SettingsPathFor("/opt/q/receipts.exe"), "/opt/q/receipts.ini");
  EXPECT_EQ(SettingsPathFor("/opt/q.d/run"), "/opt/q.d/run.ini");
}

TEST_F(Settings, FirstStartHasDefaultsAndFirstSaveWritesAllKeysInOrder) {
  EXPECT_FALSE(QFile::exists(GlobalSettings->IniPath));
  EXPECT_EQ(GlobalSettings->ss_czy, "005");
  EXPECT_EQ(GlobalSettings->ss_dy, "是");
  EXPECT_EQ(GlobalSettings->strdjbt, "填写单据标题");
  EXPECT_EQ(GlobalSettings->strdyf, "N");
  EXPECT_EQ(GlobalSettings->strdyfs1, "Y");
  EXPECT_EQ(GlobalSettings->kjy, "");
  GlobalSettings->SaveSettings();
  QString text = FromGbk(FileBytes());
  // Splitting on CRLF with empty parts skipped compares only the lines, so the final line break is
  // not part of the comparison.
  QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
  QStringList expected = {"[Judge]",    "str_zg=",
                          "str_kj=",    "str_skr=",
                          "str_bt=",    "str_qy=",
                          "strdyf=N",   "strdyfs1=Y",
                          "strdyfs2=N", "kjy=",
                          "jzy=",       "cny=",
                          "jsry=",      "strdjbt=填写单据标题",
                          "ss_czy=005", "ss_dy=是"};
  EXPECT_EQ(lines, expected);
  // GBK on disk: 是 is B4 C7.
  EXPECT_TRUE(FileBytes().contains("ss_dy=\xCA\xC7"));
}

// The lowercase [judge] and the upper-case key STR_ZG are matched without regard to case. The save
// updates the section where it stands and keeps the comment, the other sections and its own key
// spelling.
TEST_F(Settings, LowerCaseSectionIsReadAndWrittenInPlaceUnusedKeysKept) {
  WriteFile(
      ToGbk("; kept comment\r\n[other]\r\na=1\r\n[judge]\r\nSTR_ZG=张三\r\nstrdyf=Q\r\n"
            "kjy=\r\nss_dy=Y\r\n[tail]\r\nb=2\r\n"));
  GlobalSettings->LoadSettings();
  EXPECT_EQ(GlobalSettings->str_zg, "张三");
  EXPECT_EQ(GlobalSettings->strdyf, "Q");
  EXPECT_EQ(GlobalSettings->kjy, "");  // present but empty: not the default
  EXPECT_EQ(GlobalSettings->ss_dy, "Y");
  EXPECT_EQ(GlobalSettings->ss_czy, "005");
  GlobalSettings->jzy = "李四";
  GlobalSettings->SaveSettings();
  QString text = FromGbk(FileBytes());
  EXPECT_TRUE(text.startsWith("; kept comment\r\n[other]\r\na=1\r\n[judge]\r\n"));
  EXPECT_TRUE(text.contains("\r\nSTR_ZG=张三\r\n")) << text.toStdString();  // kept as it was
  EXPECT_TRUE(text.contains("jzy=李四"));
  EXPECT_TRUE(text.contains("[tail]\r\nb=2"));
  // Exactly one [judge] section remains, so the save did not add a second one.
  EXPECT_EQ(text.count("[judge]", Qt::CaseInsensitive), 1);
  // A second object reads what the first wrote.
  TGlobal again;
  EXPECT_EQ(again.jzy, "李四");
  EXPECT_EQ(again.strdyf, "Q");
  EXPECT_EQ(again.ss_dy, "Y");
}

// str_bt is cut from 3000 bytes to 2047. str_qy is 2046 bytes plus a two-byte character, 2048 in
// all. Byte 2047 would split that character, so the whole character is dropped and 2046 remain.
TEST_F(Settings, LongValuesAreCutAt2047Bytes) {
  QByteArray longValue(3000, 'x');
  WriteFile("[Judge]\r\nstr_bt=" + longValue + "\r\nstr_qy=" + QByteArray(2046, 'y') + ToGbk("中") +
            "\r\n");
  GlobalSettings->LoadSettings();
  EXPECT_EQ(GlobalSettings->str_bt.size(), 2047);
  EXPECT_EQ(GlobalSettings->str_qy, QString(2046, 'y'));  // no half character
}

TEST_F(Settings, ReadOnlyFileRaisesUnableToWrite) {
  GlobalSettings->SaveSettings();
  QFile::setPermissions(GlobalSettings->IniPath, QFileDevice::ReadOwner);
  // Some users can still open the file for writing after the permission change, and the test is
  // skipped for them.
  if (QFile(GlobalSettings->IniPath).open(QIODevice::WriteOnly))
    GTEST_SKIP() << "running as a user who may write anyway";
  GlobalSettings->ss_czy = "007";
  try {
    GlobalSettings->SaveSettings();
    ADD_FAILURE() << "no error";
  } catch (const AppError& e) {
    EXPECT_TRUE(e.Text().startsWith("Unable to write to " + GlobalSettings->IniPath + ". "))
        << e.Text().toStdString();
  }
  // The failed save leaves the value in memory as it was set; only the file is unchanged.
  EXPECT_EQ(GlobalSettings->ss_czy, "007");
  QFile::setPermissions(GlobalSettings->IniPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(Settings, FullDiskKeepsTheOlderFileAndNamesTheReason) {
  GlobalSettings->kjy = "张会计";
  GlobalSettings->SaveSettings();
  const QByteArray before = FileBytes();
  ASSERT_FALSE(before.isEmpty());
  // A save that grows the file past the limit cannot write every byte.
  GlobalSettings->kjy = QString(400, QChar(u'王'));
  QString error;
  {
    // The 400 characters come to 800 GBK bytes, far more than the 16 spare bytes the limit allows
    // past the older file.
    test::ScopedFileSizeLimit limit(before.size() + 16);
    ASSERT_TRUE(limit.Ok());
    try {
      GlobalSettings->SaveSettings();
    } catch (const AppError& e) {
      error = e.Text();
    }
  }
  EXPECT_EQ(error.toStdString(),
            ("Unable to write to " + GlobalSettings->IniPath + ". File too large").toStdString());
  EXPECT_TRUE(FileBytes() == before);
  // No temporary file stays behind.
  EXPECT_EQ(QDir(Folder()).entryList({"*.ini*"}, QDir::Files).join(' ').toStdString(),
            QFileInfo(GlobalSettings->IniPath).fileName().toStdString());
  TGlobal again;
  EXPECT_EQ(again.kjy.toStdString(), "张会计");
}

// A settings file that is a link (symbolic or hard) to the store, the lock
// file or the template is never written: the save says so and the file it
// leads to keeps every byte.
TEST_F(Settings, NeverWrittenThroughALinkOntoTheProgramsOwnFiles) {
  const QString store = PathOf(kDatabaseFile);
  // The lock file gets content so its before-bytes are not empty and the comparison means
  // something.
  QFile lock(PathOf(kLockFileName));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write("4242\n");
  lock.close();
  const struct {
    QString target;
    bool hard;
  } cases[] = {{store, false},
               {store, true},
               {PathOf(kLockFileName), false},
               {PathOf("report/st.rmf"), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE((c.target + (c.hard ? " (hard)" : "")).toStdString());
    QFile::remove(GlobalSettings->IniPath);
    // A hard link is made with POSIX link(), a symbolic one with QFile::link. The save must refuse
    // both.
    if (c.hard)
      ASSERT_EQ(::link(QFile::encodeName(c.target).constData(),
                       QFile::encodeName(GlobalSettings->IniPath).constData()),
                0);
    else
      ASSERT_TRUE(QFile::link(c.target, GlobalSettings->IniPath));
    const QByteArray before = test::FileBytes(c.target);
    ASSERT_FALSE(before.isEmpty());
    GlobalSettings->kjy = "张会计";
    QString error;
    try {
      GlobalSettings->SaveSettings();
    } catch (const AppError& e) {
      error = e.Text();
    }
    EXPECT_TRUE(error.startsWith("Unable to write to " + GlobalSettings->IniPath + ". "))
        << error.toStdString();
    EXPECT_TRUE(test::FileBytes(c.target) == before);
  }
  // The store still answers queries and holds its single row, which the fixture presumably
  // created.
  EXPECT_EQ(Scalar("select count(*) from zgxxb").toInt(), 1);
}

// Values with line breaks, blanks at either end, quotes or too many bytes: the
// file holds one line per key and reads back to what the object holds after
// the save.
TEST_F(Settings, EveryValueIsWrittenOnOneLineAndReadsBackTheSame) {
  struct Case {
    QString typed;
    QString kept;
  };
  // Each CRLF pair, lone CR or lone LF becomes one blank: "a\rb\nc\r\n\r\nd" turns into "a b c
  // d". 1100 of 长 make 2200 GBK bytes, cut to 1023 characters, or 2046 bytes, because the next
  // character would reach 2048.
  const Case cases[] = {
      {"王五\r\nss_dy=否", "王五 ss_dy=否"},
      {"a\rb\nc\r\n\r\nd", "a b c  d"},
      {"李四\n", "李四 "},
      {"  两端空格  ", "  两端空格  "},
      {"\"引号\"", "\"引号\""},
      {"'x'", "'x'"},
      {"\"", "\""},
      {"a=b;c", "a=b;c"},
      {QString(1100, QChar(u'长')), QString(1023, QChar(u'长'))},  // 2047 bytes at most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.left(40).toStdString());
    GlobalSettings->jsry = c.typed;
    GlobalSettings->ss_dy = "否";
    GlobalSettings->SaveSettings();
    EXPECT_TRUE(GlobalSettings->jsry == c.kept) << GlobalSettings->jsry.left(40).toStdString();
    const QList<QByteArray> lines = FileBytes().split('\n');
    // The 17 parts are the header, fifteen keys, and the empty part after the last LF.
    EXPECT_EQ(lines.size(), 17);  // header, fifteen keys, nothing after the last break
    TGlobal again;
    EXPECT_TRUE(again.jsry == c.kept) << again.jsry.left(40).toStdString();
    EXPECT_EQ(again.ss_dy, "否");
    // Saved again without a change, the file stays byte for byte the same.
    const QByteArray first = FileBytes();
    again.SaveSettings();
    EXPECT_TRUE(FileBytes() == first);
  }
}

// Lines for str_zg, str_kj, str_skr and str_bt are kept byte for byte through two saves, even when
// the bytes are not valid GBK. Reading still strips the blanks around '=' and the quotes, so
// str_bt reads as quoted.
TEST_F(Settings, KeysNothingUsesKeepTheirBytesEvenWhenNotGbk) {
  const QByteArray zg = "str_zg=\x80 euro";
  const QByteArray kj = "str_kj=ab\xB0";              // a lone lead byte at the end
  const QByteArray skr = "str_skr=\xB0\x20\xCA\xC7";  // a lead byte before a blank
  const QByteArray bt = "STR_BT = \"quoted\" ";
  WriteFile("[Judge]\r\n" + zg + "\r\n" + kj + "\r\n" + skr + "\r\n" + bt + "\r\nkjy=old\r\n");
  GlobalSettings->LoadSettings();
  GlobalSettings->kjy = "新会计";
  GlobalSettings->SaveSettings();
  GlobalSettings->ss_czy = "007";
  GlobalSettings->SaveSettings();
  const QByteArray bytes = FileBytes();
  for (const QByteArray& line : {zg, kj, skr, bt})
    EXPECT_TRUE(bytes.contains("\r\n" + line + "\r\n")) << line.toHex().toStdString();
  EXPECT_TRUE(bytes.contains("\r\nkjy=" + ToGbk("新会计") + "\r\n"));
  TGlobal again;
  EXPECT_EQ(again.str_bt, "quoted");
  EXPECT_EQ(again.ss_czy, "007");
}
