#pragma once
// The report template: page size and margins in millimetres and the items
// printed on every page (texts with [column] fields, lines, frames).  Stored
// as JSON in *.rmf files.
#include <QByteArray>
#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tessaly {

// The Song-style font that stands for 宋体 on this system.
inline const QString kReportFontFamily = QStringLiteral("AR PL UMing CN");

enum class TItemKind { Text, Line, Frame };
enum class THAlign { Left, Center, Right };
enum class TVAlign { Top, Middle, Bottom };

struct TReportFont {
  QString family = kReportFontFamily;
  double size = 10.5;  // points
  bool bold = false;
  bool operator==(const TReportFont&) const = default;
};

struct TReportItem {
  TItemKind kind = TItemKind::Text;
  QString name;  // free name, shown in the designer (the default template names fields after their
                 // column)
  QRectF rect;   // millimetres from the top-left corner of the margin box;
                 // a line runs from rect.topLeft() to rect.bottomRight()
  // Text items.
  QString text;  // literal text with [column] fields, e.g. "NO.[xh]"
  TReportFont font;
  THAlign align = THAlign::Left;
  TVAlign valign = TVAlign::Middle;
  bool wrap = false;    // break lines at the item's width
  bool shrink = false;  // make the font smaller until the text fits the width
  double padding = 0;   // mm kept free at the left and right edge
  // Lines and frames.
  double lineWidth = 0.25;  // mm
  bool dashed = false;
  QColor color = Qt::black;
  bool operator==(const TReportItem&) const = default;
};

struct TReportTemplate {
  QString title;                      // shown in the designer's caption
  QSizeF pageSize{210, 297};          // mm; width > height prints landscape
  QMarginsF margins{15, 15, 15, 15};  // mm
  QString dataSetName;                // the data set the fields come from
  QStringList fields;                 // its columns, offered by the designer
  TReportFont font;                   // default font of new text items
  std::vector<TReportItem> items;     // painted in this order

  // The margin box in millimetres from the paper's top-left corner.
  QRectF ContentRect() const;
  bool operator==(const TReportTemplate&) const = default;
};

// Reads a template; on failure returns nullopt and the reason in *error.
std::optional<TReportTemplate> ParseTemplate(const QByteArray& json, QString* error);
// Writes a template as JSON: one line per item, keys in a fixed order,
// lengths rounded to 0.01 mm.
QByteArray TemplateToJson(const TReportTemplate& t);

// Names of the [column] fields in a text, in order of appearance.  A field is
// a name of letters, digits and "_" between brackets; other brackets are text.
QStringList FieldsOf(const QString& text);

const char* KindName(TItemKind kind);

}  // namespace tessaly
