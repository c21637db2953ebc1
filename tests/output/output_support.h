#pragma once
// The entry page with the report and the print commands over it.
#include <memory>
#include <vector>

#include "output/receiptprint.h"
#include "output/report/report.h"
#include "records/entry_support.h"
#include "support/controls.h"

namespace tessaly::test {

// The print table's rows, as the report reads them.
inline std::vector<QVariantMap> PrintTableRows() {
  std::vector<QVariantMap> rows;
  ReadPrintTableRows([&rows](const QVariantMap& row) { rows.push_back(row); });
  return rows;
}

class OutputFixture : public EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    report = std::make_unique<TReport>();
    report->SetRowReader(&ReadPrintTableRows);
    print = std::make_unique<TReceiptPrint>(page.get(), report.get());
  }
  void TearDown() override {
    print.reset();
    report.reset();
    EntryFixture::TearDown();
  }
  // Payer, one item and its amount, typed as the operator does.
  void TypeMinimalReceipt(const QString& payer, const QString& amount) {
    Control<QComboBox>(page, "ComboBox1")->setFocus();
    Type(Control<QComboBox>(page, "ComboBox1"), payer);
    Retype(Control<QLineEdit>(page, "Edit25"), QStringLiteral("水费"));
    Retype(Control<QLineEdit>(page, "Edit3"), amount);
  }
  std::unique_ptr<TReport> report;
  std::unique_ptr<TReceiptPrint> print;
};

}  // namespace tessaly::test
