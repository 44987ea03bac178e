#pragma once

#include "core/kpoint2.h"

// The screen cursor: the views hold and warp it while the user drags with a
// navigation tool. Both ignore what the window system answers.
KPoint2 GetCursorPosition();
void SetCursorPosition(int x, int y);
