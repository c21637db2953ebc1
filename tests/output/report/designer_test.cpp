// The designer as an operator uses it: select, move, edit, add, remove, save.
#include "output/report/designer.h"

#include <qtestspontaneevent.h>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "frame/datamod.h"
#include "frame/global.h"
#include "output/report/report_support.h"
#include "support/fixture.h"
#include "support/fulldisk.h"

namespace tessaly {
namespace {

using namespace test;

TEST_F(ReportTest, DesignerSelectsWithTheMouseMovesWithKeysAndSaves) {
  ModalWatchdog watchdog;
  QString file = Path("st.rmf");
  ASSERT_TRUE(QFile::copy(kDefaultTemplate, file));
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(file));
  int index = -1;
  for (size_t i = 0; i < report.Template().items.size(); ++i)
    if (report.Template().items[i].name == "jkdw") index = int(i);
  ASSERT_GE(index, 0);
  const QRectF before = report.Template().items[size_t(index)].rect;

  int selected = -2;
  QObject::connect(&report, &TReport::DesignerOpened, [&](QWidget* w) {
    auto* d = qobject_cast<TReportDesigner*>(w);
    ASSERT_NE(d, nullptr);
    QTimer::singleShot(0, d, [&, d] {
      QWidget* canvas = d->Canvas();
      QTest::mouseClick(canvas, Qt::LeftButton, {}, d->CanvasPointOf(before.center()));
      selected = d->SelectedIndex();
      QTest::keyClick(canvas, Qt::Key_Right);  // 0.5 mm
      QTest::keyClick(canvas, Qt::Key_Right);
      QTest::keyClick(canvas, Qt::Key_Down, Qt::ControlModifier);  // 0.1 mm
      QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);   // wider by 0.5 mm
      QTest::mouseClick(d->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
      QTest::mouseClick(d->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    });
  });
  report.OpenDesigner();
  EXPECT_EQ(selected, index);
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();  // saved: no question

  QRectF expected(before.x() + 1.0, before.y() + 0.1, before.width() + 0.5, before.height());
  TReport reread;
  ASSERT_TRUE(reread.LoadTemplate(file));
  const TReportItem& moved = reread.Template().items[size_t(index)];
  EXPECT_NEAR(moved.rect.x(), expected.x(), 1e-9);
  EXPECT_NEAR(moved.rect.y(), expected.y(), 1e-9);
  EXPECT_NEAR(moved.rect.width(), expected.width(), 1e-9);
  EXPECT_EQ(moved.text, "[jkdw]");
  EXPECT_NEAR(report.Template().items[size_t(index)].rect.x(), expected.x(), 1e-9);
  // Nothing else changed.
  TReportTemplate original = *ParseTemplate(FileBytes(kDefaultTemplate), nullptr);
  original.items[size_t(index)].rect = moved.rect;
  EXPECT_TRUE(original == reread.Template());
}

TEST_F(ReportTest, DesignerAddsEditsAndRemovesItemsAndAsksBeforeDroppingChanges) {
  ModalWatchdog watchdog;
  QString file = Path("t.rmf");
  WriteFile(file, SmallTemplate("old"));
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(file));

  QObject::connect(&report, &TReport::DesignerOpened, [&](QWidget* w) {
    auto* d = qobject_cast<TReportDesigner*>(w);
    QTimer::singleShot(0, d, [d] {
      // Remove the frame, picked by its border.
      QTest::mouseClick(d->Canvas(), Qt::LeftButton, {}, d->CanvasPointOf(QPointF(0, 65)));
      ASSERT_EQ(d->SelectedIndex(), 1);
      QTest::keyClick(d->Canvas(), Qt::Key_Delete);
      // A new text, written in the property panel with a field.
      QTest::mouseClick(d->findChild<QPushButton*>("btnAddText"), Qt::LeftButton);
      ASSERT_EQ(d->SelectedIndex(), 1);
      auto* text = d->findChild<QPlainTextEdit*>("propText");
      text->selectAll();
      // Chinese text arrives from the input method.
      QInputMethodEvent typed;
      typed.setCommitString(QStringLiteral("备注："));
      QApplication::sendEvent(text, &typed);
      auto* fields = d->findChild<QComboBox*>("propField");
      fields->setCurrentText(QStringLiteral("bz"));
      QTest::mouseClick(d->findChild<QPushButton*>("btnInsertField"), Qt::LeftButton);
      auto* x = d->findChild<QDoubleSpinBox*>("propX");
      x->setValue(30);
      QTest::mouseClick(d->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
      // A change after saving, then Esc: the question is answered No.
      QTest::keyClick(d->Canvas(), Qt::Key_Left);
      QTest::keyClick(d, Qt::Key_Escape);
    });
  });
  prompts.answers.push_back(false);
  report.OpenDesigner();
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "yesno");
  EXPECT_EQ(prompts.boxes[0].text, "报表模板已修改，是否保存？");

