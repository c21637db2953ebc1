#include "frame/backup.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "frame/datamod.h"
#include "frame/ownfiles.h"
#include "platform/focus.h"
#include "platform/folderlock.h"
#include "platform/handler.h"
#include "platform/modaluse.h"
#include "platform/programdir.h"
#include "platform/prompts.h"
#include "platform/safefile.h"
#include "platform/screenfit.h"

namespace tessaly {

TFormxtbf* Formxtbf = nullptr;
Tqdljfm* qdljfm = nullptr;
std::function<QList<TDrive>()> DriveLister;

namespace {

const QString kNoticeCaption = QStringLiteral("提示");
const QString kDriveCaption = QStringLiteral("Morvane提示");

// The folder a folder text names; a text without a leading "/" is taken
// below the program folder.
QString ResolveFolder(const QString& text) {
  return QDir::cleanPath(QDir(ProgramDir()).absoluteFilePath(text));
}

bool SameFolder(const QString& a, const QString& b) {
  QString ca = QFileInfo(a).canonicalFilePath();
  QString cb = QFileInfo(b).canonicalFilePath();
  return !ca.isEmpty() && ca == cb;
}

// True when folder is one whose files the PDF run deletes: it empties
// Exportone below the program folder and its sub-folders, except those with
// hidden names, and leaves alone what a link leads to (Exportone itself as a
// link too).  A folder not made yet counts as what it will be once made.
bool EmptiedByPdfRun(const QString& folder) {
  if (QFileInfo(ProgramDir() + QStringLiteral("Exportone")).isSymLink()) return false;
  const QString emptied =
      QFileInfo(ProgramDir()).canonicalFilePath() + QStringLiteral("/Exportone");
  QString real = QFileInfo(folder).canonicalFilePath();
  if (real.isEmpty()) {
    const QFileInfo info(folder);
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty()) return false;
    real = QDir(parent).filePath(info.fileName());
  }
  if (real == emptied) return true;
  if (!real.startsWith(emptied + QLatin1Char('/'))) return false;
  for (const QString& name : real.mid(emptied.size() + 1).split(QLatin1Char('/')))
    if (name.startsWith(QLatin1Char('.'))) return false;
  return true;
}

// The refusal of a folder the copy must not go to, with why on a second
// line where there is more to say.
void RefuseFolder(const QString& why = QString()) {
  QString text = QStringLiteral("备份路径不对，不能备份！");
  if (!why.isEmpty()) text += QLatin1Char('\n') + why;
  CurrentPrompts().Notice(kNoticeCaption, text, BoxIcon::None);
}

// A copy that could not be made, with the reason on a second line.
void ShowCopyFailed(const QString& reason) {
  CurrentPrompts().Notice(
      kNoticeCaption, QStringLiteral("数据备份出错，请确定退出了所有应用程序！\n%1").arg(reason),
      BoxIcon::Information);
}

// A short pause around the closed connection.
void Pause() { QThread::msleep(80); }

}  // namespace

// ---------------------------------------------------------------- drives

QList<TDrive> ListDrives() {
  QList<TDrive> out;
  const QString home = QDir::cleanPath(QDir::homePath());
  out << TDrive{home, home, true, false, false};
  QStorageInfo root = QStorageInfo::root();
  out << TDrive{QStringLiteral("/"), QStringLiteral("/"), root.isValid() && root.isReady(),
                root.isReadOnly(), false};
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    const QString path = QDir::cleanPath(v.rootPath());
    // Volumes on a device of their own; pseudo file systems and files bound
    // into the tree are left out.
    if (!v.device().startsWith("/dev/") || !QFileInfo(path).isDir()) continue;
    bool known = false;
    for (const TDrive& d : out) known = known || d.root == path;
    if (known) continue;
    QString caption = v.name().isEmpty() ? path : QStringLiteral("%1 [%2]").arg(path, v.name());
    out << TDrive{caption, path, v.isValid() && v.isReady(), v.isReadOnly(), true};
  }
  return out;
}

QString DefaultBackupFolder() { return ProgramDir() + QStringLiteral("backup"); }

