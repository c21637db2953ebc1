#pragma once
// The data module: the one database connection and the named queries that
// every handler uses.  A query is used as: Close; SQL.Clear; SQL.Add(...);
// ParamByName(...).Set...; Open or ExecSQL; read fields by name; Close.
#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace tessaly {

class TDemoDM;

// The statement text of a query, added line by line.
class TStrings {
 public:
  void Clear() {
    lines_.clear();
    Changed();
  }
  void Add(const QString& line) {
    lines_ << line;
    Changed();
  }
  // The lines joined; kept until the next change.
  const QString& Text() const {
    if (!textValid_) {
      text_ = lines_.join('\n');
      textValid_ = true;
    }
    return text_;
  }
  bool IsEmpty() const { return lines_.isEmpty(); }
  // Changes with every Clear and Add (unique across all statements), so a
  // query knows when what it derived from the text is out of date.
  quint64 Version() const { return version_; }

 private:
  void Changed();

  QStringList lines_;
  mutable QString text_;
  mutable bool textValid_ = false;
  quint64 version_ = 0;
};

// The named parameters of a statement text (":name" outside quoted text) in
// order of appearance, each name once, with an index by lower-case name.
struct TStatementParams {
  QStringList names;
  QHash<QString, QString> byLowerName;
  // The name as the statement writes it, or null when it has none.
  QString Find(const QString& name) const { return byLowerName.value(name.toLower()); }
};
// Parsed once per statement text: the statements of the program are few, and
// a statement built again (a print row per receipt) is not parsed again.
std::shared_ptr<const TStatementParams> ParseStatementParams(const QString& text);

// A named parameter of a statement.
class TParam {
 public:
  // An empty text is stored as the empty text, never as NULL.
  void SetString(const QString& v) { value = v.isNull() ? QStringLiteral("") : v; }
  void SetInteger(qint64 v) { value = v; }
  void SetFloat(double v) { value = v; }
  // Dates are stored as "yyyy-MM-dd HH:mm:ss" text, so they compare as text.
  void SetDateTime(const QDateTime& v);
  // The lower end of a range of stored dates ("drq>= :rq0"): at midnight the
  // date alone, which a date stored without its time of day ("yyyy-MM-dd",
  // as older stores hold some) also reaches, so such a receipt is found on
  // its day like one stored at midnight.
  void SetDateTimeFrom(const QDateTime& v);
  QVariant value;
};

// One field of the current row.
class TField {
 public:
  TField(QString name, QVariant value) : name_(std::move(name)), value_(std::move(value)) {}
  QString AsString() const;
  qint64 AsInteger() const;  // NULL reads as 0
  double AsFloat() const;    // NULL reads as 0
  QDateTime AsDateTime() const;
  bool IsNull() const { return value_.isNull(); }
  const QVariant& Value() const { return value_; }

 private:
  QString name_;
  QVariant value_;
};

// The typed text as a LIKE pattern that matches it literally: "\", "%" and
// "_" are escaped with "\", the ESCAPE character of the statements using it.
QString LikeLiteral(const QString& typed);

// Text of a stored value as the program shows it: numbers in the general
// form, date-times as "yyyy-MM-dd[ H:mm:ss]".
QString DisplayText(const QString& fieldName, const QVariant& value);

class TQuery : public QObject {
  Q_OBJECT
 public:
  TQuery(const QString& name, TDemoDM* owner);

  TStrings SQL;

  void Close();
  bool Active() const { return active_; }
  // The named parameter; a name that is not in the statement is an error.
  TParam& ParamByName(const QString& name);
  // The parameters of the statement as it stands now.
  const TStatementParams& Params() const;
  // Rows of "select * from <table> ..." are read on demand by this integer
  // key field (the table's row key): Open walks only the keys, and rows are
  // read a block at a time as they are used.  Other statements read all rows.
  void SetRowKey(const QString& field) { rowKey_ = field; }
  // Runs a select and makes the first row current.  A store that cannot be
  // read to the last row of the result (a damaged page) is an error.
  void Open();
  // Runs a select and hands each row to take as it is read, keeping none:
  // a long result read once.  The query stays closed.  A store that cannot
  // be read to the last row is an error, as for Open.
  void ForEachRow(
      const std::function<void(const QStringList& fields, const std::vector<QVariant>& row)>& take);
  // Runs a statement without result rows.  A statement that names the table
  // of a list read on demand drops the rows that list keeps in memory, so
  // they are read again from the store when next used.
  void ExecSQL();
  // The number of rows the last ExecSQL changed, inserted or deleted.
  int RowsAffected() const { return rowsAffected_; }

