#pragma once
// The receipt table wy_djb: its columns in the order of the save's insert, each
// with the value of a receipt (TReceipt) it holds.  Saving and loading a
// receipt both walk this one list, so a new column is one line here, one
// value of TReceipt and one line in resources/schema.sql.
#include <QString>
#include <QVariant>
#include <vector>

#include "records/receipt.h"

namespace tessaly {

class TQuery;

enum class TReceiptValue {
  Integer,   // the text read as an integer (the receipt number)
  Text,      // the text as it stands
  Number,    // the text read as a floating-point number
  DateTime,  // the text read as a date-time
  Amount,    // a number; loading writes it again after the quantities and prices
  Total,     // a number; loading writes it last
  Initials,  // the pinyin initials of the text; not loaded
  Payment,   // the payment method; loaded by the caption of its radio
};

struct TReceiptColumn {
  const char* name;  // column and parameter name
  TReceiptValue value;
  int row;                           // 1 to 5 for a value of an item row, else 0
  QString TReceipt::*field;          // the receipt's own value (row 0)
  QString TReceiptItem::*itemField;  // the item row's value (rows 1 to 5)

  // The column's text in a receipt.
  const QString& Text(const TReceipt& receipt) const;
  QString& Text(TReceipt& receipt) const;
};

const std::vector<TReceiptColumn>& ReceiptColumns();

// The current row of a query over wy_djb, its values in ReceiptColumns()
// order as the store holds them: what a load keeps and a save compares.
std::vector<QVariant> StoredColumns(const TQuery& query);

}  // namespace tessaly
