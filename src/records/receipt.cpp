/*
 * Three small receipt helpers: whether any item row names an item, the fixed payment-method
 * captions, and copying the signer names into the settings.
 */
#include "records/receipt.h"

#include "frame/global.h"

namespace tessaly {

// Only the item text counts, so a row with a quantity or amount but no item does not make the
// receipt count as having an item.
bool TReceipt::HasItem() const {
  for (const TReceiptItem& row : items)
    if (!row.item.isEmpty()) return true;
  return false;
}

const std::array<QString, 4>& PaymentMethods() {
  static const std::array<QString, 4> methods = {QStringLiteral("现金"), QStringLiteral("支票"),
                                                 QStringLiteral("信用卡"), QStringLiteral("其它")};
  return methods;
}

void KeepNamesInSettings(const TReceipt& receipt) {
  GlobalSettings->kjy = receipt.accountant;
  GlobalSettings->jzy = receipt.bookkeeper;
  GlobalSettings->cny = receipt.cashier;
  GlobalSettings->jsry = receipt.payee;
  // The save runs after all four names are set, so one save writes them together.
  GlobalSettings->SaveSettings();
}

}  // namespace tessaly
