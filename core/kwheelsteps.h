#pragma once

// Adds up the turns of a mouse wheel, reported in eighths of a degree: 120
// to the notch of a plain wheel, less to the event of a touchpad or of a
// high-resolution wheel, which report a notch in several smaller events
// (four of 30, eight of 15). The whole notches reached are handed out and
// the rest is kept for the next event, so that every way of turning the
// wheel by the same amount has the same effect.
class KWheelSteps {
 public:
  static constexpr int Notch = 120;

  // Adds the delta (positive away from the user) and returns the whole
  // notches reached since the last call, truncated toward zero; the part
  // of a notch left over stays counted.
  int Add(int delta);
  // The part of a notch counted and not yet handed out, -119 to 119.
  int Rest() const { return rest_; }
  // Forgets the part of a notch counted.
  void Clear() { rest_ = 0; }

 private:
  int rest_ = 0;
};
