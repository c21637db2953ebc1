/*
 * Each wy_djb column is paired with the receipt text it holds. Head entries point to a TReceipt
 * member and Row entries to a member of one item row. Text follows whichever of the two pointers
 * the row number selects. StoredColumns reads a query row into values in that same order.
 */
#include "records/receiptcolumns.h"

#include "frame/datamod.h"

namespace tessaly {

namespace {

// A column of the receipt itself: row 0 and a null item pointer, so Text always reads the TReceipt
// member.
TReceiptColumn Head(const char* name, TReceiptValue value, QString TReceipt::*field) {
  return {name, value, 0, field, nullptr};
}

TReceiptColumn Row(const char* name, TReceiptValue value, int row, QString TReceiptItem::*field) {
  return {name, value, row, nullptr, field};
}

}  // namespace

const QString& TReceiptColumn::Text(const TReceipt& receipt) const {
  // The row number picks the pointer: "je3" has row 3 and reads items[2].amount, while a Head
  // column with row 0 reads its TReceipt member.
  return row > 0 ? receipt.items[size_t(row - 1)].*itemField : receipt.*field;
}

// The same choice, returning a writable text so that a load can fill the receipt.
QString& TReceiptColumn::Text(TReceipt& receipt) const {
  return row > 0 ? receipt.items[size_t(row - 1)].*itemField : receipt.*field;
}

const std::vector<TReceiptColumn>& ReceiptColumns() {
  using enum TReceiptValue;
  using R = TReceipt;
  using I = TReceiptItem;
  // Built once on first use, in the save's insert order. jkdw and pyzjh both draw on the payer
  // text, and the content columns stop at row 4.
  static const std::vector<TReceiptColumn> columns = {
      Head("xh", Integer, &R::number),     Head("sddh", Text, &R::manualNumber),
      Head("jkdw", Text, &R::payer),       Head("drq", DateTime, &R::date),
      Row("kxnr1", Text, 1, &I::content),  Row("kxnr2", Text, 2, &I::content),
      Row("kxnr3", Text, 3, &I::content),  Row("kxnr4", Text, 4, &I::content),
      Row("je1", Amount, 1, &I::amount),   Row("je2", Amount, 2, &I::amount),
      Row("je3", Amount, 3, &I::amount),   Row("je4", Amount, 4, &I::amount),
      Head("hjje", Total, &R::total),      Head("bz", Text, &R::remark),
      Head("jffs", Payment, &R::payment),  Head("kj", Text, &R::accountant),
      Head("jz", Text, &R::bookkeeper),    Head("cn", Text, &R::cashier),
      Head("jsr", Text, &R::payee),        Head("pyzjh", Initials, &R::payer),
      Row("sflb6", Text, 1, &I::unit),     Row("sflb7", Text, 2, &I::unit),
      Row("sflb8", Text, 3, &I::unit),     Row("sflb9", Text, 4, &I::unit),
      Row("bh1", Text, 1, &I::item),       Row("bh2", Text, 2, &I::item),
      Row("bh3", Text, 3, &I::item),       Row("bh4", Text, 4, &I::item),
      Row("sl1", Number, 1, &I::quantity), Row("sl2", Number, 2, &I::quantity),
      Row("sl3", Number, 3, &I::quantity), Row("sl4", Number, 4, &I::quantity),
      Row("dj1", Number, 1, &I::price),    Row("dj2", Number, 2, &I::price),
      Row("dj3", Number, 3, &I::price),    Row("dj4", Number, 4, &I::price),
      Row("bh5", Text, 5, &I::item),       Row("sflb10", Text, 5, &I::unit),
      Row("sl5", Number, 5, &I::quantity), Row("dj5", Number, 5, &I::price),
      Row("je5", Amount, 5, &I::amount),
  };
  return columns;
}

std::vector<QVariant> StoredColumns(const TQuery& query) {
  std::vector<QVariant> row;
  for (const TReceiptColumn& c : ReceiptColumns())
    row.push_back(query.FieldByName(QString::fromLatin1(c.name)).Value());
  return row;
}

}  // namespace tessaly
