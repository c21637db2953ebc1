// What the payer paid, typed on the entry page the way an operator types it,
// must read the same everywhere it shows up again: the entry page's boxes and
// capitals, the stored row, the printed digit cells and capitals (one receipt
// and the batch), the query grid, its sum panel, the worksheet export and the
// entry page after "修改".  Every place is read back as its own text or number
// and turned into whole cents by a reader that knows nothing of the program's
// arithmetic.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <map>
#include <optional>

#include "frame/datamod.h"
#include "output/report/report.h"
#include "platform/printing.h"
#include "records/biff2_reader.h"
#include "records/query_support.h"
#include "support/controls.h"
#include "support/guards.h"

using namespace tessaly;
using test::Control;

namespace {

// An amount text with at most two decimals ("0.3", "-12.50", "7") as cents;
// nothing for any other text (more decimals, an exponent, blanks).
std::optional<qint64> Cents(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d{1,2}))?$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  QString decimals = m.captured(3);
  while (decimals.size() < 2) decimals += '0';
  const qint64 v = m.captured(2).toLongLong() * 100 + decimals.toLongLong();
  return m.captured(1).isEmpty() ? v : -v;
}

// A stored or exported double as cents, only when it is exactly the double of
// a whole number of cents (no leftover of floating-point arithmetic).
std::optional<qint64> Cents(double value) {
  const auto cents = static_cast<qint64>(std::llround(value * 100));
  if (static_cast<double>(cents) / 100 != value) return std::nullopt;
  return cents;
}

// Capital numerals read back into cents: 壹拾元伍角整 is 1050, 负 makes it
// negative.  Nothing for a text with a character that is not a numeral or unit.
std::optional<qint64> CapitalsCents(const QString& text) {
  static const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
  if (text.isEmpty()) return std::nullopt;
  qint64 number = 0, section = 0, digit = 0, yuan = 0, decimals = 0;
  bool negative = false;
  for (QChar c : text) {
    const qsizetype d = numerals.indexOf(c);
    if (d > 0)
      digit = d;
    else if (d == 0)
      continue;
    else if (c == u'拾')
      section += digit * 10, digit = 0;
    else if (c == u'佰')
      section += digit * 100, digit = 0;
    else if (c == u'仟')
      section += digit * 1000, digit = 0;
    else if (c == u'万')
      number += (section + digit) * 10000, section = digit = 0;
    else if (c == u'亿')
      number = (number + section + digit) * 100000000, section = digit = 0;
    else if (c == u'元')
      yuan = number + section + digit, number = section = digit = 0;
    else if (c == u'角')
      decimals += digit * 10, digit = 0;
    else if (c == u'分')
      decimals += digit, digit = 0;
    else if (c == u'负')
      negative = true;
    else if (c == u'整')
      continue;
    else
      return std::nullopt;
  }
  const qint64 v = yuan * 100 + decimals;
  return negative ? -v : v;
}

// The eight printed digit cells of an amount (place 1, the fen, first) as
// cents: digits and a minus sign below the "￥", blanks for nothing.
std::optional<qint64> CellsCents(const QStringList& cells) {
  QString integer;
  for (int i = 7; i >= 2; --i)
    if (cells[i] != " " && cells[i] != "￥") integer += cells[i];
  const QString fen = cells[0] == " " ? "0" : cells[0];
  const QString jiao = cells[1] == " " ? "0" : cells[1];
  return Cents((integer.isEmpty() ? QString("0") : integer) + '.' + jiao + fen);
}

