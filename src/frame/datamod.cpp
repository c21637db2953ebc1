#include "frame/datamod.h"

#include <algorithm>

#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include "frame/storelayout.h"
#include "platform/handler.h"
#include "platform/textformat.h"

namespace tessaly {

TDemoDM* DemoDM = nullptr;

namespace {

const char* const kStoredDateFormat = "yyyy-MM-dd HH:mm:ss";

bool IsDateField(const QString& name) { return name.compare("drq", Qt::CaseInsensitive) == 0; }

// A stored date in its own form, "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd", as
// the program shows it ("yyyy-MM-dd", then " H:mm:ss" when not midnight);
// null for any other text.  Read digit by digit: a date-time in local time
// would consult the time zone for every row of a long list, and a stored
// date is a calendar date and a clock time, in no zone.
QString StoredDateText(const QString& s) {
  const qsizetype n = s.size();
  if (n != 10 && n != 19) return {};
  auto number = [&s](qsizetype at, qsizetype digits, int& out) {
    out = 0;
    for (qsizetype i = at; i < at + digits; ++i) {
      const char16_t c = s[i].unicode();
      if (c < u'0' || c > u'9') return false;
      out = out * 10 + (c - u'0');
    }
    return true;
  };
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  if (!number(0, 4, y) || s[4] != u'-' || !number(5, 2, mo) || s[7] != u'-' || !number(8, 2, d) ||
      !QDate::isValid(y, mo, d))
    return {};
  if (n == 10) return s;
  if (s[10] != u' ' || !number(11, 2, h) || s[13] != u':' || !number(14, 2, mi) || s[16] != u':' ||
      !number(17, 2, sec) || !QTime::isValid(h, mi, sec))
    return {};
  if (h == 0 && mi == 0 && sec == 0) return s.left(10);
  // "H": the hour without its leading zero.
  return h < 10 ? s.left(11).append(QStringView(s).mid(12)) : s;
}

QDateTime ParseStored(const QVariant& v) {
  QString s = v.toString();
  QDateTime dt = QDateTime::fromString(s, kStoredDateFormat);
  if (!dt.isValid()) dt = QDateTime(QDate::fromString(s.left(10), "yyyy-MM-dd"), QTime(0, 0));
  return dt;
}

// Rows read on demand come in blocks of kBlockRows; kBlocksKept blocks stay
// in memory, enough for a screen of rows and a walk from the first to the last.
constexpr int kBlockRows = 128;
constexpr std::size_t kBlocksKept = 16;

// The error of a change of a listed row that the store no longer holds.
class TRowNotStored : public AppError {
 public:
  using AppError::AppError;
};

AppError DbError(const QSqlError& e) {
  QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
  return AppError(text);
}

}  // namespace

QString LikeLiteral(const QString& typed) {
  QString out = typed;
  out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  out.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  out.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return out;
}

void TParam::SetDateTime(const QDateTime& v) { value = v.toString(kStoredDateFormat); }

void TParam::SetDateTimeFrom(const QDateTime& v) {
  if (v.time() == QTime(0, 0))
    value = v.date().toString(QStringLiteral("yyyy-MM-dd"));
  else
    SetDateTime(v);
}

QString DisplayText(const QString& fieldName, const QVariant& value) {
  if (value.isNull()) return {};
  if (IsDateField(fieldName)) {
    if (value.typeId() == QMetaType::QString) {
      QString text = StoredDateText(value.toString());
      if (!text.isNull()) return text;
    }
    QDateTime dt = ParseStored(value);
    if (dt.isValid()) return DateTimeToStr(dt);
  }
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return FloatToStr(value.toDouble());
    default: return value.toString();
  }
}

QString TField::AsString() const { return DisplayText(name_, value_); }

qint64 TField::AsInteger() const {
  if (value_.isNull()) return 0;
  if (value_.typeId() == QMetaType::QString) return StrToInt(value_.toString());
  return value_.toLongLong();
}

