// The report engine: template files, composition, the default receipt
// template, preview, designer, printing and the JPEG export.
#include "output/report/report.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csetjmp>
#include <cstdio>

#include "output/report/designer.h"
#include "output/report/jpegexport.h"
#include "output/report/preview.h"
#include "platform/handler.h"
#include "platform/printing.h"
#include "support/scripted.h"

namespace tessaly {
namespace {

const QString kDefaultTemplate = QStringLiteral(TESSALY_SOURCE_DIR "/resources/report/st.rmf");

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A template with one text item at (10, 20) mm.
QByteArray SmallTemplate(const QString& text) {
  TReportTemplate t;
  t.title = QStringLiteral("小模板");
  t.fields = QStringList{"jkdw", "bz", "n"};
  TReportItem it;
  it.name = QStringLiteral("only");
  it.rect = QRectF(10, 20, 80, 10);
  it.text = text;
  t.items.push_back(it);
  TReportItem frame;
  frame.kind = TItemKind::Frame;
  frame.rect = QRectF(0, 50, 100, 30);
  t.items.push_back(frame);
  return TemplateToJson(t);
}

// Collects the texts a picture draws.
class TextRecorder : public QPaintDevice {
 public:
  QStringList texts;
  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return 100000;
      case PdmHeight: return 100000;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmNumColors: return INT_MAX;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
      default: return 1000;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(TextRecorder* owner) : QPaintEngine(AllFeatures), owner_(owner) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override {
      owner_->texts << item.text();
    }
    Type type() const override { return User; }

   private:
    TextRecorder* owner_;
  };
  mutable Engine engine_{this};
};

QString TextsOf(const TReportPage& page) {
  TextRecorder rec;
  QPainter p(&rec);
  p.drawPicture(0, 0, page.picture);
  p.end();
  return rec.texts.join('|');
}

// Closes a modal window that a broken test left open, so the run ends.
class ModalWatchdog {
 public:
  explicit ModalWatchdog(int ms = 20000) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      ADD_FAILURE() << "a modal window stayed open";
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    timer_.start(ms);
  }

 private:
  QTimer timer_;
};

struct PrintingInstall {
  explicit PrintingInstall(Printing* p) { InstallPrinting(p); }
  ~PrintingInstall() { InstallPrinting(nullptr); }
};

// A receipt as the print fill writes it: three item rows, total 1234.5.
ReportRow KnownReceipt() {
  ReportRow r;
  r["xh"] = 20080007;
  r["sddh"] = QStringLiteral("SD-0315");
  r["jkdw"] = QStringLiteral("北京市海淀区青禾物业管理有限公司");
  r["drq"] = QStringLiteral("2008-03-07 00:00:00");
  r["gsbt"] = QStringLiteral("青禾物业收款收据");
  r["nf"] = QStringLiteral("2008");
  r["yf"] = QStringLiteral("03");
  r["rq"] = QStringLiteral("07");
  const QStringList items = {QStringLiteral("物业管理费"), QStringLiteral("停车费"),
                             QStringLiteral("水费"), QString(), QString()};
  const QStringList units = {QStringLiteral("月"), QStringLiteral("月"), QStringLiteral("吨"),
                             QString(), QString()};
  const QVariantList qty = {2.0, 1.0, 11.5, QString(), QString()};
  const QVariantList price = {500.0, 200.0, 3.0, QString(), QString()};
  // Digit cells, place 1 (分) first.
  const QStringList cells[5] = {{"0", "0", "0", "0", "0", "1", "￥", " "},
                                {"0", "0", "0", "0", "2", "￥", " ", " "},
                                {"0", "5", "4", "3", "￥", " ", " ", " "},
                                {" ", " ", " ", " ", " ", " ", " ", " "},
                                {" ", " ", " ", " ", " ", " ", " ", " "}};
  const QString suffix[5] = {"", "_2", "_3", "_4", "_6"};
  for (int i = 0; i < 5; ++i) {
    r[QStringLiteral("bh%1").arg(i + 1)] = items[i];
    r[QStringLiteral("dw%1").arg(i + 1)] = units[i];
    r[QStringLiteral("sl%1").arg(i + 1)] = qty[i];
    r[QStringLiteral("dj%1").arg(i + 1)] = price[i];
    for (int p = 1; p <= 8; ++p)
      r[QStringLiteral("xx%1%2").arg(p).arg(suffix[i])] = cells[i][p - 1];
  }
  r["je1"] = 1000.0;
  r["je2"] = 200.0;
  r["je3"] = 34.5;
  r["je4"] = 0.0;
  r["je5"] = QString();
  r["hjje"] = 1234.5;
  const QStringList total = {"0", "5", "4", "3", "2", "1", "￥", " "};
  const QStringList caps = {"零", "伍", "肆", "叁", "贰", "壹", "零", "零"};
  for (int p = 1; p <= 8; ++p) {
    r[QStringLiteral("xx%1_5").arg(p)] = total[p - 1];
    r[QStringLiteral("dx%1_5").arg(p)] = caps[p - 1];
  }
  r["bz"] = QStringLiteral("三月份费用，已结清。");
  r["jffs"] = QStringLiteral("支票");
  r["xjfs"] = QStringLiteral(" ");
  r["zpfs"] = QStringLiteral("√");
  r["xykfs"] = QStringLiteral(" ");
  r["qtfs"] = QStringLiteral(" ");
  r["kj"] = QStringLiteral("李会计");
  r["jz"] = QStringLiteral("王记帐");
  r["cn"] = QStringLiteral("赵出纳");
  r["jsr"] = QStringLiteral("陈收款");
  r["pyzjh"] = QStringLiteral("BJSHDQQHWYGLYXGS");
  return r;
}

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  test::ScriptedPrompts prompts;
};

