#include "records/entrypage.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>
#include <memory>

#include "frame/datamod.h"
#include "frame/global.h"
#include "frame/money.h"
#include "platform/focus.h"
#include "platform/handler.h"
#include "platform/modaluse.h"
#include "platform/oneline.h"
#include "platform/prompts.h"
#include "platform/textformat.h"
#include "records/datebutton.h"
#include "records/pickers.h"
#include "records/receiptcolumns.h"

namespace tessaly {

namespace {

constexpr char16_t kEnter = 13;
constexpr char16_t kBackspace = 8;
constexpr char16_t kEscape = 27;

// The character a key press types, as the boxes' key handlers see it: Enter,
// Backspace and Esc as their control characters, Ctrl+letter as its control
// character, printable text as itself.  Keys that type nothing (arrows,
// Delete, Tab, Alt accelerators) give the null character and pass unseen.
QChar TypedChar(const QKeyEvent* e) {
  if (e->modifiers() & Qt::AltModifier) return {};
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(kEnter);
    case Qt::Key_Backspace: return QChar(kBackspace);
    case Qt::Key_Escape: return QChar(kEscape);
    default: break;
  }
  if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
    return QChar(static_cast<char16_t>(e->key() - Qt::Key_A + 1));
  const QString t = e->text();
  if (!t.isEmpty() && t[0].unicode() >= 0x20 && t[0].unicode() != 0x7f) return t[0];
  return {};
}

// A row amount from quantity x unit price: money, so rounded half to even to
// cents, in the general form (7.5 stays "7.5").  A product beyond the range of
// a stored number is written out as it is ("1E400"), which no later reading
// takes for a number.
QString RowAmountText(long double product) {
  const double amount = static_cast<double>(product);
  if (!std::isfinite(amount)) return FloatToStr(product);
  return FloatToStr(RoundToPlaces(2, amount));
}

// Writes the text into the box only when it differs, as typing would.
void Put(QLineEdit* box, const QString& text) {
  if (box->text() != text) box->setText(text);
}

void Put(QComboBox* box, const QString& text) {
  if (box->currentText() != text) SetComboText(box, text);
}

// The payment radios rb1 to rb4, in the order of PaymentMethods().
std::array<QRadioButton*, 4> PaymentRadios(const Ui::TabSheet1& ui) {
  return {ui.rb1, ui.rb2, ui.rb3, ui.rb4};
}

// What a load shows for an empty amount or total: the 0 a save or a print
// would fill in.
QString OrZero(const QString& text) { return text.isEmpty() ? QStringLiteral("0") : text; }

}  // namespace

void SetComboText(QComboBox* box, const QString& text) {
  if (text.isEmpty()) box->setCurrentIndex(-1);
  box->setEditText(text);
}