double TField::AsFloat() const {
  if (value_.isNull()) return 0;
  if (value_.typeId() == QMetaType::QString)
    return static_cast<double>(StrToFloat(value_.toString()));
  return value_.toDouble();
}

QDateTime TField::AsDateTime() const {
  if (value_.isNull()) return {};
  QDateTime dt = ParseStored(value_);
  if (!dt.isValid()) return StrToDateTime(value_.toString());
  return dt;
}

// ---------------------------------------------------------------- TQuery

TQuery::TQuery(const QString& name, TDemoDM* owner) : owner_(owner) { setObjectName(name); }

void TQuery::Close() {
  if (!active_) return;
  emit aboutToReset();
  active_ = false;
  eof_ = true;
  rows_.clear();
  keyed_ = false;
  keys_.clear();
  blocks_.clear();
  failedBlocks_.clear();
  table_.clear();
  fields_.clear();
  types_.clear();
  cur_ = 0;
  pending_ = -1;
  pendingFields_.clear();
  emit reset();
}

void TStrings::Changed() {
  static quint64 versions = 0;
  version_ = ++versions;
  textValid_ = false;
}

std::shared_ptr<const TStatementParams> ParseStatementParams(const QString& text) {
  // Statements differ in their filters only, never in values (those travel
  // as parameters), so the cache stays small; it is emptied should it grow.
  static QHash<QString, std::shared_ptr<const TStatementParams>> cache;
  auto hit = cache.constFind(text);
  if (hit != cache.constEnd()) return *hit;
  // ":name" outside quoted text; "::" and times inside literals are not parameters.
  static const QRegularExpression re(QStringLiteral("'[^']*'|:([A-Za-z_][A-Za-z0-9_]*)"));
  auto parsed = std::make_shared<TStatementParams>();
  auto it = re.globalMatch(text);
  while (it.hasNext()) {
    const QString name = it.next().captured(1);
    if (name.isEmpty()) continue;
    const QString lower = name.toLower();
    if (parsed->byLowerName.contains(lower)) continue;
    parsed->byLowerName.insert(lower, name);
    parsed->names << name;
  }
  if (cache.size() >= 256) cache.clear();
  cache.insert(text, parsed);
  return parsed;
}

const TStatementParams& TQuery::Params() const {
  if (parsedVersion_ != SQL.Version() || !parsed_) {
    parsed_ = ParseStatementParams(SQL.Text());
    parsedVersion_ = SQL.Version();
  }
  return *parsed_;
}

void TQuery::KeepParamsOfText() {
  // Values set belong to the statement text: a new text drops them, the same
  // text added again keeps them.
  if (paramsVersion_ == SQL.Version()) return;
  paramsVersion_ = SQL.Version();
  if (SQL.Text() != paramsFor_) {
    params_.clear();
    paramsFor_ = SQL.Text();
  }
}

