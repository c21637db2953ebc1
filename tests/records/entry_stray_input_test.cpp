// Stray input on the entry page: a mouse wheel turned over a drop-down box
// the operator is not in, and text with line breaks pasted into the one-line
// boxes.  What the page shows is what is stored.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QWheelEvent>

#include "platform/handler.h"
#include "records/entry_support.h"
#include "support/controls.h"

using namespace tessaly;
using test::Control;
using test::Retype;

namespace {

// One notch of the wheel turned towards the operator over the middle of w.
void WheelDown(QWidget* w) {
  const QPoint at = w->rect().center();
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

void Paste(QWidget* box, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

}  // namespace

class EntryStrayInput : public test::EntryFixture {
 protected:
  QList<QVariantMap> Stored() { return Rows("select * from wy_djb order by iid"); }
};

// The wheel over a drop-down box changes its text only while the operator is
// in that box; turned over another box on the way, it leaves the receipt as typed.
TEST_F(EntryStrayInput, WheelChangesOnlyTheDropDownBoxBeingEdited) {
  Exec("insert into wy_jkdwb(jkdwmc, pyzjh) values('甲单位', 'JDW'), ('乙单位', 'YDW')");
  page->FillPayerList();
  for (QComboBox* unit :
       {Control<QComboBox>(page, "ComboBox6"), Control<QComboBox>(page, "ComboBox11")}) {
    unit->addItems({"吨", "件"});
    SetComboText(unit, QString());
  }

  Control<QComboBox>(page, "ComboBox1")->setFocus();
  test::Type(Control<QComboBox>(page, "ComboBox1"), "某单位");
  Retype(Control<QLineEdit>(page, "Edit25"), "水费");
  Control<QComboBox>(page, "ComboBox6")->setFocus();
  test::Type(Control<QComboBox>(page, "ComboBox6"), "方");
  Retype(Control<QLineEdit>(page, "Edit29"), "3");
  Retype(Control<QLineEdit>(page, "Edit33"), "2");

  Control<QLineEdit>(page, "Edit2")->setFocus();
  for (QComboBox* box :
       {Control<QComboBox>(page, "ComboBox1"), Control<QComboBox>(page, "ComboBox6"),
        Control<QComboBox>(page, "ComboBox11")})
    WheelDown(box);
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox1")->currentText(), "某单位");
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox6")->currentText(), "方");
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox11")->currentText(), "");
  EXPECT_EQ(page->focusWidget(), Control<QLineEdit>(page, "Edit2"));

  ASSERT_TRUE(RunHandler(
      [&] { QTest::mouseClick(Control<QPushButton>(page, "BitBtn3"), Qt::LeftButton); }));
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  auto rows = Stored();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["jkdw"].toString(), "某单位");
  EXPECT_EQ(rows[0]["sflb6"].toString(), "方");
  EXPECT_EQ(rows[0]["sflb10"].toString(), "");

  // In the box itself the wheel still steps through its list.
  Control<QComboBox>(page, "ComboBox1")->setFocus();
  Control<QComboBox>(page, "ComboBox1")->setCurrentIndex(0);
  WheelDown(Control<QComboBox>(page, "ComboBox1"));
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox1")->currentText(), "乙单位");
}

// Text copied from elsewhere may carry line breaks; a one-line box keeps it on
// one line (each break a blank), so the box, the store and the paper read alike.
TEST_F(EntryStrayInput, PastedLineBreaksBecomeBlanks) {
  Paste(Control<QComboBox>(page, "ComboBox1"), "某单位\r\n二部");
  Paste(Control<QLineEdit>(page, "Edit2"), "M-7\n");
  Paste(Control<QLineEdit>(page, "Edit25"), "水费\r");
  Retype(Control<QLineEdit>(page, "Edit29"), "3");
  Retype(Control<QLineEdit>(page, "Edit33"), "2");
  Paste(Control<QLineEdit>(page, "Edit14"), "第一行\n第二行");
  Control<QLineEdit>(page, "Edit12")->setFocus();
  Control<QLineEdit>(page, "Edit12")->selectAll();
  Paste(Control<QLineEdit>(page, "Edit12"), "收款人\n甲");
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox1")->currentText(), "某单位 二部");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit14")->text(), "第一行 第二行");

  ASSERT_TRUE(RunHandler(
      [&] { QTest::mouseClick(Control<QPushButton>(page, "BitBtn3"), Qt::LeftButton); }));
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  auto rows = Stored();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["jkdw"].toString(), "某单位 二部");
  EXPECT_EQ(rows[0]["sddh"].toString(), "M-7 ");
  EXPECT_EQ(rows[0]["bh1"].toString(), "水费 ");
  EXPECT_EQ(rows[0]["bz"].toString(), "第一行 第二行");
  EXPECT_EQ(rows[0]["jsr"].toString(), "收款人 甲");
  EXPECT_EQ(Rows("select jkdwmc from wy_jkdwb")[0]["jkdwmc"].toString(), "某单位 二部");
}
