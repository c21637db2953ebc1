/*
 * Drives the commands of TReceiptPrint over the entry page. BitBtn10Click checks payer, date and
 * number, then replaces the print table wy_djb_bb with one row built from the page. BitBtn2Click
 * previews that row through the report, BitBtn35Click prints it, BitBtn4Click opens the template
 * designer, and print2Click appends a row without the payer check. Each command refuses an amount
 * outside -99999.99 to 999999.99 before the print table changes. The operator's names reach the
 * settings even when a check fails.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "output/output_support.h"
#include "output/receiptprint.h"
#include "output/report/preview.h"
#include "output/report/report.h"
#include "platform/handler.h"
#include "platform/printing.h"
#include "support/controls.h"
#include "support/guards.h"

using namespace tessaly;
using test::Control;

class ReceiptPrint : public test::OutputFixture {
 protected:
  // A receipt typed as the operator does.
  void TypeReceipt(const QString& payer = "某某单位", const QString& amount = "12.34") {
    // The payer and the first item come from TypeMinimalReceipt; the date and two names are then
    // typed as the operator does.
    TypeMinimalReceipt(payer, amount);
    test::Retype(Control<QLineEdit>(page, "Edit1"), "2008-03-07");
    test::Retype(Control<QLineEdit>(page, "Edit9"), "会计甲");
    test::Retype(Control<QLineEdit>(page, "Edit12"), "收款乙");
  }
  // Expects exactly one print row, and returns an empty map otherwise so a failed count does not
  // index an empty list.
  QVariantMap PrintRow() {
    auto rows = Rows("select * from wy_djb_bb");
    EXPECT_EQ(rows.size(), 1);
    return rows.isEmpty() ? QVariantMap() : rows[0];
  }
};

TEST_F(ReceiptPrint, FillWritesOneRowFromTheEntryPage) {
  TypeReceipt("交款单位", "1234.5");
  // rb3 makes the payment kind 信用卡 with √ in xykfs and a single space in each other mark.
  Control<QRadioButton>(page, "rb3")->setChecked(true);
  test::Retype(Control<QLineEdit>(page, "Edit29"), "0");
  print->BitBtn10Click();
  print->BitBtn10Click();  // a second fill replaces the first
  QVariantMap r = PrintRow();
  EXPECT_EQ(r["xh"].toInt(), 1);
  EXPECT_EQ(r["jkdw"].toString(), "交款单位");
  // pyzjh is derived from the payer: 交款单位 gives jkdw.
  EXPECT_EQ(r["pyzjh"].toString(), "jkdw");
  // The date is stored with a time of 00:00:00, and year, month and day are split out with zero
  // padding.
  EXPECT_EQ(r["drq"].toString(), "2008-03-07 00:00:00");
  EXPECT_EQ(r["nf"].toString(), "2008");
  EXPECT_EQ(r["yf"].toString(), "03");
  EXPECT_EQ(r["rq"].toString(), "07");
  EXPECT_EQ(r["je1"].toDouble(), 1234.5);
  EXPECT_EQ(r["je2"].toDouble(), 0);  // an emptied amount is 0, not empty
  EXPECT_EQ(r["je5"].toString(), "");
  EXPECT_EQ(r["sl1"].toString(), "");  // quantity 0
  EXPECT_EQ(r["hjje"].toDouble(), 1234.5);
  // Places 1 to 8 of the total and its capitals match AmountDigitCells(1234.5, true) and its
  // CapitalCells.
  QStringList total, capitals;
  for (int i = 1; i <= 8; ++i) {
    total << r[QString("xx%1_5").arg(i)].toString();
    capitals << r[QString("dx%1_5").arg(i)].toString();
  }
  EXPECT_EQ(total, (QStringList{"0", "5", "4", "3", "2", "1", "￥", " "}));
  EXPECT_EQ(capitals, (QStringList{"零", "伍", "肆", "叁", "贰", "壹", "零", "零"}));
  EXPECT_EQ(r["jffs"].toString(), "信用卡");
  EXPECT_EQ(r["xykfs"].toString(), "√");
  EXPECT_EQ(r["xjfs"].toString(), " ");
  EXPECT_EQ(r["zpfs"].toString(), " ");
  EXPECT_EQ(r["qtfs"].toString(), " ");
  EXPECT_EQ(r["gsbt"].toString(), "填写单据标题");
  EXPECT_EQ(r["kj"].toString(), "会计甲");
  // The accountant's name also goes into GlobalSettings->kjy.
  EXPECT_EQ(GlobalSettings->kjy, "会计甲");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit42")->text(), "0");  // empty row-5 amount set to "0"
}

TEST_F(ReceiptPrint, FailedChecksSaveTheNamesAndKeepThePrintTable) {
  Exec("insert into wy_djb_bb(xh, jkdw) values(99, '旧')");
  test::Retype(Control<QLineEdit>(page, "Edit10"), "记帐丙");
  // The payer check fails, yet the name in Edit10 is saved and row 99 stays.
  EXPECT_FALSE(RunHandler([&] { print->BitBtn10Click(); }));
  EXPECT_EQ(prompts.LastText(), "交款单位不能为空！");
  EXPECT_EQ(page->focusWidget(), Control<QComboBox>(page, "ComboBox1"));
  EXPECT_EQ(TGlobal().jzy, "记帐丙");  // saved to the file
  EXPECT_EQ(PrintRow()["xh"].toInt(), 99);

  TypeReceipt();
  Control<QLineEdit>(page, "Edit1")->clear();
  EXPECT_FALSE(RunHandler([&] { print->BitBtn10Click(); }));
  EXPECT_EQ(prompts.LastText(), "交款日期不能为空！");
  // A date failure moves focus to the date field.
  EXPECT_EQ(page->focusWidget(), Control<QLineEdit>(page, "Edit1"));

  test::Retype(Control<QLineEdit>(page, "Edit1"), "2008-03-07");
  Control<QLineEdit>(page, "Edit13")->clear();
  EXPECT_FALSE(RunHandler([&] { print->BitBtn10Click(); }));
  EXPECT_EQ(prompts.LastText(), "请点击新增按钮！");
  EXPECT_EQ(PrintRow()["xh"].toInt(), 99);

  // A conversion error comes after the table was emptied.
  Control<QLineEdit>(page, "Edit13")->setText("x1");
  EXPECT_FALSE(RunHandler([&] { print->BitBtn10Click(); }));
  EXPECT_EQ(prompts.LastText(), "'x1' is not a valid integer value.");
  // No rows remain: row 99 was deleted before the number failed to convert.
  EXPECT_EQ(Rows("select * from wy_djb_bb").size(), 0);
}

TEST_F(ReceiptPrint, PreviewWithEmptyPayerOpensNothing) {
  int previews = 0;
  // Each preview is counted and closed at once so that the handler returns.
  QObject::connect(report.get(), &TReport::PreviewOpened, [&](QWidget* w) {
    ++previews;
    w->close();
  });
  EXPECT_FALSE(RunHandler([&] { print->BitBtn2Click(); }));
  EXPECT_EQ(prompts.LastText(), "交款单位不能为空！");
  EXPECT_EQ(previews, 0);
  EXPECT_TRUE(report->FileName().isEmpty());  // no template was loaded
}

TEST_F(ReceiptPrint, TwoPreviewsShowTheChangedReceipt) {
  QStringList payers;
  QObject::connect(report.get(), &TReport::PreviewOpened, [&](QWidget* w) {
    auto* preview = qobject_cast<TReportPreview*>(w);
    ASSERT_NE(preview, nullptr);
    // Composed reports the page count, and the print table is read while the preview shows it, so
    // each preview shows the payer typed just before it.
    QObject::connect(preview, &TReportPreview::Composed, preview, [&, preview](int n) {
      EXPECT_EQ(n, 1);
      payers << test::PrintTableRows().at(0)["jkdw"].toString();
      preview->close();
    });
  });
  TypeReceipt("甲单位");
  ASSERT_TRUE(RunHandler([&] { print->BitBtn2Click(); }));
  test::Retype(Control<QComboBox>(page, "ComboBox1")->lineEdit(), "乙单位");
  ASSERT_TRUE(RunHandler([&] { print->BitBtn2Click(); }));
  EXPECT_EQ(payers, (QStringList{"甲单位", "乙单位"}));
  // The template is loaded from TemplatePath on preview.
  EXPECT_EQ(report->FileName(), TReceiptPrint::TemplatePath());
}

TEST_F(ReceiptPrint, PrintThroughTheDialogOrCancel) {
  // PdfFilePrinting writes to a file; confirm false acts as a cancelled dialog, so the handler
  // still succeeds but writes nothing, while both requests are recorded.
  PdfFilePrinting printing(PathOf("printed.pdf"));
  test::PrintingInstall installed(&printing);
  TypeReceipt();
  printing.confirm = false;
  EXPECT_TRUE(RunHandler([&] { print->BitBtn35Click(); }));
  EXPECT_FALSE(QFile::exists(PathOf("printed.pdf")));
  printing.confirm = true;
  EXPECT_TRUE(RunHandler([&] { print->BitBtn35Click(); }));
  ASSERT_TRUE(QFile::exists(PathOf("printed.pdf")));
  ASSERT_EQ(printing.requests.size(), 2u);
  EXPECT_EQ(printing.requests.back().pageCount, 1);
  if (QFile::exists("/usr/bin/qpdf")) {
    QProcess qpdf;
    qpdf.start("qpdf", {"--show-npages", PathOf("printed.pdf")});
    qpdf.waitForFinished();
    EXPECT_EQ(qpdf.readAllStandardOutput().trimmed(), "1");
  }
}

TEST_F(ReceiptPrint, DesignNeedsTheTemplateFile) {
  int designers = 0;
  QObject::connect(report.get(), &TReport::DesignerOpened, [&](QWidget* w) {
    ++designers;
    // The close is deferred so the designer closes after it has been shown.
    QTimer::singleShot(0, w, [w] { w->close(); });
  });
  QFile::remove(TReceiptPrint::TemplatePath());
  EXPECT_FALSE(RunHandler([&] { print->BitBtn4Click(); }));
  EXPECT_EQ(prompts.LastText(), "报表模板没有找到！");
  EXPECT_EQ(designers, 0);
  // A folder of that name is no template either.
  ASSERT_TRUE(QDir().mkdir(TReceiptPrint::TemplatePath()));
  prompts.Clear();
  EXPECT_FALSE(RunHandler([&] { print->BitBtn4Click(); }));
  EXPECT_EQ(prompts.Texts(), QStringList{"报表模板没有找到！"});
  EXPECT_EQ(designers, 0);
  ASSERT_TRUE(QDir().rmdir(TReceiptPrint::TemplatePath()));
  // A preview without the template shows no message.
  prompts.Clear();
  // Each preview closes after 50 ms, and a missing template must show no box.
  QObject::connect(report.get(), &TReport::PreviewOpened,
                   [](QWidget* w) { QTimer::singleShot(50, w, [w] { w->close(); }); });
  TypeReceipt();
  EXPECT_TRUE(RunHandler([&] { print->BitBtn2Click(); }));
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(ReceiptPrint, AppendAddsARowWithoutChecks) {
  TypeReceipt("甲单位", "5");
  print->BitBtn10Click();
  Control<QComboBox>(page, "ComboBox1")->setEditText(QString());
  Control<QLineEdit>(page, "Edit3")->clear();
  test::Retype(Control<QLineEdit>(page, "Edit11"), "出纳丁");
  // The appended row is added even with an empty payer, and its empty amount is stored as 0.
  print->print2Click();
  auto rows = Rows("select jkdw, je1, cn from wy_djb_bb");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]["jkdw"].toString(), "甲单位");
  EXPECT_EQ(rows[1]["jkdw"].toString(), "");
  EXPECT_EQ(rows[1]["je1"].toDouble(), 0);
  // The appended row prints the receipt's names; the settings keep theirs.
  EXPECT_EQ(rows[1]["cn"].toString().toStdString(), "出纳丁");
  EXPECT_EQ(GlobalSettings->cny.toStdString(), "");
  EXPECT_TRUE(prompts.boxes.empty());
}

namespace {
// arg(xh, amount) fills %1 and %2 in one pass.
QString Refused(const QString& xh, const QString& amount) {
  return QString("单据NO.%1的金额%2超出收据能打印的范围（-99999.99至999999.99），不能打印！")
      .arg(xh, amount);
}
}  // namespace

TEST_F(ReceiptPrint, AmountsTheFormCannotShowAreRefusedBeforeThePrintTableChanges) {
  struct Case {
    const char *row1, *row2;
    const char* refused;  // the amount the message names; empty when it prints
  };
  // Both limits print. 999999.996 rounds to 1000000.00 and is refused, and two rows of 600000 each
  // fit while their 1200000.00 total is refused.
  const Case cases[] = {
      {"999999.99", "0", ""},         {"-99999.99", "0", ""},
      {"1000000", "0", "1000000.00"}, {"999999.996", "0", "1000000.00"},   // rounds up to the limit
      {"-100000", "0", "-100000.00"}, {"600000", "600000", "1200000.00"},  // the total alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row1) + " + " + c.row2);
    page->BitBtn1Click();
    TypeReceipt("某某单位", c.row1);
    test::Retype(Control<QLineEdit>(page, "Edit4"), c.row2);
    // Resetting to row 99 before each case tells an untouched table apart from a fill's row 1.
    Exec("delete from wy_djb_bb");
    Exec("insert into wy_djb_bb(xh) values(99)");
    prompts.Clear();
    const bool printed = RunHandler([&] { print->BitBtn10Click(); });
    // A non-empty refused amount marks a case that must fail.
    if (*c.refused) {
      EXPECT_FALSE(printed);
      EXPECT_EQ(prompts.Texts(), QStringList{Refused("1", c.refused)});
      auto rows = Rows("select xh from wy_djb_bb");
      ASSERT_EQ(rows.size(), 1);
      EXPECT_EQ(rows[0]["xh"].toInt(), 99);  // untouched
    } else {
      EXPECT_TRUE(printed);
      EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
      EXPECT_EQ(PrintRow()["xh"].toInt(), 1);
    }
  }

  // Preview and print open nothing; the batch twin refuses as well.
  int previews = 0;
  QObject::connect(report.get(), &TReport::PreviewOpened, [&](QWidget* w) {
    ++previews;
    w->close();
  });
  PdfFilePrinting printing(PathOf("printed.pdf"));
  test::PrintingInstall installed(&printing);
  page->BitBtn1Click();
  TypeReceipt("某某单位", "1000000");
  // Preview, print and append each refuse 1000000 before the print table changes: no preview, no
  // print request, no file.
  EXPECT_FALSE(RunHandler([&] { print->BitBtn2Click(); }));
  EXPECT_FALSE(RunHandler([&] { print->BitBtn35Click(); }));
  EXPECT_FALSE(RunHandler([&] { print->print2Click(); }));
  EXPECT_EQ(previews, 0);
  EXPECT_TRUE(printing.requests.empty());
  EXPECT_FALSE(QFile::exists(PathOf("printed.pdf")));
  EXPECT_EQ(Rows("select xh from wy_djb_bb").size(), 1);
}