  TReport reread;
  ASSERT_TRUE(reread.LoadTemplate(file));
  const auto& items = reread.Template().items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "old");
  EXPECT_EQ(items[1].kind, TItemKind::Text);
  EXPECT_EQ(items[1].text, "备注：[bz]");
  EXPECT_DOUBLE_EQ(items[1].rect.x(), 30);  // the move after saving was dropped
}

// Typed into the property panel.
void TypeInto(QDoubleSpinBox* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Return);
}

TEST_F(ReportTest, DesignerKeepsToValuesTheReaderAcceptsAndNeverSavesATemplateItRefuses) {
  ModalWatchdog watchdog;
  // The editors: a negative width or height of a text or frame cannot be typed.
  QString file = Path("t.rmf");
  WriteFile(file, SmallTemplate("old"));
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(file));
  QObject::connect(&report, &TReport::DesignerOpened, [&](QWidget* w) {
    auto* d = qobject_cast<TReportDesigner*>(w);
    QTimer::singleShot(0, d, [d] {
      for (QPointF at : {QPointF(50, 25), QPointF(0, 65)}) {  // the text, the frame's border
        QTest::mouseClick(d->Canvas(), Qt::LeftButton, {}, d->CanvasPointOf(at));
        TypeInto(d->findChild<QDoubleSpinBox*>("propWidth"), "-5");
        TypeInto(d->findChild<QDoubleSpinBox*>("propHeight"), "-3");
      }
      QTest::mouseClick(d->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
      QTest::mouseClick(d->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    });
  });
  report.OpenDesigner();
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  QString error;
  auto saved = ParseTemplate(FileBytes(file), &error);
  ASSERT_TRUE(saved) << error.toStdString();
  ASSERT_EQ(saved->items.size(), 2u);
  for (const TReportItem& it : saved->items) {
    EXPECT_GE(it.rect.width(), 0) << it.name.toStdString();
    EXPECT_GE(it.rect.height(), 0) << it.name.toStdString();
  }

  // A move past what the reader takes: the save says why and writes nothing.
  TReportTemplate edge = *ParseTemplate(SmallTemplate("edge"), nullptr);
  edge.items[0].rect.moveLeft(4999.8);
  QString edgeFile = Path("edge.rmf");
  WriteFile(edgeFile, TemplateToJson(edge));
  const QByteArray before = FileBytes(edgeFile);
  ASSERT_TRUE(report.LoadTemplate(edgeFile));
  ASSERT_TRUE(report.TemplateError().isEmpty());
  QObject::disconnect(&report, &TReport::DesignerOpened, nullptr, nullptr);
  QObject::connect(&report, &TReport::DesignerOpened, [&](QWidget* w) {
    auto* d = qobject_cast<TReportDesigner*>(w);
    QTimer::singleShot(0, d, [d] {
      QTest::keyClick(d->Canvas(), Qt::Key_Tab);  // the text item
      ASSERT_EQ(d->SelectedIndex(), 0);
      QTest::keyClick(d->Canvas(), Qt::Key_Right);  // to 5000.3 mm
      QTest::mouseClick(d->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
      QTest::mouseClick(d->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    });
  });
  prompts.answers.push_back(false);  // "save the changes?" No
  report.OpenDesigner();
  ASSERT_EQ(prompts.boxes.size(), 2u);
  EXPECT_EQ(prompts.boxes[0].caption, "错误");
  EXPECT_EQ(prompts.boxes[0].icon, BoxIcon::Stop);
  EXPECT_TRUE(prompts.boxes[0].text.contains("模板没有保存"))
      << prompts.boxes[0].text.toStdString();
  EXPECT_EQ(prompts.boxes[1].kind, "yesno");
  EXPECT_EQ(FileBytes(edgeFile), before);
}

// A save that cannot write the whole template (the disk fills up) keeps the
// older file and says why.
TEST_F(ReportTest, DesignerSaveOnAFullDiskKeepsTheOlderTemplate) {
  ModalWatchdog watchdog;
  QString file = Path("t.rmf");
  WriteFile(file, SmallTemplate("old"));
  const QByteArray older = FileBytes(file);
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(file));
  bool limited = false;
  QObject::connect(&report, &TReport::DesignerOpened, [&](QWidget* w) {
    auto* d = qobject_cast<TReportDesigner*>(w);
    QTimer::singleShot(0, d, [&, d] {
      QTest::mouseClick(d->findChild<QPushButton*>("btnAddText"), Qt::LeftButton);
      {
        ScopedFileSizeLimit limit(older.size() + 8);
        limited = limit.Ok();
        QTest::mouseClick(d->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
      }
      QTest::keyClick(d, Qt::Key_Escape);
    });
  });
  prompts.answers.push_back(false);  // not again when closing
  report.OpenDesigner();
  ASSERT_TRUE(limited);
  ASSERT_FALSE(prompts.boxes.empty());
  EXPECT_EQ(prompts.boxes[0].kind, "notice");
  EXPECT_TRUE(prompts.boxes[0].text.endsWith("File too large"))
      << prompts.boxes[0].text.toStdString();
  EXPECT_TRUE(FileBytes(file) == older);
}

// The mouse wheel as the window system delivers it: to the widget under the
// pointer (the middle of w), passed on to its parents while none takes it.
void WheelOver(QWidget* w, int notches) {
  QWidget* window = w->window();
  const QPoint global = w->mapToGlobal(w->rect().center());
  QWidget* under = window->childAt(window->mapFromGlobal(global));
  if (!under) under = window;
  QWheelEvent e(under->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&e);
  QApplication::instance()->notify(under, &e);
}

// A click into the middle of w, on the part of it under the pointer.
void ClickInto(QWidget* w) {
  QWidget* window = w->window();
  const QPoint global = w->mapToGlobal(w->rect().center());
  QWidget* under = window->childAt(window->mapFromGlobal(global));
  QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(global));
}

// The properties pane must be scrolled on a small screen, and the wheel
// turned over it must scroll it: over a number or list box the operator is
// not in, the wheel scrolls the pane and changes nothing of the template
// (the designer has no undo), nor does it take the focus.  In a box the
// operator has clicked into, the wheel steps its value.
TEST_F(ReportTest, DesignerWheelScrollsThePaneUnlessTheBoxHasTheFocus) {
  ModalWatchdog watchdog;
  QString file = Path("st.rmf");
  ASSERT_TRUE(QFile::copy(kDefaultTemplate, file));
  const QByteArray older = FileBytes(file);
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(file));
  QObject::connect(&report, &TReport::DesignerOpened, [&](QWidget* w) {
    auto* d = qobject_cast<TReportDesigner*>(w);
    QTimer::singleShot(0, d, [&, d] {
      d->resize(d->width(), 480);
      d->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(d));
      QTest::keyClick(d->Canvas(), Qt::Key_Tab);  // the first item
      ASSERT_EQ(d->SelectedIndex(), 0);
      const TReportTemplate before = d->Template();
      auto* pane = d->findChild<QScrollArea*>("propertyPane");
      ASSERT_NE(pane, nullptr);
      QScrollBar* bar = pane->verticalScrollBar();
      ASSERT_GT(bar->maximum(), 0) << "the pane needs no scrolling at this size";
      for (const char* name :
           {"propX", "propY", "propWidth", "propSize", "propAlign", "propFont", "pageWidth"}) {
        SCOPED_TRACE(name);
        auto* box = d->findChild<QWidget*>(name);
        ASSERT_NE(box, nullptr);
        pane->ensureWidgetVisible(box);
        const int at = bar->value();
        const int notches = at < bar->maximum() ? -1 : 1;  // down, or up at the end
        WheelOver(box, notches);
        EXPECT_NE(bar->value(), at) << "the pane did not scroll";
        EXPECT_TRUE(d->Template() == before) << "the template changed";
        EXPECT_FALSE(d->Modified());
        EXPECT_EQ(QApplication::focusWidget(), d->Canvas());
      }
      // The zoom box of the tool bar keeps its zoom too.
      WheelOver(d->findChild<QComboBox*>("zoom"), -1);
      EXPECT_EQ(d->Zoom(), 1.0);

      // Clicked into, the box takes the wheel: the item moves by one step.
      auto* x = d->findChild<QDoubleSpinBox*>("propX");
      pane->ensureWidgetVisible(x);
      ClickInto(x);
      EXPECT_TRUE(x->hasFocus());
      const double left = d->Template().items[0].rect.x();
      const int at = bar->value();
      WheelOver(x, 1);
      EXPECT_NEAR(d->Template().items[0].rect.x(), left + x->singleStep(), 1e-9);
      EXPECT_NEAR(x->value(), left + x->singleStep(), 1e-9);
      EXPECT_EQ(bar->value(), at);
      EXPECT_TRUE(d->Modified());
      QTest::keyClick(d, Qt::Key_Escape);
    });
  });
  prompts.answers.push_back(false);  // "save the changes?" No
  report.OpenDesigner();
  ASSERT_EQ(prompts.boxes.size(), 1u) << prompts.Texts().join("\n").toStdString();
  EXPECT_EQ(prompts.boxes[0].kind, "yesno");
  EXPECT_TRUE(FileBytes(file) == older);
}