// ------------------------------------------------------------ templates

TEST_F(ReportTest, LoadTemplateAddsExtensionAndKeepsOldTemplateWhenMissing) {
  WriteFile(Path("a.rmf"), SmallTemplate("A"));
  WriteFile(Path("b.txt"), SmallTemplate("B"));
  TReport report;
  EXPECT_FALSE(report.LoadTemplate(Path("a.rmf.missing")));
  EXPECT_TRUE(report.Template().items.empty()) << "the empty report before the first load";

  EXPECT_TRUE(report.LoadTemplate(Path("a")));  // ".rmf" added
  EXPECT_EQ(report.FileName(), Path("a.rmf"));
  ASSERT_EQ(report.Template().items.size(), 2u);
  EXPECT_EQ(report.Template().items[0].text, "A");

  for (const QString& missing : {Path("missing"), Path("missing.rmf"), Path("b")}) {
    EXPECT_FALSE(report.LoadTemplate(missing)) << missing.toStdString();
    EXPECT_EQ(report.Template().items[0].text, "A");
    EXPECT_EQ(report.FileName(), Path("a.rmf"));
  }
  EXPECT_TRUE(report.LoadTemplate(Path("b.txt")));  // an extension of its own stays
  EXPECT_EQ(report.Template().items[0].text, "B");
  EXPECT_EQ(report.FileName(), Path("b.txt"));
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(ReportTest, DefaultTemplateReadsBackAsWrittenAndNamesOnlyPrintTableColumns) {
  QByteArray bytes = ReadAll(kDefaultTemplate);
  ASSERT_FALSE(bytes.isEmpty());
  QString error;
  auto t = ParseTemplate(bytes, &error);
  ASSERT_TRUE(t) << error.toStdString();
  // The designer writes the file it read unchanged.
  EXPECT_EQ(QString::fromUtf8(TemplateToJson(*t)), QString::fromUtf8(bytes));
  auto again = ParseTemplate(TemplateToJson(*t), &error);
  ASSERT_TRUE(again);
  EXPECT_TRUE(*again == *t);

  EXPECT_EQ(t->fields.size(), 105);
  EXPECT_EQ(QSizeF(210, 297), t->pageSize);
  for (const TReportItem& it : t->items)
    for (const QString& f : FieldsOf(it.text))
      EXPECT_TRUE(t->fields.contains(f)) << f.toStdString();
}

TEST_F(ReportTest, ParseRejectsBrokenTemplatesWithAReason) {
  const char* cases[] = {
      "not json",
      "[1, 2]",
      R"({"version": 1, "items": []})",
      R"({"format": "tessaly-report", "version": 99})",
      R"({"format": "tessaly-report", "items": {}})",
      R"({"format": "tessaly-report", "items": [{"type": "circle"}]})",
      R"({"format": "tessaly-report", "items": [{"x": 1}]})",
      R"({"format": "tessaly-report", "items": [{"type": "text", "x": "ten"}]})",
      R"({"format": "tessaly-report", "items": [{"type": "text", "align": "middle"}]})",
      R"({"format": "tessaly-report", "items": [{"type": "line", "color": "no-colour"}]})",
      R"({"format": "tessaly-report", "page": {"width": 100, "margins": {"left": 60, "right": 40}}})",
      R"({"format": "tessaly-report", "items": [{"type": "text", "font": {"size": 0}}]})",
  };
  for (const char* c : cases) {
    QString error;
    EXPECT_FALSE(ParseTemplate(QByteArray(c), &error)) << c;
    EXPECT_FALSE(error.isEmpty()) << c;
  }
  QString error;
  auto minimal = ParseTemplate("\xEF\xBB\xBF{\"format\": \"tessaly-report\"}", &error);
  ASSERT_TRUE(minimal) << error.toStdString();
  EXPECT_EQ(minimal->pageSize, QSizeF(210, 297));
  EXPECT_TRUE(minimal->items.empty());
}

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

// ----------------------------------------------------------- composition

TEST_F(ReportTest, ComposesOnePagePerRowReadingTheRowsAfresh) {
  WriteFile(Path("t.rmf"), SmallTemplate(QStringLiteral("交款单位：[jkdw] [missing]")));
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(Path("t")));
  ReportRows rows(3);
  for (int i = 0; i < 3; ++i) rows[size_t(i)]["jkdw"] = QStringLiteral("单位%1").arg(i + 1);
  int calls = 0;
  report.SetDataProvider([&] {
    ++calls;
    return rows;
  });
  std::vector<int> signalled;
  QObject::connect(&report, &TReport::PagesComposed, [&](int n) { signalled.push_back(n); });

  ASSERT_TRUE(report.ComposePages());
  ASSERT_EQ(report.PageCount(), 3);
  EXPECT_EQ(TextsOf(report.Pages()[1]), QStringLiteral("交款单位：单位2 "));
  EXPECT_EQ(report.Pages()[0].sizeMm, QSizeF(210, 297));

  rows.resize(1);
  rows[0]["jkdw"] = QStringLiteral("改过的单位");
  ASSERT_TRUE(report.ComposePages());
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(report.PageCount(), 1);
  EXPECT_EQ(TextsOf(report.Pages()[0]), QStringLiteral("交款单位：改过的单位 "));

  rows.clear();
  EXPECT_TRUE(report.ComposePages());
  EXPECT_EQ(report.PageCount(), 0);
  EXPECT_EQ(signalled, (std::vector<int>{3, 1, 0}));
  EXPECT_TRUE(prompts.boxes.empty());

  // Without a data set the form composes once, its fields empty.
  report.SetDataProvider(nullptr);
  ASSERT_TRUE(report.ComposePages());
  ASSERT_EQ(report.PageCount(), 1);
  EXPECT_EQ(TextsOf(report.Pages()[0]), QStringLiteral("交款单位： "));
}

