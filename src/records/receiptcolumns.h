#pragma once
// The receipt table wy_djb: its columns in the order of the save's insert, each
// with the entry page control it is read from and loaded into.  Saving and
// loading a receipt both walk this one list, so a new column is one line here
// plus one in resources/schema.sql.
#include <QString>
#include <vector>

namespace tessaly {

enum class TReceiptValue {
  Integer,   // the box's text read as an integer (the receipt number)
  Text,      // the box's text as it stands
  Number,    // the box's text read as a floating-point number
  DateTime,  // the box's text read as a date-time
  Amount,    // a number; loading writes it again after the quantities and prices
  Total,     // a number; loading writes it last
  Initials,  // the pinyin initials of the box's text; not loaded
  Payment,   // the caption of the checked payment radio; loaded by caption
};

struct TReceiptColumn {
  const char* name;     // column and parameter name
  const char* control;  // object name of the entry page's box ("" for the radios)
  TReceiptValue value;
};

const std::vector<TReceiptColumn>& ReceiptColumns();

}  // namespace tessaly