namespace {

// A store that another program switched to write-ahead logging keeps its
// latest changes in the "-wal" file beside it until they are checkpointed
// into the store file: a copy of the file alone would lack them and still
// read as a sound database.  They are checkpointed first; when another
// program keeps that from completing, the reason is returned.
QString CheckpointProblem(const QString& path) {
  static int uses = 0;
  const QString name = QStringLiteral("backupcheckpoint%1").arg(++uses);
  QString problem;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (!db.open()) {
      problem = db.lastError().text();
    } else {
      QSqlQuery q(db);
      if (!q.exec(QStringLiteral("pragma journal_mode"))) {
        problem = q.lastError().text();
      } else if (q.next() &&
                 q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) {
        q.finish();
        // One row: busy, frames in the log, frames checkpointed.
        if (!q.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)")))
          problem = q.lastError().text();
        else if (!q.next() || q.value(0).toInt() != 0 || q.value(1).toInt() != q.value(2).toInt())
          problem = QStringLiteral("database is locked");
      }
      q.finish();
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return problem;
}

// Why the file at copy is not byte for byte the file at source; empty when
// it is.
QString DifferenceProblem(const QString& source, const QString& copy) {
  QFile a(source), b(copy);
  if (!a.open(QIODevice::ReadOnly)) return FileErrorReason(a);
  if (!b.open(QIODevice::ReadOnly)) return FileErrorReason(b);
  if (a.size() != b.size()) return QStringLiteral("The copy is incomplete");
  const qint64 chunk = 1 << 20;
  for (;;) {
    errno = 0;
    const QByteArray x = a.read(chunk);
    if (a.error() != QFileDevice::NoError) return FileErrorReason(a);
    errno = 0;
    const QByteArray y = b.read(chunk);
    if (b.error() != QFileDevice::NoError) return FileErrorReason(b);
    if (x != y) return QStringLiteral("The copy differs from the database file");
    if (x.isEmpty()) return QString();
  }
}

// SQLite finds a store's hot journal, its log and the log's index beside
// it under the store's name, and applies them when it opens the store.  Those
// left at the target by a program that died there belong to the store the
// copy replaces: beside the copy they would put that store's pages into it.
// No program holds that store (the caller holds its lock), so they are
// removed; why one cannot be is returned.
QString StaleCompanionProblem(const QString& target) {
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    errno = 0;
    if (::unlink(QFile::encodeName(target + QLatin1String(suffix)).constData()) != 0 &&
        errno != ENOENT)
      return SystemErrorText(errno);
  }
  return QString();
}

}  // namespace

bool CopyDatabaseFile(const QString& source, const QString& target, QString* reason) {
  auto fail = [reason](const QString& why) {
    if (reason) *reason = why;
    return false;
  };
  // The source must exist: the checkpoint's connection would make a missing one.
  if (!QFileInfo::exists(source)) return fail(QStringLiteral("unable to open database file"));
  // A store that does not read as a sound database is copied all the same
  // (a copy is what an office keeps before trying a repair); only changes
  // still waiting in its log that cannot be folded in make a copy incomplete.
  const QString pending = CheckpointProblem(source);
  if (!pending.isEmpty() && QFileInfo(source + QStringLiteral("-wal")).size() > 0)
    return fail(pending);
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return fail(FileErrorReason(in));
  const qint64 size = in.size();

  // The copy is made complete under a name of its own, checked, and only
  // then renamed over the earlier copy.  A leftover of an earlier try (or a
  // link standing there) is not written through.
  const QString part = target + QStringLiteral(".part");
  QFile::remove(part);
  TSafeFile out(part);
  if (!out.Open()) return fail(out.Reason());
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  qint64 copied = 0;
  for (;;) {
    errno = 0;
    const qint64 n = in.read(buffer.data(), buffer.size());
    if (n < 0) return fail(FileErrorReason(in));
    if (n == 0) break;
    if (!out.Write(buffer.constData(), n)) return fail(out.Reason());
    copied += n;
  }
  if (copied != size) return fail(QStringLiteral("The copy is incomplete"));
  if (!out.Commit()) return fail(out.Reason());
  // Complete means byte for byte the store file, as read back from the disk.
  QString problem = DifferenceProblem(source, part);
  if (problem.isEmpty()) problem = StaleCompanionProblem(target);
  if (problem.isEmpty()) {
    QFile::setPermissions(part, in.permissions());
    errno = 0;
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) !=
        0)
      problem = SystemErrorText(errno);
  }
  if (!problem.isEmpty()) {
    QFile::remove(part);
    return fail(problem);
  }
  return true;
}