TEST_F(ReportTest, CompositionErrorsAreShownCaptionedErrorAndLeaveNoPages) {
  WriteFile(Path("good.rmf"), SmallTemplate("[jkdw]"));
  WriteFile(Path("broken.rmf"), "{ \"format\": \"tessaly-report\", \"items\": [ ");
  TReport report;
  report.SetDataProvider([] { return ReportRows(2); });
  ASSERT_TRUE(report.LoadTemplate(Path("good")));
  ASSERT_TRUE(report.ComposePages());
  ASSERT_EQ(report.PageCount(), 2);

  // A file that is not a valid template is loaded; the composition says why.
  EXPECT_TRUE(report.LoadTemplate(Path("broken")));
  EXPECT_FALSE(report.TemplateError().isEmpty());
  EXPECT_FALSE(report.ComposePages());
  EXPECT_EQ(report.PageCount(), 0);
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "notice");
  EXPECT_EQ(prompts.boxes[0].caption, "错误");
  EXPECT_EQ(prompts.boxes[0].icon, BoxIcon::Stop);
  EXPECT_TRUE(prompts.boxes[0].text.contains("broken.rmf")) << prompts.LastText().toStdString();

  // An error of the data set.
  ASSERT_TRUE(report.LoadTemplate(Path("good")));
  report.SetDataProvider([]() -> ReportRows { throw AppError(QStringLiteral("无法读取打印表")); });
  EXPECT_FALSE(report.ComposePages());
  ASSERT_EQ(prompts.boxes.size(), 2u);
  EXPECT_EQ(prompts.boxes[1].caption, "错误");
  EXPECT_EQ(prompts.boxes[1].text, "无法读取打印表");
  EXPECT_EQ(report.PageCount(), 0);
  EXPECT_FALSE(report.Busy());
}