TParam& TQuery::ParamByName(const QString& name) {
  KeepParamsOfText();
  const QString n = Params().Find(name);
  if (!n.isNull()) return params_[n];
  throw AppError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void TQuery::Bind(QSqlQuery& q) {
  KeepParamsOfText();
  for (const QString& n : Params().names) {
    auto it = params_.find(n);
    q.bindValue(':' + n, it == params_.end() ? QVariant() : it->value);
  }
}

void TQuery::Execute(QSqlQuery& q) {
  if (!q.prepare(SQL.Text())) throw DbError(q.lastError());
  Bind(q);
  if (!q.exec()) throw DbError(q.lastError());
}

void TQuery::Open() {
  Close();
  if (!rowKey_.isEmpty() && OpenByKey()) return;
  QSqlQuery q(owner_->democnn());
  q.setForwardOnly(true);
  Execute(q);
  const QSqlRecord rec = q.record();
  std::vector<std::vector<QVariant>> rows;
  while (q.next()) {
    std::vector<QVariant> row(rec.count());
    for (int i = 0; i < rec.count(); ++i) row[i] = q.value(i);
    rows.push_back(std::move(row));
  }
  // A read that SQLite breaks off (a damaged page) ends the walk like the
  // last row does: only the error tells them apart.  The query stays closed.
  if (q.lastError().isValid()) throw DbError(q.lastError());
  emit aboutToReset();
  rows_ = std::move(rows);
  Opened(rec, rows_.empty());
}

void TQuery::ForEachRow(
    const std::function<void(const QStringList& fields, const std::vector<QVariant>& row)>& take) {
  Close();
  QSqlQuery q(owner_->democnn());
  q.setForwardOnly(true);
  Execute(q);
  const QSqlRecord rec = q.record();
  QStringList fields;
  for (int i = 0; i < rec.count(); ++i) fields << rec.fieldName(i);
  std::vector<QVariant> row(rec.count());
  while (q.next()) {
    for (int i = 0; i < rec.count(); ++i) row[i] = q.value(i);
    take(fields, row);
  }
  if (q.lastError().isValid()) throw DbError(q.lastError());
}

void TQuery::Opened(const QSqlRecord& rec, bool empty) {
  for (int i = 0; i < rec.count(); ++i) {
    fields_ << rec.fieldName(i);
    types_.push_back(rec.field(i).metaType());
  }
  active_ = true;
  cur_ = 0;
  eof_ = empty;
  emit reset();
  emit currentChanged(RecNo());
}

bool TQuery::OpenByKey() {
  // Only "select * from <table> [where ...] [order by ...]" of one table: its
  // fields are the table's, and its rows are found again by their keys.
  static const QRegularExpression whole(
      QStringLiteral("^\\s*select\\s+\\*\\s+(from\\s+([A-Za-z_][A-Za-z0-9_]*)(?:\\s+(?:where|order)"
                     "\\b[\\s\\S]*)?)$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = whole.match(SQL.Text());
  if (!m.hasMatch()) return false;
  const QSqlRecord rec = owner_->democnn().record(m.captured(2));
  if (rec.isEmpty() || rec.indexOf(rowKey_) < 0) return false;

  // The same statement, reading each row's key and its last field: reading
  // the last field reads the whole row, so a damaged page among the rows
  // fails here, as a read of every field would.
  QSqlQuery q(owner_->democnn());
  q.setForwardOnly(true);
  if (!q.prepare(QStringLiteral("select %1, %2 %3")
                     .arg(rowKey_, rec.fieldName(rec.count() - 1), m.captured(1))))
    throw DbError(q.lastError());
  Bind(q);
  if (!q.exec()) throw DbError(q.lastError());
  std::vector<qint64> keys;
  while (q.next()) keys.push_back(q.value(0).toLongLong());
  if (q.lastError().isValid()) throw DbError(q.lastError());

  emit aboutToReset();
  keys_ = std::move(keys);
  keyed_ = true;
  table_ = m.captured(2);
  tableNamed_ =
      QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table_)),
                         QRegularExpression::CaseInsensitiveOption);
  Opened(rec, keys_.empty());
  return true;
}

const std::vector<QVariant>& TQuery::Row(int row) const {
  if (!keyed_) return rows_[row];
  const int block = row / kBlockRows;
  auto it = std::find_if(blocks_.begin(), blocks_.end(),
                         [block](const Block& b) { return b.index == block; });
  if (it == blocks_.end()) {
    auto failed = failedBlocks_.constFind(block);
    if (failed != failedBlocks_.constEnd()) throw AppError(*failed);
    try {
      ReadBlock(block);
    } catch (const AppError& e) {
      failedBlocks_.insert(block, e.Text());
      throw;
    }
  } else if (it + 1 != blocks_.end()) {
    std::rotate(it, it + 1, blocks_.end());  // the most recently used goes last
  }
  const Block& read = blocks_.back();
  // A row deleted or replaced since the list was opened is not shown as empty
  // nor printed or exported as such: reading it is an error.
  if (read.gone[row % kBlockRows])
    throw AppError(QStringLiteral("列表中的第%1条记录已不在数据库中，请重新查询").arg(row + 1));
  return read.rows[row % kBlockRows];
}