// ---------------------------------------------------------------- backup dialog

TFormxtbf::TFormxtbf(QWidget* parent) : QDialog(parent) {
  ui.setupUi(this);
  // Fixed dialog frame.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  ui.Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(40, 40));
  ui.Edit1->installEventFilter(this);
  Wire(ui.Edit1, &QLineEdit::textChanged, this, &TFormxtbf::FitFolderBox);
  // A radio button's click handler runs when it becomes the checked one.
  Wire(ui.RadioButton1, &QRadioButton::toggled, this, [this] {
    if (ui.RadioButton1->isChecked()) RadioButton1Click();
  });
  Wire(ui.RadioButton2, &QRadioButton::toggled, this, [this] {
    if (ui.RadioButton2->isChecked()) RadioButton2Click();
  });
  Wire(ui.BitBtn4, &QPushButton::clicked, this, &TFormxtbf::BitBtn4Click);
  Wire(ui.BitBtn1, &QPushButton::clicked, this, &TFormxtbf::BitBtn1Click);
  Wire(ui.BitBtn3, &QPushButton::clicked, this, &TFormxtbf::BitBtn3Click);
}

void TFormxtbf::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RunHandler([this] { FormShow(); });
}

void TFormxtbf::FitFolderBox() {
  // The text's width, the line edit's inner margins and its frame, and room
  // for the cursor behind the last character.
  QStyleOptionFrame frame;
  frame.initFrom(ui.Edit1);
  const int frameWidth =
      ui.Edit1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, ui.Edit1);
  const QMargins margins = ui.Edit1->textMargins();
  int wanted = ui.Edit1->fontMetrics().horizontalAdvance(ui.Edit1->text()) + 2 * frameWidth +
               margins.left() + margins.right() + 8;
  if (const QScreen* screen = this->screen())
    wanted = qMin(wanted, screen->availableGeometry().width() * 4 / 5);
  ui.Edit1->setMinimumWidth(qMax(wanted, 240));
  // The fixed-size layout resizes the dialog now, also while it is being shown;
  // grown to the right past the screen's edge, it moves back inside.
  layout()->activate();
  if (isVisible()) KeepOnScreen(this);
}

void TFormxtbf::FormShow() { ui.Edit1->setText(DefaultBackupFolder()); }

void TFormxtbf::SetFolder(const QString& folder) { ui.Edit1->setText(folder); }

void TFormxtbf::RadioButton1Click() {
  ui.Edit1->setText(DefaultBackupFolder());
  ui.Edit1->setEnabled(false);
  ui.BitBtn4->setEnabled(false);
}

void TFormxtbf::RadioButton2Click() {
  ui.Edit1->setEnabled(true);
  ui.BitBtn4->setEnabled(true);
  FocusAndSelect(ui.Edit1);
}

bool TFormxtbf::Edit1KeyPress(const QString& key) {
  if (key.size() == 1) {
    char16_t c = key.at(0).unicode();
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\b')
      return true;
  }
  QApplication::beep();
  return false;
}

