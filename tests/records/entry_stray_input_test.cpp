// Stray input on the entry page: a mouse wheel turned over a drop-down box
// the operator is not in, and text with line breaks pasted into the one-line
// boxes.  What the page shows is what is stored.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QWheelEvent>

#include "platform/handler.h"
#include "records/entry_support.h"

using namespace tessaly;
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
  auto& u = page->ui;
  Exec("insert into wy_jkdwb(jkdwmc, pyzjh) values('甲单位', 'JDW'), ('乙单位', 'YDW')");
  page->FillPayerList();
  for (QComboBox* unit : {u.ComboBox6, u.ComboBox11}) {
    unit->addItems({"吨", "件"});
    SetComboText(unit, QString());
  }

  u.ComboBox1->setFocus();
  test::Type(u.ComboBox1, "某单位");
  Retype(u.Edit25, "水费");
  u.ComboBox6->setFocus();
  test::Type(u.ComboBox6, "方");
  Retype(u.Edit29, "3");
  Retype(u.Edit33, "2");

  u.Edit2->setFocus();
  for (QComboBox* box : {u.ComboBox1, u.ComboBox6, u.ComboBox11}) WheelDown(box);
  EXPECT_EQ(u.ComboBox1->currentText(), "某单位");
  EXPECT_EQ(u.ComboBox6->currentText(), "方");
  EXPECT_EQ(u.ComboBox11->currentText(), "");
  EXPECT_EQ(page->focusWidget(), u.Edit2);

  ASSERT_TRUE(RunHandler([&] { QTest::mouseClick(u.BitBtn3, Qt::LeftButton); }));
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  auto rows = Stored();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["jkdw"].toString(), "某单位");
  EXPECT_EQ(rows[0]["sflb6"].toString(), "方");
  EXPECT_EQ(rows[0]["sflb10"].toString(), "");

  // In the box itself the wheel still steps through its list.
  u.ComboBox1->setFocus();
  u.ComboBox1->setCurrentIndex(0);
  WheelDown(u.ComboBox1);
  EXPECT_EQ(u.ComboBox1->currentText(), "乙单位");
}

// Text copied from elsewhere may carry line breaks; a one-line box keeps it on
// one line (each break a blank), so the box, the store and the paper read alike.
TEST_F(EntryStrayInput, PastedLineBreaksBecomeBlanks) {
  auto& u = page->ui;
  Paste(u.ComboBox1, "某单位\r\n二部");
  Paste(u.Edit2, "M-7\n");
  Paste(u.Edit25, "水费\r");
  Retype(u.Edit29, "3");
  Retype(u.Edit33, "2");
  Paste(u.Edit14, "第一行\n第二行");
  u.Edit12->setFocus();
  u.Edit12->selectAll();
  Paste(u.Edit12, "收款人\n甲");
  EXPECT_EQ(u.ComboBox1->currentText(), "某单位 二部");
  EXPECT_EQ(u.Edit14->text(), "第一行 第二行");

  ASSERT_TRUE(RunHandler([&] { QTest::mouseClick(u.BitBtn3, Qt::LeftButton); }));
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
