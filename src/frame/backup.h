#pragma once
// The database backup: the backup dialog copies the database file, under its
// own name, into the default folder "backup" below the program folder or into
// a folder picked in the folder chooser.  The connection is closed while the
// file is copied and opened again afterwards.  There is no restore.
//
// The chooser's drive box lists the places a backup can go on this machine:
// the home folder first (the fallback when a drive cannot take a backup), the
// file-system root, then every mounted volume of its own (USB sticks, discs,
// other disks).  A volume that is not ready or mounted read-only, and a
// volume of its own that cannot be written, is refused with a notice and the
// box goes back to the home folder.
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

#include "ui_qdlj.h"
#include "ui_xtbf.h"

class QFileSystemModel;

namespace tessaly {

// An entry of the chooser's drive box.
struct TDrive {
  QString caption;        // the text of the entry
  QString root;           // its top folder
  bool ready = true;      // mounted and readable
  bool readOnly = false;  // mounted read-only (optical discs and the like)
  bool volume = false;    // a mounted volume of its own, whose writing is tested
};

// The drives of this machine, home folder first.
QList<TDrive> ListDrives();
// What the chooser lists; tests put their own drives here.  Empty: ListDrives.
extern std::function<QList<TDrive>()> DriveLister;

// The default backup folder: program folder + "backup".
QString DefaultBackupFolder();

// Copies the database file source to target, whatever it holds (also a
// store with a damaged page).  Changes still in the store's write-ahead log
// are folded into the file first.  The copy is written beside the target
// under a name of its own, every write and the flush checked; it replaces
// target only when it is complete: byte for byte the store file.  A hot
// journal, log or log index left beside target under its name is removed
// first, since SQLite would apply it to the copy; the caller holds the lock
// of the store at target, so no program uses them.  False, with the reason,
// when any step fails; an earlier target file is then left as it was.
bool CopyDatabaseFile(const QString& source, const QString& target, QString* reason = nullptr);

class TFormxtbf : public QDialog {
  Q_OBJECT
 public:
  explicit TFormxtbf(QWidget* parent = nullptr);

  void FormShow();
  void RadioButton1Click();  // back to the default folder, box and "..." locked
  void RadioButton2Click();  // box and "..." unlocked, folder text kept
  // True when a key typed into the folder box goes in: digits, letters A-Z
  // and a-z, and Backspace; anything else is swallowed with a beep.
  bool Edit1KeyPress(const QString& key);
  void BitBtn4Click();  // "...": the folder chooser
  void BitBtn1Click();  // "备份"
  void BitBtn3Click();  // "关闭"

  // True once a backup closed the connection (and opened it again).
  bool ConnectionCycled() const { return cycled_; }
  // Puts a folder into the folder box (the folder chooser's answer).
  void SetFolder(const QString& folder);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The generated form, the window's own; tests find its controls by their names.
  Ui::Formxtbf ui;

  // Widens the folder box to show its whole text (the dialog follows, up to
  // most of the screen's width).
  void FitFolderBox();
  bool cycled_ = false;
};

// The folder chooser of the backup dialog.
class Tqdljfm : public QDialog {
  Q_OBJECT
 public:
  // Lists the drives and shows startFolder (the program folder when it does
  // not exist).
  Tqdljfm(TFormxtbf* owner, const QString& startFolder);

  void DriveComboBox1Change();  // the drive tests, then the drive's folders
  void BitBtn1Click();          // "新建文件夹"
  void BitBtn2Click();          // "确定&Y": the listed folder into the backup dialog

  // The folder the folder list shows, its current folder.
  QString CurrentFolder() const { return folder_; }
  const QList<TDrive>& Drives() const { return drives_; }
  QFileSystemModel* FolderModel() const { return dirs_; }

 private:
  // The generated form, the window's own; tests find its controls by their names.
  Ui::qdljfm ui;

  void ShowDrive(int index, const QString& folder);
  void SetFolder(const QString& folder);
  void SelectFallbackDrive();

  TFormxtbf* owner_;
  QList<TDrive> drives_;
  QFileSystemModel* dirs_;
  QFileSystemModel* files_;
  QString folder_;
  bool changing_ = false;
};

// The dialogs while they are shown.
extern TFormxtbf* Formxtbf;
extern Tqdljfm* qdljfm;

}  // namespace tessaly
