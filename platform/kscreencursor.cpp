/*
 * Forwards the cursor device's calls to the platform's free cursor functions.
 */
#include "platform/kscreencursor.h"

#include "platform/kcursor.h"

KPoint2 KScreenCursor::GetPosition() const { return GetCursorPosition(); }

void KScreenCursor::SetPosition(const KPoint2& position) {
  SetCursorPosition(position.x, position.y);
}
