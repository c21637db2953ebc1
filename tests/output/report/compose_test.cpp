// Composition: fields replaced by a row's values and the default receipt
// drawn on images and painters.
#include "output/report/compose.h"

#include <QFont>
#include <QPen>
#include "output/report/prepared.h"
#include "output/report/report_support.h"

namespace tessaly {
namespace {

using namespace test;

TEST_F(ReportTest, FieldsAreReplacedByTheRowsValues) {
  ReportRow row;
  row["a"] = QStringLiteral("甲");
  row["b"] = QStringLiteral("乙");
  row["xh"] = 12;
  row["money"] = 12.5;
  row["sum"] = 0.1 + 0.2;
  row["day"] = QDateTime(QDate(2008, 3, 7), QTime(0, 0));
  row["at"] = QDateTime(QDate(2008, 3, 7), QTime(9, 5, 0));
  row["none"] = QVariant();
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"[a]", "甲"},
      {"NO.[xh]", "NO.12"},
      {"[a][b] 和 [a]", "甲乙 和 甲"},
      {"[unknown]", ""},  // a column the row does not have prints nothing
      {"x[unknown]y", "xy"},
      {"[XH]", "12"},  // column names are not case-sensitive
      {"[money]", "12.5"},
      {"[sum]", "0.3"},
      {"[day]", "2008-03-07"},
      {"[at]", "2008-03-07 9:05:00"},
      {"[none]", ""},
      {"[备注] [a", "[备注] [a"},  // not field names: literal text
      {"[[a]]", "[甲]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SubstituteFields(QString::fromUtf8(c.text), row), QString::fromUtf8(c.expected))
        << c.text;
  EXPECT_EQ(FieldsOf(QStringLiteral("[nf] 年 [yf] 月 [备注]")), QStringList({"nf", "yf"}));
}

TEST_F(DefaultTemplateTest, ReceiptShowsPayerTotalCellsAndCapitals) {
  ReportRow row = KnownReceipt();
  report.SetDataProvider([&] { return ReportRows{row}; });
  ASSERT_TRUE(report.ComposePages());
  ASSERT_EQ(report.PageCount(), 1);
  QImage image = RenderPage(report.Pages()[0], 96, QImage::Format_RGB32);
  EXPECT_EQ(image.size(), QSize(794, 1123));
  // For a look at the form: TESSALY_REPORT_PNG=file.png [TESSALY_REPORT_DPI=200]
  if (qEnvironmentVariableIsSet("TESSALY_REPORT_PNG"))
    RenderPage(report.Pages()[0],
               qEnvironmentVariableIntValue("TESSALY_REPORT_DPI") > 0
                   ? qEnvironmentVariableIntValue("TESSALY_REPORT_DPI")
                   : 96,
               QImage::Format_RGB32)
        .save(qEnvironmentVariable("TESSALY_REPORT_PNG"));

  EXPECT_GT(Ink(image, "jkdw"), 100);
  EXPECT_GT(Ink(image, "gsbt"), 100);
  for (int p = 1; p <= 7; ++p)  // 0 5 4 3 2 1 ￥
    EXPECT_GT(Ink(image, QStringLiteral("xx%1_5").arg(p)), 5) << p;
  EXPECT_EQ(Ink(image, "xx8_5"), 0);  // a blank cell
  for (int p = 1; p <= 8; ++p) EXPECT_GT(Ink(image, QStringLiteral("dx%1_5").arg(p)), 10) << p;
  EXPECT_GT(Ink(image, "zpfs"), 3);  // the cheque's tick
  EXPECT_EQ(Ink(image, "xjfs"), 0);
  EXPECT_EQ(Ink(image, "bh4"), 0);  // empty item rows stay empty
  EXPECT_EQ(Ink(image, "xx3_6"), 0);

  // The table's frame (0.6 mm wide) starts 15 mm from the paper's left edge and
  // 57 mm from its top at every resolution.
  for (int dpi : {96, 300}) {
    QImage hi = RenderPage(report.Pages()[0], dpi, QImage::Format_RGB32);
    double ppm = dpi / 25.4;
    int y = int(100 * ppm), x = int(100 * ppm), left = -1, top = -1;
    for (int i = 0; i < hi.width() && left < 0; ++i)
      if (qGray(hi.pixel(i, y)) < 128) left = i;
    for (int j = int(55 * ppm); j < hi.height() && top < 0; ++j)  // below the payer's line
      if (qGray(hi.pixel(x, j)) < 128) top = j;
    EXPECT_NEAR(left / ppm, 15 - 0.3, 0.4) << dpi;
    EXPECT_NEAR(top / ppm, 57 - 0.3, 0.4) << dpi;
  }

  // A painter that comes with a pen and font of its own (a widget's palette)
  // draws the same page.
  QImage onWidgetLike(image.size(), QImage::Format_RGB32);
  onWidgetLike.fill(Qt::white);
  {
    QPainter p(&onWidgetLike);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::red);
    p.setFont(QFont(QStringLiteral("Sans Serif"), 30));
    DrawPage(p, report.Pages()[0], 96 / 25.4);
  }
  EXPECT_TRUE(onWidgetLike == image);

