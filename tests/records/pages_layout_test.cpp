// The layouts of the query, master-data and backup pages: every control under
// its name, of its kind, with its caption and shown or hidden as the operator
// meets it; the query page's Tab order; and the grids growing with the page.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <map>

#include "frame/dbgrid.h"
#include "records/backuppage.h"
#include "records/masterpage.h"
#include "records/querypage.h"
#include "support/controls.h"

using namespace tessaly;
using test::Control;

namespace {

struct Pages {
  TQueryPage query;
  TMasterPage master;
  TBackupPage backup;
  QWidget* ByName(const std::string& name) {
    std::map<std::string, QWidget*> pages{
        {"TabSheet2", &query}, {"TabSheet4", &master}, {"TabSheet3", &backup}};
    return pages.at(name);
  }
};

// The text the operator reads on a control: caption, title or box text.
QString Caption(QObject* o) {
  if (auto* w = qobject_cast<QLabel*>(o)) return w->text();
  if (auto* w = qobject_cast<QAbstractButton*>(o)) return w->text();
  if (auto* w = qobject_cast<QGroupBox*>(o)) return w->title();
  if (auto* w = qobject_cast<QLineEdit*>(o)) return w->text();
  if (auto* a = qobject_cast<QAction*>(o)) return a->text();
  return {};
}

enum Shown { kShown, kHidden };

struct Expected {
  const char* page;
  const char* name;
  const QMetaObject* kind;
  const char* caption;
  Shown shown;
};

const QMetaObject* const kLabel = &QLabel::staticMetaObject;
const QMetaObject* const kEdit = &QLineEdit::staticMetaObject;
const QMetaObject* const kButton = &QPushButton::staticMetaObject;
const QMetaObject* const kGrid = &TDBGrid::staticMetaObject;
const QMetaObject* const kGroup = &QGroupBox::staticMetaObject;
const QMetaObject* const kAction = &QAction::staticMetaObject;

const Expected kControls[] = {
    // query page
    {"TabSheet2", "GroupBox1", kGroup, "查询查询", kShown},
    {"TabSheet2", "Label15", kLabel, "交款单位名", kShown},
    {"TabSheet2", "Label16", kLabel, "或拼音助记符", kShown},
    {"TabSheet2", "Edit15", kEdit, "", kShown},
    {"TabSheet2", "Label17", kLabel, "手动单号", kShown},
    {"TabSheet2", "Edit16", kEdit, "", kShown},
    {"TabSheet2", "Label18", kLabel, "交款日期从", kShown},
    {"TabSheet2", "Edit17", kEdit, "", kShown},
    {"TabSheet2", "BitBtn18", kButton, ">>>", kHidden},
    {"TabSheet2", "Label19", kLabel, "到", kShown},
    {"TabSheet2", "Edit18", kEdit, "", kShown},
    {"TabSheet2", "BitBtn19", kButton, ">>>", kHidden},
    {"TabSheet2", "BitBtn6", kButton, "查询", kShown},
    {"TabSheet2", "BitBtn7", kButton, "修改", kShown},
    {"TabSheet2", "BitBtn38", kButton, "批量打印批量生成PDF", kShown},
    {"TabSheet2", "BitBtn34", kButton, "删除", kShown},
    {"TabSheet2", "BitBtn8", kButton, "导出Excel", kShown},
    {"TabSheet2", "Label21", kLabel, "提示：请先选择下面列表中的一条记录，再点“修改重打印”",
     kShown},
    {"TabSheet2", "DBGrid1", kGrid, "", kShown},
    {"TabSheet2", "ssbb2", &QStatusBar::staticMetaObject, "", kShown},
    {"TabSheet2", "ssbb2Panel0", kLabel, "合计金额：", kShown},
    {"TabSheet2", "ssbb2Panel1", kLabel, "", kShown},
    {"TabSheet2", "lbfiles2", &QListWidget::staticMetaObject, "", kHidden},
    {"TabSheet2", "popdy", &QMenu::staticMetaObject, "", kHidden},
    {"TabSheet2", "MenuItem1", kAction, "批量打印", kShown},
    {"TabSheet2", "MenuItem2", kAction, "", kShown},
    {"TabSheet2", "MenuItem3", kAction, "批量生成PDF", kShown},
    // master-data page
    {"TabSheet4", "MasterGroup", kGroup, "交款单位维护", kShown},
    {"TabSheet4", "BitBtn37", kButton, "新增", kShown},
    {"TabSheet4", "DBGrid2", kGrid, "", kShown},
    {"TabSheet4", "ItemGroup", kGroup, "征收项目信息", kShown},
    {"TabSheet4", "ItemNameLabel", kLabel, "征收项目", kShown},
    {"TabSheet4", "Edit37", kEdit, "", kShown},
    {"TabSheet4", "ItemUnitLabel", kLabel, "单位", kShown},
    {"TabSheet4", "Edit39", kEdit, "", kShown},
    {"TabSheet4", "BitBtn27", kButton, "保存", kShown},
    {"TabSheet4", "BitBtn36", kButton, "删除", kShown},
    {"TabSheet4", "BitBtn28", kButton, "删除", kHidden},
    {"TabSheet4", "DBGrid8", kGrid, "", kShown},
    {"TabSheet4", "OperatorGroup", kGroup, "操作人员维护", kShown},
    {"TabSheet4", "OperatorNoLabel", kLabel, "用户编号", kShown},
    {"TabSheet4", "Edit19", kEdit, "", kShown},
    {"TabSheet4", "OperatorNameLabel", kLabel, "名称", kShown},
    {"TabSheet4", "Edit20", kEdit, "", kShown},
    {"TabSheet4", "PasswordLabel", kLabel, "密码", kShown},
    {"TabSheet4", "Edit21", kEdit, "", kShown},
    {"TabSheet4", "BitBtn14", kButton, "保存", kShown},
    {"TabSheet4", "BitBtn15", kButton, "删除", kShown},
    {"TabSheet4", "DBGrid4", kGrid, "", kShown},
    // backup page
    {"TabSheet3", "SpeedButton36", kButton, "数据备份", kShown},
    {"TabSheet3", "BitBtn26", kButton, "在线帮助", kShown},
};

TEST(PagesLayout, EveryControlHasItsNameKindCaptionAndVisibility) {
  Pages pages;
  for (const Expected& c : kControls) {
    SCOPED_TRACE(std::string(c.page) + "." + c.name);
    QWidget* page = pages.ByName(c.page);
    EXPECT_EQ(page->objectName().toStdString(), c.page);
    QObject* o = page->findChild<QObject*>(QString::fromLatin1(c.name));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->metaObject()->inherits(c.kind))
        << o->metaObject()->className() << " is not a " << c.kind->className();
    EXPECT_EQ(Caption(o).toStdString(), c.caption);
    bool shown = true;
    if (auto* w = qobject_cast<QWidget*>(o))
      shown = w->isWindow() ? w->isVisible() : w->isVisibleTo(page);
    else if (auto* a = qobject_cast<QAction*>(o))
      shown = a->isVisible();
    EXPECT_EQ(shown, c.shown == kShown);
  }
}

