#include <QFile>
#include <gtest/gtest.h>

#include "frame/global.h"
#include "platform/gbk.h"
#include "platform/handler.h"
#include "support/fixture.h"

using namespace tessaly;

class Settings : public test::ProgramFolderFixture {
 protected:
  QByteArray FileBytes() {
    QFile f(GlobalSettings->IniPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void WriteFile(const QByteArray& bytes) {
    QFile f(GlobalSettings->IniPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
};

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
  QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
  QStringList expected = {"[Judge]", "str_zg=", "str_kj=", "str_skr=", "str_bt=", "str_qy=",
                          "strdyf=N", "strdyfs1=Y", "strdyfs2=N", "kjy=", "jzy=", "cny=",
                          "jsry=", "strdjbt=填写单据标题", "ss_czy=005", "ss_dy=是"};
  EXPECT_EQ(lines, expected);
  // GBK on disk: 是 is B4 C7.
  EXPECT_TRUE(FileBytes().contains("ss_dy=\xCA\xC7"));
}

TEST_F(Settings, LowerCaseSectionIsReadAndWrittenInPlaceUnusedKeysKept) {
  WriteFile(ToGbk("; kept comment\r\n[other]\r\na=1\r\n[judge]\r\nSTR_ZG=张三\r\nstrdyf=Q\r\n"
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
  EXPECT_TRUE(text.contains("str_zg=张三")) << text.toStdString();
  EXPECT_TRUE(text.contains("jzy=李四"));
  EXPECT_TRUE(text.contains("[tail]\r\nb=2"));
  EXPECT_EQ(text.count("[judge]", Qt::CaseInsensitive), 1);
  // A second object reads what the first wrote.
  TGlobal again;
  EXPECT_EQ(again.jzy, "李四");
  EXPECT_EQ(again.strdyf, "Q");
  EXPECT_EQ(again.ss_dy, "Y");
}

TEST_F(Settings, LongValuesAreCutAt2047Bytes) {
  QByteArray longValue(3000, 'x');
  WriteFile("[Judge]\r\nstr_bt=" + longValue + "\r\nstr_qy=" + QByteArray(2046, 'y') +
            ToGbk("中") + "\r\n");
  GlobalSettings->LoadSettings();
  EXPECT_EQ(GlobalSettings->str_bt.size(), 2047);
  EXPECT_EQ(GlobalSettings->str_qy, QString(2046, 'y'));  // no half character
}

TEST_F(Settings, ReadOnlyFileRaisesUnableToWrite) {
  GlobalSettings->SaveSettings();
  QFile::setPermissions(GlobalSettings->IniPath, QFileDevice::ReadOwner);
  if (QFile(GlobalSettings->IniPath).open(QIODevice::WriteOnly)) GTEST_SKIP() << "running as a user who may write anyway";
  GlobalSettings->ss_czy = "007";
  try {
    GlobalSettings->SaveSettings();
    ADD_FAILURE() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(e.Text(), "Unable to write to " + GlobalSettings->IniPath);
  }
  EXPECT_EQ(GlobalSettings->ss_czy, "007");
  QFile::setPermissions(GlobalSettings->IniPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
