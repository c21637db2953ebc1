#include "records/loadreceipt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "frame/datamod.h"
#include "records/entrypage.h"
#include "records/receiptcolumns.h"

namespace tessaly {

namespace {

// Writes the text into the box only when it differs, as typing would.
void Put(QWidget* box, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(box)) {
    if (edit->text() != text) edit->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(box)) {
    if (combo->currentText() != text) SetComboText(combo, text);
  }
}

}  // namespace

void LoadReceiptToEntry(TEntryPage& entry) {
  const TQuery* list = DemoDM->qwycx;
  auto& e = entry.ui;
  // The field's text as the program shows it: numbers in the general form,
  // the date with its time only when it is not midnight, NULL as "".
  auto stored = [list](const TReceiptColumn& c) {
    return list->FieldByName(QString::fromLatin1(c.name)).AsString();
  };
  auto box = [&entry](const TReceiptColumn& c) {
    return entry.findChild<QWidget*>(QLatin1String(c.control));
  };

  // Column by column in the table's order.  Of the change rules only the
  // amounts' and the quantities' and prices' run here, so the order that
  // matters is theirs: the amounts of rows 1-4 and the total come before the
  // quantities and prices, the amount of row 5 after them.
  const std::vector<TReceiptColumn>& columns = ReceiptColumns();
  for (const TReceiptColumn& c : columns) {
    switch (c.value) {
      case TReceiptValue::Initials: break;  // computed again by the save
      case TReceiptValue::Payment: {
        // The radio whose caption is the stored text, byte for byte; any
        // other text leaves the radios as they are.
        const QString method = stored(c);
        for (QRadioButton* radio : {e.rb1, e.rb2, e.rb3, e.rb4})
          if (method == radio->text()) radio->setChecked(true);
        break;
      }
      default: Put(box(c), stored(c)); break;
    }
  }

  // The quantities and prices recomputed every amount; put the stored amounts
  // back (a typed amount of a row without quantity and price would read 0
  // otherwise), then the stored total, which the amounts' rule rewrote.  An
  // empty amount or total shows 0 at once, as a save or a print would fill
  // it: filled there, it would run the amounts' rule over the stored total.
  auto storedOrZero = [&stored](const TReceiptColumn& c) {
    const QString text = stored(c);
    return text.isEmpty() ? QStringLiteral("0") : text;
  };
  for (const TReceiptColumn& c : columns)
    if (c.value == TReceiptValue::Amount) Put(box(c), storedOrZero(c));
  for (const TReceiptColumn& c : columns)
    if (c.value == TReceiptValue::Total) Put(box(c), storedOrZero(c));

  // The save writes back the stored value of every column left as loaded.
  std::vector<QVariant> row;
  for (const TReceiptColumn& c : columns)
    row.push_back(list->FieldByName(QString::fromLatin1(c.name)).Value());
  entry.KeepLoadedRow(list->FieldByName(QStringLiteral("iid")).Value(), row);
}

}  // namespace tessaly