void TQuery::ReadBlock(int block) const {
  const int first = block * kBlockRows;
  const int count = std::min(kBlockRows, RecordCount() - first);
  QStringList marks;
  for (int i = 0; i < count; ++i) marks << QStringLiteral("?");
  QSqlQuery q(owner_->democnn());
  q.setForwardOnly(true);
  if (!q.prepare(QStringLiteral("select * from %1 where %2 in (%3)")
                     .arg(table_, rowKey_, marks.join(','))))
    throw DbError(q.lastError());
  QHash<qint64, int> at;
  for (int i = 0; i < count; ++i) {
    q.addBindValue(keys_[first + i]);
    at.insert(keys_[first + i], i);
  }
  if (!q.exec()) throw DbError(q.lastError());

  const int keyField = FieldIndex(rowKey_);
  Block read{block,
             std::vector<std::vector<QVariant>>(count, std::vector<QVariant>(fields_.size())),
             std::vector<bool>(count, true)};
  while (q.next()) {
    auto found = at.constFind(q.value(keyField).toLongLong());
    if (found == at.constEnd()) continue;
    read.gone[*found] = false;
    std::vector<QVariant>& row = read.rows[*found];
    for (int c = 0; c < static_cast<int>(row.size()); ++c) row[c] = q.value(c);
  }
  if (q.lastError().isValid()) throw DbError(q.lastError());
  if (blocks_.size() >= kBlocksKept) blocks_.erase(blocks_.begin());
  blocks_.push_back(std::move(read));
}

void TQuery::ExecSQL() {
  Close();
  rowsAffected_ = 0;
  QSqlQuery q(owner_->democnn());
  Execute(q);
  rowsAffected_ = q.numRowsAffected();
  owner_->StoreWritten(SQL.Text());
}

void TQuery::ReadRowAgain(int row) {
  if (!keyed_ || row < 0 || row >= RecordCount()) return;
  const int block = row / kBlockRows;
  auto it = std::find_if(blocks_.begin(), blocks_.end(),
                         [block](const Block& b) { return b.index == block; });
  if (it != blocks_.end()) {
    QSqlQuery q(owner_->democnn());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select * from %1 where %2 = ?").arg(table_, rowKey_)))
      throw DbError(q.lastError());
    q.addBindValue(keys_[row]);
    if (!q.exec()) throw DbError(q.lastError());
    const int at = row % kBlockRows;
    it->gone[at] = !q.next();
    if (!it->gone[at])
      for (int c = 0; c < static_cast<int>(it->rows[at].size()); ++c) it->rows[at][c] = q.value(c);
    if (q.lastError().isValid()) throw DbError(q.lastError());
    emit rowChanged(row);
  }
  // A block not in memory is read now; a row gone is the error.
  Row(row);
}

void TQuery::Next() {
  if (cur_ + 1 < RecordCount())
    SetRecNo(cur_ + 1);
  else
    eof_ = true;
}

void TQuery::SetRecNo(int row) {
  if (IsEmpty()) {
    eof_ = true;
    return;
  }
  row = std::clamp(row, 0, RecordCount() - 1);
  if (pending_ >= 0 && row != pending_) {
    // Moving off the new row stores or drops it first; a refusal stays.
    const int from = pending_;
    const bool dropped = pendingFields_.isEmpty();
    Post();
    if (dropped && row > from) --row;
    if (IsEmpty()) return;
  }
  eof_ = false;
  if (row == cur_) return;
  cur_ = row;
  emit currentChanged(cur_);
}

