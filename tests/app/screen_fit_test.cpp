// The windows on the screens offices use: at 1366 x 768 and 1024 x 768 the
// main window, the report designer, the preview and the dialogs lie inside
// the screen, and every control can be reached (scrolled into view where the
// layout cannot shrink); on a large screen the layouts stay as they are.
//
// The screen size is the platform's, fixed when a program starts, so each
// size runs the measuring tests (OnScreen.*) in a program of its own.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include "frame/backup.h"
#include "frame/dl.h"
#include "output/receiptprint.h"
#include "output/report/report.h"
#include "records/entrypage.h"
#include "records/pickers.h"
#include "records/xzjkdw.h"
#include "records/zxbz.h"
#include "support/controls.h"
#include "support/mainwindow.h"

using namespace tessaly;
using test::Control;

namespace {

const char kScreenVariable[] = "TESSALY_TEST_SCREEN";

// Runs the OnScreen tests of this program on an offscreen screen of w x h.
void RunOnScreen(int w, int h) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString config = dir.filePath("screen.json");
  QFile f(config);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QStringLiteral(R"({"screens": [{"name": "office", "x": 0, "y": 0, "width": %1,)"
                         R"( "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
              .arg(w)
              .arg(h)
              .toUtf8());
  f.close();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
  env.insert(kScreenVariable, QStringLiteral("%1x%2").arg(w).arg(h));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=OnScreen.*"});
  ASSERT_TRUE(child.waitForFinished(300000));
  const QString out = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("[  PASSED  ]")) << out.toStdString();
}

TEST(ScreenFit, Laptop1366x768) { RunOnScreen(1366, 768); }
TEST(ScreenFit, Screen1024x768) { RunOnScreen(1024, 768); }
TEST(ScreenFit, LargeScreen1920x1080) { RunOnScreen(1920, 1080); }

bool IsControl(QWidget* w) {
  return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
         qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
         qobject_cast<QAbstractItemView*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
         qobject_cast<QLabel*>(w) || qobject_cast<QTabBar*>(w);
}

// A part of a composite control (the line edit of a drop-down, a grid's
// header, a button of a tab bar) is reached through the control.
bool IsPartOfControl(QWidget* w, QWidget* top) {
  for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
    if (qobject_cast<QAbstractItemView*>(p) || qobject_cast<QComboBox*>(p) ||
        qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QTabBar*>(p) ||
        qobject_cast<QPlainTextEdit*>(p))
      return true;
  return false;
}

// The part of w the operator sees, in top's coordinates: w clipped by every
// widget it lies in.
QRect SeenPart(QWidget* w, QWidget* top) {
  QRect seen(w->mapTo(top, QPoint(0, 0)), w->size());
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    seen &= QRect(p == top ? QPoint(0, 0) : p->mapTo(top, QPoint(0, 0)), p->size());
    if (p == top) break;
  }
  return seen;
}

class OnScreen : public test::MainWindowFixture {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty(kScreenVariable)) GTEST_SKIP() << "runs on a set screen size";
    MainWindowFixture::SetUp();
    QStringList size = qEnvironmentVariable(kScreenVariable).split('x');
    screen = QRect(0, 0, size[0].toInt(), size[1].toInt());
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), screen);
  }

  bool Large() const { return screen.width() >= 1920; }

  // The window lies inside the screen; each of its shown controls can be
  // brought into view whole (scrolled to, where it lies in a scroll area).
  void ExpectFitsAndReachable(QWidget* top, const QString& what) {
    SCOPED_TRACE(what.toStdString());
    QApplication::processEvents();
    EXPECT_TRUE(screen.contains(top->frameGeometry()))
        << "frame " << top->frameGeometry().x() << "," << top->frameGeometry().y() << " "
        << top->frameGeometry().width() << "x" << top->frameGeometry().height();
    // A window manager keeps a window at least as large as its layout's
    // least size; that too must fit (the offscreen platform squeezes the
    // layout instead, which a real screen does not).
    const QSize frame = top->frameGeometry().size() - top->geometry().size();
    const QSize least = top->minimumSize().expandedTo(top->minimumSizeHint()) + frame;
    EXPECT_LE(least.width(), screen.width())
        << "least size " << least.width() << "x" << least.height();
    EXPECT_LE(least.height(), screen.height())
        << "least size " << least.width() << "x" << least.height();
    for (QWidget* w : top->findChildren<QWidget*>()) {
      if (!w->isVisible() || w->window() != top || !IsControl(w) || IsPartOfControl(w, top))
        continue;
      // A label may stretch wider than its text: its text is what must show.
      QSize need = w->size();
      if (qobject_cast<QLabel*>(w)) need.setWidth(qMin(need.width(), w->sizeHint().width()));
      if (need.isEmpty()) continue;  // a label without text
      for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget()) {
          const QRect r(w->mapTo(area->widget(), QPoint(0, 0)), need);
          area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 1,
                              r.height() / 2 + 1);
        }
      }
      QApplication::processEvents();
      const QRect whole(w->mapTo(top, QPoint(0, 0)), need);
      const QRect seen = SeenPart(w, top) & whole;
      const QString name =
          w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
      if (qobject_cast<QAbstractItemView*>(w)) {
        // A list needs room for a few rows, not its whole length.
        EXPECT_GE(seen.height(), qMin(60, whole.height())) << name.toStdString();
        EXPECT_GE(seen.width(), qMin(100, whole.width())) << name.toStdString();
      } else {
        EXPECT_EQ(seen, whole) << name.toStdString() << " seen " << seen.width() << "x"
                               << seen.height() << " of " << whole.width() << "x" << whole.height();
      }
    }
  }

  // On a large screen the pages and the preview's buttons do not scroll.
  void ExpectNoScrollBars(QWidget* top, const QString& what) {
    SCOPED_TRACE(what.toStdString());
    for (QScrollArea* area : top->findChildren<QScrollArea*>()) {
      if (!area->isVisible() ||
          (area->objectName() != "pg1Scroll" && area->objectName() != "buttonRow"))
        continue;
      EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << area->objectName().toStdString();
      EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << area->objectName().toStdString();
    }
  }

  QRect screen;
};