TEntryPage::TEntryPage(QWidget* parent) : QWidget(parent) {
  ui.setupUi(this);
  rows_ = {{{ui.Edit25, ui.ComboBox2, ui.Edit29, ui.ComboBox6, ui.Edit33, ui.Edit3, ui.BitBtn29},
            {ui.Edit26, ui.ComboBox3, ui.Edit30, ui.ComboBox7, ui.Edit34, ui.Edit4, ui.BitBtn30},
            {ui.Edit27, ui.ComboBox4, ui.Edit31, ui.ComboBox8, ui.Edit35, ui.Edit5, ui.BitBtn31},
            {ui.Edit28, ui.ComboBox5, ui.Edit32, ui.ComboBox9, ui.Edit36, ui.Edit6, ui.BitBtn32},
            {ui.Edit38, nullptr, ui.Edit40, ui.ComboBox11, ui.Edit41, ui.Edit42, ui.BitBtn33}}};

  // Drop-down boxes take typed text as it stands: no completion, no new lines on Enter.
  std::vector<QComboBox*> combos = {ui.ComboBox1};
  for (const TItemRowControls& row : rows_) {
    if (row.content) combos.push_back(row.content);
    combos.push_back(row.unit);
  }
  for (QComboBox* box : combos) {
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    // A wheel turned over a box on the way to another one changes nothing.
    WheelOnlyWhenFocused(box);
  }
  // Every box holds one line, pasted text included.
  KeepOnOneLine(this);

  // Change rules.  The quantities and prices of rows 1 to 4 run comjeClick
  // themselves, those of row 5 through their own handlers.
  for (size_t i = 0; i < 4; ++i) {
    OnRealChange(rows_[i].quantity, &TEntryPage::comjeClick);
    OnRealChange(rows_[i].price, &TEntryPage::comjeClick);
  }
  OnRealChange(ui.Edit40, &TEntryPage::Edit40Change);
  OnRealChange(ui.Edit41, &TEntryPage::Edit41Change);
  OnRealChange(ui.Edit3, &TEntryPage::Edit3Change);
  OnRealChange(ui.Edit4, &TEntryPage::Edit4Change);
  OnRealChange(ui.Edit5, &TEntryPage::Edit5Change);
  OnRealChange(ui.Edit6, &TEntryPage::Edit6Change);
  OnRealChange(ui.Edit42, &TEntryPage::Edit42Change);
  OnRealChange(ui.Edit8, &TEntryPage::Edit8Change);
  ui.Edit8->installEventFilter(this);

  // Keys.
  OnKey(ui.ComboBox1, &TEntryPage::ComboBox1KeyPress);
  OnKey(ui.Edit1, &TEntryPage::Edit1KeyPress);
  OnKey(ui.Edit2, &TEntryPage::Edit2KeyPress);
  OnKey(ui.ComboBox6, &TEntryPage::ComboBox6KeyPress);
  OnKey(ui.ComboBox7, &TEntryPage::ComboBox7KeyPress);
  OnKey(ui.ComboBox8, &TEntryPage::ComboBox8KeyPress);
  OnKey(ui.ComboBox9, &TEntryPage::ComboBox9KeyPress);
  OnKey(ui.Edit3, &TEntryPage::Edit3KeyPress);
  OnKey(ui.Edit4, &TEntryPage::Edit4KeyPress);
  OnKey(ui.Edit5, &TEntryPage::Edit5KeyPress);
  OnKey(ui.Edit6, &TEntryPage::Edit6KeyPress);
  OnKey(ui.Edit8, &TEntryPage::Edit8KeyPress);
  OnKey(ui.Edit14, &TEntryPage::Edit14KeyPress);
  // The amount filter sees every character, so no input method composes text there.
  for (size_t i = 0; i < 4; ++i) rows_[i].amount->setAttribute(Qt::WA_InputMethodEnabled, false);

  // Buttons.  Saving, printing and the PDF run the main window's hooks.
  OnSave = [this] { BitBtn3Click(); };
  Wire(ui.BitBtn1, &QPushButton::clicked, this, &TEntryPage::BitBtn1Click);
  Wire(ui.BitBtn3, &QPushButton::clicked, this, [this] { RunHook(OnSave); });
  Wire(ui.BitBtn2, &QPushButton::clicked, this, [this] { RunHook(OnPreview); });
  Wire(ui.BitBtn4, &QPushButton::clicked, this, [this] { RunHook(OnDesign); });
  Wire(ui.BitBtn39, &QPushButton::clicked, this, [this] { RunHook(OnPdf); });
  Wire(ui.ccbb1, &QCheckBox::toggled, this, &TEntryPage::ccbb1Click);
  Wire(ui.BitBtn29, &QPushButton::clicked, this, &TEntryPage::BitBtn29Click);
  Wire(ui.BitBtn30, &QPushButton::clicked, this, &TEntryPage::BitBtn30Click);
  Wire(ui.BitBtn31, &QPushButton::clicked, this, &TEntryPage::BitBtn31Click);
  Wire(ui.BitBtn32, &QPushButton::clicked, this, &TEntryPage::BitBtn32Click);
  Wire(ui.BitBtn33, &QPushButton::clicked, this, &TEntryPage::BitBtn33Click);

  // The payment date's ">>>": shown while the date box or the button has the focus.
  dateButton_ = AttachDateButton(ui.Edit1, ui.BitBtn20, ui.Edit2);
}

