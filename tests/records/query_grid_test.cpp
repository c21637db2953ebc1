// The query grid as the operator meets it: its 17 read-only columns, the
// numbered rows and the width of their column, sort markers that do not
// reorder, the find dialog on Ctrl+F, Enter moving like Tab, and the grid's
// own Ctrl+Delete.
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>

#include "records/query_support.h"
#include "support/controls.h"

using namespace tessaly;
using test::Control;
using test::OnModal;
using test::Type;

class QueryGrid : public test::QueryFixture {
 protected:
  void AddReceipts(int count) {
    Exec("begin");
    for (int i = 1; i <= count; ++i)
      AddReceipt({{"xh", i},
                  {"jkdw", i == 2 ? "上海交大" : "北京大学"},
                  {"pyzjh", i == 2 ? "SHJD" : "BJDX"},
                  {"sddh", QString("N%1").arg(i)},
                  {"drq", "2024-03-01 00:00:00"},
                  {"hjje", 1.5 * i}});
    Exec("commit");
  }
  TPackGrid* Grid() const { return Control<TPackGrid>(page, "DBGrid1"); }
  QHeaderView* Titles() const { return Grid()->horizontalHeader(); }
  int Logical(const QString& field) const { return DemoDM->qwycx->FieldNames().indexOf(field); }
  int DigitsWidth(const QString& text) const {
    return QFontMetrics(Grid()->font()).horizontalAdvance(text) + 11;
  }
  void ClickTitle(const QString& field) {
    int logical = Logical(field);
    QPoint at(Titles()->sectionViewportPosition(logical) + Titles()->sectionSize(logical) / 2,
              Titles()->height() / 2);
    QTest::mouseClick(Titles()->viewport(), Qt::LeftButton, {}, at);
  }
  // The indicator cell of a list row, left of the marker area, as drawn.
  QImage NumberCell(int row) {
    QHeaderView* side = Grid()->verticalHeader();
    QImage all = side->viewport()->grab().toImage();
    int y = side->sectionViewportPosition(row);
    return all.copy(0, y, side->width() - 11, side->sectionSize(row));
  }
};

TEST_F(QueryGrid, SeventeenReadOnlyColumnsInTheirOrderWithTitlesAndWidths) {
  AddReceipts(3);
  ClickTab(1);
  Search();
  struct Column {
    const char* field;
    const char* title;
    int width;
  };
  const Column expected[] = {
      {"xh", "自动编号", 80},   {"sddh", "手工单号", 128}, {"jkdw", "交款单位", 159},
      {"bh1", "征收项目1", 80}, {"je1", "金额1", 99},      {"bh2", "征收项目2", 115},
      {"je2", "金额2", 72},     {"bh3", "征收项目3", 82},  {"je3", "金额3", 99},
      {"bh4", "征收项目4", 90}, {"je4", "金额4", 90},      {"bh5", "征收项目5", 70},
      {"je5", "金额5", 133},    {"hjje", "合计金额", 130}, {"bz", "备注", 99},
      {"jsr", "收款人", 99},    {"drq", "交款日期", 99},
  };
  auto check = [&] {
    QList<int> shown;
    for (int v = 0; v < Titles()->count(); ++v)
      if (!Titles()->isSectionHidden(Titles()->logicalIndex(v))) shown << Titles()->logicalIndex(v);
    ASSERT_EQ(shown.size(), 17);
    for (int i = 0; i < 17; ++i) {
      SCOPED_TRACE(expected[i].field);
      EXPECT_EQ(DemoDM->qwycx->FieldNames()[shown[i]], expected[i].field);
      EXPECT_EQ(Grid()->model()->headerData(shown[i], Qt::Horizontal).toString(),
                expected[i].title);
      EXPECT_EQ(Titles()->sectionSize(shown[i]), expected[i].width);
      EXPECT_FALSE(Grid()->model()->flags(Grid()->model()->index(0, shown[i])) &
                   Qt::ItemIsEditable);
    }
  };
  check();
  // The current cell is in a shown column.
  EXPECT_FALSE(Titles()->isSectionHidden(Grid()->currentIndex().column()));

  // Typing or double-clicking in a cell edits nothing.
  ClickRow(0, "sddh");
  QTest::keyClicks(Grid(), "zz");
  QModelIndex cell = Grid()->currentIndex();
  QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->visualRect(cell).center());
  for (QWidget* editor : Grid()->viewport()->findChildren<QWidget*>())
    EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(Scalar("select sddh from wy_djb where xh = 1").toString(), "N1");

  // A column the operator widened keeps its width when the list is reopened.
  Titles()->resizeSection(Logical("bz"), 200);
  Search();
  EXPECT_EQ(Titles()->sectionSize(Logical("bz")), 200);
  Titles()->resizeSection(Logical("bz"), 99);
  Search();
  check();
}

