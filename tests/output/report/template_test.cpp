// Template files: reading, writing back, rejecting broken ones, and the
// layout of the default receipt template.
#include "output/report/template.h"

#include <QFontMetricsF>

#include "output/report/compose.h"
#include "output/report/report_support.h"

namespace tessaly {
namespace {

using namespace test;

TEST_F(ReportTest, DefaultTemplateReadsBackAsWrittenAndNamesOnlyPrintTableColumns) {
  QByteArray bytes = FileBytes(kDefaultTemplate);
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

}  // namespace
}  // namespace tessaly