void TEntryPage::RunHook(const std::function<void()>& hook) {
  if (hook) hook();
}

void TEntryPage::OnRealChange(QLineEdit* box, void (TEntryPage::*handler)()) {
  // QLineEdit reports programmatic writes too; the guard keeps a write of the
  // text the box already holds from running the rule.
  auto last = std::make_shared<QString>(box->text());
  Wire(box, &QLineEdit::textChanged, this, [this, box, last, handler] {
    if (box->text() == *last) return;
    *last = box->text();
    (this->*handler)();
  });
}

void TEntryPage::OnKey(QWidget* box, KeyHandler handler) {
  keyHandlers_.insert(box, handler);
  box->installEventFilter(this);
}

bool TEntryPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto it = keyHandlers_.constFind(watched);
    if (it != keyHandlers_.constEnd()) {
      QChar key = TypedChar(static_cast<QKeyEvent*>(event));
      if (key.isNull()) return false;
      KeyHandler handler = it.value();
      bool ran = RunHandler([this, handler, &key] { (this->*handler)(key); });
      // A discarded character, a stopped handler and a handled Enter end here.
      if (!ran || key.isNull() || key == QChar(kEnter)) return true;
      return false;
    }
  } else if (event->type() == QEvent::FocusOut && watched == ui.Edit8) {
    // Leaving the box for another control of the window; a window losing the
    // activation or a popup opening is not leaving it.
    auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      RunHandler([this] { Edit8Exit(); });
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the receipt on the page

TReceipt TEntryPage::ReadReceipt() const {
  TReceipt r;
  r.number = ui.Edit13->text();
  r.manualNumber = ui.Edit2->text();
  r.payer = ui.ComboBox1->currentText();
  r.date = ui.Edit1->text();
  for (size_t i = 0; i < rows_.size(); ++i) {
    const TItemRowControls& c = rows_[i];
    TReceiptItem& item = r.items[i];
    item.item = c.item->text();
    if (c.content) item.content = c.content->currentText();
    item.quantity = c.quantity->text();
    item.unit = c.unit->currentText();
    item.price = c.price->text();
    item.amount = c.amount->text();
  }
  r.total = ui.Edit8->text();
  r.capitals = ui.Edit7->text();
  r.remark = ui.Edit14->text();
  r.payment = PaymentMethod();
  r.accountant = ui.Edit9->text();
  r.bookkeeper = ui.Edit10->text();
  r.cashier = ui.Edit11->text();
  r.payee = ui.Edit12->text();
  return r;
}

void TEntryPage::ShowReceipt(const TReceipt& r) {
  // In the order of the load's copy.  Of the change rules only the amounts'
  // and the quantities' and prices' run here, so the order that matters is
  // theirs: the amounts of rows 1-4 and the total come before the quantities
  // and prices, the amount of row 5 after them.
  Put(ui.ComboBox1, r.payer);
  Put(ui.Edit1, r.date);
  Put(ui.Edit2, r.manualNumber);
  Put(ui.Edit13, r.number);
  // One value of rows 1-4 into its boxes, row after row.
  auto putFirstFour = [&]<class Box>(Box* TItemRowControls::*box, QString TReceiptItem::*value) {
    for (size_t i = 0; i < 4; ++i) Put(rows_[i].*box, r.items[i].*value);
  };
  putFirstFour(&TItemRowControls::content, &TReceiptItem::content);
  putFirstFour(&TItemRowControls::amount, &TReceiptItem::amount);
  Put(ui.Edit8, r.total);
  Put(ui.Edit14, r.remark);
  // The radio whose caption is the method, byte for byte; any other text
  // leaves the radios as they are.
  for (QRadioButton* radio : PaymentRadios(ui))
    if (r.payment == radio->text()) radio->setChecked(true);
  Put(ui.Edit9, r.accountant);
  Put(ui.Edit10, r.bookkeeper);
  Put(ui.Edit11, r.cashier);
  Put(ui.Edit12, r.payee);
  putFirstFour(&TItemRowControls::unit, &TReceiptItem::unit);
  putFirstFour(&TItemRowControls::item, &TReceiptItem::item);
  putFirstFour(&TItemRowControls::quantity, &TReceiptItem::quantity);
  putFirstFour(&TItemRowControls::price, &TReceiptItem::price);
  const TItemRowControls& last = rows_[4];
  Put(last.item, r.items[4].item);
  Put(last.quantity, r.items[4].quantity);
  Put(last.unit, r.items[4].unit);
  Put(last.price, r.items[4].price);
  Put(last.amount, r.items[4].amount);

  // The quantities and prices recomputed every amount; put the stored amounts
  // back (a typed amount of a row without quantity and price would read 0
  // otherwise), then the stored total, which the amounts' rule rewrote.  An
  // empty amount or total shows 0 at once, as a save or a print would fill
  // it: filled there, it would run the amounts' rule over the stored total.
  for (size_t i = 0; i < rows_.size(); ++i) Put(rows_[i].amount, OrZero(r.items[i].amount));
  Put(ui.Edit8, OrZero(r.total));
}

void TEntryPage::CheckRequired(bool withNumber) {
  if (ui.ComboBox1->currentText().isEmpty())
    StopWith(QStringLiteral("交款单位不能为空！"), ui.ComboBox1);
  if (withNumber && ui.Edit13->text().isEmpty())
    StopWith(QStringLiteral("自动单据NO不能为空！"), ui.Edit13);
  if (ui.Edit1->text().isEmpty()) StopWith(QStringLiteral("交款日期不能为空！"), ui.Edit1);
}

void TEntryPage::SaveNamesToSettings() { KeepNamesInSettings(ReadReceipt()); }

// ---------------------------------------------------------------- new receipt

void TEntryPage::BitBtn1Click() {
  loaded_.reset();
  // 1. The boxes named edit1..edit12 and combobox1..combobox12 (there is no
  //    combobox10 nor combobox12): payer, date, manual number, the amounts of
  //    rows 1 to 4, the capitals, the total, the four names, the hidden
  //    contents and the units.  The lists keep their lines.
  for (QLineEdit* box : {ui.Edit1, ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit6, ui.Edit7,
                         ui.Edit8, ui.Edit9, ui.Edit10, ui.Edit11, ui.Edit12})
    box->setText(QString());
  SetComboText(ui.ComboBox1, QString());
  for (const TItemRowControls& row : rows_) {
    if (row.content) SetComboText(row.content, QString());
    SetComboText(row.unit, QString());
  }
  // 2. Item names and the row-5 amount.
  for (const TItemRowControls& row : rows_) row.item->setText(QString());
  rows_[4].amount->setText(QString());
  // 3. Quantities, then unit prices, to "0", each running its rule when it changes.
  for (const TItemRowControls& row : rows_) row.quantity->setText(QStringLiteral("0"));
  for (const TItemRowControls& row : rows_) row.price->setText(QStringLiteral("0"));
  // 4.
  ui.Edit7->setText(QString());
  ui.Edit14->setText(QString());
  // 5. The next receipt number; only shown, not reserved.  The box is empty
  //    until it is read: a number left from the receipt before would make
  //    the next save replace that stored receipt.
  ui.Edit13->setText(QString());
  TQuery* q = DemoDM->qmax;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("select max(xh) as expr1001 from wy_djb "));
  q->Open();
  qint64 largest = q->FieldByName(QStringLiteral("expr1001")).AsInteger();
  ui.Edit13->setText(largest != 0 ? QString::number(largest + 1) : QStringLiteral("1"));
  q->Close();
  // 6.-8.
  ui.Edit1->setText(DateToStr(QDate::currentDate()));
  ui.Edit9->setText(GlobalSettings->kjy);
  ui.Edit10->setText(GlobalSettings->jzy);
  ui.Edit11->setText(GlobalSettings->cny);
  ui.Edit12->setText(GlobalSettings->jsry);
  ui.Edit14->setText(QString());
  // The focus stays where it is; a box holding it has its new text selected,
  // so that typing replaces the 0 of a reset quantity.
  SelectWholeText(focusWidget());
}

