// Rows tall enough for whole glyphs of the Song-style font: the login's
// operator list, the payer and unit drop-downs, the grids, the pickers and
// the backup folder chooser's tree, each checked against the metrics of the
// font it draws with; the backup dialog shows a usual program-folder path in
// full.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

#include "frame/backup.h"
#include "frame/dl.h"
#include "records/backuppage.h"
#include "records/entry_support.h"
#include "records/entrypage.h"
#include "records/masterpage.h"
#include "records/pickers.h"
#include "records/querypage.h"
#include "support/controls.h"
#include "support/mainwindow.h"

using namespace tessaly;
using test::Control;
using test::OnModal;

namespace {

// How far the ink of text stands out of the line box (ascent above the
// baseline, descent below) that item views centre in a row.
int Overhang(const QFontMetrics& fm, const QString& text) {
  // Measures ink against the line box: tightBoundingRect is relative to the baseline, so the box
  // runs from -ascent to descent-1. For ascent 14, descent 4 and ink from -16 to 5, the overhang
  // is max(5-3, -14+16) = 2.
  const QRect ink = fm.tightBoundingRect(text);
  // Text with no ink, such as spaces only, overhangs nothing.
  if (ink.isEmpty()) return 0;
  return qMax(0, qMax(ink.bottom() - (fm.descent() - 1), -fm.ascent() - ink.top()));
}

// Every row of the view holds its text with at least a pixel to spare above
// and below.
void ExpectWholeGlyphs(QAbstractItemView* view, const QModelIndex& parent, const char* what) {
  // A failed ASSERT here returns from this helper only, so the calling test goes on to its next
  // view.
  QAbstractItemModel* model = view->model();
  ASSERT_TRUE(model) << what;
  ASSERT_GT(model->rowCount(parent), 0) << what << ": nothing listed";
  for (int row = 0; row < model->rowCount(parent); ++row) {
    for (int col = 0; col < model->columnCount(parent); ++col) {
      // Only tables and trees can hide columns; any other view, such as a drop-down's list, has
      // every column checked.
      auto* table = qobject_cast<QTableView*>(view);
      auto* tree = qobject_cast<QTreeView*>(view);
      if ((table && table->isColumnHidden(col)) || (tree && tree->isColumnHidden(col))) continue;
      const QModelIndex at = model->index(row, col, parent);
      const QString text = at.data().toString();
      if (text.isEmpty()) continue;
      QFont font = view->font();
      // An item's own font, when the model gives one, replaces the view's font for that cell's
      // metrics.
      if (const QVariant f = at.data(Qt::FontRole); f.isValid()) font = f.value<QFont>();
      const QFontMetrics fm(font);
      const int rowHeight = view->visualRect(at).height();
      // The line box is centred, so an overhang on one side needs twice its size in extra height,
      // and 2 adds a pixel above and below: a font height of 18 with overhang 2 needs a row of at
      // least 24.
      EXPECT_GE(rowHeight, fm.height() + 2 * Overhang(fm, text) + 2)
          << what << ": \"" << text.toStdString() << "\" in a row of " << rowHeight << " pixels";
    }
  }
}

// A drop-down's list as the operator opens it.
void ExpectWholeGlyphs(QComboBox* box, const char* what) {
  // The popup may show after showPopup returns, so the check waits up to 3 seconds for the list to
  // be visible before measuring its rows.
  box->showPopup();
  EXPECT_TRUE(QTest::qWaitFor([box] { return box->view()->isVisible(); }, 3000)) << what;
  ExpectWholeGlyphs(box->view(), {}, what);
  box->hidePopup();
}

// A grid's rows, and its column titles in their header.
void ExpectWholeGlyphs(QTableView* grid, const char* what) {
  // The cast selects the view overload, which checks the rows; calling with grid itself would
  // recurse into this overload.
  ExpectWholeGlyphs(static_cast<QAbstractItemView*>(grid), {}, what);
  QHeaderView* header = grid->horizontalHeader();
  const QFontMetrics fm(header->font());
  for (int col = 0; col < grid->model()->columnCount(); ++col) {
    if (grid->isColumnHidden(col)) continue;
    const QString title = grid->model()->headerData(col, Qt::Horizontal).toString();
    // The header is one strip, so its height must hold every visible column title in the header's
    // font.
    EXPECT_GE(header->height(), fm.height() + 2 * Overhang(fm, title) + 2)
        << what << ": " << title.toStdString();
  }
}

}  // namespace