// The printed capital cells of the total (place 1 first) as cents, without sign.
std::optional<qint64> CapitalCellsCents(const QStringList& cells) {
  static const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
  qint64 v = 0;
  for (int i = 7; i >= 0; --i) {
    if (cells[i].isEmpty()) continue;  // the place of a minus sign
    const qsizetype d = numerals.indexOf(cells[i]);
    if (cells[i].size() != 1 || d < 0) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// One item row as typed: quantity and unit price, or an amount typed directly
// (after the quantities and prices), or nothing at all; and the cents the row
// must come to.
struct Row {
  const char* quantity = nullptr;
  const char* price = nullptr;
  const char* typed = nullptr;
  qint64 cents = 0;
};
Row Priced(const char* q, const char* p, qint64 cents) { return {q, p, nullptr, cents}; }
Row Typed(const char* amount, qint64 cents) { return {nullptr, nullptr, amount, cents}; }
Row Empty() { return {}; }

struct Case {
  const char* payer;
  Row rows[5];
  qint64 total;
};

const char* const kAmountFields[] = {"je1", "je2", "je3", "je4", "je5"};
const char* const kCellSuffixes[] = {"", "_2", "_3", "_4", "_6"};

class AmountsAgree : public test::QueryFixture {
 protected:
  QLineEdit* AmountBox(int row) {
    QLineEdit* boxes[] = {Control<QLineEdit>(entry, "Edit3"), Control<QLineEdit>(entry, "Edit4"),
                          Control<QLineEdit>(entry, "Edit5"), Control<QLineEdit>(entry, "Edit6"),
                          Control<QLineEdit>(entry, "Edit42")};
    return boxes[row];
  }

  void TypeReceipt(const Case& c) {
    QLineEdit* items[] = {Control<QLineEdit>(entry, "Edit25"), Control<QLineEdit>(entry, "Edit26"),
                          Control<QLineEdit>(entry, "Edit27"), Control<QLineEdit>(entry, "Edit28"),
                          Control<QLineEdit>(entry, "Edit38")};
    QLineEdit* quantities[] = {
        Control<QLineEdit>(entry, "Edit29"), Control<QLineEdit>(entry, "Edit30"),
        Control<QLineEdit>(entry, "Edit31"), Control<QLineEdit>(entry, "Edit32"),
        Control<QLineEdit>(entry, "Edit40")};
    QLineEdit* prices[] = {Control<QLineEdit>(entry, "Edit33"), Control<QLineEdit>(entry, "Edit34"),
                           Control<QLineEdit>(entry, "Edit35"), Control<QLineEdit>(entry, "Edit36"),
                           Control<QLineEdit>(entry, "Edit41")};
    Control<QComboBox>(entry, "ComboBox1")->setFocus();
    test::Type(Control<QComboBox>(entry, "ComboBox1"), c.payer);
    for (int i = 0; i < 5; ++i) {
      if (!c.rows[i].quantity) continue;
      test::Retype(items[i], "水费");
      test::Retype(quantities[i], c.rows[i].quantity);
      test::Retype(prices[i], c.rows[i].price);
    }
    for (int i = 0; i < 5; ++i) {
      if (!c.rows[i].typed) continue;
      test::Retype(items[i], "水费");
      test::Retype(AmountBox(i), c.rows[i].typed);
    }
  }

  // The entry page's amounts, total and capitals against the receipt's cents.
  void ExpectPageShows(const qint64 rows[5], qint64 total) {
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(Cents(AmountBox(i)->text()), rows[i])
          << "row " << i + 1 << " shows " << AmountBox(i)->text().toStdString();
    EXPECT_EQ(Cents(Control<QLineEdit>(entry, "Edit8")->text()), total)
        << "total shows " << Control<QLineEdit>(entry, "Edit8")->text().toStdString();
    EXPECT_EQ(CapitalsCents(Control<QLineEdit>(entry, "Edit7")->text()), total)
        << "capitals show " << Control<QLineEdit>(entry, "Edit7")->text().toStdString();
  }

  // The print table's row for receipt xh against the receipt's cents.
  void ExpectPrinted(const QVariantMap& p, const qint64 rows[5], qint64 total) {
    auto cells = [&p](const QString& prefix, const QString& suffix) {
      QStringList out;
      for (int i = 1; i <= 8; ++i) out << p[prefix + QString::number(i) + suffix].toString();
      return out;
    };
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(CellsCents(cells("xx", kCellSuffixes[i])), rows[i])
          << "row " << i + 1 << " printed "
          << cells("xx", kCellSuffixes[i]).join('|').toStdString();
    EXPECT_EQ(CellsCents(cells("xx", "_5")), total)
        << "total printed " << cells("xx", "_5").join('|').toStdString();
    // A negative total's capitals are printed without their sign.
    EXPECT_EQ(CapitalCellsCents(cells("dx", "_5")), std::abs(total))
        << "capitals printed " << cells("dx", "_5").join('|').toStdString();
  }

  void ClosePreviewsWhenComposed() {
    QObject::connect(window->rmkdst, &TReport::PreviewOpened, window.get(), [this](QWidget* w) {
      ++previews;
      QObject::connect(window->rmkdst, &TReport::PagesComposed, w, [w](int) { w->close(); });
    });
  }

  int previews = 0;
};

const Case kCases[] = {
    {"零头单位", {Typed("0.1", 10), Empty(), Typed("0.2", 20), Empty(), Empty()}, 30},
    {"半分单位",
     {Typed("0.005", 1), Typed("0.015", 1), Typed("1.005", 100), Typed("2.675", 267), Empty()},
     369},
    {"计价单位",
     {Priced("3", "0.1", 30), Empty(), Priced("7", "0.7", 490), Empty(), Priced("1.1", "1.1", 121)},
     641},
    {"半价单位",
     {Priced("1", "0.005", 1), Priced("3", "0.335", 100), Priced("1", "2.675", 267),
      Priced("126.5", "0.85", 10753), Priced("2.5", "0.03", 7)},
     11128},
    {"大额单位", {Typed("999999.99", 99999999), Empty(), Empty(), Empty(), Empty()}, 99999999},
    {"退款单位",
     {Typed("100", 10000), Typed("-0.3", -30), Empty(), Typed("-12.5", -1250), Empty()},
     8720},
    {"零额单位", {Typed("0", 0), Empty(), Empty(), Empty(), Typed("0", 0)}, 0},
    {"凑整单位",
     {Typed("0.7", 70), Typed("0.1", 10), Typed("0.1", 10), Typed("0.1", 10), Empty()},
     100},
    {"混合单位",
     {Priced("1000", "0.001", 100), Priced("1.15", "3", 345), Empty(), Typed("0.01", 1),
      Typed("33.33", 3333)},
     3779},
    {"负零单位", {Typed("-0.001", 0), Typed("5", 500), Empty(), Typed("-0.004", 0), Empty()}, 500},
    {"负额单位", {Typed("-5", -500), Typed("4.99", 499), Empty(), Empty(), Empty()}, -1},
    {"半偶单位",
     {Typed("0.125", 12), Typed("0.375", 38), Typed("12.345", 1235), Typed("0.135", 14),
      Typed("-99.995", -10000)},
     -8701},
    {"三价单位",
     {Empty(), Priced("3", "33.33", 9999), Empty(), Priced("0.1", "0.7", 7), Empty()},
     10006},
};

TEST_F(AmountsAgree, OnScreenInTheStoreOnPaperInTheListTheSumTheWorksheetAndBackOnScreen) {
  PdfFilePrinting printing(PathOf("paper.pdf"));
  test::PrintingInstall installed(&printing);
  ClosePreviewsWhenComposed();
  window->ActivatePage(entry);
  ASSERT_TRUE(Control<QCheckBox>(entry, "ccbb1")->isChecked());

  // Each receipt typed, previewed (the operator looks before saving), saved
  // and printed on saving.
  std::map<qint64, const Case*> byNumber;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.payer);
    TypeReceipt(c);
    const qint64 xh = Control<QLineEdit>(entry, "Edit13")->text().toLongLong();
    byNumber[xh] = &c;
    qint64 rows[5];
    for (int i = 0; i < 5; ++i) rows[i] = c.rows[i].cents;

    // On screen, before and after the preview.
    EXPECT_EQ(Cents(Control<QLineEdit>(entry, "Edit8")->text()), c.total)
        << "total shows " << Control<QLineEdit>(entry, "Edit8")->text().toStdString();
    EXPECT_EQ(CapitalsCents(Control<QLineEdit>(entry, "Edit7")->text()), c.total)
        << Control<QLineEdit>(entry, "Edit7")->text().toStdString();
    const int before = previews;
    QTest::mouseClick(Control<QPushButton>(entry, "BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(previews, before + 1);
    ExpectPageShows(rows, c.total);
    auto previewed = Rows("select * from wy_djb_bb");
    ASSERT_EQ(previewed.size(), 1);
    ExpectPrinted(previewed[0], rows, c.total);

    QTest::mouseClick(Control<QPushButton>(entry, "BitBtn3"),
                      Qt::LeftButton);  // saved, then printed
    ASSERT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
    ASSERT_EQ(Control<QLineEdit>(entry, "Edit13")->text().toLongLong(), xh + 1);

    // In the store.
    auto stored = Rows("select * from wy_djb where xh = ?", {xh});
    ASSERT_EQ(stored.size(), 1);
    qint64 sum = 0;
    for (int i = 0; i < 5; ++i) {
      const QVariant v = stored[0][kAmountFields[i]];
      EXPECT_EQ(Cents(v.toDouble()), rows[i])
          << kAmountFields[i] << " stored " << v.toString().toStdString();
      sum += rows[i];
    }
    EXPECT_EQ(Cents(stored[0]["hjje"].toDouble()), c.total)
        << "hjje stored " << stored[0]["hjje"].toString().toStdString();
    EXPECT_EQ(sum, c.total) << "the rows do not add up to the total";

    // On paper.
    auto printed = Rows("select * from wy_djb_bb");
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0]["xh"].toLongLong(), xh);
    ExpectPrinted(printed[0], rows, c.total);
  }

  // Many small receipts whose totals floating point cannot add exactly.
  QTest::mouseClick(Control<QCheckBox>(entry, "ccbb1"), Qt::LeftButton);
  ASSERT_FALSE(Control<QCheckBox>(entry, "ccbb1")->isChecked());
  const char* const smalls[] = {"0.1", "0.2", "0.7", "0.01", "1.1", "0.3", "2.2", "0.07"};
  for (int n = 0; n < 24; ++n) {
    const char* amount = smalls[n % std::size(smalls)];
    Control<QComboBox>(entry, "ComboBox1")->setFocus();
    test::Type(Control<QComboBox>(entry, "ComboBox1"), "零钱单位");
    test::Retype(Control<QLineEdit>(entry, "Edit25"), "水费");
    test::Retype(Control<QLineEdit>(entry, "Edit3"), amount);
    QTest::mouseClick(Control<QPushButton>(entry, "BitBtn3"), Qt::LeftButton);
  }
  ASSERT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();

  // The query grid after a search, and its sum panel.
  ClickTab(1);
  Search();
  TQuery* list = DemoDM->qwycx;
  ASSERT_EQ(list->RecordCount(), static_cast<int>(std::size(kCases)) + 24);
  QAbstractItemModel* grid = Control<TPackGrid>(page, "DBGrid1")->model();
  const QList<TPackColumn> columns = TQueryPage::GridColumns();
  auto gridColumn = [&columns](const char* field) {
    for (int i = 0; i < columns.size(); ++i)
      if (columns[i].field == QLatin1String(field)) return i;
    return -1;
  };
  auto shown = [&](int row, const char* field) {
    const int listColumn = list->FieldNames().indexOf(QString::fromLatin1(field));
    return grid->data(grid->index(row, listColumn), Qt::DisplayRole).toString();
  };
  qint64 shownSum = 0;
  for (int row = 0; row < list->RecordCount(); ++row) {
    const qint64 xh = shown(row, "xh").toLongLong();
    SCOPED_TRACE("receipt " + std::to_string(xh));
    auto total = Cents(shown(row, "hjje"));
    ASSERT_TRUE(total.has_value())
        << "the grid shows the total " << shown(row, "hjje").toStdString();
    shownSum += *total;
    auto it = byNumber.find(xh);
    if (it == byNumber.end()) continue;
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(Cents(shown(row, kAmountFields[i])), it->second->rows[i].cents)
          << kAmountFields[i] << " shows " << shown(row, kAmountFields[i]).toStdString();
    EXPECT_EQ(total, it->second->total);
  }
  EXPECT_EQ(Cents(SumPanel()), shownSum) << "the sum panel shows " << SumPanel().toStdString();

  // The worksheet.
  const QString sheetName = PathOf("list.xls");
  prompts.answers = {sheetName};
  Click(Control<QPushButton>(page, "BitBtn8"));
  EXPECT_EQ(prompts.LastText(), "数据导出完毕！");
  QFile sheetFile(sheetName);
  ASSERT_TRUE(sheetFile.open(QIODevice::ReadOnly));
  const test::BiffSheet sheet = test::ReadBiff2(sheetFile.readAll());
  ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
  for (int row = 0; row < list->RecordCount(); ++row) {
    const qint64 xh = shown(row, "xh").toLongLong();
    SCOPED_TRACE("worksheet, receipt " + std::to_string(xh));
    for (const char* field : {"je1", "je2", "je3", "je4", "je5", "hjje"}) {
      const auto cell = sheet.cells.constFind({row + 1, gridColumn(field)});
      ASSERT_NE(cell, sheet.cells.constEnd()) << field;
      EXPECT_EQ(cell->id, 3) << field << " is no number cell";
      EXPECT_EQ(Cents(cell->number), Cents(shown(row, field))) << field << " " << cell->number;
    }
  }
  prompts.Clear();

  // The batch print: every listed receipt put back onto the entry page and
  // into the print table.
  const int before = previews;
  window->TabSheet2->MenuItem1->trigger();
  EXPECT_EQ(previews, before + 1);
  ASSERT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  const auto batch = Rows("select * from wy_djb_bb");
  ASSERT_EQ(batch.size(), list->RecordCount());
  for (const QVariantMap& p : batch) {
    auto it = byNumber.find(p["xh"].toLongLong());
    if (it == byNumber.end()) continue;
    SCOPED_TRACE(std::string("batch, ") + it->second->payer);
    qint64 rows[5];
    for (int i = 0; i < 5; ++i) rows[i] = it->second->rows[i].cents;
    ExpectPrinted(p, rows, it->second->total);
  }

  // "修改": each receipt back on the entry page shows what the store holds.
  for (int row = 0; row < list->RecordCount(); ++row) {
    window->ActivatePage(page);  // by command: the list stays as searched
    ClickRow(row);
    const qint64 xh = shown(row, "xh").toLongLong();
    auto it = byNumber.find(xh);
    if (it == byNumber.end()) continue;
    SCOPED_TRACE(std::string("修改, ") + it->second->payer);
    Click(Control<QPushButton>(page, "BitBtn7"));
    ASSERT_EQ(Control<QLineEdit>(entry, "Edit13")->text().toLongLong(), xh);
    qint64 rows[5];
    for (int i = 0; i < 5; ++i) rows[i] = it->second->rows[i].cents;
    ExpectPageShows(rows, it->second->total);
  }
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

}  // namespace