TEST_F(ReportTest, WhileComposingLoadComposePreviewAndPrintDoNothing) {
  ModalWatchdog watchdog;
  WriteFile(Path("one.rmf"), SmallTemplate("one"));
  WriteFile(Path("two.rmf"), SmallTemplate("two"));
  PdfFilePrinting printing(Path("never.pdf"));
  PrintingInstall install(&printing);
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(Path("one")));
  bool inner[3] = {true, true, true};
  int previews = 0;
  QObject::connect(&report, &TReport::PreviewOpened, [&](QWidget* w) {
    ++previews;
    w->close();
  });
  report.SetDataProvider([&] {
    EXPECT_TRUE(report.Busy());
    inner[0] = report.LoadTemplate(Path("two"));
    inner[1] = report.ComposePages();
    report.OpenPreview();
    inner[2] = report.PrintWithDialog();
    return ReportRows(2);
  });
  ASSERT_TRUE(report.ComposePages());
  EXPECT_FALSE(inner[0]);
  EXPECT_FALSE(inner[1]);
  EXPECT_FALSE(inner[2]);
  EXPECT_EQ(previews, 0);
  EXPECT_TRUE(printing.requests.empty());
  EXPECT_EQ(report.FileName(), Path("one.rmf"));
  EXPECT_EQ(report.PageCount(), 2);
  EXPECT_EQ(TextsOf(report.Pages()[0]), "one");
  EXPECT_FALSE(report.Busy());
}

TEST_F(ReportTest, PageFileNames) {
  struct Case {
    QString target, ext;
    int page;
    QString expected;
  } cases[] = {
      {"/p/Exportone/X.jpg", "jpg", 1, "/p/Exportone/X0001.jpg"},
      {"/p/Exportone/X.jpg", "jpg", 2, "/p/Exportone/X0002.jpg"},
      {"/p/Exportone/20080007.jpg", "jpg", 12, "/p/Exportone/200800070012.jpg"},
      {"/p/X.jpg", "jpg", 12345, "/p/X12345.jpg"},
      {"/p/X", "jpg", 3, "/p/X0003.jpg"},
      {"/p/a.b.jpg", "png", 1, "/p/a.b0001.png"},
      {"/p.d/X", "jpg", 1, "/p.d/X0001.jpg"},
      {"X.jpg", "jpg", 1, "X0001.jpg"},
      {"/p/北京单位_7.jpg", "jpg", 1, "/p/北京单位_70001.jpg"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TReport::PageFileName(c.target, c.ext, c.page), c.expected)
        << c.target.toStdString() << " " << c.page;
}

// ------------------------------------------------------ default template

class DefaultTemplateTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    ASSERT_TRUE(report.LoadTemplate(kDefaultTemplate));
    ASSERT_TRUE(report.TemplateError().isEmpty()) << report.TemplateError().toStdString();
  }
  const TReportItem& Item(const QString& name) const {
    for (const TReportItem& it : report.Template().items)
      if (it.name == name) return it;
    ADD_FAILURE() << "no item " << name.toStdString();
    static TReportItem none;
    return none;
  }
  // Dark pixels inside an item's box (shrunk by a pixel against the rules).
  int Ink(const QImage& image, const QString& name) const {
    const TReportTemplate& t = report.Template();
    double ppm = 96 / 25.4;
    QRectF r = Item(name).rect.translated(t.margins.left(), t.margins.top());
    QRect px(QPoint(int(std::ceil(r.left() * ppm)) + 2, int(std::ceil(r.top() * ppm)) + 2),
             QPoint(int(r.right() * ppm) - 2, int(r.bottom() * ppm) - 2));
    int n = 0;
    for (int y = px.top(); y <= px.bottom(); ++y)
      for (int x = px.left(); x <= px.right(); ++x)
        if (qGray(image.pixel(x, y)) < 140) ++n;
    return n;
  }
  TReport report;
};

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

