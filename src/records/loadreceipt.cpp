#include "records/loadreceipt.h"

#include "frame/datamod.h"
#include "records/entrypage.h"
#include "records/receiptcolumns.h"

namespace tessaly {

TReceipt ListedReceipt() {
  const TQuery* list = DemoDM->qwycx;
  // The field's text as the program shows it: numbers in the general form,
  // the date with its time only when it is not midnight, NULL as "".
  TReceipt receipt;
  for (const TReceiptColumn& c : ReceiptColumns())
    if (c.value != TReceiptValue::Initials)  // computed again by the save
      c.Text(receipt) = list->FieldByName(QString::fromLatin1(c.name)).AsString();
  return receipt;
}

void LoadReceiptToEntry(TEntryPage& entry) {
  const TQuery* list = DemoDM->qwycx;
  entry.ShowReceipt(ListedReceipt());
  // The save writes back the stored value of every column left as loaded.
  entry.KeepLoadedRow(list->FieldByName(QStringLiteral("iid")).Value(), StoredColumns(*list));
}

}  // namespace tessaly