int TQuery::FieldIndex(const QString& name) const {
  for (int i = 0; i < fields_.size(); ++i)
    if (fields_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

TField TQuery::FieldByName(const QString& name) const {
  int i = FieldIndex(name);
  if (i < 0) throw AppError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
  if (!active_ || IsEmpty()) return TField(fields_[i], QVariant());
  return TField(fields_[i], Row(cur_)[i]);
}

QString TQuery::TableName() const {
  static const QRegularExpression re(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re.match(SQL.Text()).captured(1);
}

void TQuery::Delete() {
  if (!active_ || IsEmpty())
    throw AppError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  if (cur_ == pending_) {
    Cancel();
    return;
  }
  int iid = FieldIndex("iid");
  if (iid < 0 || TableName().isEmpty())
    throw AppError(QStringLiteral("Cannot modify a read-only dataset"));
  CheckDelete();
  QSqlQuery q(owner_->democnn());
  q.prepare(QStringLiteral("delete from %1 where iid = :iid").arg(TableName()));
  q.bindValue(":iid", Value(cur_, iid));
  if (!q.exec()) throw DbError(q.lastError());
  // Another program deleted the row meanwhile: the list shows it until it is
  // opened again, and the operator learns that nothing was deleted.
  if (q.numRowsAffected() == 0) throw AppError(kNothingDeleted);
  if (pending_ > cur_) --pending_;
  RemoveRow(cur_);
}

void TQuery::RemoveRow(int row) {
  removing_ = true;
  emit rowAboutToBeRemoved(row);
  if (keyed_) {
    keys_.erase(keys_.begin() + row);
    blocks_.clear();  // the rows after it moved up
    failedBlocks_.clear();
  } else {
    rows_.erase(rows_.begin() + row);
  }
  if (cur_ > row || (cur_ >= RecordCount() && cur_ > 0)) --cur_;
  eof_ = IsEmpty();
  emit rowRemoved(row);
  removing_ = false;
  emit currentChanged(RecNo());
}

void TQuery::Insert() {
  if (!active_) throw AppError(QStringLiteral("Cannot perform this operation on a closed dataset"));
  if (keyed_ || FieldIndex("iid") < 0 || TableName().isEmpty())
    throw AppError(QStringLiteral("Cannot modify a read-only dataset"));
  Post();
  const int row = IsEmpty() ? 0 : cur_;
  emit rowAboutToBeInserted(row);
  rows_.insert(rows_.begin() + row, std::vector<QVariant>(fields_.size()));
  pending_ = row;
  pendingFields_.clear();
  cur_ = row;
  eof_ = false;
  emit rowInserted(row);
  emit currentChanged(cur_);
}

void TQuery::Post() {
  if (pending_ < 0) return;
  if (pendingFields_.isEmpty()) {
    Cancel();
    return;
  }
  if (BeforePost) BeforePost(pending_);
  // The field names come from the query's own result, never from typed text.
  QStringList marks;
  for (qsizetype i = 0; i < pendingFields_.size(); ++i) marks << QStringLiteral("?");
  QSqlQuery q(owner_->democnn());
  if (!q.prepare(QStringLiteral("insert into %1(%2) values(%3)")
                     .arg(TableName(), pendingFields_.join(','), marks.join(','))))
    throw DbError(q.lastError());
  for (const QString& field : pendingFields_) q.addBindValue(rows_[pending_][FieldIndex(field)]);
  if (!q.exec()) throw DbError(q.lastError());
  const int row = pending_;
  rows_[row][FieldIndex("iid")] = q.lastInsertId();
  pending_ = -1;
  pendingFields_.clear();
  emit rowChanged(row);
}

void TQuery::Cancel() {
  if (pending_ < 0) return;
  const int row = pending_;
  pending_ = -1;
  pendingFields_.clear();
  RemoveRow(row);
}

void TQuery::SetFieldValue(int row, const QString& field, const QVariant& value) {
  int col = FieldIndex(field);
  int iid = FieldIndex("iid");
  if (col < 0 || iid < 0 || row < 0 || row >= RecordCount())
    throw AppError(QStringLiteral("Cannot modify a read-only dataset"));
  // An editor closed on an empty cell of the new row changes nothing.
  if (row == pending_ && rows_[row][col].isNull() && value.toString().isEmpty()) return;
  if (BeforeSetField) BeforeSetField(row, fields_[col], value);
  if (row == pending_) {
    // Stored with the whole row when the current row moves off it.
    rows_[row][col] = value;
    if (!pendingFields_.contains(fields_[col])) pendingFields_ << fields_[col];
    emit rowChanged(row);
    return;
  }
  // The field name comes from the query's own result, never from typed text.
  QSqlQuery q(owner_->democnn());
  q.prepare(
      QStringLiteral("update %1 set %2 = :v where iid = :iid").arg(TableName(), fields_[col]));
  q.bindValue(":v", value);
  q.bindValue(":iid", Value(row, iid));
  if (!q.exec()) throw DbError(q.lastError());
  // Another program deleted the row meanwhile: the update touched nothing.
  if (q.numRowsAffected() == 0) throw TRowNotStored(kNothingSaved);
  if (keyed_) {
    for (Block& b : blocks_)
      if (b.index == row / kBlockRows) b.rows[row % kBlockRows][col] = value;
  } else {
    rows_[row][col] = value;
  }
  emit rowChanged(row);
}

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(TQuery* query, QObject* parent)
    : QAbstractTableModel(parent), query_(query) {
  setObjectName(query->objectName() + "_s");
  connect(query, &TQuery::aboutToReset, this, [this] { beginResetModel(); });
  connect(query, &TQuery::reset, this, [this] {
    readError_.clear();
    endResetModel();
  });
  connect(query, &TQuery::rowAboutToBeRemoved, this,
          [this](int row) { beginRemoveRows({}, row, row); });
  connect(query, &TQuery::rowRemoved, this, [this] { endRemoveRows(); });
  connect(query, &TQuery::rowAboutToBeInserted, this,
          [this](int row) { beginInsertRows({}, row, row); });
  connect(query, &TQuery::rowInserted, this, [this] { endInsertRows(); });
  connect(query, &TQuery::rowChanged, this,
          [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

int TDataSource::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !query_->Active() ? 0 : query_->RecordCount();
}

int TDataSource::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !query_->Active() ? 0 : query_->FieldNames().size();
}

QVariant TDataSource::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  try {
    return DisplayText(query_->FieldNames()[index.column()],
                       query_->Value(index.row(), index.column()));
  } catch (const std::exception& e) {
    // A row the store cannot give any more shows empty; the reason is shown
    // once, after the paint that asked for it.
    const QString reason = ErrorText(e);
    if (reason != readError_) {
      readError_ = reason;
      QTimer::singleShot(0, this, [reason] { ShowErrorDialog(reason); });
    }
    return {};
  }
}

QVariant TDataSource::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole && role != kFieldNameRole) return {};
  // Rows carry no numbers; the query page's grid numbers its rows itself.
  if (o == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
  if (section < 0 || section >= query_->FieldNames().size()) return {};
  const QString& f = query_->FieldNames()[section];
  return role == kFieldNameRole ? f : titles_.value(f, f);
}

bool TDataSource::setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role) {
  if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= query_->FieldNames().size())
    return false;
  const QString& f = query_->FieldNames()[section];
  if (titles_.value(f) == value.toString()) return true;
  titles_[f] = value.toString();
  emit headerDataChanged(o, section, section);
  return true;
}