TEST_F(QueryGrid, IndicatorColumnIsAsWideAsTheRecordCount) {
  AddReceipts(9);
  ClickTab(1);
  Search();
  EXPECT_EQ(Grid()->IndicatorWidth(), DigitsWidth("9"));
  AddReceipt({{"xh", 10}, {"drq", "2024-03-01 00:00:00"}, {"jkdw", "X"}});
  Search();
  EXPECT_EQ(Grid()->IndicatorWidth(), DigitsWidth("10"));
  Search("no such payer");
  EXPECT_EQ(Grid()->IndicatorWidth(), DigitsWidth("0"));  // open but empty
  Grid()->SetShowSerialNo(false);
  EXPECT_EQ(Grid()->IndicatorWidth(), 11);
  Search();
  EXPECT_EQ(Grid()->IndicatorWidth(), 11);
  Grid()->SetShowSerialNo(true);
  EXPECT_EQ(Grid()->IndicatorWidth(), DigitsWidth("10"));
}

TEST_F(QueryGrid, RowsShowTheirOwnRecordNumbersWhenScrolled) {
  AddReceipts(120);
  ClickTab(1);
  Search();
  ASSERT_EQ(DemoDM->qwycx->RecordCount(), 120);
  EXPECT_EQ(Grid()->IndicatorWidth(), DigitsWidth("120"));
  const QImage first = NumberCell(0);
  const QImage second = NumberCell(1);
  EXPECT_NE(first, second);  // "1" and "2"
  // Record 57 a few lines down, then scrolled to the top line.
  Grid()->verticalScrollBar()->setValue(50);
  ASSERT_EQ(Grid()->verticalHeader()->logicalIndexAt(0), 50);
  const QImage fiftySeventh = NumberCell(56);
  Grid()->verticalScrollBar()->setValue(56);
  ASSERT_EQ(Grid()->verticalHeader()->logicalIndexAt(0), 56);
  const QImage top = NumberCell(56);
  EXPECT_EQ(top, fiftySeventh);  // the record's own number, 57
  EXPECT_NE(top, first);         // not 1

  // Without the switch no numbers are drawn: an empty list's cell looks the same.
  Grid()->SetShowSerialNo(false);
  Grid()->verticalScrollBar()->setValue(0);
  EXPECT_EQ(Grid()->IndicatorWidth(), 11);
}

TEST_F(QueryGrid, TitleClicksSetSortMarkersWithoutReordering) {
  AddReceipts(3);
  ClickTab(1);
  Search();
  const QList<qint64> before = Listed();
  EXPECT_EQ(Grid()->SortMarker("jkdw"), TSortMarker::None);
  ClickTitle("jkdw");
  EXPECT_EQ(Grid()->SortMarker("jkdw"), TSortMarker::Up);
  ClickTitle("jkdw");
  EXPECT_EQ(Grid()->SortMarker("jkdw"), TSortMarker::Down);
  ClickTitle("hjje");
  EXPECT_EQ(Grid()->SortMarker("hjje"), TSortMarker::Up);
  EXPECT_EQ(Grid()->SortMarker("jkdw"), TSortMarker::Down);  // several titles carry one
  EXPECT_EQ(Listed(), before);
  EXPECT_EQ(Grid()->model()->index(0, Logical("xh")).data().toString(), "1");
}

