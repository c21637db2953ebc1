#pragma once
// Shared pieces of the report engine tests: small templates written to files,
// a known receipt row, a recorder of the texts a page draws, and the fixture
// with a temporary folder and scripted prompts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <climits>
#include <cmath>

#include "output/report/report.h"
#include "platform/printing.h"
#include "support/files.h"
#include "support/guards.h"
#include "support/scripted.h"

namespace tessaly::test {

inline const QString kDefaultTemplate =
    QStringLiteral(TESSALY_SOURCE_DIR "/resources/report/st.rmf");

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A template with one text item at (10, 20) mm.
inline QByteArray SmallTemplate(const QString& text) {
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

inline QString TextsOf(const TReportPage& page) {
  TextRecorder rec;
  QPainter p(&rec);
  p.drawPicture(0, 0, page.picture);
  p.end();
  return rec.texts.join('|');
}

// A receipt as the print fill writes it: three item rows, total 1234.5.
inline ReportRow KnownReceipt() {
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

// The default receipt template, loaded.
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

}  // namespace tessaly::test
