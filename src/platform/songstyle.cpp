#include "platform/songstyle.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QItemDelegate>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStyledItemDelegate>

namespace tessaly {

int GlyphRowHeight(const QFontMetrics& metrics) {
  // Ideographs, an underscore and Latin descenders: the glyphs that reach
  // furthest above the ascent or below the descent.
  static const QString kSample = QStringLiteral("人份度本次國_gjpqy|ÅÉ");
  const QRect ink = metrics.boundingRect(kSample).united(metrics.tightBoundingRect(kSample));
  // Item views centre the line box (ascent above the baseline, descent
  // below); the ink may stand out of it on either side.
  const int below = ink.bottom() - (metrics.descent() - 1);
  const int above = -metrics.ascent() - ink.top();
  const int overhang = qMax(0, qMax(below, above));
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
  auto* combo = qobject_cast<QComboBox*>(widget);
  if (combo && qobject_cast<QItemDelegate*>(combo->itemDelegate()))
    combo->setItemDelegate(new QStyledItemDelegate(combo));
}

}  // namespace tessaly