TEST_F(QueryGrid, CtrlFFindsTheNextCellHoldingTheText) {
  AddReceipts(4);
  ClickTab(1);
  Search();
  ClickRow(0, "xh");
  OnModal([](QDialog* d) {
    auto* text = d->findChild<QLineEdit*>("FindText");
    ASSERT_TRUE(text);
    Type(text, "上海");
    QTest::mouseClick(d->findChild<QPushButton*>("FindNext"), Qt::LeftButton);
    QTest::mouseClick(d->findChild<QPushButton*>("FindCancel"), Qt::LeftButton);
  });
  QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(DemoDM->qwycx->RecNo(), 1);  // receipt 2, the list follows the grid
  EXPECT_EQ(Grid()->currentIndex().column(), Logical("jkdw"));
  EXPECT_TRUE(prompts.boxes.empty());

  // From there on: the manual number "N4" lies further down; a text that no
  // cell holds leaves the cursor and says so.
  OnModal([](QDialog* d) {
    Type(d->findChild<QLineEdit*>("FindText"), "n4");
    QTest::mouseClick(d->findChild<QPushButton*>("FindNext"), Qt::LeftButton);
    d->findChild<QLineEdit*>("FindText")->setText("nowhere");
    QTest::mouseClick(d->findChild<QPushButton*>("FindNext"), Qt::LeftButton);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(DemoDM->qwycx->RecNo(), 3);
  EXPECT_EQ(prompts.Texts(), QStringList{"未找到“nowhere”。"});
}

TEST_F(QueryGrid, EnterMovesLikeTab) {
  AddReceipts(2);
  ClickTab(1);
  Search();
  ClickRow(0, "xh");
  QTest::keyClick(Grid(), Qt::Key_Return);
  EXPECT_EQ(Grid()->currentIndex().column(), Logical("sddh"));
  QTest::keyClick(Grid(), Qt::Key_Tab);
  EXPECT_EQ(Grid()->currentIndex().column(), Logical("jkdw"));
  EXPECT_EQ(Grid()->currentIndex().row(), 0);
}

TEST_F(QueryGrid, CtrlDeleteAsksTheGridsQuestionAndLeavesTheSum) {
  AddReceipts(3);
  ClickTab(1);
  Search();
  ASSERT_EQ(SumPanel(), "9");
  ClickRow(1);
  prompts.answers = {false};
  QTest::keyClick(Grid(), Qt::Key_Delete, Qt::ControlModifier);
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "okcancel");
  EXPECT_EQ(prompts.boxes[0].text, "Delete record?");
  EXPECT_EQ(Listed(), (QList<qint64>{1, 2, 3}));

  prompts.answers = {true};
  QTest::keyClick(Grid(), Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Listed(), (QList<qint64>{1, 3}));
  EXPECT_EQ(Scalar("select count(*) from wy_djb where xh = 2").toInt(), 0);
  EXPECT_EQ(Scalar("select count(*) from wy_djb").toInt(), 2);
  EXPECT_EQ(SumPanel(), "9");           // not refreshed
  EXPECT_EQ(prompts.boxes.size(), 2u);  // no "询问" of the page
}

// The grid needs no data set of its own: any item model that names its
// columns' fields in its header data gets the columns in the grid's order,
// with the grid's titles, the rest hidden, and numbered rows.
TEST(PackGridModel, FindsColumnsByTheFieldNamesOfAnyModel) {
  QStandardItemModel model(3, 3);
  const QStringList fields{"jkdw", "hjje", "xh"};
  for (int i = 0; i < fields.size(); ++i)
    model.setHeaderData(i, Qt::Horizontal, fields[i], kFieldNameRole);
  TPackGrid grid;
  grid.SetShowSerialNo(true);
  grid.setModel(&model);
  grid.SetColumns({{"XH", "编号", 50, true}, {"jkdw", "交款单位", 120, true}});
  QHeaderView* titles = grid.horizontalHeader();
  EXPECT_EQ(titles->logicalIndex(0), 2);
  EXPECT_EQ(titles->logicalIndex(1), 0);
  EXPECT_TRUE(titles->isSectionHidden(1));
  EXPECT_EQ(titles->sectionSize(2), 50);
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QString("编号"));
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString("交款单位"));
  EXPECT_EQ(
      grid.verticalHeader()->width(),
      QFontMetrics(grid.font()).horizontalAdvance(QString::number(3)) + TPackGrid::kMarkerWidth);
}