Qt::ItemFlags TDataSource::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() &&
      editable_.contains(query_->FieldNames()[index.column()], Qt::CaseInsensitive))
    f |= Qt::ItemIsEditable;
  return f;
}

bool TDataSource::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  try {
    query_->SetFieldValue(index.row(), query_->FieldNames()[index.column()], value.toString());
    return true;
  } catch (const SilentStop&) {
    return false;  // a check refused the change and showed its message
  } catch (const TRowNotStored& e) {
    emit EditRefused(e.Text());
    // Not inside the commit: the view still closes the editor on this row.
    QTimer::singleShot(0, this, [this] { ShowStoredRows(); });
    return false;
  } catch (const std::exception& e) {
    emit EditRefused(ErrorText(e));
    return false;
  }
}

void TDataSource::ShowStoredRows() {
  if (!query_->Active() || query_->Inserting()) return;
  const int row = query_->RecNo();
  RunHandler([this, row] {
    query_->Open();
    query_->SetRecNo(row);  // the last row when the list got shorter
  });
}

// ---------------------------------------------------------------- TGroupedWrites

TGroupedWrites::TGroupedWrites(TDemoDM* dm) : dm_(dm) {
  // Without a transaction (a driver without them) each statement commits alone.
  open_ = dm_ && dm_->Connected() && dm_->democnn().transaction();
}