bool TFormxtbf::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui.Edit1) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Keys that move or delete (arrows, Home, Delete, Tab ...) are not typing.
      switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return false;
        default: break;
      }
      if (!key->text().isEmpty() && !Edit1KeyPress(key->text())) return true;
    } else if (event->type() == QEvent::InputMethod) {
      // Text from an input method is typing as well.
      auto* im = static_cast<QInputMethodEvent*>(event);
      for (QChar c : im->commitString()) {
        if (!Edit1KeyPress(QString(c))) {
          QInputMethodEvent none;
          QApplication::sendEvent(watched, &none);
          return true;
        }
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFormxtbf::BitBtn4Click() {
  ModalUse<Tqdljfm> chooser(qdljfm, this, ResolveFolder(ui.Edit1->text()));
  chooser.Exec();
}

void TFormxtbf::BitBtn1Click() {
  const QString text = ui.Edit1->text();
  const QString folder = ResolveFolder(text);
  // Nothing is written where the next PDF run deletes it, not even the folder.
  if (!text.trimmed().isEmpty() && EmptiedByPdfRun(folder)) {
    RefuseFolder(QStringLiteral("每次生成PDF文件时，程序都会清空Exportone文件夹和它的子文件夹。"));
    throw SilentStop();
  }
  // A missing folder is made, one level only.
  if (!text.trimmed().isEmpty() && !QFileInfo(folder).isDir()) QDir().mkdir(folder);
  if (text.trimmed().isEmpty() || !QFileInfo(folder).isDir()) {
    CurrentPrompts().Notice(kNoticeCaption, QStringLiteral("路径不存在，不能备份！"),
                            BoxIcon::None);
    throw SilentStop();
  }
  // The copy must never land on the database file itself.
  if (SameFolder(folder, ProgramDir())) {
    RefuseFolder();
    throw SilentStop();
  }
  const QString source = ProgramDir() + kDatabaseFile;
  const QString target = QDir(folder).filePath(kDatabaseFile);
  // Nor on the store under another name (a link to it).
  if (IsProgramOwnFile(target)) {
    RefuseFolder();
    throw SilentStop();
  }
  // Nor on the store of another program that runs: the copy would take its
  // place under the program's feet.  Its lock is held until the copy is in
  // place, so that no program starts on that store meanwhile.
  TFolderLock targetLock = TFolderLock::ForStore(target);
  QString reason;
  switch (targetLock.TryTake(&reason)) {
    case TFolderLock::Result::Taken: break;
    case TFolderLock::Result::Held:
      ShowCopyFailed(QStringLiteral("备份路径中的数据库正由另一个正在运行的程序使用。"));
      throw SilentStop();
    case TFolderLock::Result::Failed: ShowCopyFailed(reason); throw SilentStop();
  }

  // The file is copied while nobody holds it open.
  DemoDM->CloseConnection();
  cycled_ = true;
  Pause();
  const bool copied = CopyDatabaseFile(source, target, &reason);
  Pause();
  const bool reopened = DemoDM->OpenConnection();
  if (!copied) ShowCopyFailed(reason);
  if (!reopened) throw AppError(QStringLiteral("data error"));
  if (!copied) throw SilentStop();
  CurrentPrompts().Notice(kNoticeCaption, QStringLiteral("数据备份完毕"), BoxIcon::Information);
  accept();
}

void TFormxtbf::BitBtn3Click() { close(); }

// ---------------------------------------------------------------- folder chooser

Tqdljfm::Tqdljfm(TFormxtbf* owner, const QString& startFolder) : QDialog(owner), owner_(owner) {
  ui.setupUi(this);
  // Fixed dialog frame with the system menu and the minimise box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  dirs_ = new QFileSystemModel(this);
  dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  dirs_->setReadOnly(false);  // "新建文件夹" creates folders through it
  ui.DirectoryListBox1->setModel(dirs_);
  for (int c = 1; c < dirs_->columnCount(); ++c) ui.DirectoryListBox1->hideColumn(c);

  // The file list shows the database copies of the listed folder.
  files_ = new QFileSystemModel(this);
  files_->setFilter(QDir::Files | QDir::NoDotAndDotDot);
  files_->setNameFilters({QStringLiteral("*.") + QFileInfo(kDatabaseFile).suffix()});
  files_->setNameFilterDisables(false);
  ui.FileListBox1->setModel(files_);

  Wire(ui.DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    const QModelIndex current = ui.DirectoryListBox1->selectionModel()->currentIndex();
    if (!changing_ && current.isValid()) SetFolder(dirs_->filePath(current));
  });

  drives_ = DriveLister ? DriveLister() : ListDrives();
  for (const TDrive& d : drives_) ui.DriveComboBox1->addItem(d.caption);

  // Start on the drive that holds the start folder.
  QString start =
      QFileInfo(startFolder).isDir() ? QDir::cleanPath(startFolder) : QDir::cleanPath(ProgramDir());
  int drive = 0, best = -1;
  for (int i = 0; i < drives_.size(); ++i) {
    const QString& root = drives_[i].root;
    bool holds = start == root || root == "/" || start.startsWith(root + '/');
    if (holds && root.size() > best) {
      best = static_cast<int>(root.size());
      drive = i;
    }
  }
  if (best < 0) start = drives_.isEmpty() ? start : drives_[0].root;
  ui.DriveComboBox1->setCurrentIndex(drive);
  ShowDrive(drive, start);
  Wire(ui.DriveComboBox1, &QComboBox::currentIndexChanged, this, &Tqdljfm::DriveComboBox1Change);

  Wire(ui.BitBtn1, &QPushButton::clicked, this, &Tqdljfm::BitBtn1Click);
  Wire(ui.BitBtn2, &QPushButton::clicked, this, &Tqdljfm::BitBtn2Click);
}

void Tqdljfm::ShowDrive(int index, const QString& folder) {
  if (index < 0 || index >= drives_.size()) return;
  const QString root = drives_[index].root;
  changing_ = true;
  dirs_->setRootPath(root);
  ui.DirectoryListBox1->setRootIndex(dirs_->index(root));
  // The start folder is opened and made current, as in the folder list.
  if (folder != root) {
    QModelIndex at = dirs_->index(folder);
    for (QModelIndex p = at.parent(); p.isValid(); p = p.parent()) ui.DirectoryListBox1->expand(p);
    ui.DirectoryListBox1->setCurrentIndex(at);
    ui.DirectoryListBox1->scrollTo(at);
  } else {
    ui.DirectoryListBox1->setCurrentIndex({});
  }
  changing_ = false;
  SetFolder(folder);
}

void Tqdljfm::SetFolder(const QString& folder) {
  folder_ = QDir::cleanPath(folder);
  files_->setRootPath(folder_);
  ui.FileListBox1->setRootIndex(files_->index(folder_));
}

void Tqdljfm::SelectFallbackDrive() {
  // The first drive, the home folder, is never tested.
  ui.DriveComboBox1->setCurrentIndex(0);
}

void Tqdljfm::DriveComboBox1Change() {
  const int index = ui.DriveComboBox1->currentIndex();
  if (index < 0 || index >= drives_.size()) return;
  const TDrive& d = drives_[index];
  QString problem;
  if (index > 0) {
    if (!d.ready || !QFileInfo(d.root).isDir()) {
      problem = QStringLiteral("驱动器内没有磁盘!");
    } else if (d.readOnly) {
      problem = QStringLiteral("光盘是只读的存储器，不能保存!");
    } else if (d.volume) {
      // A folder is made and removed again under a name no one else uses.
      QTemporaryDir probe(QDir(d.root).filePath(QStringLiteral(".quillet-write-test-XXXXXX")));
      if (!probe.isValid()) problem = QStringLiteral("软盘不可写，请检查软盘是否写保护!");
    }
  }
  if (problem.isEmpty()) {
    ShowDrive(index, d.root);
    return;
  }
  SelectFallbackDrive();
  CurrentPrompts().Notice(kDriveCaption, problem, BoxIcon::Stop);
}

void Tqdljfm::BitBtn1Click() {
  std::optional<QString> name = CurrentPrompts().InputBox(
      QStringLiteral("新建文件夹"), QStringLiteral("新文件夹名称："), QString());
  if (!name || name->isEmpty()) return;
  // One folder below the listed folder; a name that would reach elsewhere
  // creates nothing, and a failure is not reported.
  if (name->contains('/') || *name == "." || *name == "..") return;
  dirs_->mkdir(dirs_->index(folder_), *name);
}

void Tqdljfm::BitBtn2Click() {
  // cleanPath drops a closing "/" but keeps the root "/".
  owner_->SetFolder(QDir::cleanPath(folder_));
  done(QDialog::Accepted);
}

}  // namespace tessaly