class GlyphRows : public test::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The names include underscores so the checked rows hold glyphs that reach low; each unit's bh
    // is the unit with 费 added.
    for (const char* unit : {"人", "份", "度", "本", "次", "kg_g"})
      Exec("insert into x_spmcb(bh, mc, dw) values(?, '', ?)",
           {QString::fromUtf8(unit) + "费", QString::fromUtf8(unit)});
    for (const char* payer : {"北京大学", "上海交大_分部", "广州市政府"})
      Exec("insert into wy_jkdwb(jkdwmc, pyzjh) values(?, '')", {QString::fromUtf8(payer)});
    Exec("insert into zgxxb(py, zgxm, mm) values('006_a', '张三', '')");
    Exec(
        "insert into wy_djb(xh, jkdw, pyzjh, bh1, je1, hjje, drq) values(1, '上海交大_分部', "
        "'SHJD', '人次费', 2, 2, ?)",
        {QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00"});
  }
};

TEST_F(GlyphRows, LoginListAndTheEntryPagesDropDowns) {
  bool looked = false;
  // StartMainWindow waits in the login dialog, so the check is queued to run inside that dialog's
  // loop; looked shows it really ran.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(Formdl);
    ExpectWholeGlyphs(Control<QComboBox>(Formdl, "ComboBox1"), "login operator list");
    looked = true;
  });
  StartMainWindow();
  ASSERT_FALSE(window->Terminated());
  EXPECT_TRUE(looked);
  auto* entry = window->TabSheet1;
  ExpectWholeGlyphs(Control<QComboBox>(entry, "ComboBox1"), "payer drop-down");
  for (QComboBox* units :
       {Control<QComboBox>(entry, "ComboBox6"), Control<QComboBox>(entry, "ComboBox7"),
        Control<QComboBox>(entry, "ComboBox8"), Control<QComboBox>(entry, "ComboBox9"),
        Control<QComboBox>(entry, "ComboBox11")})
    ExpectWholeGlyphs(units, "unit drop-down");
}