  int RecordCount() const { return static_cast<int>(keyed_ ? keys_.size() : rows_.size()); }
  void First() { SetRecNo(0); }
  void Next();
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return RecordCount() == 0; }
  // Index of the current row (0-based), -1 when there is none.
  int RecNo() const { return IsEmpty() ? -1 : cur_; }
  void SetRecNo(int row);

  TField FieldByName(const QString& name) const;
  const QStringList& FieldNames() const { return fields_; }
  // Declared kind of a field (LongLong/Int, Double, QString ...) as the
  // database reports it; the values of one row may be of other kinds or NULL.
  QMetaType FieldType(int col) const { return types_[col]; }
  // A row read on demand that the store no longer yields (or no longer holds)
  // reads as an error.
  QVariant Value(int row, int col) const { return Row(row)[col]; }
  // Reads the row again from the store by its key, now, for a command that
  // hands it on (an edit, a delete, a batch, an export): a row the store no
  // longer holds is then the error of a row read on demand.  Lists that read
  // all their rows at Open keep them.
  void ReadRowAgain(int row);
  // Forgets the rows read on demand; they are read again when next used.
  void DropReadRows() { blocks_.clear(); }

  // Checks that may refuse a change of a row made through the query (by a
  // grid): a check that refuses shows its message and throws SilentStop.
  std::function<void(int row)> BeforeDelete;
  std::function<void(int row, const QString& field, const QVariant& value)> BeforeSetField;
  // Runs BeforeDelete for the current row, so a grid can refuse before it
  // asks; a row read on demand is read again first.
  void CheckDelete() {
    if (RecNo() < 0 || RecNo() == pending_) return;
    ReadRowAgain(RecNo());
    if (BeforeDelete) BeforeDelete(RecNo());
  }

  // Deletes the current row from the table the query reads (by its iid); a
  // row not yet stored is dropped.  A row the store no longer holds is an
  // error: nothing was deleted.
  void Delete();
  // A blank row, not yet stored, before the current row (the first when
  // there is none); it becomes current.  Fields set in it stay in the list
  // until the current row moves off it: then it is stored (Post) when a
  // field was set and dropped (Cancel) when none was.  Close drops it too.
  // Lists read on demand take no new rows.
  void Insert();
  bool Inserting() const { return pending_ >= 0; }
  // Stores the new row (BeforePost may refuse it first) or drops it when no
  // field was set.  A refused or failed store keeps it, current.
  void Post();
  // Drops the new row.
  void Cancel();
  // A check that may refuse to store a new row, like BeforeSetField.
  std::function<void(int row)> BeforePost;
  // True while Delete takes a row out; views must not move the current row then.
  bool Removing() const { return removing_; }
  // Changes one field of a row in the table the query reads (by its iid).
  // A row the store no longer holds is the error kNothingSaved: nothing was
  // changed, in the store or in the list.
  void SetFieldValue(int row, const QString& field, const QVariant& value);

 signals:
  void aboutToReset();
  void reset();
  void rowAboutToBeRemoved(int row);
  void rowAboutToBeInserted(int row);
  void rowInserted(int row);
  void rowRemoved(int row);
  void rowChanged(int row);
  void currentChanged(int row);

 private:
  friend class TDemoDM;
  QString TableName() const;
  int FieldIndex(const QString& name) const;
  void Bind(class QSqlQuery& q);
  // Prepares the statement, binds its parameters and runs it; raises the
  // store's error.
  void Execute(class QSqlQuery& q);
  void KeepParamsOfText();
  bool OpenByKey();
  // The fields of rec become the query's, the first row current; emits the
  // reset that aboutToReset announced.
  void Opened(const class QSqlRecord& rec, bool empty);
  // Takes a row out of the list (not out of the store).
  void RemoveRow(int row);
  const std::vector<QVariant>& Row(int row) const;
  void ReadBlock(int block) const;

  TDemoDM* owner_;
  bool active_ = false;
  bool eof_ = true;
  bool removing_ = false;
  int cur_ = 0;
  int pending_ = -1;           // the new row not yet stored, -1 when none
  QStringList pendingFields_;  // fields set in it
  QStringList fields_;
  std::vector<QMetaType> types_;
  std::vector<std::vector<QVariant>> rows_;
  // Rows read on demand: every key in the list's order, and the blocks of
  // rows read so far (the least recently used go first).
  QString rowKey_;
  bool keyed_ = false;
  std::vector<qint64> keys_;
  QString table_;
  QRegularExpression tableNamed_;  // a statement that names table_
  struct Block {
    int index = 0;
    std::vector<std::vector<QVariant>> rows;
    std::vector<bool> gone;  // rows the store no longer holds
  };
  mutable std::vector<Block> blocks_;
  // Blocks whose read failed since the list was opened, with the reason: read
  // again, they fail at once instead of waiting on a busy store once more
  // for every cell that asks.
  mutable QHash<int, QString> failedBlocks_;
  QHash<QString, TParam> params_;
  QString paramsFor_;  // statement text the parameters belong to
  // The parsed parameters of the statement and the version they were parsed at.
  mutable std::shared_ptr<const TStatementParams> parsed_;
  mutable quint64 parsedVersion_ = ~quint64(0);
  quint64 paramsVersion_ = ~quint64(0);
  int rowsAffected_ = 0;
};

