#pragma once

// The two flags of a 2D profile, copied whole by its undo item.
struct KShape2Flags {
  // The active end of each open contour is its last point (false: its first
  // point). New points are attached at the active end; a click on the other
  // end offers to close the contour.
  bool EndAtLast = true;
  // Every contour is closed: its last point joins its first.
  bool Closed = false;

  bool operator==(const KShape2Flags& other) const = default;
};
