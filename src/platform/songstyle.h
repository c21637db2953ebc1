#pragma once
// The program's widget style: Fusion, with every row of a list, drop-down,
// grid header or tree tall enough for whole glyphs of the Song-style screen
// font.  AR PL UMing draws its ideographs and the underscore a pixel below
// the descent it declares, so rows sized by the font height alone cut them
// (人份度本次 spill into the next row of a drop-down, underscores vanish in a
// folder tree).
#include <QProxyStyle>

class QFontMetrics;

namespace tessaly {

// The height of a row that holds every glyph of text in this font, drawn
// centred as item views draw it, with two pixels of air above and below.
int GlyphRowHeight(const QFontMetrics& metrics);
// How far the ink of this font's text reaches below its line box, in pixels
// (the underscore of AR PL UMing: 1 or 2).
int InkBelowLineBox(const QFontMetrics& metrics);

class TSongStyle : public QProxyStyle {
  Q_OBJECT
 public:
  TSongStyle();

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  // Drop-downs get an item delegate whose rows the style sizes (the plain
  // one sizes them by the font height alone); labels get room below their
  // last line for the ink that reaches below it.
  void polish(QWidget* widget) override;
  using QProxyStyle::polish;
};

}  // namespace tessaly
