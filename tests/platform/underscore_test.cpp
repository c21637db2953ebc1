// Underscores show in every kind of text the windows draw with the Song-style
// font: a file name in a notice, a folder in a tree, a box, a button, a list
// row.  AR PL UMing draws its underscore below the line box the font declares,
// where a text drawn to fit its line would lose it.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeView>
#include <functional>

#include "app/formmain.h"

using namespace tessaly;

namespace {

QImage Render(QWidget* w) {
  QImage image(w->size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  w->render(&image);
  return image;
}

struct Case {
  const char* what;
  // Makes the widget showing text, in the size it takes in a window.
  std::function<QWidget*(const QString& text)> make;
};

// A label in the height its text asks for, as a notice or a form lays it out.
QWidget* Label(const QString& text) {
  auto* l = new QLabel(text);
  l->resize(l->sizeHint());
  return l;
}

QWidget* TreeRow(const QString& text) {
  auto* model = new QStandardItemModel;
  model->appendRow(new QStandardItem(text));
  model->appendRow(new QStandardItem(QStringLiteral("下一行")));
  auto* tree = new QTreeView;
  model->setParent(tree);
  tree->setHeaderHidden(true);
  tree->setModel(model);
  tree->resize(200, 80);
  return tree;
}

QWidget* ListRow(const QString& text) {
  auto* list = new QListWidget;
  list->addItems({text, QStringLiteral("下一行")});
  list->resize(200, 80);
  return list;
}

QWidget* TableCellAndHeader(const QString& text) {
  auto* table = new QTableWidget(2, 1);
  table->setHorizontalHeaderLabels({text});
  table->setItem(0, 0, new QTableWidgetItem(text));
  table->resize(200, 100);
  return table;
}

template <class W>
QWidget* Sized(const QString& text) {
  auto* w = new W(text);
  w->resize(w->sizeHint());
  return w;
}

QWidget* Group(const QString& text) {
  auto* g = new QGroupBox(text);
  g->resize(200, 60);
  return g;
}

QWidget* Edit(const QString& text) {
  auto* e = new QLineEdit(text);
  e->resize(e->sizeHint());
  return e;
}

QWidget* Combo(const QString& text) {
  auto* c = new QComboBox;
  c->addItem(text);
  c->resize(c->sizeHint());
  return c;
}

QWidget* Tabs(const QString& text) {
  auto* t = new QTabBar;
  t->addTab(text);
  t->resize(t->sizeHint());
  return t;
}

QWidget* Notice(const QString& text) {
  auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Quillet"),
                              QStringLiteral("无法打开文件夹，文件已保存在：\n") + text);
  box->adjustSize();
  box->resize(box->sizeHint());
  return box;
}

TEST(Underscore, EveryKindOfTextDrawsIt) {
  ApplyTheme();
  ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("AR PL UMing CN")));
  const Case cases[] = {
      {"label", Label},
      {"notice", Notice},
      {"tree row", TreeRow},
      {"list row", ListRow},
      {"table", TableCellAndHeader},
      {"button", Sized<QPushButton>},
      {"check box", Sized<QCheckBox>},
      {"radio", Sized<QRadioButton>},
      {"group title", Group},
      {"edit box", Edit},
      {"drop-down", Combo},
      {"tab", Tabs},
  };
  // Each text ends with the underscore, so nothing after it moves when it is
  // drawn as a blank: the two pictures differ only by the underscore's ink.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& stem : {QStringLiteral("批量生成PDF"), QStringLiteral("/old")}) {
      std::unique_ptr<QWidget> with(c.make(stem + QLatin1Char('_')));
      std::unique_ptr<QWidget> without(c.make(stem + QLatin1Char(' ')));
      without->resize(with->size());
      const QImage a = Render(with.get()), b = Render(without.get());
      EXPECT_NE(a, b) << "no underscore drawn after " << stem.toStdString();
    }
  }
}

}  // namespace