TEST_F(GlyphRows, GridsAndPickers) {
  StartMainWindow();
  ASSERT_FALSE(window->Terminated());
  // A fixed window size gives the grids a known room to lay out their rows.
  window->resize(1100, 620);
  test::Activate(window.get());

  // The pickers of the entry page.
  OnModal([](QDialog* d) {
    auto* picker = qobject_cast<TFormdcjkdw*>(d);
    ASSERT_TRUE(picker);
    ExpectWholeGlyphs(Control<TPickerGrid>(picker, "DBGrid1"), "payer picker");
    QTest::mouseClick(Control<QPushButton>(picker, "BitBtn2"), Qt::LeftButton);
  });
  QComboBox* payer = Control<QComboBox>(window->TabSheet1, "ComboBox1");
  payer->setFocus();
  // Enter in the payer box opens the payer picker handled above; BitBtn29 below opens the item
  // picker.
  test::Enter(payer);
  OnModal([](QDialog* d) {
    auto* picker = qobject_cast<TFormdcwpxx*>(d);
    ASSERT_TRUE(picker);
    ExpectWholeGlyphs(Control<TPickerGrid>(picker, "DBGrid1"), "item picker");
    QTest::mouseClick(Control<QPushButton>(picker, "BitBtn2"), Qt::LeftButton);
  });
  QTest::mouseClick(Control<QPushButton>(window->TabSheet1, "BitBtn29"), Qt::LeftButton);

  ClickTab(1);
  ExpectWholeGlyphs(Control<TPackGrid>(window->TabSheet2, "DBGrid1"), "query grid");
  ClickTab(2);
  auto* master = window->TabSheet4;
  ExpectWholeGlyphs(Control<TDBGrid>(master, "DBGrid2"), "payer-unit grid");
  ExpectWholeGlyphs(Control<TDBGrid>(master, "DBGrid8"), "item grid");
  ExpectWholeGlyphs(Control<TDBGrid>(master, "DBGrid4"), "operator grid");
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

TEST_F(GlyphRows, BackupDialogShowsTheWholePathAndTheTreeItsUnderscores) {
  // Three folders in the program folder, two with underscores, give the folder tree rows to
  // measure.
  for (const char* folder : {"backup_2024", "数据_备份", "plain"})
    ASSERT_TRUE(QDir(Folder()).mkpath(folder));
  StartMainWindow();
  ASSERT_FALSE(window->Terminated());
  ClickTab(3);

  // A usual program folder: /home/<user>/.local/share/tessaly/backup.
  const QString usual = QStringLiteral("/home/zhangsan_office/.local/share/tessaly/backup");
  QStringList visible;
  OnModal([&](QDialog* d) {
    auto* dialog = qobject_cast<TFormxtbf*>(d);
    ASSERT_TRUE(dialog);
    QLineEdit* box = Control<QLineEdit>(dialog, "Edit1");
    // The list is built before the loop, so the first pass checks the dialog's own text before
    // setText replaces it.
    for (const QString& path : {Control<QLineEdit>(dialog, "Edit1")->text(), usual}) {
      box->setText(path);
      // Lets pending events run so the box scrolls and lays out for the new text before its cursor
      // is read.
      QTest::qWait(0);
      // The whole text stands inside the box: from its first to its last
      // character nothing is scrolled away.
      auto cursorX = [box] {
        return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
      };
      box->home(false);
      const int first = cursorX();
      box->end(false);
      const int last = cursorX();
      EXPECT_EQ(last - first, box->fontMetrics().horizontalAdvance(path)) << path.toStdString();
      EXPECT_GE(first, box->contentsRect().left()) << path.toStdString();
      EXPECT_LE(last, box->contentsRect().right()) << path.toStdString();
      // The box itself must also end inside the dialog, or a wide path would be cut off by the
      // dialog's edge.
      EXPECT_LE(box->geometry().right(), dialog->width()) << path.toStdString();
    }
    // The chooser then starts inside backup_2024, so the parent of its current row is the program
    // folder holding the three new folders.
    box->setText(Folder() + "backup_2024");

    QTest::mouseClick(Control<QRadioButton>(dialog, "RadioButton2"), Qt::LeftButton);
    OnModal([&](QDialog* c) {
      auto* chooser = qobject_cast<Tqdljfm*>(c);
      ASSERT_TRUE(chooser);
      QTreeView* tree = Control<QTreeView>(chooser, "DirectoryListBox1");
      // The folder list reads the disk in the background.
      const QModelIndex current = tree->currentIndex();
      const QModelIndex parent = current.parent();
      // Waits up to 5 seconds for at least the three folders to be listed before measuring.
      EXPECT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(parent) >= 3; }, 5000));
      ExpectWholeGlyphs(tree, parent, "folder tree");
      for (int row = 0; row < tree->model()->rowCount(parent); ++row)
        visible << tree->model()->index(row, 0, parent).data().toString();
      ExpectWholeGlyphs(Control<QComboBox>(chooser, "DriveComboBox1"), "drive box");
      // Rejecting leaves the backup folder as it was and returns control to the backup dialog's
      // handler.
      chooser->reject();
    });
    // The chooser's handler is set before BitBtn4 is clicked.
    QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn4"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn3"), Qt::LeftButton);
  });
  // The button opens the backup dialog handled above; visible is only filled once both nested
  // handlers have run.
  QTest::mouseClick(Control<QPushButton>(window->TabSheet3, "SpeedButton36"), Qt::LeftButton);
  // The names with underscores must reach the tree's model with their underscores intact.
  EXPECT_TRUE(visible.contains("backup_2024")) << visible.join(' ').toStdString();
  EXPECT_TRUE(visible.contains("数据_备份")) << visible.join(' ').toStdString();
}