TEST_F(DefaultTemplateTest, LayoutIsTidy) {
  const TReportTemplate& t = report.Template();
  QRectF content(QPointF(0, 0), t.ContentRect().size());
  std::vector<const TReportItem*> texts;
  for (const TReportItem& it : t.items) {
    QRectF room = content.adjusted(-0.01, -0.01, 0.01, 0.01);
    EXPECT_TRUE(room.contains(it.rect.topLeft()) && room.contains(it.rect.bottomRight()))
        << it.name.toStdString() << " leaves the margin box";
    if (it.kind == TItemKind::Text) texts.push_back(&it);
  }
  // No two texts share space.
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j) {
      QRectF both = texts[i]->rect.intersected(texts[j]->rect);
      EXPECT_FALSE(both.width() > 0.01 && both.height() > 0.01)
          << texts[i]->name.toStdString() << " overlaps " << texts[j]->name.toStdString();
    }
  // Fixed labels fit their boxes at their own font size.
  for (const TReportItem* it : texts) {
    if (!FieldsOf(it->text).isEmpty()) continue;
    QFontMetricsF fm(ItemFont(it->font));
    double room = (it->rect.width() - 2 * it->padding) * kUnitsPerMm;
    EXPECT_LE(fm.horizontalAdvance(it->text), room) << it->name.toStdString();
    EXPECT_LE(fm.height(), it->rect.height() * kUnitsPerMm) << it->name.toStdString();
  }
  // The form's families resolve to the Song font installed here.
  EXPECT_EQ(ResolveFontFamily(QStringLiteral("宋体")), kReportFontFamily);
  EXPECT_EQ(ResolveFontFamily(kReportFontFamily), kReportFontFamily);
  EXPECT_FALSE(ResolveFontFamily(QStringLiteral("No Such Font 123")).isEmpty());
}

// --------------------------------------------------------------- preview

TEST_F(ReportTest, PreviewDiscardsPagesAndComposesOnceOpen) {
  ModalWatchdog watchdog;
  WriteFile(Path("t.rmf"), SmallTemplate("[jkdw]"));
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(Path("t")));
  ReportRows rows(2);
  rows[0]["jkdw"] = QStringLiteral("第一");
  rows[1]["jkdw"] = QStringLiteral("第二");
  report.SetDataProvider([&] { return rows; });
  ASSERT_TRUE(report.ComposePages());

  int pagesAtOpen = -1, composed = -1;
  bool visibleWhenComposed = false;
  QStringList navigator;
  QObject::connect(&report, &TReport::PreviewOpened, [&](QWidget* w) {
    pagesAtOpen = report.PageCount();
    auto* preview = qobject_cast<TReportPreview*>(w);
    ASSERT_NE(preview, nullptr);
    QObject::connect(preview, &TReportPreview::Composed, [&, preview](int n) {
      composed = n;
      visibleWhenComposed = preview->isVisible();
      navigator << preview->PageText();
      QTest::mouseClick(preview->findChild<QPushButton*>("btnNext"), Qt::LeftButton);
      navigator << preview->PageText();
      QTest::keyClick(preview, Qt::Key_PageUp);
      navigator << preview->PageText();
      QTimer::singleShot(0, preview, [preview] {
        QTest::mouseClick(preview->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
      });
    });
  });
  report.OpenPreview();
  EXPECT_EQ(pagesAtOpen, 0);
  EXPECT_EQ(composed, 2);
  EXPECT_TRUE(visibleWhenComposed);
  EXPECT_EQ(navigator, QStringList({"1 / 2", "2 / 2", "1 / 2"}));
  EXPECT_EQ(report.PageCount(), 2);
  EXPECT_TRUE(prompts.boxes.empty());
}