// ---------------------------------------------------------------- amounts and total

void TEntryPage::comjeClick() {
  // Each box's own change rule runs inside its own handler guard.  The
  // quantities and prices of rows 1 to 4, their amounts, the total, then the
  // quantity and price of row 5; the row-5 amount is not filled.
  std::vector<QLineEdit*> zeroFill;
  for (size_t i = 0; i < 4; ++i) zeroFill.push_back(rows_[i].quantity);
  for (size_t i = 0; i < 4; ++i) zeroFill.push_back(rows_[i].price);
  for (size_t i = 0; i < 4; ++i) zeroFill.push_back(rows_[i].amount);
  zeroFill.insert(zeroFill.end(), {ui.Edit8, rows_[4].quantity, rows_[4].price});
  for (QLineEdit* box : zeroFill)
    if (box->text().isEmpty()) box->setText(QStringLiteral("0"));
  // Products and sum in extended precision; the first text that is not a
  // number ends the rule where it stands.
  try {
    for (const TItemRowControls& row : rows_) {
      long double product = StrToFloat(row.quantity->text()) * StrToFloat(row.price->text());
      row.amount->setText(RowAmountText(product));
    }
    long double sum = 0;
    for (const TItemRowControls& row : rows_) sum += StrToFloat(row.amount->text());
    ui.Edit8->setText(RowAmountText(sum));
  } catch (const EConvertError&) {
  }
}

