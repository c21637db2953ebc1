// Payer units and their pinyin initials: a unit added in the add-payer dialog
// of the master-data page is stored with its name only, and the entry page's
// lookup finds it by its name; a save of a receipt adds a new unit with its
// initials.  Neither a start nor an add changes the stored payer rows.
#include <gtest/gtest.h>

#include "frame/datamod.h"
#include "records/entry_support.h"
#include "records/entrypage.h"
#include "records/masterpage.h"
#include "records/xzjkdw.h"
#include "support/controls.h"
#include "support/mainwindow.h"

using namespace tessaly;
using test::Control;
using test::Enter;
using test::OnModal;
using test::Type;

std::string Joined(const QStringList& rows) { return rows.join(" ; ").toStdString(); }

class PayerInitials : public test::MainWindowFixture {
 protected:
  // Types text into the entry page's payer box and presses Enter.
  QString LookUp(const QString& text) {
    QComboBox* box = Control<QComboBox>(window->TabSheet1, "ComboBox1");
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
        Type(Control<QLineEdit>(dialog, "Edit1"), name);
        QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
      }
      QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn2"), Qt::LeftButton);
    });
    QTest::mouseClick(Control<QPushButton>(window->TabSheet4, "BitBtn37"), Qt::LeftButton);
    ClickTab(0);
  }
  // Every payer row as "iid|name|kind initials", so that an empty text and
  // NULL tell apart.
  QStringList PayerRows() {
    QStringList out;
    for (const auto& r :
         Rows("select iid, jkdwmc, typeof(pyzjh) as kind, pyzjh from wy_jkdwb order by iid"))
      out << QStringLiteral("%1|%2|%3 %4")
                 .arg(r["iid"].toString(), r["jkdwmc"].toString(), r["kind"].toString(),
                      r["pyzjh"].toString());
    return out;
  }
  void StoreOlderUnits() {
    Exec("insert into wy_jkdwb(iid, jkdwmc, pyzjh) values(3, '甲单位', NULL)");
    Exec("insert into wy_jkdwb(iid, jkdwmc, pyzjh) values(7, '乙单位', '')");
    Exec("insert into wy_jkdwb(iid, jkdwmc, pyzjh) values(9, '丙单位', 'BING')");
  }
  const QStringList olderUnits = {"3|甲单位|null ", "7|乙单位|text ", "9|丙单位|text BING"};
};

TEST_F(PayerInitials, AStartLeavesStoredUnitsAsTheyWere) {
  StoreOlderUnits();
  StartMainWindow();
  ASSERT_FALSE(window->Terminated());
  EXPECT_EQ(Joined(PayerRows()), Joined(olderUnits));
  // Units without initials are found by their name, not by initials.
  EXPECT_EQ(LookUp("乙单"), "乙单位");
  EXPECT_EQ(LookUp("ydw"), "ydw");  // no hit: the typed text stays as a new unit
  EXPECT_EQ(LookUp("bing"), "丙单位");
  QComboBox* box = Control<QComboBox>(window->TabSheet1, "ComboBox1");
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->itemText(0), "甲单位");
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

TEST_F(PayerInitials, AUnitAddedOnTheMasterPageHasNoInitialsAndIsFoundByName) {
  StoreOlderUnits();
  StartMainWindow();
  ASSERT_FALSE(window->Terminated());
  AddOnMasterPage({"测试单位", "北京大学"});
  EXPECT_EQ(Joined(PayerRows()),
            Joined(olderUnits + QStringList{"10|测试单位|null ", "11|北京大学|null "}));
  EXPECT_EQ(LookUp("大学"), "北京大学");
  EXPECT_EQ(LookUp("测试"), "测试单位");
  EXPECT_EQ(LookUp("bjdx"), "bjdx");
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

TEST_F(PayerInitials, ASaveAddsANewUnitWithItsInitialsAndLeavesAKnownOneAsItIs) {
  StoreOlderUnits();
  StartMainWindow();
  ASSERT_FALSE(window->Terminated());
  auto* entry = window->TabSheet1;
  if (Control<QCheckBox>(entry, "ccbb1")->isChecked())
    Control<QCheckBox>(entry, "ccbb1")->click();  // saved, not printed
  for (const char* payer : {"甲单位", "新单位"}) {
    window->TabSheet1->BitBtn1Click();
    LookUp(payer);
    Type(Control<QLineEdit>(entry, "Edit25"), "水费");
    QTest::mouseClick(Control<QPushButton>(entry, "BitBtn3"), Qt::LeftButton);
  }
  EXPECT_EQ(Joined(PayerRows()), Joined(olderUnits + QStringList{"10|新单位|text xdw"}));
  EXPECT_EQ(LookUp("xdw"), "新单位");
}
