#include "frame/storelayout.h"

#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <vector>

#include "frame/storeindexes.h"
#include "frame/storeschema.h"

namespace tessaly {

namespace {

// Runs one statement; empty on success, else the database's reason.
QString Run(const QSqlDatabase& db, const QString& statement) {
  QSqlQuery q(db);
  if (q.exec(statement)) return {};
  const QSqlError e = q.lastError();
  return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// Step k brings a store of layout k-1 to layout k; it returns the reason it
// failed, or nothing.  Steps only add, and add only what the store lacks.
using Step = std::function<QString(const QSqlDatabase&)>;

const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      // 1: the columns of the schema an earlier program's store lacks, and
      // the indexes of the receipt lists and the new-payer check.
      [](const QSqlDatabase& db) {
        QString error;
        QStringList statements = MissingColumnStatements(db, &error);
        if (!error.isEmpty()) return error;
        statements << StoreIndexStatements();
        for (const QString& statement : statements)
          if (QString failed = Run(db, statement); !failed.isEmpty()) return failed;
        return QString();
      },
      // 2: the receipt-number index, which the schema gives a new store but
      // step 1 did not make: a store of an earlier program without it, and
      // one that step 1 brought forward already, gain it.
      [](const QSqlDatabase& db) { return Run(db, ReceiptNumberIndexStatement()); },
  };
  return steps;
}

// The store's version; -1 when it cannot be read.
int ReadVersion(const QSqlDatabase& db) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("pragma user_version")) || !q.next()) return -1;
  return q.value(0).toInt();
}

}  // namespace

int StoreLayoutVersion() { return static_cast<int>(Steps().size()); }

QString RunStoreUpgrade(const QSqlDatabase& db, int from) {
  for (int step = from; step < StoreLayoutVersion(); ++step)
    if (QString failed = Steps()[step](db); !failed.isEmpty()) return failed;
  return Run(db, QStringLiteral("pragma user_version = %1").arg(StoreLayoutVersion()));
}

StoreLayout BringStoreUpToDate(const QSqlDatabase& db, QString* reason) {
  reason->clear();
  if (!HoldsStoreTables(db)) return StoreLayout::NotAStore;
  const int version = ReadVersion(db);
  if (version < 0) return StoreLayout::NotAStore;
  if (version > StoreLayoutVersion()) {
    *reason = QStringLiteral(
                  "数据库文件由较新的程序建立（格式版本 %1，本程序只认识到版本 %2），"
                  "本程序不能打开它，请使用较新的程序。")
                  .arg(version)
                  .arg(StoreLayoutVersion());
    return StoreLayout::Newer;
  }
  if (version < StoreLayoutVersion()) {
    // One transaction, taken for writing at once: every step or none.
    QString failed = Run(db, QStringLiteral("begin immediate"));
    if (failed.isEmpty()) {
      failed = RunStoreUpgrade(db, version);
      if (failed.isEmpty()) failed = Run(db, QStringLiteral("commit"));
      if (!failed.isEmpty()) Run(db, QStringLiteral("rollback"));
    }
    if (!failed.isEmpty()) {
      *reason =
          QStringLiteral("数据库文件的格式（版本 %1）未能升级到本程序的版本 %2，文件保持原样：%3")
              .arg(version)
              .arg(StoreLayoutVersion())
              .arg(failed);
      return StoreLayout::UpgradeFailed;
    }
  }
  // A store of this layout that lacks a column was changed by hand or broken.
  return HoldsStoreSchema(db) ? StoreLayout::Current : StoreLayout::NotAStore;
}

}  // namespace tessaly
