#pragma once
// The entry page (TabSheet1): the staging area of the one receipt being typed.
// It starts new receipts, keeps the row amounts, the total and the total in
// capitals in step with the quantities, prices and typed amounts, runs the
// Enter chain and the key filter of the amount boxes, and opens the payer
// lookup, the item pickers and the date dialog.
//
// Change rules run on every real change of a box's text, typed or set by
// code, nested inside the write that caused them; setting a box to the text it
// already holds runs nothing.  "Clicking" a hidden button from code is a direct
// call of its handler.
//
// The receipt on the page is a value (TReceipt): ReadReceipt is the one place
// that reads it off the controls, ShowReceipt the one place that puts a
// stored one onto them.  Saving, printing and the PDF work on that value;
// saving is the page's own (BitBtn3Click), printing and the PDF run the hooks
// below, which the main window sets.
#include <QChar>
#include <QHash>
#include <QVariant>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "records/receipt.h"
#include "ui_tabsheet1.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tessaly {

// Sets the text of a drop-down box; the empty text also clears the chosen line.
void SetComboText(QComboBox* box, const QString& text);

class TDateButton;

class TEntryPage : public QWidget {
  Q_OBJECT
 public:
  explicit TEntryPage(QWidget* parent = nullptr);

  // ---- hooks set by the main window (nothing happens while one is empty)
  std::function<void()> OnSave;  // "保存" (BitBtn3) and Enter in Edit14; BitBtn3Click by default
  std::function<void()> OnPrintOnSave;  // the hidden BitBtn35: print the saved receipt
  std::function<void()> OnPreview;      // "打印预览" (BitBtn2)
  std::function<void()> OnDesign;       // "设计报表" (BitBtn4)
  std::function<void()> OnPdf;          // "生成PDF文件" (BitBtn39)

  // ---- the receipt on the page
  // The receipt the controls hold, every value as its box shows it; the
  // payment method is the caption of the checked radio.
  TReceipt ReadReceipt() const;
  // Puts a stored receipt onto the controls as a load does (after "新增"):
  // each box takes its text only when it differs, as typing would, so the
  // change rules run as they go; the stored amounts and total are written
  // once more at the end (an empty one as "0"), since the quantities and
  // prices recompute them.  The radio whose caption is the payment method is
  // checked; a method no radio carries leaves the radios as they are.  The
  // capitals follow the total.
  void ShowReceipt(const TReceipt& receipt);
  // The checks before the receipt leaves the page: the payer unit, then (for
  // the save) the receipt number, then the payment date must not be empty; a
  // text of blanks passes.  A failed check shows its message, puts the focus
  // into its box and stops.
  void CheckRequired(bool withNumber);

  // ---- save
  void BitBtn3Click();  // "保存": the receipt into wy_djb
  // The four names (Edit9..Edit12) into the settings, saved at once; the save
  // and the print fill run it before their checks.
  void SaveNamesToSettings();
  void FillPayerList();  // ComboBox1's list from wy_jkdwb, text emptied
  // The five unit boxes' lists: the distinct units of the collection items;
  // their texts emptied.
  void FillUnitLists();
  // Ticks "点保存直接打印" when the setting ss_dy is "是" (its click handler
  // then saves the setting again); any other value leaves the box as it is.
  void PresetPrintOnSave();

  // ---- new receipt, amounts and total
  void BitBtn1Click();  // "新增"
  void comjeClick();    // row amounts from quantity x unit price, then the plain total
  void BitBtn5Click();  // total from the five amounts, each rounded to cents, as "0.00"
  void Edit3Change();
  void Edit4Change();
  void Edit5Change();
  void Edit6Change();
  void Edit42Change();
  void Edit40Change();  // clicks comje
  void Edit41Change();  // clicks comje
  void Edit8Change();   // total in capitals
  void Edit8Exit();     // total rewritten as "0.00", rounded half to even
  void ccbb1Click();    // print-on-save setting ss_dy

