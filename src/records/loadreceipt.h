#pragma once
// Loading a stored receipt onto the entry page, as "修改" on the query page
// and the batch commands do, each right after the entry page's "新增".
#include <QString>

#include "records/receipt.h"

namespace tessaly {

class TEntryPage;

// The current row of the list DemoDM->qwycx as a receipt, each value as the
// program shows it (numbers in the general form, the date with its time only
// when it is not midnight, NULL as the empty text).
TReceipt ListedReceipt();

// Copies the current row of the list DemoDM->qwycx onto the entry page
// (TEntryPage::ShowReceipt): each control takes the field's text only when it
// differs from what it holds, so the entry page's change rules run as typing
// would run them.  The list must be open and on the row to copy; it is
// neither moved nor closed.
//
// A receipt can mix rows priced by quantity and unit price with rows whose
// amount was typed (quantity and price 0).  The first changed quantity or
// price makes the entry page compute every amount from quantity and price,
// which would turn the typed amounts into 0; so once the priced fields are in,
// the stored amounts and the stored total are written once more (an empty
// one as 0, as a save or a print would fill it).  The page then shows the
// receipt as it was stored, and remembers the stored row (KeepLoadedRow), so
// that a save writes back every column the operator leaves alone.
void LoadReceiptToEntry(TEntryPage& entry);

}  // namespace tessaly
