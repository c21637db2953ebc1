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
// Saving, printing and the PDF are not the page's own: the buttons call the
// hooks below, which the main window sets.
#include <QChar>
#include <QHash>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui_tabsheet1.h"

class QComboBox;
class QLineEdit;

namespace tessaly {

// Sets the text of a drop-down box; the empty text also clears the chosen line.
void SetComboText(QComboBox* box, const QString& text);

class TDateButton;
struct TReceiptColumn;

class TEntryPage : public QWidget {
  Q_OBJECT
 public:
  explicit TEntryPage(QWidget* parent = nullptr);

  Ui::TabSheet1 ui;

  // ---- hooks set by the main window (nothing happens while one is empty)
  std::function<void()> OnSave;     // "保存" (BitBtn3) and Enter in Edit14; BitBtn3Click by default
  std::function<void()> OnPrintOnSave;  // the hidden BitBtn35: print the saved receipt
  std::function<void()> OnPreview;  // "打印预览" (BitBtn2)
  std::function<void()> OnDesign;   // "设计报表" (BitBtn4)
  std::function<void()> OnPdf;      // "生成PDF文件" (BitBtn39)

  // ---- save
  void BitBtn3Click();   // "保存": the receipt into wy_djb
  // The four names (Edit9..Edit12) into the settings, saved at once; the save
  // and the print fill run it before their checks.
  void SaveNamesToSettings();
  // A column's value as the save writes it, read from its box.
  QVariant SavedValue(const TReceiptColumn& column) const;
  // The text of the page's line or drop-down box of that object name.
  QString BoxText(const char* control) const;
  void FillPayerList();  // ComboBox1's list from wy_jkdwb, text emptied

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
  // column's stored value (in ReceiptColumns() order) and what its box shows
  // now.  A save then replaces that row, and only it, even where another
  // stored receipt bears the same number.  "新增" forgets it.
  void KeepLoadedRow(const QVariant& key, const std::vector<QVariant>& stored);
  // The stored value of a column whose box still shows what the load put
  // there, null when the operator changed it or no receipt was loaded.  The
  // save writes such a value as it was stored, so a receipt saved again
  // unchanged keeps every digit, NULL and text the page cannot show as it
  // was.  The receipt number and the initials are always taken from the page.
  const QVariant* StoredIfLeftAsLoaded(const TReceiptColumn& column) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using KeyHandler = void (TEntryPage::*)(QChar&);
  void OnKey(QWidget* box, KeyHandler handler);
  void OnRealChange(QLineEdit* box, void (TEntryPage::*handler)());
  void ClearByName(const QString& name);
  void AmountChanged(QLineEdit* box);
  void AmountFilter(QChar& key);
  void PickItem(int row);
  void RunHook(const std::function<void()>& hook);
  // What the page shows for a column: its box's text, or the payment method.
  QString ShownText(const TReceiptColumn& column) const;
  // True when the box holds a loaded column and still shows what the load put there.
  bool LeftAsLoaded(const QLineEdit* box) const;

  struct TLoadedColumn {
    const TReceiptColumn* column;
    QString shown;
    QVariant stored;
  };
  std::vector<TLoadedColumn> loaded_;  // empty unless a load put the receipt there
  QVariant loadedKey_;                 // iid of the loaded row; null for a new receipt
  // The loaded row as the store held it (every column, ReceiptColumns()
  // order): a save replaces the row only while the store still holds it so.
  std::vector<QVariant> loadedRow_;
  QHash<QObject*, KeyHandler> keyHandlers_;
  TDateButton* dateButton_ = nullptr;
};

}  // namespace tessaly