  // ---- keys: the typed character, set to the null character to discard it
  void ComboBox1KeyPress(QChar& key);  // Enter: the payer lookup
  void Edit1KeyPress(QChar& key);
  void Edit2KeyPress(QChar& key);
  void ComboBox6KeyPress(QChar& key);
  void ComboBox7KeyPress(QChar& key);
  void ComboBox8KeyPress(QChar& key);
  void ComboBox9KeyPress(QChar& key);
  void Edit3KeyPress(QChar& key);
  void Edit4KeyPress(QChar& key);
  void Edit5KeyPress(QChar& key);
  void Edit6KeyPress(QChar& key);
  void Edit8KeyPress(QChar& key);
  void Edit14KeyPress(QChar& key);

  // ---- lookups and pickers
  void PayerLookup();    // Enter in the payer box
  void BitBtn29Click();  // ">>>" item picker of rows 1 to 5
  void BitBtn30Click();
  void BitBtn31Click();
  void BitBtn32Click();
  void BitBtn33Click();
  void BitBtn20Click();  // ">>>" date dialog of the payment date
  void Edit1Enter();
  void Edit1Exit();

  // Sets each empty row amount box (Edit3..Edit6, Edit42), then the total
  // Edit8 when asked, to "0"; each change runs the box's rule.
  void ZeroEmptyAmounts(bool withTotal);
  // Before a receipt is saved, printed or written as PDF: a row amount that
  // is no whole number of cents is rounded to cents (half to even, as the
  // total and the printed cells are), so that screen, store and paper show
  // one amount; then ZeroEmptyAmounts.  Each change runs the box's rule; a
  // text that is no number is left for the save to report.  An amount a load
  // put there and the operator left alone stays as it was stored.
  void SettleAmounts(bool withTotal);

  // Caption of the checked payment radio: "现金", "支票", "信用卡" or "其它".
  QString PaymentMethod() const;

  // ---- a stored receipt loaded for editing (LoadReceiptToEntry)
  // Remembers the row a load has just put on the page: its key (iid), each
  // column's stored value (in ReceiptColumns() order) and the receipt the
  // page shows now.  A save then replaces that row, and only it, even where
  // another stored receipt bears the same number, and writes back the stored
  // value of every column whose box still shows what the load put there, so
  // a receipt saved again unchanged keeps every digit, NULL and text the
  // page cannot show as it was.  The receipt number and the initials are
  // always taken from the page.  "新增" forgets the row.
  void KeepLoadedRow(const QVariant& key, const std::vector<QVariant>& stored);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The generated form, the window's own; tests find its controls by their names.
  Ui::TabSheet1 ui;

  // The controls of one item row.
  struct TItemRowControls {
    QLineEdit* item;
    QComboBox* content;  // hidden; none in row 5
    QLineEdit* quantity;
    QComboBox* unit;
    QLineEdit* price;
    QLineEdit* amount;
    QPushButton* picker;  // ">>>"
  };
  // The loaded row a save writes back (KeepLoadedRow).
  struct TLoadedRow {
    QVariant key;    // iid
    TReceipt shown;  // the receipt as the load left it on the page
    // Each column's value as the store holds the row, in ReceiptColumns()
    // order: a save writes it back for a column left as loaded, and replaces
    // the row only while the store still holds it so.
    std::vector<QVariant> stored;
  };

  using KeyHandler = void (TEntryPage::*)(QChar&);
  void OnKey(QWidget* box, KeyHandler handler);
  void OnRealChange(QLineEdit* box, void (TEntryPage::*handler)());
  void AmountChanged(QLineEdit* box);
  void AmountFilter(QChar& key);
  void PickItem(int row);
  static void RunHook(const std::function<void()>& hook);
  // The stored value of column number i of ReceiptColumns() when the receipt
  // now on the page still shows what the load put there; null otherwise.
  const QVariant* StoredIfLeftAsLoaded(const TReceipt& now, size_t i) const;
  // True when a load put the amount of row i (from 0) there and it is unchanged.
  bool AmountLeftAsLoaded(size_t i) const;

  // The five item rows' controls, row 1 first: every rule that walks the
  // rows walks this list.
  std::array<TItemRowControls, kItemRows> rows_;
  std::optional<TLoadedRow> loaded_;  // set by a load, forgotten by "新增"
  QHash<QObject*, KeyHandler> keyHandlers_;
  TDateButton* dateButton_ = nullptr;
};

}  // namespace tessaly