// In the program folder: the designer's save dialog never replaces the store,
// the settings file or a link to them; the template itself it may replace.
class DesignerInProgramFolder : public test::ProgramFolderFixture {};

TEST_F(DesignerInProgramFolder, SaveNeverReplacesTheProgramsOwnFilesButTheTemplate) {
  ModalWatchdog watchdog;
  GlobalSettings->SaveSettings();
  const QString store = PathOf(kDatabaseFile);
  const QString tpl = PathOf("report/st.rmf");
  const QStringList own = {store, GlobalSettings->IniPath};
  QMap<QString, QByteArray> before;
  for (const QString& f : own) before[f] = FileBytes(f);
  ASSERT_TRUE(QFile::link(store, PathOf("store-link.rmf")));
  TReport report;  // a template of its own, not yet saved anywhere
  report.SetTemplate(*ParseTemplate(SmallTemplate("新模板"), nullptr));
  prompts.answers = {store, GlobalSettings->IniPath, store + "-shm", PathOf("store-link.rmf"), tpl};
  QObject::connect(&report, &TReport::DesignerOpened, [&](QWidget* w) {
    auto* d = qobject_cast<TReportDesigner*>(w);
    QTimer::singleShot(0, d, [d] {
      for (int i = 0; i < 5; ++i)
        QTest::mouseClick(d->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
      QTest::mouseClick(d->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    });
  });
  report.OpenDesigner();
  ASSERT_EQ(prompts.boxes.size(), 9u) << prompts.Texts().join("\n").toStdString();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(prompts.boxes[2 * i].kind, "save");
    EXPECT_EQ(prompts.boxes[2 * i + 1].kind, "message");
    EXPECT_TRUE(prompts.boxes[2 * i + 1].text.contains("不能保存到这个文件"))
        << prompts.boxes[2 * i + 1].text.toStdString();
  }
  EXPECT_EQ(prompts.boxes[8].kind, "save");
  for (const QString& f : own) EXPECT_TRUE(FileBytes(f) == before[f]) << f.toStdString();
  EXPECT_FALSE(QFileInfo::exists(store + "-shm"));
  EXPECT_TRUE(QFileInfo(PathOf("store-link.rmf")).isSymLink());
  EXPECT_EQ(report.FileName(), tpl);
  TReport reread;
  ASSERT_TRUE(reread.LoadTemplate(tpl));
  ASSERT_FALSE(reread.Template().items.empty());
  EXPECT_EQ(reread.Template().items[0].text, "新模板");
}

}  // namespace
}  // namespace tessaly
