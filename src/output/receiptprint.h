#pragma once
// Printing the receipt on the entry page: the fill of the print table
// (BitBtn10), the preview (BitBtn2), the print on save (BitBtn35) and the
// template designer (BitBtn4).  The handlers take the receipt off the entry
// page as a value (TEntryPage::ReadReceipt) and print that.
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace tessaly {

class TEntryPage;
class TReport;
struct TReceipt;

// Reads the print table through qkdst, as the report shows it: the rows
// handed to take one at a time, none kept (the report's rows).
void ReadPrintTableRows(const std::function<void(const QVariantMap&)>& take);

class TReceiptPrint {
 public:
  TReceiptPrint(TEntryPage* page, TReport* report);

  // The fill: the names back into the settings, the checks, the print table
  // emptied and the receipt's row inserted.
  void BitBtn10Click();
  // The same row appended without the checks, without emptying the table
  // and without writing the names into the settings (the batch commands).
  void print2Click();
  static void EmptyPrintTable();
  void BitBtn2Click();   // "打印预览"
  void BitBtn35Click();  // print on save, through the print dialog
  void BitBtn4Click();   // "设计报表"
  // "批量打印": every receipt of the query list into the print table, one
  // preview of all of them.
  void MenuItem1Click();

  // The receipt form has digit cells up to the hundred-thousands: an amount
  // or total it cannot show stops the run with a message naming the receipt
  // and the limit, before the print table or any file changes.  Texts that
  // are no numbers pass; their conversion reports them.
  static void CheckAmountsFit(const TReceipt& receipt);
  static void CheckListAmountsFit();  // every receipt of the query list

  // report/st.rmf below the program folder, built anew at every run.
  static QString TemplatePath();

  // For runs that print or write: loads the template, or stops with one
  // message when it is missing ("报表模板没有找到！") or broken.
  void LoadTemplateOrStop();
  // Composes the print table's rows, or stops after the composition's
  // message; a run then prints and writes nothing.
  void ComposeOrStop();

 private:
  // Fill, then the template loaded and composed from the rows just written.
  void PrepareReceipt();
  // One row of the print table from the receipt: its texts as they stand,
  // its numbers converted (a text that is no number raises the conversion
  // error), the title from the settings.
  static void InsertPrintRow(const TReceipt& receipt);
  TEntryPage* page_;
  TReport* report_;
};

}  // namespace tessaly