TEST(PagesLayout, BatchMenuHoldsItsTwoCommandsAroundASeparator) {
  TQueryPage page;
  EXPECT_EQ(page.popdy->actions(),
            (QList<QAction*>{page.MenuItem1, page.MenuItem2, page.MenuItem3}));
  EXPECT_FALSE(page.MenuItem1->isSeparator());
  EXPECT_TRUE(page.MenuItem2->isSeparator());
  EXPECT_FALSE(page.MenuItem3->isSeparator());
  // Panel 0 and panel 1 sit inside the status bar, in that order.
  EXPECT_EQ(Control<QLabel>(&page, "ssbb2Panel0")->parentWidget(),
            Control<QStatusBar>(&page, "ssbb2"));
  EXPECT_EQ(Control<QLabel>(&page, "ssbb2Panel1")->parentWidget(),
            Control<QStatusBar>(&page, "ssbb2"));
  EXPECT_LT(Control<QLabel>(&page, "ssbb2Panel0")->x(), Control<QLabel>(&page, "ssbb2Panel1")->x());
}

TEST(PagesLayout, TabWalksTheQueryFiltersInTheirOrder) {
  TQueryPage page;
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  page.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  const char* order[] = {"Edit15",  "Edit16",  "Edit17",   "Edit18",  "BitBtn6",
                         "BitBtn7", "BitBtn8", "BitBtn34", "BitBtn38"};
  Control<QLineEdit>(&page, "Edit15")->setFocus(Qt::TabFocusReason);
  for (const char* name : order) {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  // Shift+Tab walks back the same way.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), Control<QPushButton>(&page, "BitBtn38"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), Control<QPushButton>(&page, "BitBtn34"));
}

TEST(PagesLayout, GridsGrowWithThePage) {
  Pages pages;
  struct Grid {
    QWidget* page;
    QWidget* grid;
  } grids[] = {{&pages.query, Control<TPackGrid>(&pages.query, "DBGrid1")},
               {&pages.master, Control<TDBGrid>(&pages.master, "DBGrid2")},
               {&pages.master, Control<TDBGrid>(&pages.master, "DBGrid8")},
               {&pages.master, Control<TDBGrid>(&pages.master, "DBGrid4")}};
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.grid->objectName().toStdString());
    g.page->resize(1000, 560);
    g.page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(g.page));
    QSize small = g.grid->size();
    g.page->resize(1600, 1000);
    QApplication::processEvents();
    QSize large = g.grid->size();
    EXPECT_GT(large.width(), small.width());
    EXPECT_GT(large.height(), small.height() + 300);
    // Still inside the page.
    EXPECT_LE(g.grid->mapTo(g.page, QPoint(g.grid->width(), g.grid->height())).y(), 1000);
    g.page->hide();
  }
}

}  // namespace