void TEntryPage::ZeroEmptyAmounts(bool withTotal) {
  for (const TItemRowControls& row : rows_)
    if (row.amount->text().isEmpty()) row.amount->setText(QStringLiteral("0"));
  if (withTotal && ui.Edit8->text().isEmpty()) ui.Edit8->setText(QStringLiteral("0"));
}

void TEntryPage::SettleAmounts(bool withTotal) {
  // By value, not by the digits after a point: the row-5 box takes any
  // number text, "125e-3" as well as "0.125".
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (AmountLeftAsLoaded(i)) continue;
    QLineEdit* box = rows_[i].amount;
    long double value = 0;
    if (!TryStrToFloat(box->text(), value)) continue;
    const double amount = static_cast<double>(value);
    if (RoundToPlaces(2, amount) != amount) box->setText(RowAmountText(value));
  }
  ZeroEmptyAmounts(withTotal);
}

void TEntryPage::BitBtn5Click() {
  try {
    ZeroEmptyAmounts(false);
    // Each row counts with the cents it is saved and printed with (see
    // SettleAmounts), so the total shown is the total stored and printed.
    long double sum = 0;
    for (const TItemRowControls& row : rows_)
      sum += RoundToPlaces(2, static_cast<double>(StrToFloat(row.amount->text())));
    ui.Edit8->setText(FloatToStr(sum));
    double total = static_cast<double>(StrToFloat(ui.Edit8->text()));
    ui.Edit8->setText(FormatFloat00(RoundToPlaces(2, total)));
  } catch (const EConvertError&) {
  }
}

void TEntryPage::AmountChanged(QLineEdit* box) {
  if (!box->text().isEmpty()) BitBtn5Click();
}

