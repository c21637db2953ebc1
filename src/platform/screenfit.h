#pragma once
// Windows on small screens: a window asks for no more than the screen it
// opens on, and a part whose layout cannot shrink scrolls instead of pushing
// the window past the screen's edge.  On a screen large enough nothing
// changes: the window keeps its size and nothing scrolls.
#include <QScrollArea>

class QWidget;

namespace tessaly {

// Shrinks window (not yet shown) to the free area of the screen it will open
// on, less the frame the window manager draws around it (taken from owner's
// window when it has one).
void FitToScreen(QWidget* window);

// Moves window (shown) back inside the free area of its screen where it
// grew past an edge; a window inside the screen stays where it is.
void KeepOnScreen(QWidget* window);

// A scroll area that shows content whole where there is room and scrolls
// it otherwise, holding no space for anything it does not need.
class TScrollWhenSmall : public QScrollArea {
 public:
  // horizontalOnly: a row of controls that scrolls sideways and always
  // shows its full height (plus the scroll bar when it scrolls).
  TScrollWhenSmall(QWidget* content, QWidget* parent, bool horizontalOnly = false);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool horizontalOnly_;
  bool scrolls_ = false;
};

}  // namespace tessaly