// -------------------------------------------------------------- designer

TEST_F(ReportTest, DesignerSelectsWithTheMouseMovesWithKeysAndSaves) {
  ModalWatchdog watchdog;
  QString file = Path("st.rmf");
  ASSERT_TRUE(QFile::copy(kDefaultTemplate, file));
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(file));
  int index = -1;
  for (size_t i = 0; i < report.Template().items.size(); ++i)
    if (report.Template().items[i].name == "jkdw") index = int(i);
  ASSERT_GE(index, 0);
  const QRectF before = report.Template().items[size_t(index)].rect;

  int selected = -2;
  QObject::connect(&report, &TReport::DesignerOpened, [&](QWidget* w) {
    auto* d = qobject_cast<TReportDesigner*>(w);
    ASSERT_NE(d, nullptr);
    QTimer::singleShot(0, d, [&, d] {
      QWidget* canvas = d->Canvas();
      QTest::mouseClick(canvas, Qt::LeftButton, {}, d->CanvasPointOf(before.center()));
      selected = d->SelectedIndex();
      QTest::keyClick(canvas, Qt::Key_Right);  // 0.5 mm
      QTest::keyClick(canvas, Qt::Key_Right);
      QTest::keyClick(canvas, Qt::Key_Down, Qt::ControlModifier);  // 0.1 mm
      QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);   // wider by 0.5 mm
      QTest::mouseClick(d->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
      QTest::mouseClick(d->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    });
  });
  report.OpenDesigner();
  EXPECT_EQ(selected, index);
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();  // saved: no question

  QRectF expected(before.x() + 1.0, before.y() + 0.1, before.width() + 0.5, before.height());
  TReport reread;
  ASSERT_TRUE(reread.LoadTemplate(file));
  const TReportItem& moved = reread.Template().items[size_t(index)];
  EXPECT_NEAR(moved.rect.x(), expected.x(), 1e-9);
  EXPECT_NEAR(moved.rect.y(), expected.y(), 1e-9);
  EXPECT_NEAR(moved.rect.width(), expected.width(), 1e-9);
  EXPECT_EQ(moved.text, "[jkdw]");
  EXPECT_NEAR(report.Template().items[size_t(index)].rect.x(), expected.x(), 1e-9);
  // Nothing else changed.
  TReportTemplate original = *ParseTemplate(ReadAll(kDefaultTemplate), nullptr);
  original.items[size_t(index)].rect = moved.rect;
  EXPECT_TRUE(original == reread.Template());
}

TEST_F(ReportTest, DesignerAddsEditsAndRemovesItemsAndAsksBeforeDroppingChanges) {
  ModalWatchdog watchdog;
  QString file = Path("t.rmf");
  WriteFile(file, SmallTemplate("old"));
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(file));

  QObject::connect(&report, &TReport::DesignerOpened, [&](QWidget* w) {
    auto* d = qobject_cast<TReportDesigner*>(w);
    QTimer::singleShot(0, d, [d] {
      // Remove the frame, picked by its border.
      QTest::mouseClick(d->Canvas(), Qt::LeftButton, {}, d->CanvasPointOf(QPointF(0, 65)));
      ASSERT_EQ(d->SelectedIndex(), 1);
      QTest::keyClick(d->Canvas(), Qt::Key_Delete);
      // A new text, written in the property panel with a field.
      QTest::mouseClick(d->findChild<QPushButton*>("btnAddText"), Qt::LeftButton);
      ASSERT_EQ(d->SelectedIndex(), 1);
      auto* text = d->findChild<QPlainTextEdit*>("propText");
      text->selectAll();
      // Chinese text arrives from the input method.
      QInputMethodEvent typed;
      typed.setCommitString(QStringLiteral("备注："));
      QApplication::sendEvent(text, &typed);
      auto* fields = d->findChild<QComboBox*>("propField");
      fields->setCurrentText(QStringLiteral("bz"));
      QTest::mouseClick(d->findChild<QPushButton*>("btnInsertField"), Qt::LeftButton);
      auto* x = d->findChild<QDoubleSpinBox*>("propX");
      x->setValue(30);
      QTest::mouseClick(d->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
      // A change after saving, then Esc: the question is answered No.
      QTest::keyClick(d->Canvas(), Qt::Key_Left);
      QTest::keyClick(d, Qt::Key_Escape);
    });
  });
  prompts.answers.push_back(false);
  report.OpenDesigner();
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "yesno");
  EXPECT_EQ(prompts.boxes[0].text, "报表模板已修改，是否保存？");

  TReport reread;
  ASSERT_TRUE(reread.LoadTemplate(file));
  const auto& items = reread.Template().items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "old");
  EXPECT_EQ(items[1].kind, TItemKind::Text);
  EXPECT_EQ(items[1].text, "备注：[bz]");
  EXPECT_DOUBLE_EQ(items[1].rect.x(), 30);  // the move after saving was dropped
}