// A delete of a listed row that found the row no longer stored.
inline const QString kNothingDeleted = QStringLiteral("这条记录已不在数据库中，没有删除任何记录");
// An edit of a listed row that found the row no longer stored.
inline const QString kNothingSaved = QStringLiteral("这条记录已不在数据库中，修改没有保存");

// The role under which a model's horizontal header data gives a column's
// field name, so that grids can find their columns in any item model.
inline constexpr int kFieldNameRole = Qt::UserRole + 1;

// A grid's view of a query; the current row follows the query's.
class TDataSource : public QAbstractTableModel {
  Q_OBJECT
 public:
  TDataSource(TQuery* query, QObject* parent = nullptr);
  TQuery* DataSet() const { return query_; }

  // Column titles by field name; fields without a title show their name.
  void SetTitle(const QString& field, const QString& title) { titles_[field] = title; }
  // Fields that may be edited in the grid (by default none).
  void SetEditable(const QStringList& fields) { editable_ = fields; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // A column's title (display role) and its field name (kFieldNameRole).
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  // Sets a column's title; it is kept by field name across reopened lists.
  bool setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // False when the data set refuses the change; EditRefused then carries the
  // reason for the page to show.  An edit of a row the store no longer holds
  // (another program deleted it) opens the list again once the editor's
  // commit is over, so the grid shows what the store holds.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 signals:
  void EditRefused(const QString& reason);

 private:
  // Opens the list again on the same place (the row after a gone one); a new
  // row being typed keeps the list as it is.
  void ShowStoredRows();

  TQuery* query_;
  QHash<QString, QString> titles_;
  QStringList editable_;
  mutable QString readError_;  // the last read failure shown since the list opened
};

class TDemoDM : public QObject {
  Q_OBJECT
 public:
  TDemoDM();
  ~TDemoDM() override;

  // The one connection.  ConnectionString holds the database file's path.
  QString ConnectionString;
  // Opens the database file; false when it is missing, not a database, or a
  // database without the store's tables and columns (an empty or foreign
  // file).  A store of an earlier layout is brought to the program's first;
  // false, with OpenError saying why, for a store of a later program or one
  // that could not be brought forward.
  bool OpenConnection();
  // Why the last OpenConnection refused a store; empty when it opened or
  // when the file is no store at all.
  const QString& OpenError() const { return openError_; }
  void CloseConnection();
  bool Connected() const;
  QSqlDatabase democnn() const;

  TQuery *qcx, *qup, *qins, *qmax, *qwycx, *qsum, *qdw7, *qdcwp, *qdwf, *qc, *qwpcx, *qkdst;
  TDataSource *qwycx_s, *qdw7_s, *qdcwp_s, *qdwf_s, *qc_s, *qwpcx_s, *qkdst_s;

  // The statement has written to the store: every list read on demand from a
  // table it names drops the rows it keeps in memory.
  void StoreWritten(const QString& statement);

 private:
  QString connName_;
  QString openError_;
  std::vector<std::unique_ptr<TQuery>> queries_;
};

// The statements of a run over the receipt list (the batches) go to the store
// in one transaction that is committed however the run ends: each statement
// executed stays done, as if committed alone, while the store is synced once
// for the run instead of several times for every statement.
class TGroupedWrites {
 public:
  explicit TGroupedWrites(TDemoDM* dm);
  // Commits when Commit() has not; a commit that fails then (the run already
  // ends with an error) is rolled back.
  ~TGroupedWrites();
  TGroupedWrites(const TGroupedWrites&) = delete;
  TGroupedWrites& operator=(const TGroupedWrites&) = delete;
  // Raises the store's error when the commit fails (the run's statements are
  // then rolled back).
  void Commit();

 private:
  TDemoDM* dm_;
  bool open_ = false;
};

// The one instance, created after the main window and before the login.
extern TDemoDM* DemoDM;

// Name of the database file in the program folder.
inline const QString kDatabaseFile = QStringLiteral("vekDemo.db");

}  // namespace tessaly
