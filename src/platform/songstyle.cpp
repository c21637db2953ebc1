#include "platform/songstyle.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QItemDelegate>
#include <QLabel>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace tessaly {

namespace {
const char kRoomBelow[] = "tessalyRoomBelow";

// Ideographs, an underscore and Latin descenders: the glyphs that reach
// furthest above the ascent or below the descent.
QRect SampleInk(const QFontMetrics& metrics) {
  static const QString kSample = QStringLiteral("人份度本次國_gjpqy|ÅÉ");
  return metrics.boundingRect(kSample).united(metrics.tightBoundingRect(kSample));
}
}  // namespace

int InkBelowLineBox(const QFontMetrics& metrics) {
  return qMax(0, SampleInk(metrics).bottom() - (metrics.descent() - 1));
}

int GlyphRowHeight(const QFontMetrics& metrics) {
  // Item views centre the line box (ascent above the baseline, descent
  // below); the ink may stand out of it on either side.
  const int above = -metrics.ascent() - SampleInk(metrics).top();
  const int overhang = qMax(InkBelowLineBox(metrics), qMax(0, above));
  return metrics.height() + 2 * overhang + 4;
}

TSongStyle::TSongStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QSize TSongStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
  QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
  switch (type) {
    case CT_MenuItem:
      if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
          !item || item->menuItemType == QStyleOptionMenuItem::Separator)
        break;
      [[fallthrough]];
    case CT_ItemViewItem:
    case CT_HeaderSection:
      if (option) s.setHeight(qMax(s.height(), GlyphRowHeight(option->fontMetrics)));
      break;
    default: break;
  }
  return s;
}

void TSongStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  // A label is as tall as its lines, and draws no ink outside itself: the
  // underscore of its last line needs room below it.
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    QMargins m = label->contentsMargins();
    const int below = InkBelowLineBox(label->fontMetrics());
    if (m.bottom() < below) {
      m.setBottom(below);
      label->setContentsMargins(m);
    }
    // A label whose text can be selected (a notice's) lays it out as a
    // document and draws it clipped to the document's lines: its last
    // paragraph keeps the room below.
    if (auto* doc = label->findChild<QTextDocument*>();
        below > 0 && doc && !doc->property(kRoomBelow).isValid()) {
      doc->setProperty(kRoomBelow, below);
      auto keepRoom = [doc] {
        const int room = doc->property(kRoomBelow).toInt();
        QTextCursor end(doc);
        end.movePosition(QTextCursor::End);
        QTextBlockFormat f = end.blockFormat();
        if (f.lineHeightType() == QTextBlockFormat::LineDistanceHeight && f.lineHeight() >= room)
          return;
        f.setLineHeight(room, QTextBlockFormat::LineDistanceHeight);
        end.setBlockFormat(f);
      };
      QObject::connect(doc, &QTextDocument::contentsChanged, doc, keepRoom);
      keepRoom();
    }
  }
  auto* combo = qobject_cast<QComboBox*>(widget);
  if (combo && qobject_cast<QItemDelegate*>(combo->itemDelegate()))
    combo->setItemDelegate(new QStyledItemDelegate(combo));
}

}  // namespace tessaly