TGroupedWrites::~TGroupedWrites() {
  if (!open_) return;
  open_ = false;
  QSqlDatabase db = dm_->democnn();
  if (!db.commit()) db.rollback();
}

void TGroupedWrites::Commit() {
  if (!open_) return;
  open_ = false;
  QSqlDatabase db = dm_->democnn();
  if (db.commit()) return;
  const QSqlError error = db.lastError();
  db.rollback();
  throw DbError(error);
}

// ---------------------------------------------------------------- TDemoDM

TDemoDM::TDemoDM() : connName_(QStringLiteral("democnn")) {
  setObjectName("DemoDM");
  auto make = [this](const char* name) {
    queries_.push_back(std::make_unique<TQuery>(QString::fromLatin1(name), this));
    return queries_.back().get();
  };
  qcx = make("qcx");
  qup = make("qup");
  qins = make("qins");
  qmax = make("qmax");
  qwycx = make("qwycx");
  qsum = make("qsum");
  qdw7 = make("qdw7");
  qdcwp = make("qdcwp");
  qdwf = make("qdwf");
  qc = make("qc");
  qwpcx = make("qwpcx");
  qkdst = make("qkdst");
  qkdst->SQL.Add(QStringLiteral("select * from wy_djb_bb"));
  // The query page's list may hold years of receipts.
  qwycx->SetRowKey(QStringLiteral("iid"));
  qwycx_s = new TDataSource(qwycx, this);
  qdw7_s = new TDataSource(qdw7, this);
  qdcwp_s = new TDataSource(qdcwp, this);
  qdwf_s = new TDataSource(qdwf, this);
  qc_s = new TDataSource(qc, this);
  qwpcx_s = new TDataSource(qwpcx, this);
  qkdst_s = new TDataSource(qkdst, this);
}

TDemoDM::~TDemoDM() {
  CloseConnection();
  QSqlDatabase::removeDatabase(connName_);
}

QSqlDatabase TDemoDM::democnn() const { return QSqlDatabase::database(connName_, false); }

bool TDemoDM::Connected() const { return democnn().isOpen(); }

bool TDemoDM::OpenConnection() {
  CloseConnection();
  openError_.clear();
  // SQLite would make a missing file; the store is made by the store maker only.
  if (ConnectionString.isEmpty() || !QFile::exists(ConnectionString)) return false;
  QSqlDatabase db = QSqlDatabase::contains(connName_)
                        ? QSqlDatabase::database(connName_, false)
                        : QSqlDatabase::addDatabase("QSQLITE", connName_);
  db.setDatabaseName(ConnectionString);
  if (!db.open()) return false;
  // A file that is not an SQLite database opens but fails on first read; an
  // empty file or another program's database reads but lacks the store's
  // tables.  Either is no store.  A store of an earlier layout is brought
  // forward here; one of a later program is refused with its reason.
  if (BringStoreUpToDate(db, &openError_) != StoreLayout::Current) {
    db.close();
    return false;
  }
  return true;
}

void TDemoDM::StoreWritten(const QString& statement) {
  for (auto& q : queries_) {
    if (!q->keyed_) continue;
    if (q->tableNamed_.match(statement).hasMatch()) q->DropReadRows();
  }
}

void TDemoDM::CloseConnection() {
  for (auto& q : queries_) q->Close();
  if (QSqlDatabase::contains(connName_)) {
    QSqlDatabase db = QSqlDatabase::database(connName_, false);
    if (db.isOpen()) db.close();
  }
}

}  // namespace tessaly
