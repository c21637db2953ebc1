// Screenshots of the windows whose text is easily cut: the login's operator
// list, the entry page's unit drop-down, the backup dialog with a usual
// program-folder path, and the backup folder chooser with folders whose
// names hold underscores.  Runs the real windows on a scratch program folder
// under an X server (tools/screenshots.sh starts Xvfb) and writes PNG files.
//
//   screenshots OUTDIR
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <functional>

#include "app/formmain.h"
#include "frame/backup.h"
#include "frame/datamod.h"
#include "frame/dl.h"
#include "frame/global.h"
#include "platform/programdir.h"
#include "platform/prompts.h"
#include "platform/translations.h"
#include "records/backuppage.h"
#include "records/entrypage.h"

using namespace tessaly;

namespace {

QString outDir;
int failures = 0;

bool WaitFor(const std::function<bool()>& ready, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!ready()) {
    if (clock.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

void Settle() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The whole screen, popups included, cut to the area around the widget.
void Shoot(QWidget* around, const QString& name) {
  Settle();
  QRect area = around->window()->frameGeometry().adjusted(-10, -10, 10, 10);
  if (QWidget* popup = QApplication::activePopupWidget())
    area = area.united(popup->geometry().adjusted(-10, -10, 10, 10));
  QScreen* screen = QGuiApplication::primaryScreen();
  area = area.intersected(screen->geometry());
  const QString file = QDir(outDir).filePath(name);
  if (!screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    ++failures;
    return;
  }
  std::printf("%s\n", qPrintable(file));
}

// Runs step once a modal dialog of type T is up.
template <typename T>
void OnModal(std::function<void(T*)> step) {
  QTimer::singleShot(0, [step] {
    T* dialog = nullptr;
    if (!WaitFor([&] { return (dialog = qobject_cast<T*>(QApplication::activeModalWidget())); })) {
      std::fprintf(stderr, "no %s came up\n", T::staticMetaObject.className());
      ++failures;
      return;
    }
    step(dialog);
  });
}

void Exec(const QString& sql, const QVariantList& params = {}) {
  QSqlQuery q(DemoDM->democnn());
  q.prepare(sql);
  for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
  if (!q.exec()) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: screenshots OUTDIR\n");
    return 2;
  }
  outDir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(outDir);
  InstallChineseTranslations(&app);

  // A program folder where an office's would be: /home/<user>/.local/share/tessaly.
  QTemporaryDir scratch;
  const QString folder = scratch.filePath("home/zhangsan_office/.local/share/tessaly");
  QDir().mkpath(folder);
  for (const char* sub : {"backup_2024", "数据_备份", "report"})
    QDir(folder).mkpath(QString::fromUtf8(sub));
  const QString makestore = QDir(QCoreApplication::applicationDirPath()).filePath("makestore");
  if (QProcess::execute(makestore, {QDir(folder).filePath(kDatabaseFile), "--password", "1"}) !=
      0) {
    std::fprintf(stderr, "the store maker failed\n");
    return 1;
  }
  SetProgramDir(folder);

  GlobalSettings = new TGlobal;
  QApplication::setApplicationName(kAppTitle);
  {
    TFormmain window;
    Formmain = &window;
    DemoDM = new TDemoDM;
    DemoDM->ConnectionString = QDir(folder).filePath(kDatabaseFile);
    if (!DemoDM->OpenConnection()) return 1;
    for (const char* unit : {"人", "份", "度", "本", "次", "kg_g"})
      Exec("insert into x_spmcb(bh, mc, dw) values(?, '', ?)",
           {QString::fromUtf8(unit) + "费", QString::fromUtf8(unit)});
    for (const char* payer : {"北京大学", "上海交大_分部", "广州市政府"})
      Exec("insert into wy_jkdwb(jkdwmc, pyzjh) values(?, '')", {QString::fromUtf8(payer)});
    Exec("insert into zgxxb(py, zgxm, mm) values('006_a', '张三', '')");
    window.ConnectDataModule();
    Formdl = new TFormdl(&window);

    // After the login: the entry page's drop-downs, then the backup dialog
    // and its folder chooser.
    auto afterLogin = [&window] {
      if (!WaitFor([&] {
            return window.isVisible() && !QApplication::activeModalWidget() &&
                   window.TabSheet1->ui.ComboBox6->count() > 0;
          })) {
        ++failures;
        QApplication::quit();
        return;
      }
      QComboBox* units = window.TabSheet1->ui.ComboBox6;
      units->showPopup();
      Shoot(units, "unit-dropdown.png");
      units->hidePopup();
      QComboBox* payers = window.TabSheet1->ui.ComboBox1;
      payers->showPopup();
      Shoot(payers, "payer-dropdown.png");
      payers->hidePopup();

      window.pg1->setCurrentWidget(window.TabSheet3);
      OnModal<TFormxtbf>([](TFormxtbf* backup) {
        Shoot(backup, "backup-dialog.png");
        backup->ui.RadioButton2->click();
        OnModal<Tqdljfm>([](Tqdljfm* chooser) {
          // The program folder opened, its folders read from the disk.
          QTreeView* tree = chooser->ui.DirectoryListBox1;
          if (auto* model = qobject_cast<QFileSystemModel*>(tree->model())) {
            const QModelIndex listed = model->index(ProgramDir().chopped(1));
            tree->expand(listed);
            if (!WaitFor([&] { return model->rowCount(listed) >= 3; })) ++failures;
            tree->scrollTo(model->index(ProgramDir() + QStringLiteral("数据_备份")));
          }
          Shoot(chooser, "backup-folder-chooser.png");
          chooser->reject();
        });
        backup->ui.BitBtn4->click();
        backup->reject();
      });
      window.TabSheet3->ui.SpeedButton36->click();
      window.close();
    };
    OnModal<TFormdl>([afterLogin](TFormdl* login) {
      login->ui.ComboBox1->showPopup();
      Shoot(login, "login-operators.png");
      login->ui.ComboBox1->hidePopup();
      login->ui.ComboBox1->setEditText("005");
      login->ui.Edit1->setText("1");
      login->ui.BitBtn1->click();
      // The next steps start once the login's own loop has ended and the
      // first showing has filled the lists.
      QTimer::singleShot(300, afterLogin);
    });
    window.resize(1104, 628);
    window.show();
    app.exec();
    delete Formdl;
    Formdl = nullptr;
    delete DemoDM;
    DemoDM = nullptr;
    Formmain = nullptr;
  }
  delete GlobalSettings;
  GlobalSettings = nullptr;
  return failures == 0 ? 0 : 1;
}