void TEntryPage::Edit3Change() { AmountChanged(ui.Edit3); }
void TEntryPage::Edit4Change() { AmountChanged(ui.Edit4); }
void TEntryPage::Edit5Change() { AmountChanged(ui.Edit5); }
void TEntryPage::Edit6Change() { AmountChanged(ui.Edit6); }
void TEntryPage::Edit42Change() { AmountChanged(ui.Edit42); }
void TEntryPage::Edit40Change() { comjeClick(); }
void TEntryPage::Edit41Change() { comjeClick(); }

void TEntryPage::Edit8Change() {
  const QString total = ui.Edit8->text();
  if (!total.isEmpty()) ui.Edit7->setText(AmountToCapitals(total));
}

void TEntryPage::Edit8Exit() {
  // Rounded half to even, as the printed cells round it: a total of more
  // than cents (a receipt stored so) reads 0.12 for 0.125, not 0.13.
  const QString total = ui.Edit8->text();
  if (!total.isEmpty())
    ui.Edit8->setText(FormatFloat00(RoundToPlaces(2, static_cast<double>(StrToFloat(total)))));
}

void TEntryPage::ccbb1Click() {
  GlobalSettings->ss_dy = ui.ccbb1->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
  GlobalSettings->SaveSettings();
}

// ---------------------------------------------------------------- keys

void TEntryPage::AmountFilter(QChar& key) {
  const char16_t c = key.unicode();
  bool passes = c == '-' || c == '.' || (c >= '0' && c <= '9') || c == kBackspace || c == kEscape;
  if (!passes) key = QChar();
}

void TEntryPage::ComboBox1KeyPress(QChar& key) {
  if (key == QChar(kEnter)) PayerLookup();
}

void TEntryPage::Edit1KeyPress(QChar& key) {
  if (key == QChar(kEnter)) FocusAndSelect(ui.Edit2);
}

void TEntryPage::Edit2KeyPress(QChar& key) {
  if (key == QChar(kEnter)) FocusAndSelect(ui.Edit25);
}

void TEntryPage::ComboBox6KeyPress(QChar& key) {
  if (key == QChar(kEnter)) FocusAndSelect(ui.Edit3);
}

void TEntryPage::ComboBox7KeyPress(QChar& key) {
  if (key == QChar(kEnter)) FocusAndSelect(ui.Edit4);
}

void TEntryPage::ComboBox8KeyPress(QChar& key) {
  if (key == QChar(kEnter)) FocusAndSelect(ui.Edit5);
}

void TEntryPage::ComboBox9KeyPress(QChar& key) {
  if (key == QChar(kEnter)) FocusAndSelect(ui.Edit6);
}

// Enter in the amounts of rows 1 to 3 goes on to the next row's amount (the
// row's own content box is hidden and cannot take the focus).
void TEntryPage::Edit3KeyPress(QChar& key) {
  if (key == QChar(kEnter)) FocusAndSelect(ui.Edit4);
  AmountFilter(key);
}

void TEntryPage::Edit4KeyPress(QChar& key) {
  if (key == QChar(kEnter)) FocusAndSelect(ui.Edit5);
  AmountFilter(key);
}

void TEntryPage::Edit5KeyPress(QChar& key) {
  if (key == QChar(kEnter)) FocusAndSelect(ui.Edit6);
  AmountFilter(key);
}

void TEntryPage::Edit6KeyPress(QChar& key) {
  if (key == QChar(kEnter)) FocusAndSelect(ui.Edit8);
  AmountFilter(key);
}

void TEntryPage::Edit8KeyPress(QChar& key) {
  if (key == QChar(kEnter)) FocusAndSelect(ui.Edit14);
}

void TEntryPage::Edit14KeyPress(QChar& key) {
  if (key == QChar(kEnter) && OnSave) OnSave();
}

// ---------------------------------------------------------------- lookups and pickers