namespace {

// A receipt changed after "修改" and saved again: the amounts on the page when
// it was saved are the ones stored, listed, summed and printed again.
TEST_F(AmountsAgree, AReceiptChangedAfterLoadingAgreesEverywhereAgain) {
  ClosePreviewsWhenComposed();
  window->ActivatePage(entry);
  QTest::mouseClick(Control<QCheckBox>(entry, "ccbb1"), Qt::LeftButton);  // no printing on saving
  ASSERT_FALSE(Control<QCheckBox>(entry, "ccbb1")->isChecked());
  const Case typed[] = {
      {"计价单位",
       {Priced("3", "0.1", 30), Empty(), Priced("7", "0.7", 490), Empty(),
        Priced("1.1", "1.1", 121)},
       641},
      {"混合单位",
       {Priced("1000", "0.001", 100), Priced("1.15", "3", 345), Empty(), Typed("0.01", 1),
        Typed("33.33", 3333)},
       3779},
      {"零头单位", {Typed("0.1", 10), Empty(), Typed("0.2", 20), Empty(), Empty()}, 30},
  };
  for (const Case& c : typed) {
    TypeReceipt(c);
    QTest::mouseClick(Control<QPushButton>(entry, "BitBtn3"), Qt::LeftButton);
  }
  ASSERT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();

  // What the operator changes on each loaded receipt, and what it comes to.
  struct Change {
    const char* payer;
    std::function<void()> edit;
    qint64 rows[5];
    qint64 total;
  };
  const Change changes[] = {
      {"计价单位",
       [&] { test::Retype(Control<QLineEdit>(entry, "Edit35"), "0.715"); },
       {30, 0, 500, 0, 121},
       651},
      {"混合单位",
       [&] { test::Retype(Control<QLineEdit>(entry, "Edit42"), "0.015"); },
       {100, 345, 0, 1, 1},
       447},
      {"零头单位",
       [&] { test::Retype(Control<QLineEdit>(entry, "Edit14"), "改了备注"); },
       {10, 0, 20, 0, 0},
       30},
  };
  ClickTab(1);
  Search();
  for (const Change& change : changes) {
    SCOPED_TRACE(change.payer);
    window->ActivatePage(page);
    Search(change.payer);
    ASSERT_EQ(DemoDM->qwycx->RecordCount(), 1);
    Click(Control<QPushButton>(page, "BitBtn7"));
    change.edit();
    // Looked at, then saved.
    const int before = previews;
    QTest::mouseClick(Control<QPushButton>(entry, "BitBtn2"), Qt::LeftButton);
    ASSERT_EQ(previews, before + 1);
    ExpectPageShows(change.rows, change.total);
    auto printed = Rows("select * from wy_djb_bb");
    ASSERT_EQ(printed.size(), 1);
    ExpectPrinted(printed[0], change.rows, change.total);
    QTest::mouseClick(Control<QPushButton>(entry, "BitBtn3"), Qt::LeftButton);
    ASSERT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();

    auto stored = Rows("select * from wy_djb where jkdw = ?", {QString(change.payer)});
    ASSERT_EQ(stored.size(), 1);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(Cents(stored[0][kAmountFields[i]].toDouble()), change.rows[i]) << kAmountFields[i];
    EXPECT_EQ(Cents(stored[0]["hjje"].toDouble()), change.total);

    // Listed, summed and loaded again, back on the query page the operator's
    // way: turning to it lists the receipts anew (the one just saved has a
    // new row, and the list's old row is gone).
    Control<QLineEdit>(page, "Edit17")->setText("2000-01-01");
    Control<QLineEdit>(page, "Edit18")->setText("2999-12-31");
    ClickTab(1);
    Search(change.payer);
    ASSERT_EQ(DemoDM->qwycx->RecordCount(), 1);
    EXPECT_EQ(Cents(SumPanel()), change.total) << SumPanel().toStdString();
    Click(Control<QPushButton>(page, "BitBtn7"));
    ExpectPageShows(change.rows, change.total);
  }
  window->ActivatePage(page);
  Search();
  EXPECT_EQ(Cents(SumPanel()), 651 + 447 + 30) << SumPanel().toStdString();
}

}  // namespace
