#include "platform/screenfit.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

namespace tessaly {

void FitToScreen(QWidget* window) {
  QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  QScreen* screen = owner ? owner->screen() : window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // The frame of a window not yet shown is not known: the owner's stands
  // for it (a title bar and borders alike for every window of the program).
  QMargins frame;
  if (owner && owner->isVisible()) {
    const QRect outer = owner->frameGeometry(), inner = owner->geometry();
    frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                     outer.right() - inner.right(), outer.bottom() - inner.bottom());
  }
  const QSize room = screen->availableGeometry().marginsRemoved(frame).size();
  window->resize(window->size().boundedTo(room));
}

void KeepOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  const QRect frame = window->frameGeometry();
  QPoint to = frame.topLeft();
  if (frame.right() > room.right()) to.rx() -= frame.right() - room.right();
  if (frame.bottom() > room.bottom()) to.ry() -= frame.bottom() - room.bottom();
  to = QPoint(qMax(to.x(), room.left()), qMax(to.y(), room.top()));
  if (to != frame.topLeft()) window->move(to);
}

TScrollWhenSmall::TScrollWhenSmall(QWidget* content, QWidget* parent, bool horizontalOnly)
    : QScrollArea(parent), horizontalOnly_(horizontalOnly) {
  setWidget(content);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  // The controls inside take the focus, never the area itself.
  setFocusPolicy(Qt::NoFocus);
  setBackgroundRole(QPalette::Window);
  viewport()->setBackgroundRole(QPalette::Window);
  if (horizontalOnly_) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
  }
}

QSize TScrollWhenSmall::sizeHint() const {
  QSize s = widget() ? widget()->sizeHint() : QSize();
  if (horizontalOnly_ && scrolls_) s.rheight() += horizontalScrollBar()->sizeHint().height();
  return s;
}

QSize TScrollWhenSmall::minimumSizeHint() const {
  if (!horizontalOnly_) return QScrollArea::minimumSizeHint();
  return QSize(QScrollArea::minimumSizeHint().width(), sizeHint().height());
}

void TScrollWhenSmall::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  if (!horizontalOnly_ || !widget()) return;
  const bool scrolls = event->size().width() < widget()->minimumSizeHint().width();
  if (scrolls != scrolls_) {
    scrolls_ = scrolls;
    setFixedHeight(sizeHint().height());
  }
}

}  // namespace tessaly