// The login opens as the program starts: the main window is shown maximised
// and its first showing opens the login, which lies in the middle of the
// screen's free part, not over where the main window lay before.
TEST_F(OnScreen, LoginIsInTheMiddleOfTheScreen) {
  window = std::make_unique<TFormmain>();
  Formmain = window.get();
  window->ConnectDataModule();
  Formdl = new TFormdl(window.get());
  QRect login;
  bool shown = false;
  QTimer::singleShot(0, Formdl, [&] {
    shown = Formdl->isVisible();
    login = Formdl->frameGeometry();
    Control<QComboBox>(Formdl, "ComboBox1")->setEditText("005");
    QTest::keyClicks(Control<QLineEdit>(Formdl, "Edit1"), test::kTestPassword);
    QTest::keyClick(Control<QLineEdit>(Formdl, "Edit1"), Qt::Key_Return);
  });
  window->showMaximized();
  ASSERT_TRUE(shown);
  EXPECT_FALSE(window->Terminated());
  const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
  EXPECT_LE(qAbs(login.center().x() - middle.x()), 2)
      << login.x() << "," << login.y() << " " << login.width() << "x" << login.height();
  EXPECT_LE(qAbs(login.center().y() - middle.y()), 2)
      << login.x() << "," << login.y() << " " << login.width() << "x" << login.height();
}

TEST_F(OnScreen, MainWindowAndItsPages) {
  StartMainWindow();
  window->showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  for (int i = 0; i < window->pg1->count(); ++i) {
    window->ActivatePage(window->pg1->widget(i));
    ExpectFitsAndReachable(window.get(), window->pg1->tabText(i));
    if (Large()) ExpectNoScrollBars(window.get(), window->pg1->tabText(i));
  }
}

TEST_F(OnScreen, DesignerAndPreview) {
  StartMainWindow();
  window->showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  int opened = 0;
  // On a large screen each keeps its size (the preview as wide as its buttons).
  auto measure = [&](QWidget* w, const QString& what, QSize normal) {
    ++opened;
    QTimer::singleShot(50, w, [&, w, what, normal] {
      ExpectFitsAndReachable(w, what);
      if (Large()) {
        ExpectNoScrollBars(w, what);
        EXPECT_EQ(w->height(), normal.height()) << what.toStdString();
        EXPECT_GE(w->width(), normal.width()) << what.toStdString();
      }
      w->close();
    });
  };
  QObject::connect(window->rmkdst, &TReport::DesignerOpened, [&](QWidget* w) {
    measure(w, "designer", {1180, 800});
  });
  QObject::connect(window->rmkdst, &TReport::PreviewOpened, [&](QWidget* w) {
    measure(w, "preview", {900, 760});
  });
  window->Printer->BitBtn4Click();
  // A receipt to preview.
  auto* entry = window->TabSheet1;
  Control<QComboBox>(entry, "ComboBox1")->setEditText("甲单位");
  window->Printer->BitBtn2Click();
  EXPECT_EQ(opened, 2);
}

TEST_F(OnScreen, Dialogs) {
  StartMainWindow();
  window->showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  auto show = [&](QDialog* d, const QString& what) {
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    ExpectFitsAndReachable(d, what);
    d->close();
  };
  {
    TFormxtbf backup(window.get());
    show(&backup, "backup");
    // A folder chosen deep down (as the folder chooser leaves it): the box
    // grows with it, and the dialog stays inside the screen.
    backup.show();
    backup.SetFolder(QStringLiteral("/media/办公室/%1/备份").arg(QString(160, QChar('x'))));
    ExpectFitsAndReachable(&backup, "backup, deep folder");
    backup.close();
    Tqdljfm chooser(&backup, Folder());
    show(&chooser, "folder chooser");
  }
  TFormdcjkdw payers(window.get());
  show(&payers, "payer picker");
  TFormdcwpxx items(window.get());
  show(&items, "item picker");
  TBrDateForm date(window.get());
  show(&date, "date");
  TFormxzjkdw payer(window.get());
  show(&payer, "add payer");
  TFormzxbz support(window.get());
  show(&support, "support");
  show(Formdl, "login");
}

}  // namespace
