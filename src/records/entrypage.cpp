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

}  // namespace

void SetComboText(QComboBox* box, const QString& text) {
  if (text.isEmpty()) box->setCurrentIndex(-1);
  box->setEditText(text);
}

TEntryPage::TEntryPage(QWidget* parent) : QWidget(parent) {
  ui.setupUi(this);

  // Drop-down boxes take typed text as it stands: no completion, no new lines on Enter.
  for (QComboBox* box : {ui.ComboBox1, ui.ComboBox2, ui.ComboBox3, ui.ComboBox4, ui.ComboBox5,
                         ui.ComboBox6, ui.ComboBox7, ui.ComboBox8, ui.ComboBox9, ui.ComboBox11}) {
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    // A wheel turned over a box on the way to another one changes nothing.
    WheelOnlyWhenFocused(box);
  }
  // Every box holds one line, pasted text included.
  KeepOnOneLine(this);

  // Change rules.
  for (QLineEdit* box : {ui.Edit29, ui.Edit30, ui.Edit31, ui.Edit32, ui.Edit33, ui.Edit34,
                         ui.Edit35, ui.Edit36})
    OnRealChange(box, &TEntryPage::comjeClick);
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
  for (QLineEdit* box : {ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit6})
    box->setAttribute(Qt::WA_InputMethodEnabled, false);

  // Buttons.
  connect(ui.BitBtn1, &QPushButton::clicked, this, [this] { RunHandler([this] { BitBtn1Click(); }); });
  OnSave = [this] { BitBtn3Click(); };
  connect(ui.BitBtn3, &QPushButton::clicked, this, [this] { RunHook(OnSave); });
  connect(ui.BitBtn2, &QPushButton::clicked, this, [this] { RunHook(OnPreview); });
  connect(ui.BitBtn4, &QPushButton::clicked, this, [this] { RunHook(OnDesign); });
  connect(ui.BitBtn39, &QPushButton::clicked, this, [this] { RunHook(OnPdf); });
  connect(ui.ccbb1, &QCheckBox::toggled, this, [this] { RunHandler([this] { ccbb1Click(); }); });
  const std::pair<QPushButton*, void (TEntryPage::*)()> pickers[] = {
      {ui.BitBtn29, &TEntryPage::BitBtn29Click}, {ui.BitBtn30, &TEntryPage::BitBtn30Click},
      {ui.BitBtn31, &TEntryPage::BitBtn31Click}, {ui.BitBtn32, &TEntryPage::BitBtn32Click},
      {ui.BitBtn33, &TEntryPage::BitBtn33Click}};
  for (auto [button, handler] : pickers)
    connect(button, &QPushButton::clicked, this,
            [this, fn = handler] { RunHandler([this, fn] { (this->*fn)(); }); });

  // The payment date's ">>>": shown while the date box or the button has the focus.
  dateButton_ = AttachDateButton(ui.Edit1, ui.BitBtn20, ui.Edit2);
}

void TEntryPage::RunHook(const std::function<void()>& hook) {
  RunHandler([&hook] {
    if (hook) hook();
  });
}

