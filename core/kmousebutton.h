#pragma once

// The mouse button of an input event, shared by the views and the controls.
enum class KMouseButton { Left, Right, Middle };