// --------------------------------------------------------------- printing

TEST_F(ReportTest, PrintDialogCancelledPrintsNothingConfirmedPrintsEveryPage) {
  WriteFile(Path("t.rmf"), SmallTemplate("页 [n]"));
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(Path("t")));
  int calls = 0;
  report.SetDataProvider([&] {
    ++calls;
    ReportRows rows(3);
    for (int i = 0; i < 3; ++i) rows[size_t(i)]["n"] = i + 1;
    return rows;
  });
  ASSERT_TRUE(report.ComposePages());
  QString pdf = Path("out.pdf");
  PdfFilePrinting printing(pdf);
  PrintingInstall install(&printing);

  printing.confirm = false;
  EXPECT_FALSE(report.PrintWithDialog());
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(printing.requests.size(), 1u);
  EXPECT_EQ(printing.requests[0].pageCount, 3);
  EXPECT_EQ(printing.requests[0].pageLayout.pageSize().id(), QPageSize::A4);
  EXPECT_EQ(printing.requests[0].pageLayout.orientation(), QPageLayout::Portrait);

  printing.confirm = true;
  EXPECT_TRUE(report.PrintWithDialog());
  EXPECT_EQ(calls, 2);  // composed again for the printer
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess check;
  check.start("qpdf", {"--check", pdf});
  ASSERT_TRUE(check.waitForFinished(30000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
  QProcess pages;
  pages.start("qpdf", {"--show-npages", pdf});
  ASSERT_TRUE(pages.waitForFinished(30000));
  EXPECT_EQ(pages.readAllStandardOutput().trimmed(), "3");

  // A page range chosen in the dialog.
  printing.fromPage = 2;
  printing.toPage = 3;
  EXPECT_TRUE(report.PrintWithDialog());
  pages.start("qpdf", {"--show-npages", pdf});
  ASSERT_TRUE(pages.waitForFinished(30000));
  EXPECT_EQ(pages.readAllStandardOutput().trimmed(), "2");
  EXPECT_TRUE(prompts.boxes.empty());
}

// ------------------------------------------------------------ JPEG export

// What libjpeg itself reads from a file's header, and the decoded pixels.
struct JpegRead {
  bool ok = false;
  int width = 0, height = 0, components = 0;
  J_COLOR_SPACE space = JCS_UNKNOWN;
  bool progressive = false;
  QImage image;
};

struct JpegErrorExit {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

JpegRead ReadWithLibjpeg(const QString& path) {
  JpegRead out;
  FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
  if (!f) return out;
  jpeg_decompress_struct cinfo;
  JpegErrorExit err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = [](j_common_ptr c) {
    longjmp(reinterpret_cast<JpegErrorExit*>(c->err)->jump, 1);
  };
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return JpegRead{};
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  out.width = int(cinfo.image_width);
  out.height = int(cinfo.image_height);
  out.components = cinfo.num_components;
  out.space = cinfo.jpeg_color_space;
  out.progressive = cinfo.progressive_mode;
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out.image = QImage(out.width, out.height, QImage::Format_RGB888);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.image.scanLine(int(cinfo.output_scanline));
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  out.ok = true;
  return out;
}

TEST_F(ReportTest, JpegExportWritesOneProgressiveColourFilePerPage) {
  TJPEGExportFilter filter;
  EXPECT_NE(
      std::find(TExportFilter::Registered().begin(), TExportFilter::Registered().end(), &filter),
      TExportFilter::Registered().end());
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(kDefaultTemplate));
  ReportRow second = KnownReceipt();
  second["jkdw"] = QStringLiteral("第二家单位");
  report.SetDataProvider([&] { return ReportRows{KnownReceipt(), second}; });

  QString target = Path("20080007.jpg");
  // Without pages nothing is written.
  report.ExportPages(filter, target);
  EXPECT_FALSE(QFile::exists(Path("200800070001.jpg")));

  ASSERT_TRUE(report.ComposePages());
  WriteFile(Path("200800070001.jpg"), QByteArray(100000, 'x'));  // an old file is replaced
  // Pending events run before each page, even one that composes anew.
  int ran = 0;
  QTimer::singleShot(0, [&] {
    ++ran;
    report.ComposePages();
  });
  report.ExportPages(filter, target);
  EXPECT_EQ(ran, 1);

  for (int page : {1, 2}) {
    QString file = Path(QStringLiteral("20080007%1.jpg").arg(page, 4, 10, QLatin1Char('0')));
    JpegRead jpeg = ReadWithLibjpeg(file);
    ASSERT_TRUE(jpeg.ok) << file.toStdString();
    EXPECT_EQ(jpeg.width, 794);
    EXPECT_EQ(jpeg.height, 1123);
    EXPECT_EQ(jpeg.components, 3);
    EXPECT_EQ(jpeg.space, JCS_YCbCr);
    EXPECT_TRUE(jpeg.progressive);
    // The decoded page matches the page drawn directly (quality 100).
    QImage drawn = RenderPage(report.Pages()[size_t(page - 1)], 96, QImage::Format_RGB32);
    int far = 0;
    for (int y = 0; y < drawn.height(); y += 3)
      for (int x = 0; x < drawn.width(); x += 3)
        if (std::abs(qGray(drawn.pixel(x, y)) - qGray(jpeg.image.pixel(x, y))) > 40) ++far;
    EXPECT_LT(far, 50) << page;
  }
  EXPECT_FALSE(QFile::exists(Path("200800070003.jpg")));
  // The second page carries the second row: its payer differs from the first's.
  QImage one = ReadWithLibjpeg(Path("200800070001.jpg")).image;
  QImage two = ReadWithLibjpeg(Path("200800070002.jpg")).image;
  EXPECT_NE(one.copy(140, 175, 360, 25), two.copy(140, 175, 360, 25));
  EXPECT_EQ(one.copy(0, 400, 794, 300), two.copy(0, 400, 794, 300));
}

TEST_F(ReportTest, JpegExportIntoAMissingFolderIsAnError) {
  TJPEGExportFilter filter;
  TReport report;
  ASSERT_TRUE(report.ComposePages());
  QString target = Path("no/such/folder/X.jpg");
  try {
    report.ExportPages(filter, target);
    ADD_FAILURE() << "no error";
  } catch (const AppError& e) {
    EXPECT_TRUE(e.Text().contains(Path("no/such/folder/X0001.jpg"))) << e.Text().toStdString();
  }
  EXPECT_TRUE(prompts.boxes.empty());  // the caller's handler shows it
}

TEST_F(ReportTest, PreviewExportsThroughTheRegisteredFilter) {
  ModalWatchdog watchdog;
  TJPEGExportFilter filter;
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(kDefaultTemplate));
  report.SetDataProvider([] { return ReportRows{KnownReceipt()}; });
  prompts.answers.push_back(Path("preview.jpg"));
  QObject::connect(&report, &TReport::PreviewOpened, [&](QWidget* w) {
    auto* preview = qobject_cast<TReportPreview*>(w);
    QObject::connect(preview, &TReportPreview::Composed, preview, [preview] {
      QTimer::singleShot(0, preview, [preview] {
        QTest::mouseClick(preview->findChild<QPushButton*>("btnExport"), Qt::LeftButton);
        preview->close();
      });
    });
  });
  report.OpenPreview();
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "save");
  EXPECT_TRUE(ReadWithLibjpeg(Path("preview0001.jpg")).ok);
}

}  // namespace
}  // namespace tessaly
