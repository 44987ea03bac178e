#pragma once

class QWidget;

// Where a control sits in its parent: docked to an edge or filling what is
// left (the class library's Align), kept at its distances from the parent's
// edges when the parent is resized (Anchors), with Margins around it when
// AlignWithMargins is on.
enum class KAlign { None, Top, Bottom, Left, Right, Client };

struct KMargins {
  int Left = 3;
  int Top = 3;
  int Right = 3;
  int Bottom = 3;
};

// Our own small layout for the controls and panels of the user interface.
// A parent's aligned children are placed, whenever the parent is resized or
// an aligned child changes, in the order top, bottom, left, right, client,
// and within one kind in their creation order (the order of the parent's
// children): each docks to the side of the space the ones before it left
// and takes that space's full length; its thickness is its own. Hidden
// children take no space. A child that is not aligned keeps its distances
// to the edges it is anchored to, measured when it was last placed: anchored
// left and right it stretches, right only it moves, neither it keeps its
// centre. Works for any QWidget; the own controls forward their properties
// here.
class KAlignment {
 public:
  static constexpr int AnchorLeft = 1;
  static constexpr int AnchorTop = 2;
  static constexpr int AnchorRight = 4;
  static constexpr int AnchorBottom = 8;
  static constexpr int DefaultAnchors = AnchorLeft | AnchorTop;

  static void SetAlign(QWidget* control, KAlign align);
  static KAlign Align(const QWidget* control);
  static void SetAnchors(QWidget* control, int anchors);
  static int Anchors(const QWidget* control);
  static void SetMargins(QWidget* control, const KMargins& margins);
  static KMargins Margins(const QWidget* control);
  static void SetAlignWithMargins(QWidget* control, bool on);
  static bool AlignWithMargins(const QWidget* control);

  // Places the control and measures its anchor distances there.
  static void SetBounds(QWidget* control, int left, int top, int width, int height);

  // Lays the parent's children out now.
  static void Realign(QWidget* parent);
};
