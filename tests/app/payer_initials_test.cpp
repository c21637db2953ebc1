// Payer units are found by their pinyin initials on the entry page however
// they came into the store: added on the master-data page, or stored earlier
// without initials (those get them at start and with the next save of the
// payer list, nothing else of their rows changing).
#include <gtest/gtest.h>

#include "frame/datamod.h"
#include "records/entry_support.h"
#include "records/entrypage.h"
#include "records/masterpage.h"
#include "records/xzjkdw.h"
#include "support/mainwindow.h"

using namespace tessaly;
using test::Enter;
using test::OnModal;
using test::Type;

class PayerInitials : public test::MainWindowFixture {
 protected:
  // Types text into the entry page's payer box and presses Enter.
  QString LookUp(const QString& text) {
    QComboBox* box = window->TabSheet1->ui.ComboBox1;
    box->setEditText(QString());
    box->setFocus();
    Type(box, text);
    Enter(box);
    return box->currentText();
  }
  // Adds names in the add-payer dialog of the master-data page.
  void AddOnMasterPage(const QStringList& names) {
    ClickTab(2);
    OnModal([&](QDialog* d) {
      auto* dialog = qobject_cast<TFormxzjkdw*>(d);
      ASSERT_TRUE(dialog);
      for (const QString& name : names) {
        Type(dialog->ui.Edit1, name);
        QTest::mouseClick(dialog->ui.BitBtn1, Qt::LeftButton);
      }
      QTest::mouseClick(dialog->ui.BitBtn2, Qt::LeftButton);
    });
    QTest::mouseClick(window->TabSheet4->ui.BitBtn37, Qt::LeftButton);
    ClickTab(0);
  }
};

TEST_F(PayerInitials, AUnitAddedOnTheMasterPageIsFoundByItsInitials) {
  StartMainWindow();
  ASSERT_FALSE(window->Terminated());
  AddOnMasterPage({"测试单位", "北京大学"});
  EXPECT_EQ(LookUp("csdw"), "测试单位");
  EXPECT_EQ(LookUp("BJDX"), "北京大学");
  EXPECT_EQ(LookUp("大学"), "北京大学");  // by name as before
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

TEST_F(PayerInitials, UnitsWithoutInitialsGetThemAtStartAndNothingElseChanges) {
  Exec("insert into wy_jkdwb(iid, jkdwmc, pyzjh) values(3, '甲单位', NULL)");
  Exec("insert into wy_jkdwb(iid, jkdwmc, pyzjh) values(7, '乙单位', '')");
  Exec("insert into wy_jkdwb(iid, jkdwmc, pyzjh) values(9, '丙单位', 'BING')");  // kept as stored
  Exec("insert into wy_jkdwb(iid, jkdwmc, pyzjh) values(12, 'ABC', NULL)");
  StartMainWindow();
  ASSERT_FALSE(window->Terminated());
  const auto rows = Rows("select iid, jkdwmc, pyzjh from wy_jkdwb order by iid");
  ASSERT_EQ(rows.size(), 4);
  const QList<std::tuple<int, QString, QString>> expected = {
      {3, "甲单位", "jdw"}, {7, "乙单位", "ydw"}, {9, "丙单位", "BING"}, {12, "ABC", "ABC"}};
  for (int i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]["iid"].toInt(), std::get<0>(expected[i]));
    EXPECT_EQ(rows[i]["jkdwmc"].toString(), std::get<1>(expected[i]));
    EXPECT_EQ(rows[i]["pyzjh"].toString(), std::get<2>(expected[i]));
  }
  EXPECT_EQ(LookUp("ydw"), "乙单位");
  // The payer list is filled after the initials, in iid order as before.
  QComboBox* box = window->TabSheet1->ui.ComboBox1;
  ASSERT_EQ(box->count(), 4);
  EXPECT_EQ(box->itemText(0), "甲单位");
}

TEST_F(PayerInitials, UnitsWithoutInitialsGetThemWithTheNextSaveOfThePayerList) {
  StartMainWindow();
  ASSERT_FALSE(window->Terminated());
  // Stored behind the program's back while it runs.
  Exec("insert into wy_jkdwb(jkdwmc) values('旧单位')");
  AddOnMasterPage({"新单位"});
  EXPECT_EQ(Scalar("select pyzjh from wy_jkdwb where jkdwmc = '旧单位'").toString(), "jdw");
  EXPECT_EQ(LookUp("jdw"), "旧单位");
}
