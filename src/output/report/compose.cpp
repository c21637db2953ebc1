/*
 * Turns a report template into pages. Each text item's "[name]" fields are filled from one row of
 * columns, and the line, frame and text items are painted into a QPicture measured in kUnitsPerMm
 * units from the paper's corner. Alongside the picture, ComposePage keeps every drawn text with
 * its clipped rectangle, sorted in reading order. DrawPage plays that picture back on any painter
 * at a given pixels-per-millimetre scale. RenderPage uses DrawPage to rasterise a page onto a
 * white image at a chosen dpi.
 */
#include "output/report/compose.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "platform/textformat.h"

namespace tessaly {

QString FieldText(const QVariant& value) {
  // An invalid or null value prints as nothing rather than as "0" or a default date. Floating
  // values and dates go through the program's own formatters, so they look the same as elsewhere.
  if (!value.isValid() || value.isNull()) return QString();
  switch (value.typeId()) {
    case QMetaType::Double: return FloatToStr(value.toDouble());
    case QMetaType::Float: return FloatToStr(value.toFloat());
    case QMetaType::QDateTime: return DateTimeToStr(value.toDateTime());
    case QMetaType::QDate: return DateToStr(value.toDate());
    case QMetaType::QTime: return TimeToStr(value.toTime());
    default: return value.toString();
  }
}

const QRegularExpression& FieldPattern() {
  static const QRegularExpression re(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
  return re;
}

// An exact key is tried first. Only when it is missing does a case-insensitive scan run, so "[XH]"
// still finds the column "xh". An unknown name yields the empty text.
QString ColumnText(const ReportRow& row, const QString& name) {
  auto found = row.constFind(name);
  if (found == row.constEnd())
    for (auto c = row.constBegin(); c != row.constEnd(); ++c)
      if (c.key().compare(name, Qt::CaseInsensitive) == 0) {
        found = c;
        break;
      }
  return found == row.constEnd() ? QString() : FieldText(found.value());
}

// The text between matches is copied unchanged. For a row holding xh = 12, "NO.[xh]" becomes
// "NO.12", and "[nosuch]" vanishes. A bracket whose content is not an identifier, such as "[1]",
// stays as it is.
QString SubstituteFields(const QString& text, const ReportRow& row) {
  QString out;
  qsizetype last = 0;
  for (auto it = FieldPattern().globalMatch(text); it.hasNext();) {
    QRegularExpressionMatch m = it.next();
    out += QStringView(text).mid(last, m.capturedStart() - last);
    out += ColumnText(row, m.captured(1));
    last = m.capturedEnd();
  }
  out += QStringView(text).mid(last);
  return out;
}

QString ResolveFontFamily(const QString& family) {
  // Results are cached per requested family, including the empty one. A font installed after the
  // first lookup is not seen until the program restarts.
  static QHash<QString, QString> cache;
  auto hit = cache.constFind(family);
  if (hit != cache.constEnd()) return hit.value();

  static const QStringList songNames = {QStringLiteral("宋体"),   QStringLiteral("SimSun"),
                                        QStringLiteral("新宋体"), QStringLiteral("NSimSun"),
                                        QStringLiteral("Song"),   QStringLiteral("STSong")};
  static const QStringList fallbacks = {kReportFontFamily,
                                        QStringLiteral("AR PL UMing TW"),
                                        QStringLiteral("AR PL SungtiL GB"),
                                        QStringLiteral("Noto Serif CJK SC"),
                                        QStringLiteral("Source Han Serif SC"),
                                        QStringLiteral("Noto Sans CJK SC"),
                                        QStringLiteral("WenQuanYi Zen Hei"),
                                        QStringLiteral("WenQuanYi Micro Hei"),
                                        QStringLiteral("Droid Sans Fallback")};

  QString result = family;
  // kReportFontFamily counts as a Song name, so it too goes through the fallback list. That list
  // starts with kReportFontFamily itself, so the font is kept when it is installed.
  bool song = songNames.contains(family, Qt::CaseInsensitive) || family == kReportFontFamily;
  if (family.isEmpty() || song || !QFontDatabase::hasFamily(family)) {
    // A named font that is missing, or a Song name: the first Song/CJK font
    // installed; with none of them Qt's own substitution decides.
    for (const QString& f : fallbacks)
      if (QFontDatabase::hasFamily(f)) {
        result = f;
        break;
      }
  }
  cache.insert(family, result);
  return result;
}

QFont ItemFont(const TReportFont& font) {
  QFont f(ResolveFontFamily(font.family));
  // Points become millimetres (size × 25.4 / 72), then units. For example, 12 pt is 4.23 mm. The
  // size is at least one pixel, so a zero size still yields a valid font.
  f.setPixelSize(std::max(1, int(std::lround(font.size * 25.4 / 72.0 * kUnitsPerMm))));
  f.setBold(font.bold);
  f.setStyleHint(QFont::Serif);
  return f;
}

namespace {

// Adds the template margins, which are in millimetres, before scaling. Items are placed relative
// to the margin corner.
QRectF Units(const QRectF& mm, const QPointF& origin) {
  return QRectF((mm.x() + origin.x()) * kUnitsPerMm, (mm.y() + origin.y()) * kUnitsPerMm,
                mm.width() * kUnitsPerMm, mm.height() * kUnitsPerMm);
}

QPen ItemPen(const TReportItem& item) {
  QPen pen(item.color);
  pen.setWidthF(item.lineWidth * kUnitsPerMm);  // 0: a hairline on every device
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  if (item.dashed) pen.setStyle(Qt::DashLine);
  return pen;
}

int AlignFlags(const TReportItem& item) {
  int flags = 0;
  switch (item.align) {
    case THAlign::Left: flags |= Qt::AlignLeft; break;
    case THAlign::Center: flags |= Qt::AlignHCenter; break;
    case THAlign::Right: flags |= Qt::AlignRight; break;
  }
  switch (item.valign) {
    case TVAlign::Top: flags |= Qt::AlignTop; break;
    case TVAlign::Middle: flags |= Qt::AlignVCenter; break;
    case TVAlign::Bottom: flags |= Qt::AlignBottom; break;
  }
  if (item.wrap) flags |= Qt::TextWordWrap;
  return flags;
}

}  // namespace

bool ItemDrawsText(const TReportItem& item, const QString& text) {
  if (item.kind != TItemKind::Text || text.isEmpty()) return false;
  // Returns false when the padding on both sides eats the whole width. For example, a 2 mm wide
  // item with 1 mm padding draws nothing.
  QRectF r = Units(item.rect.normalized(), QPointF());
  double pad = item.padding * kUnitsPerMm;
  return r.adjusted(pad, 0, -pad, 0).width() > 0;
}

void PaintItem(QPainter& painter, const TReportTemplate& t, const TReportItem& item,
               const QString& text, std::vector<TPageText>* texts) {
  QPointF origin(t.margins.left(), t.margins.top());
  switch (item.kind) {
    case TItemKind::Line: {
      QRectF r = Units(item.rect, origin);
      painter.setPen(ItemPen(item));
      // The rectangle is not normalised here. A negative width or height turns the line into the
      // other diagonal, which is how a line runs up to the right.
      painter.drawLine(r.topLeft(), r.bottomRight());
      break;
    }
    case TItemKind::Frame: {
      painter.setPen(ItemPen(item));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(Units(item.rect.normalized(), origin));
      break;
    }
    case TItemKind::Text: {
      if (!ItemDrawsText(item, text)) break;
      QRectF r = Units(item.rect.normalized(), origin);
      double pad = item.padding * kUnitsPerMm;
      QRectF inner = r.adjusted(pad, 0, -pad, 0);
      QFont f = ItemFont(item.font);
      if (item.shrink && !item.wrap) {
        // Smaller steps until the widest line fits, down to a third of the size.
        int px = f.pixelSize(), least = std::max(1, px / 3);
        // Each step jumps straight to the proportional size but always drops at least one pixel.
        // For example, with px 40, widest 200 and an inner width of 150, the next size is int(40 ×
        // 150 / 200) = 30. The floor is 40 / 3 = 13.
        for (;;) {
          QFontMetricsF fm(f);
          double widest = 0;
          for (const QString& line : text.split('\n'))
            widest = std::max(widest, fm.horizontalAdvance(line));
          if (widest <= inner.width() || px <= least) break;
          px = std::max(least, std::min(px - 1, int(px * inner.width() / widest)));
          f.setPixelSize(px);
        }
      }
      painter.save();
      // Text stays inside its item sideways; a little room above and below
      // keeps ascenders and descenders whole.
      QRectF clip = r.adjusted(0, -kUnitsPerMm, 0, kUnitsPerMm);
      painter.setClipRect(clip, Qt::IntersectClip);
      painter.setFont(f);
      painter.setPen(item.color);
      painter.drawText(inner, AlignFlags(item), text);
      if (texts) {
        // The recorded rectangle is where the text actually landed, limited to the clip. If
        // nothing visible remains, the whole item rectangle is recorded instead.
        QRectF drawn = painter.boundingRect(inner, AlignFlags(item), text).intersected(clip);
        texts->push_back({text, drawn.isEmpty() ? r : drawn});
      }
      painter.restore();
      break;
    }
  }
}

namespace {
void PaintAll(QPainter& painter, const TReportTemplate& t, const ReportRow* row,
              std::vector<TPageText>* texts) {
  for (const TReportItem& item : t.items) {
    QString text;
    if (item.kind == TItemKind::Text) text = row ? SubstituteFields(item.text, *row) : item.text;
    PaintItem(painter, t, item, text, texts);
  }
}
}  // namespace

void PaintItems(QPainter& painter, const TReportTemplate& t, const ReportRow* row) {
  PaintAll(painter, t, row, nullptr);
}

TReportPage ComposePage(const TReportTemplate& t, const ReportRow* row) {
  std::vector<QString> itemTexts;
  itemTexts.reserve(t.items.size());
  for (const TReportItem& item : t.items)
    itemTexts.push_back(item.kind != TItemKind::Text ? QString()
                        : row                        ? SubstituteFields(item.text, *row)
                                                     : item.text);
  // Field substitution happens here, once per item. The overload below paints from ready texts, so
  // callers can pass texts of their own.
  return ComposePage(t, itemTexts);
}

TReportPage ComposePage(const TReportTemplate& t, const std::vector<QString>& itemTexts) {
  TReportPage page;
  page.sizeMm = t.pageSize;
  QPainter painter(&page.picture);
  for (size_t i = 0; i < t.items.size(); ++i)
    PaintItem(painter, t, t.items[i], i < itemTexts.size() ? itemTexts[i] : QString(), &page.texts);
  painter.end();
  // This must come after painter.end(). Without it, the picture's bounds would be only the painted
  // extent rather than the whole paper.
  SetPaperBounds(page);
  // Reading order: by the millimetre of the top, then from the left.
  auto line = [](const TPageText& x) { return std::floor(x.rect.top() / kUnitsPerMm); };
  // Texts whose tops fall in the same millimetre count as one line and are ordered by their left
  // edge. Because the sort is stable, ties keep paint order.
  std::stable_sort(page.texts.begin(), page.texts.end(),
                   [&](const TPageText& a, const TPageText& b) {
                     if (line(a) != line(b)) return line(a) < line(b);
                     return a.rect.left() < b.rect.left();
                   });
  return page;
}

void SetPaperBounds(TReportPage& page) {
  page.picture.setBoundingRect(QRect(0, 0, int(std::ceil(page.sizeMm.width() * kUnitsPerMm)),
                                     int(std::ceil(page.sizeMm.height() * kUnitsPerMm))));
}

void DrawPage(QPainter& painter, const TReportPage& page, double pixelsPerMmX,
              double pixelsPerMmY) {
  // A missing or non-positive vertical scale means the same scale as the horizontal one.
  if (pixelsPerMmY <= 0) pixelsPerMmY = pixelsPerMmX;
  painter.save();
  // A picture records only the changes of state it saw, starting from a
  // fresh painter's: play it on a painter in that same state, whatever the
  // target's own pen or font (a widget's palette, say) would be.
  painter.setPen(QPen());
  painter.setBrush(Qt::NoBrush);
  painter.setFont(QFont());
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setOpacity(1.0);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setLayoutDirection(Qt::LeftToRight);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // drawPicture enlarges by the device's resolution over the picture's own
  // (it takes picture units for screen pixels); undo that, since the scale
  // here already maps tenths of a millimetre to device pixels.
  double fx = 1, fy = 1;
  if (QPaintDevice* device = painter.device()) {
    if (device->logicalDpiX() > 0) fx = double(page.picture.logicalDpiX()) / device->logicalDpiX();
    if (device->logicalDpiY() > 0) fy = double(page.picture.logicalDpiY()) / device->logicalDpiY();
  }
  // The scale maps picture units to device pixels. The fx and fy factors cancel the resolution
  // ratio that drawPicture applies.
  painter.scale(pixelsPerMmX / kUnitsPerMm * fx, pixelsPerMmY / kUnitsPerMm * fy);
  painter.drawPicture(0, 0, page.picture);
  painter.restore();
}

QSize PagePixelSize(const TReportPage& page, double dpi, double scaleX, double scaleY) {
  // For example, a 210 mm width at 300 dpi and scale 1 gives lround(2480.3) = 2480 pixels. Each
  // side is at least one pixel.
  return QSize(std::max(1, int(std::lround(page.sizeMm.width() / 25.4 * dpi * scaleX))),
               std::max(1, int(std::lround(page.sizeMm.height() / 25.4 * dpi * scaleY))));
}

QImage RenderPage(const TReportPage& page, double dpi, QImage::Format format, double scaleX,
                  double scaleY) {
  QImage image(PagePixelSize(page, dpi, scaleX, scaleY), format);
  // Stores the dpi in the image (300 dpi is 11811 dots per metre), so viewers and writers know its
  // physical size.
  image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
  image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
  // The page is painted over white, so blank areas come out white rather than as uninitialised
  // pixels.
  image.fill(Qt::white);
  QPainter painter(&image);
  DrawPage(painter, page, dpi / 25.4 * scaleX, dpi / 25.4 * scaleY);
  painter.end();
  return image;
}

}  // namespace tessaly
