#include "records/loadreceipt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "frame/datamod.h"
#include "records/entrypage.h"

namespace tessaly {

namespace {

// The field's text as the program shows it: numbers in the general form,
// the date with its time only when it is not midnight, NULL as "".
QString FieldText(const TQuery* list, const char* field) {
  return list->FieldByName(QString::fromLatin1(field)).AsString();
}

void Put(QLineEdit* box, const QString& text) {
  if (box->text() != text) box->setText(text);
}

void Put(QComboBox* box, const QString& text) {
  if (box->currentText() == text) return;
  if (text.isEmpty()) box->setCurrentIndex(-1);
  box->setEditText(text);
}

}  // namespace

void LoadReceiptToEntry(TEntryPage& entry) {
  const TQuery* list = DemoDM->qwycx;
  auto& e = entry.ui;
  auto text = [list](const char* field) { return FieldText(list, field); };

  // Payer, date, manual number, receipt number.
  Put(e.ComboBox1, text("jkdw"));
  Put(e.Edit1, text("drq"));
  Put(e.Edit2, text("sddh"));
  Put(e.Edit13, text("xh"));
  // Payment contents of rows 1-4 (hidden boxes).
  Put(e.ComboBox2, text("kxnr1"));
  Put(e.ComboBox3, text("kxnr2"));
  Put(e.ComboBox4, text("kxnr3"));
  Put(e.ComboBox5, text("kxnr4"));
  // Amounts of rows 1-4 and the total.
  Put(e.Edit3, text("je1"));
  Put(e.Edit4, text("je2"));
  Put(e.Edit5, text("je3"));
  Put(e.Edit6, text("je4"));
  Put(e.Edit8, text("hjje"));
  Put(e.Edit14, text("bz"));
  // Payment method: the radio whose caption is the stored text, byte for
  // byte; any other text leaves the radios as they are.
  const std::pair<QRadioButton*, const char16_t*> methods[] = {
      {e.rb1, u"现金"}, {e.rb2, u"支票"}, {e.rb3, u"信用卡"}, {e.rb4, u"其它"}};
  for (auto [radio, caption] : methods)
    if (text("jffs") == QString::fromUtf16(caption)) radio->setChecked(true);
  // Accountant, bookkeeper, cashier, payee.
  Put(e.Edit9, text("kj"));
  Put(e.Edit10, text("jz"));
  Put(e.Edit11, text("cn"));
  Put(e.Edit12, text("jsr"));
  // Units, item names, quantities and unit prices of rows 1-4.
  Put(e.ComboBox6, text("sflb6"));
  Put(e.ComboBox7, text("sflb7"));
  Put(e.ComboBox8, text("sflb8"));
  Put(e.ComboBox9, text("sflb9"));
  Put(e.Edit25, text("bh1"));
  Put(e.Edit26, text("bh2"));
  Put(e.Edit27, text("bh3"));
  Put(e.Edit28, text("bh4"));
  Put(e.Edit29, text("sl1"));
  Put(e.Edit30, text("sl2"));
  Put(e.Edit31, text("sl3"));
  Put(e.Edit32, text("sl4"));
  Put(e.Edit33, text("dj1"));
  Put(e.Edit34, text("dj2"));
  Put(e.Edit35, text("dj3"));
  Put(e.Edit36, text("dj4"));
  // Row 5.
  Put(e.Edit38, text("bh5"));
  Put(e.Edit40, text("sl5"));
  Put(e.ComboBox11, text("sflb10"));
  Put(e.Edit41, text("dj5"));
  Put(e.Edit42, text("je5"));

  // The quantities and prices recomputed every amount; put the stored amounts
  // back (a typed amount of a row without quantity and price would read 0
  // otherwise), then the stored total, which the amounts' rule rewrote.
  Put(e.Edit3, text("je1"));
  Put(e.Edit4, text("je2"));
  Put(e.Edit5, text("je3"));
  Put(e.Edit6, text("je4"));
  Put(e.Edit42, text("je5"));
  Put(e.Edit8, text("hjje"));
}

}  // namespace tessaly
