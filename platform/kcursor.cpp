/*
 * Passes global screen coordinates, not widget-relative ones, between QCursor and the callers.
 */
#include "platform/kcursor.h"

#include <QCursor>
#include <QPoint>

KPoint2 GetCursorPosition() {
  const QPoint p = QCursor::pos();
  return KPoint2(p.x(), p.y());
}

void SetCursorPosition(int x, int y) { QCursor::setPos(x, y); }
