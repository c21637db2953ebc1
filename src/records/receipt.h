#pragma once
// One receipt as a value: what the entry page holds, what a save stores, what
// a load puts back and what the print fill prints.  Every value is the text
// its box shows (numbers in the form the page writes them, the date as a
// date text); the save and the print fill convert the texts themselves, so a
// text that is no number is reported where the page would report it.
#include <QString>
#include <array>

namespace tessaly {

// One of the five item rows.
struct TReceiptItem {
  QString item;      // collection item (征收项目)
  QString content;   // payment content, hidden; rows 1 to 4 only
  QString quantity;  // 数量
  QString unit;      // 单位
  QString price;     // unit price (单价)
  QString amount;    // 金额
};

inline constexpr int kItemRows = 5;

struct TReceipt {
  QString number;        // receipt number "NO." (xh)
  QString manualNumber;  // 手动单号, may stay empty
  QString payer;         // payer unit (交款单位)
  QString date;          // payment date
  std::array<TReceiptItem, kItemRows> items;
  QString total;       // 合计金额
  QString capitals;    // the total in capital numerals; not stored
  QString remark;      // 备注
  QString payment;     // payment method: one of PaymentMethods(), or a stored text no radio carries
  QString accountant;  // 会计
  QString bookkeeper;  // 记帐
  QString cashier;     // 出纳
  QString payee;       // 收款人

  // True when at least one row names its item.
  bool HasItem() const;
};

// The payment methods in the order of their radio buttons rb1 to rb4:
// "现金", "支票", "信用卡", "其它".
const std::array<QString, 4>& PaymentMethods();

// The four names into the settings kjy, jzy, cny and jsry, saved at once.
void KeepNamesInSettings(const TReceipt& receipt);

}  // namespace tessaly