void TEntryPage::OnRealChange(QLineEdit* box, void (TEntryPage::*handler)()) {
  // QLineEdit reports programmatic writes too; the guard keeps a write of the
  // text the box already holds from running the rule.
  auto last = std::make_shared<QString>(box->text());
  connect(box, &QLineEdit::textChanged, this, [this, last, handler](const QString& text) {
    if (text == *last) return;
    *last = text;
    RunHandler([this, handler] { (this->*handler)(); });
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

// ---------------------------------------------------------------- new receipt

void TEntryPage::ClearByName(const QString& name) {
  for (QWidget* w : findChildren<QWidget*>()) {
    if (w->objectName().compare(name, Qt::CaseInsensitive) != 0) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(QString());
    else if (auto* combo = qobject_cast<QComboBox*>(w)) SetComboText(combo, QString());
    return;
  }
}

void TEntryPage::BitBtn1Click() {
  loaded_.clear();
  loadedKey_ = QVariant();
  // 1. Boxes edit1..edit12 and combobox1..combobox12, found by name; a name
  //    that no box bears is skipped.
  for (int i = 1; i <= 12; ++i) ClearByName(QStringLiteral("edit%1").arg(i));
  for (int i = 1; i <= 12; ++i) ClearByName(QStringLiteral("combobox%1").arg(i));
  // 2. Item names and the row-5 amount.
  for (QLineEdit* box : {ui.Edit25, ui.Edit26, ui.Edit27, ui.Edit28, ui.Edit38, ui.Edit42})
    box->setText(QString());
  // 3. Quantities, then unit prices, to "0", each running its rule when it changes.
  for (QLineEdit* box : {ui.Edit29, ui.Edit30, ui.Edit31, ui.Edit32, ui.Edit40, ui.Edit33,
                         ui.Edit34, ui.Edit35, ui.Edit36, ui.Edit41})
    box->setText(QStringLiteral("0"));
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
  // Each box's own change rule runs inside its own handler guard.
  for (QLineEdit* box : {ui.Edit29, ui.Edit30, ui.Edit31, ui.Edit32, ui.Edit33, ui.Edit34,
                         ui.Edit35, ui.Edit36, ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit6,
                         ui.Edit8, ui.Edit40, ui.Edit41})
    if (box->text().isEmpty()) box->setText(QStringLiteral("0"));
  // Products and sum in extended precision; the first text that is not a
  // number ends the rule where it stands.
  try {
    const struct {
      QLineEdit *amount, *quantity, *price;
    } rows[] = {{ui.Edit3, ui.Edit29, ui.Edit33},
                {ui.Edit4, ui.Edit30, ui.Edit34},
                {ui.Edit5, ui.Edit31, ui.Edit35},
                {ui.Edit6, ui.Edit32, ui.Edit36},
                {ui.Edit42, ui.Edit40, ui.Edit41}};
    for (const auto& row : rows) {
      long double product = StrToFloat(row.quantity->text()) * StrToFloat(row.price->text());
      row.amount->setText(RowAmountText(product));
    }
    long double sum = 0;
    for (QLineEdit* box : {ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit6, ui.Edit42})
      sum += StrToFloat(box->text());
    ui.Edit8->setText(RowAmountText(sum));
  } catch (const EConvertError&) {
  }
}

void TEntryPage::ZeroEmptyAmounts(bool withTotal) {
  for (QLineEdit* box : {ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit6, ui.Edit42})
    if (box->text().isEmpty()) box->setText(QStringLiteral("0"));
  if (withTotal && ui.Edit8->text().isEmpty()) ui.Edit8->setText(QStringLiteral("0"));
}

void TEntryPage::SettleAmounts(bool withTotal) {
  // By value, not by the digits after a point: the row-5 box takes any
  // number text, "125e-3" as well as "0.125".
  for (QLineEdit* box : {ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit6, ui.Edit42}) {
    if (LeftAsLoaded(box)) continue;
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
    for (QLineEdit* box : {ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit6, ui.Edit42})
      sum += RoundToPlaces(2, static_cast<double>(StrToFloat(box->text())));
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
  q->SQL.Add(QStringLiteral("select * from wy_jkdwb where pyzjh like :pyzjh escape '\\' "
                             "or jkdwmc like :jkdwmc escape '\\' order by iid "));
  q->ParamByName(QStringLiteral("pyzjh")).SetString(pattern);
  q->ParamByName(QStringLiteral("jkdwmc")).SetString(pattern);
  q->Open();
  PayerPicked = false;
  if (q->RecordCount() == 0) {
    // No hit: the typed name stays as a new unit.
    FocusAndSelect(ui.Edit2);
    return;
  }
  bool picked = q->RecordCount() == 1;
  if (!picked) {
    ModalUse<TFormdcjkdw> dialog(Formdcjkdw, window());
    dialog.Exec();
    picked = PayerPicked;
  }
  SetComboText(ui.ComboBox1, picked ? q->FieldByName(QStringLiteral("jkdwmc")).AsString() : QString());
  q->Close();
  FocusAndSelect(ui.Edit2);
}

void TEntryPage::PickItem(int row) {
  struct Row {
    QLineEdit* name;
    QComboBox* content;
    QComboBox* unit;
    QLineEdit* quantity;
  };
  const Row rows[] = {{ui.Edit25, ui.ComboBox2, ui.ComboBox6, ui.Edit29},
                      {ui.Edit26, ui.ComboBox3, ui.ComboBox7, ui.Edit30},
                      {ui.Edit27, ui.ComboBox4, ui.ComboBox8, ui.Edit31},
                      {ui.Edit28, ui.ComboBox5, ui.ComboBox9, ui.Edit32},
                      {ui.Edit38, nullptr, ui.ComboBox11, ui.Edit40}};
  const Row& r = rows[row - 1];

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
  r.name->setText(q->FieldByName(QStringLiteral("bh")).AsString());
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
  for (QRadioButton* rb : {ui.rb1, ui.rb2, ui.rb3, ui.rb4})
    if (rb->isChecked()) return rb->text();
  return QString();
}

// ---------------------------------------------------------------- loaded receipt

QString TEntryPage::ShownText(const TReceiptColumn& column) const {
  return column.value == TReceiptValue::Payment ? PaymentMethod() : BoxText(column.control);
}

void TEntryPage::KeepLoadedRow(const QVariant& key, const std::vector<QVariant>& stored) {
  loadedKey_ = key;
  loadedRow_ = stored;
  loaded_.clear();
  const std::vector<TReceiptColumn>& columns = ReceiptColumns();
  for (size_t i = 0; i < columns.size() && i < stored.size(); ++i) {
    const TReceiptColumn& c = columns[i];
    if (c.value == TReceiptValue::Integer || c.value == TReceiptValue::Initials) continue;
    loaded_.push_back({&c, ShownText(c), stored[i]});
  }
}

const QVariant* TEntryPage::StoredIfLeftAsLoaded(const TReceiptColumn& column) const {
  for (const TLoadedColumn& l : loaded_)
    if (l.column == &column) return ShownText(column) == l.shown ? &l.stored : nullptr;
  return nullptr;
}

bool TEntryPage::LeftAsLoaded(const QLineEdit* box) const {
  for (const TLoadedColumn& l : loaded_)
    if (box->objectName() == QLatin1String(l.column->control)) return box->text() == l.shown;
  return false;
}

}  // namespace tessaly