void TEntryPage::PayerLookup() {
  TQuery* q = DemoDM->qdw7;
  // The typed text anywhere in the initials or the name; its own "%", "_"
  // and "\" match themselves.
  const QString pattern = '%' + LikeLiteral(ui.ComboBox1->currentText()) + '%';
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(
      QStringLiteral("select * from wy_jkdwb where pyzjh like :pyzjh escape '\\' "
                     "or jkdwmc like :jkdwmc escape '\\' order by iid "));
  q->ParamByName(QStringLiteral("pyzjh")).SetString(pattern);
  q->ParamByName(QStringLiteral("jkdwmc")).SetString(pattern);
  q->Open();
  if (q->RecordCount() == 0) {
    // No hit: the typed name stays as a new unit.
    FocusAndSelect(ui.Edit2);
    return;
  }
  // Several rows: the picker's modal result says whether the operator confirmed.
  bool picked = q->RecordCount() == 1;
  if (!picked) {
    ModalUse<TFormdcjkdw> dialog(Formdcjkdw, window());
    picked = dialog.Exec() == TFormdcjkdw::kConfirmed;
  }
  SetComboText(ui.ComboBox1,
               picked ? q->FieldByName(QStringLiteral("jkdwmc")).AsString() : QString());
  q->Close();
  FocusAndSelect(ui.Edit2);
}

void TEntryPage::PickItem(int row) {
  const TItemRowControls& r = rows_[size_t(row - 1)];

  TQuery* q = DemoDM->qdcwp;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("select * from  x_spmcb order by bh "));
  q->Open();
  if (q->RecordCount() == 0) {
    CurrentPrompts().Message(QStringLiteral("没有查询到您需要的数据！"));
    return;
  }
  // Whatever happens once the dialog exists, the query is closed.
  struct CloseQuery {
    TQuery* q;
    ~CloseQuery() { q->Close(); }
  } closeQuery{q};
  ModalUse<TFormdcwpxx> dialog(Formdcwpxx, window());
  if (dialog.Exec() != TFormdcwpxx::kConfirmed) return;
  // A search without rows leaves nothing current: its fields read as empty texts.
  r.item->setText(q->FieldByName(QStringLiteral("bh")).AsString());
  if (r.content) SetComboText(r.content, QString());
  SetComboText(r.unit, q->FieldByName(QStringLiteral("dw")).AsString());
  FocusAndSelect(r.quantity);
}

void TEntryPage::BitBtn29Click() { PickItem(1); }
void TEntryPage::BitBtn30Click() { PickItem(2); }
void TEntryPage::BitBtn31Click() { PickItem(3); }
void TEntryPage::BitBtn32Click() { PickItem(4); }
void TEntryPage::BitBtn33Click() { PickItem(5); }

void TEntryPage::BitBtn20Click() { dateButton_->Click(); }
void TEntryPage::Edit1Enter() { dateButton_->Enter(); }
void TEntryPage::Edit1Exit() { dateButton_->Exit(); }

QString TEntryPage::PaymentMethod() const {
  for (QRadioButton* rb : PaymentRadios(ui))
    if (rb->isChecked()) return rb->text();
  return QString();
}

// ---------------------------------------------------------------- loaded receipt

void TEntryPage::KeepLoadedRow(const QVariant& key, const std::vector<QVariant>& stored) {
  loaded_ = TLoadedRow{key, ReadReceipt(), stored};
}

const QVariant* TEntryPage::StoredIfLeftAsLoaded(const TReceipt& now, size_t i) const {
  const std::vector<TReceiptColumn>& columns = ReceiptColumns();
  if (!loaded_ || i >= columns.size() || i >= loaded_->stored.size()) return nullptr;
  const TReceiptColumn& c = columns[i];
  if (c.value == TReceiptValue::Integer || c.value == TReceiptValue::Initials) return nullptr;
  return c.Text(now) == c.Text(loaded_->shown) ? &loaded_->stored[i] : nullptr;
}

bool TEntryPage::AmountLeftAsLoaded(size_t i) const {
  return loaded_ && rows_[i].amount->text() == loaded_->shown.items[i].amount;
}

}  // namespace tessaly