  QString texts = TextsOf(report.Pages()[0]);
  for (const char* s :
       {"青禾物业收款收据", "NO. 20080007", "2008 年 03 月 07 日",
        "北京市海淀区青禾物业管理有限公司", "物业管理费", "11.5", "合计人民币（大写）", "会计：",
        "李会计", "收款人：", "陈收款", "三月份费用，已结清。", "√"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(s))) << s;
}

// A report's pages are painted when they are asked for, from the texts their
// rows give the fields: in any order, again and again, past the few kept,
// each page is the one composed at once from its row, to the byte, and the
// prepared-report file is the same.
TEST_F(DefaultTemplateTest, PagesPaintedWhenAskedForAreThoseComposedAtOnce) {
  TReportTemplate t = report.Template();
  // Beside the receipt: a field in other case, a missing column, a null
  // value, and a field with no room inside its padding (drawn nowhere).
  TReportItem extra;
  extra.rect = QRectF(0, 250, 100, 8);
  extra.text = QStringLiteral("备注：[BZ]/[missing]/[none]");
  t.items.push_back(extra);
  TReportItem narrow = extra;
  narrow.rect = QRectF(120, 250, 4, 8);
  narrow.padding = 2;
  narrow.text = QStringLiteral("[sddh]号");
  t.items.push_back(narrow);

  ReportRows rows;
  for (int i = 0; i < 7; ++i) {
    ReportRow r = KnownReceipt();
    r["xh"] = 20080007 + i;
    r["jkdw"] = QStringLiteral("单位%1").arg(i);
    r["bz"] = i % 2 ? QStringLiteral("第%1季度").arg(i) : QString();
    r["none"] = QVariant();
    if (i == 3) r.remove("sddh");
    rows.push_back(r);
  }
  std::vector<TReportPage> atOnce;
  for (const ReportRow& r : rows) atOnce.push_back(ComposePage(t, &r));

  TReportPages pages(t);
  for (const ReportRow& r : rows) pages.AddRow(r);
  ASSERT_EQ(pages.size(), rows.size());
  auto bytes = [](const TReportPage& p) { return QByteArray(p.picture.data(), p.picture.size()); };
  for (size_t i : {6u, 0u, 3u, 3u, 1u, 5u, 2u, 4u, 0u, 6u}) {
    SCOPED_TRACE(i);
    const TReportPage page = pages[i];
    EXPECT_EQ(page.sizeMm, atOnce[i].sizeMm);
    EXPECT_EQ(bytes(page), bytes(atOnce[i]));
    EXPECT_EQ(page.texts, atOnce[i].texts);
    EXPECT_EQ(pages.PageSizeMm(i), atOnce[i].sizeMm);
  }
  // Finding without painting knows the pages' texts.
  for (const char* needle :
       {"单位3", "季度", "第3季", "sd-0315", "备注：//", "壹", "0315号", "不在"}) {
    for (size_t i = 0; i < rows.size(); ++i) {
      bool listed = false;
      for (const TPageText& text : atOnce[i].texts)
        listed = listed || text.text.contains(QString::fromUtf8(needle), Qt::CaseInsensitive);
      EXPECT_EQ(pages.PageHasText(i, QString::fromUtf8(needle)), listed) << needle << " " << i;
    }
  }
  const QByteArray file = PreparedReportBytes(TReportPages(atOnce));
  EXPECT_EQ(PreparedReportBytes(pages), file);
  // Written page by page, the file has the same bytes.
  TSafeFile out(Path("pages.rpp"));
  ASSERT_TRUE(out.Open() && WritePreparedReport(out, pages) && out.Commit())
      << out.Reason().toStdString();
  EXPECT_EQ(FileBytes(Path("pages.rpp")), file);
}

}  // namespace
}  // namespace tessaly
