#pragma once
// Composition: one page per data row, each a vector picture (QPicture) that is
// painted on the screen, on the printer and on images.
#include <QFont>
#include <QImage>
#include <QPicture>
#include <QRegularExpression>
#include <QSizeF>
#include <QVariantMap>
#include <vector>

#include "output/report/template.h"

class QPainter;

namespace tessaly {

// One row of the report's data set, columns by name.
using ReportRow = QVariantMap;
using ReportRows = std::vector<ReportRow>;

// Pictures are recorded in tenths of a millimetre.
constexpr double kUnitsPerMm = 10.0;

// A text as a page prints it, for finding it again on the composed pages.
struct TPageText {
  QString text;
  QRectF rect;  // where it is drawn, in tenths of a millimetre
  bool operator==(const TPageText&) const = default;
};

// A composed page.
struct TReportPage {
  QSizeF sizeMm;                 // paper size
  QPicture picture;              // in tenths of a millimetre from the paper's top-left corner
  std::vector<TPageText> texts;  // in reading order: top to bottom, then left to right
};

// Text of a value as the report prints it: texts as they stand, numbers in
// the general form, dates "yyyy-MM-dd" (with the time when not midnight),
// null as the empty text.
QString FieldText(const QVariant& value);
// A [column] field of a text item; the column's name is the first capture.
const QRegularExpression& FieldPattern();
// The text the row gives the column, found by its name, else by its name in
// any case (column names of databases are not case-sensitive); the empty
// text for a column the row does not have.
QString ColumnText(const ReportRow& row, const QString& name);
// Replaces every [column] field of text by the row's value; a column the row
// does not have prints as the empty text.
QString SubstituteFields(const QString& text, const ReportRow& row);

// The installed family that stands for family: "宋体"/"SimSun" and a missing
// Song font fall back to the nearest Song-style or CJK font present.
QString ResolveFontFamily(const QString& family);
// The font of a text item at a pixel size in tenths of a millimetre.
QFont ItemFont(const TReportFont& font);

// Paints the template's items in tenths of a millimetre from the paper's
// corner; with row the fields are filled in, without it (the designer) the
// item texts are shown as written.
void PaintItems(QPainter& painter, const TReportTemplate& t, const ReportRow* row);
// With texts, a text item that draws something adds its text and rectangle.
void PaintItem(QPainter& painter, const TReportTemplate& t, const TReportItem& item,
               const QString& text, std::vector<TPageText>* texts = nullptr);

// Whether a text item draws text (and lists it among the page's texts): a
// non-empty text with room inside the item's padding.
bool ItemDrawsText(const TReportItem& item, const QString& text);

// Composes one page of the template for a row.
TReportPage ComposePage(const TReportTemplate& t, const ReportRow* row);
// The same with the texts of the items already filled in, one per item of
// the template (ignored for lines and frames).
TReportPage ComposePage(const TReportTemplate& t, const std::vector<QString>& itemTexts);
// Gives the page's picture the paper as its bounds (a picture otherwise
// bounds only what it draws).
void SetPaperBounds(TReportPage& page);

// Paints a page with its top-left corner at the painter's origin, pixelsPerMm
// device units to the millimetre.
void DrawPage(QPainter& painter, const TReportPage& page, double pixelsPerMmX,
              double pixelsPerMmY = 0 /* 0: same as x */);
// Size in pixels of a page at dpi (rounded), times scale.
QSize PagePixelSize(const TReportPage& page, double dpi, double scaleX = 1, double scaleY = 1);
// Draws a page on a white image of that size.
QImage RenderPage(const TReportPage& page, double dpi, QImage::Format format, double scaleX = 1,
                  double scaleY = 1);

}  // namespace tessaly
