/*
 * Draws the controls' pictures and cursors in code and returns them as a list sorted by id.
 * KPictureDrawings::All only records, for each id, the size, depth, transparency flag and a
 * function that paints the image when it is called. Button families combine a glyph function with
 * a State, which selects the plate and ink colours; bars are painted whole and cut into parts. The
 * paint functions run after All has returned, so they hold copies of what they need. Where a loop
 * walks a state array, the id is the first id plus the index, so the array's order is part of the
 * numbering.
 */
#include "ui/controls/kpicturedrawings.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

#include "ui/controls/kpictures.h"

// The pictures are drawn for the dark controls: glyphs in light grey,
// amber (the image buttons' hot caption colour) while hovered, pressed or
// down, dark grey while disabled, on plates a little lighter or darker than
// the ground they sit on. Pictures that their control makes transparent by a
// colour are drawn without antialiasing on that colour, so that no edge
// pixel is a blend of it.

namespace {

using Drawing = KPictureDrawings::Drawing;

enum class State { Normal, Hover, Pressed, Disabled, Down, DownHover, DownPressed };

// Splits 0xRRGGBB into its bytes: 0xFFC000 gives red 255, green 192, blue 0. Alpha stays at its
// default, opaque.
QColor Rgb(std::uint32_t rgb) {
  return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>(rgb & 0xFF));
}
// A class-library colour value (0x00BBGGRR).
QColor Bgr(std::uint32_t bgr) {
  // The low byte is red here, so 0xBA00FF gives red 255, green 0, blue 186. Passing such a value
  // to Rgb would swap red and blue, which matters for transparent colours that must match exactly.
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

// The glyph colour for a state. Pressed looks the same whether the button is down or not. One
// glyph compares its colour with the disabled ink to recognise that state, so the disabled ink
// must stay different from the others.
QColor Ink(State s) {
  switch (s) {
    case State::Normal:
      return Rgb(0xB4B4B4);
    case State::Hover:
      return Rgb(0xFFC000);
    case State::Pressed:
    case State::DownPressed:
      return Rgb(0xDEA700);
    case State::Disabled:
      return Rgb(0x5E5E5E);
    case State::Down:
      return Rgb(0xF0B000);
    case State::DownHover:
      return Rgb(0xFFD35A);
  }
  // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
  // when a new state lacks a colour.
  return Rgb(0xB4B4B4);
}

// Groups the three states of a button that is switched on; a plain Pressed is not among them, so
// callers that treat both alike test for it separately.
bool IsDown(State s) {
  return s == State::Down || s == State::DownHover || s == State::DownPressed;
}

// Ground colours (0xRRGGBB) of the places the pictures sit on.
constexpr std::uint32_t Ground = 0x454545;      // the controls
// The two notations name one colour: 0x5D6363 read as 0x00BBGGRR is red 63, green 63, blue 5D,
// which is 0x63635D here.
constexpr std::uint32_t ToolGround = 0x63635D;  // the tool strip, 0x5D6363
constexpr std::uint32_t KeyGround = 0x141414;   // the key strip

// The 32-bit format gives one QRgb per pixel, which Keyed relies on when it casts the scan lines.
QImage Canvas(int w, int h, QColor fill) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(fill);
  return image;
}

// A painter for a picture; smooth unless the picture is keyed.
struct Pen {
  QPainter p;
  Pen(QImage* image, bool smooth) : p(image) { p.setRenderHint(QPainter::Antialiasing, smooth); }
};

// A picture whose transparent parts are the key colour 0xFF00FF (its
// bottom-left pixel): the glyph is drawn smooth on a clear canvas, then
// every pixel it touched takes the glyph's colour whole, so that no pixel
// mixes with the key colour.
QImage Keyed(int w, int h, const std::function<void(QPainter&)>& draw) {
  QImage glyph(w, h, QImage::Format_ARGB32);
  glyph.fill(Qt::transparent);
  {
    // The block ends the painter before the glyph's rows are read below.
    Pen pen(&glyph, true);
    draw(pen.p);
  }
  QImage image = Canvas(w, h, Rgb(0xFF00FF));
  for (int y = 0; y < h; ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(glyph.constScanLine(y));
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // The format is not premultiplied, so the colour of a half-covered pixel is already the full
      // ink and only its alpha has to be raised: 0x80B4B4B4 becomes 0xFFB4B4B4. Pixels with alpha
      // below 64, about a quarter covered, keep the key colour; a lower limit would make the
      // strokes thicker, a higher one would break up thin lines.
      if (qAlpha(from[x]) >= 64) to[x] = from[x] | 0xFF000000u;
    }
  }
  // The transparent colour is taken from this pixel, so it is set again in case the glyph reached
  // the corner.
  image.setPixelColor(0, h - 1, Rgb(0xFF00FF));
  return image;
}

// A rounded plate of a button in its state.
void Plate(QPainter& p, QRectF r, State s, QColor ground) {
  // Factors are percentages of brightness: on the ground 0x454545, which is 69, lighter(118) gives
  // about 81 and darker(160) about 43. The plate therefore follows whatever ground it is given,
  // while the hover, pressed and down edges are fixed amber tones.
  QColor face = ground.lighter(118);
  QColor edge = ground.lighter(150);
  if (s == State::Hover) {
    face = ground.lighter(135);
    edge = Rgb(0xC89000);
  } else if (s == State::Pressed || s == State::DownPressed) {
    face = ground.darker(160);
    edge = Rgb(0xA07000);
  } else if (IsDown(s)) {
    // DownPressed also counts as down but was taken by the branch above, so only Down and
    // DownHover arrive here.
    face = ground.darker(175);
    edge = s == State::DownHover ? Rgb(0xFFC000) : Rgb(0x8A6A20);
  } else if (s == State::Disabled) {
    face = ground.lighter(105);
    edge = ground.lighter(118);
  }
  p.setPen(QPen(edge, 1));
  p.setBrush(face);
  // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp under
  // antialiasing and inside r.
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

// Sets up outline drawing and clears the brush, so a glyph that wants a filled shape must set its
// brush after this call, not before.
void Stroke(QPainter& p, QColor c, double width = 1.6) {
  p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
}

// Leaves the painter without a pen and with a solid brush; a caller that goes on with lines has to
// call Stroke again.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c, QColor color) {
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(QPolygonF({a, b, c}));
}

// An arrow head at the tip, pointing along the angle (radians).
void Head(QPainter& p, QPointF tip, double angle, double size, QColor c) {
  // With tip (10, 10), angle 0 and size 5, the base lies at x = 5 and its corners at y = 12.75 and
  // 7.25. As y grows downwards, a positive angle turns clockwise and -M_PI / 2 points up.
  const QPointF back(tip.x() - size * std::cos(angle), tip.y() - size * std::sin(angle));
  const QPointF side(-std::sin(angle) * size * 0.55, std::cos(angle) * size * 0.55);
  Triangle(p, tip, back + side, back - side, c);
}

void Arrow(QPainter& p, QPointF from, QPointF to, QColor c, double width = 1.6) {
  // The shaft stops 0.6 of the head length, 2.7 pixels, before the tip, so its round end stays
  // hidden under the head instead of blunting the point. The head keeps its size of 4.5 however
  // long the arrow is.
  const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
  const double head = 4.5;
  Stroke(p, c, width);
  p.drawLine(from,
             QPointF(to.x() - head * 0.6 * std::cos(angle), to.y() - head * 0.6 * std::sin(angle)));
  Head(p, to, angle, head, c);
}

// A unit box of a glyph: the picture's square centre area.
QRectF Box(int w, int h, double margin) {
  // The shorter side decides: a 30 x 30 button with margin 6 gives an 18-pixel square at (6, 6),
  // and a 24 x 22 one gives a 10-pixel square at (7, 6). Twice the margin must stay below the
  // shorter side, or the box has no positive size.
  const double side = std::min(w, h) - 2 * margin;
  return QRectF((w - side) / 2, (h - side) / 2, side, side);
}

void Cube(QPainter& p, QRectF b, QColor c, int face) {
  // A cube in oblique view; face 0 none, 1 front, 2 back, 3 right, 4 left,
  // 5 top, 6 bottom is drawn filled.
  const double d = b.width() * 0.3;
  // The front face is smaller than the box by the depth d, so that the back face, moved right and
  // up by d, still ends at the box's edges. In an 18-pixel box d is 5.4 and the front is 12.6
  // square.
  const QRectF front(b.left(), b.top() + d, b.width() - d, b.height() - d);
  const QPointF o(d, -d);
  QPolygonF frontFace({front.topLeft(), front.topRight(), front.bottomRight(), front.bottomLeft()});
  QPolygonF backFace = frontFace.translated(o);
  QPolygonF top({front.topLeft(), front.topRight(), front.topRight() + o, front.topLeft() + o});
  QPolygonF right(
      {front.topRight(), front.topRight() + o, front.bottomRight() + o, front.bottomRight()});
  QPolygonF left(
      {front.topLeft(), front.topLeft() + o, front.bottomLeft() + o, front.bottomLeft()});
  QPolygonF bottom(
      {front.bottomLeft(), front.bottomRight(), front.bottomRight() + o, front.bottomLeft() + o});
  // The empty first slot lets the face number serve as the index; it must lie between 0 and 6, and
  // 0 is never looked up.
  const QPolygonF* faces[] = {nullptr, &frontFace, &backFace, &right, &left, &top, &bottom};
  if (face > 0) {
    QColor fill = c;
    fill.setAlpha(150);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The translucent face goes down first, so the edges drawn afterwards stay clear on top of it.
    p.drawPolygon(*faces[face]);
  }
  Stroke(p, c, 1.2);
  // Only the front outline, three receding edges and the back's top and right edges are drawn; the
  // remaining three would lie behind the cube.
  p.drawPolygon(frontFace);
  p.drawLine(front.topLeft(), front.topLeft() + o);
  p.drawLine(front.topRight(), front.topRight() + o);
  p.drawLine(front.bottomRight(), front.bottomRight() + o);
  p.drawLine(front.topLeft() + o, front.topRight() + o);
  p.drawLine(front.topRight() + o, front.bottomRight() + o);
}

void Letter(QPainter& p, QRectF r, const QString& text, QColor c, int pixels, bool bold = true) {
  QFont font("DejaVu Sans");
  // A size in pixels keeps the letter in proportion to its picture whatever the screen's
  // resolution; setPointSize would vary with it.
  font.setPixelSize(pixels);
  font.setBold(bold);
  p.setFont(font);
  p.setPen(c);
  p.drawText(r, Qt::AlignCenter, text);
}

// ---- glyphs of the tool, page and strip buttons, in a square box ----

using Glyph = void (*)(QPainter&, QRectF, QColor);

void GlyphSelect(QPainter& p, QRectF b, QColor c) {
  const double x = b.left() + b.width() * 0.25;
  const double y = b.top() + b.height() * 0.1;
  // The pointer is laid out on a 20-unit grid. In an 18-pixel box a unit is 0.9 pixels; the lowest
  // point, 17 units under a start at 10 % of the height, reaches 95 % and so stays inside the box.
  const double s = b.height() / 20.0;
  QPolygonF arrow({QPointF(x, y), QPointF(x, y + 15 * s), QPointF(x + 4 * s, y + 11.5 * s),
                   QPointF(x + 6.5 * s, y + 17 * s), QPointF(x + 9 * s, y + 16 * s),
                   QPointF(x + 6.5 * s, y + 10.5 * s), QPointF(x + 11 * s, y + 10.5 * s)});
  p.setPen(QPen(c.darker(250), 1));
  p.setBrush(c);
  p.drawPolygon(arrow);
}

void GlyphMove(QPainter& p, QRectF b, QColor c) {
  const QPointF m = b.center();
  const double r = b.width() / 2;
  // Four arrows start at the centre and their tips end on the box's edges, so the shafts join into
  // a cross.
  Arrow(p, m, QPointF(m.x(), m.y() - r), c);
  Arrow(p, m, QPointF(m.x(), m.y() + r), c);
  Arrow(p, m, QPointF(m.x() - r, m.y()), c);
  Arrow(p, m, QPointF(m.x() + r, m.y()), c);
}

void GlyphRotate(QPainter& p, QRectF b, QColor c) {
  const QRectF r =
      b.adjusted(b.width() * 0.12, b.width() * 0.12, -b.width() * 0.12, -b.width() * 0.12);
  Stroke(p, c, 1.8);
  // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
  // starts at 60 degrees and covers 280, leaving an 80-degree opening at the right.
  p.drawArc(r, 60 * 16, 280 * 16);
  const double a = 60 * M_PI / 180;
  // The arc's starting point again, in radians. The sine is subtracted because arc angles run
  // upwards while y grows downwards; changing the start angle above means changing it here too.
  const QPointF tip(r.center().x() + r.width() / 2 * std::cos(a),
                    r.center().y() - r.height() / 2 * std::sin(a));
  Head(p, tip + QPointF(-1.5, -2.5), -M_PI / 6 + M_PI, 5, c);
}

void GlyphScale(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c, 1.3);
  // The small square fills 55 % of the box from the lower left corner, and the arrow starts at its
  // upper right corner and runs towards the corner of the large square.
  p.drawRect(QRectF(b.left(), b.top() + b.height() * 0.45, b.width() * 0.55, b.height() * 0.55));
  p.drawRect(QRectF(b.left(), b.top(), b.width(), b.height()));
  Arrow(p, QPointF(b.left() + b.width() * 0.45, b.top() + b.height() * 0.55),
        QPointF(b.right() - 2, b.top() + 2), c);
}

void GlyphSnap(QPainter& p, QRectF b, QColor c) {
  const QRectF r =
      b.adjusted(b.width() * 0.1, b.width() * 0.05, -b.width() * 0.1, -b.width() * 0.3);
  Stroke(p, c, 3.2);
  QPainterPath u;
  u.moveTo(r.left(), r.bottom());
  u.lineTo(r.left(), r.top() + r.width() / 2);
  // The half circle starts at the left at 180 degrees, and the negative sweep takes it over the
  // top to the right leg. It begins where the left leg's line ends; other heights would make arcTo
  // add a connecting line.
  u.arcTo(QRectF(r.left(), r.top(), r.width(), r.width()), 180, -180);
  u.lineTo(r.right(), r.bottom());
  p.drawPath(u);
  p.setPen(Qt::NoPen);
  p.setBrush(Rgb(0xE0E0E0));
  // The tips are as wide as the 3.2-pixel stroke and centred on the legs, so they continue them in
  // light grey.
  p.drawRect(QRectF(r.left() - 1.6, r.bottom(), 3.2, b.height() * 0.22));
  p.drawRect(QRectF(r.right() - 1.6, r.bottom(), 3.2, b.height() * 0.22));
}

void GlyphPivot(QPainter& p, QRectF b, QColor c) {
  const QPointF m = b.center();
  Stroke(p, c, 1.4);
  p.drawEllipse(m, b.width() * 0.32, b.width() * 0.32);
  p.drawLine(QPointF(m.x(), b.top()), QPointF(m.x(), b.bottom()));
  p.drawLine(QPointF(b.left(), m.y()), QPointF(b.right(), m.y()));
  // The brush is set only now, because the circle above has to stay an outline while the centre
  // dot is filled.
  p.setBrush(c);
  p.drawEllipse(m, 2.2, 2.2);
}

void GlyphMoveView(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c.darker(130), 1);
  p.drawRect(b);
  // The four arrows are reused inside a dimmer frame, 3 pixels in, so that their heads do not
  // touch it.
  GlyphMove(p, b.adjusted(3, 3, -3, -3), c);
}

void GlyphRotateView(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c, 1.4);
  p.drawEllipse(b.center(), b.width() * 0.2, b.width() * 0.2);
  // The arc leaves 40 degrees open around three o'clock, and the head below sits in that gap
  // pointing up. Taking a quarter off the top and bottom flattens the circle into an orbit.
  p.drawArc(b.adjusted(0, b.height() * 0.25, 0, -b.height() * 0.25), 20 * 16, 320 * 16);
  Head(p, QPointF(b.right() - 0.5, b.center().y() - 2), -M_PI / 2, 5, c);
}

void GlyphScaleView(QPainter& p, QRectF b, QColor c) {
  const QRectF lens(b.left(), b.top(), b.width() * 0.66, b.height() * 0.66);
  Stroke(p, c, 1.8);
  p.drawEllipse(lens);
  Stroke(p, c, 3);
  // The handle starts 0.36 of the lens's width across and down from its centre, about 0.51 along
  // the diagonal, which is just at the rim, so it does not cross the glass.
  p.drawLine(lens.center() + QPointF(lens.width() * 0.36, lens.height() * 0.36), b.bottomRight());
  Stroke(p, c, 1.4);
  p.drawLine(lens.center() - QPointF(4, 0), lens.center() + QPointF(4, 0));
  p.drawLine(lens.center() - QPointF(0, 4), lens.center() + QPointF(0, 4));
}

void GlyphFourViews(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c, 1.3);
  const double h = b.width() / 2;
  for (int i = 0; i < 4; ++i) {
    // The remainder selects the column and the quotient the row, so i = 3 is the lower right cell.
    // Each square is 1 pixel smaller than its cell on every side, which leaves a 2-pixel gap
    // between neighbours.
    p.drawRect(QRectF(b.left() + (i % 2) * h + 1, b.top() + (i / 2) * h + 1, h - 2, h - 2));
  }
}

void GlyphPerspective(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c, 1.2);
  const QPointF v(b.center().x(), b.top());
  QPolygonF base({QPointF(b.left(), b.bottom()), QPointF(b.right(), b.bottom()),
                  QPointF(b.right() - b.width() * 0.2, b.center().y()),
                  QPointF(b.left() + b.width() * 0.2, b.center().y())});
  p.drawPolygon(base);
  for (const QPointF& q : base) {
    // The corners' lines run halfway towards a common point at the middle of the top edge, which
    // gives the floor its perspective.
    p.drawLine(q, QPointF(v.x() + (q.x() - v.x()) * 0.5, v.y() + (q.y() - v.y()) * 0.5));
  }
  Letter(p, QRectF(b.left(), b.top() + b.height() * 0.45, b.width(), b.height() * 0.55), "P", c, 9);
}

void GlyphCamera(QPainter& p, QRectF b, QColor c) {
  const QRectF body(b.left(), b.top() + b.height() * 0.3, b.width() * 0.68, b.height() * 0.5);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(body, 2, 2);
  // The lens is a triangle whose point touches the body's right side at half height and whose base
  // lies on the box's edge.
  p.drawPolygon(QPolygonF({QPointF(body.right(), body.center().y()), QPointF(b.right(), body.top()),
                           QPointF(b.right(), body.bottom())}));
  p.drawEllipse(QRectF(b.left() + 1, b.top(), b.width() * 0.3, b.height() * 0.3));
  p.drawEllipse(QRectF(b.left() + b.width() * 0.34, b.top(), b.width() * 0.3, b.height() * 0.3));
}

// The face and letters are template arguments because a Glyph is a plain function pointer and
// cannot carry captured values; each instantiation is a function of its own that fits in the tool
// table. L2 = 0 means there is one letter.
template <int Face, char L, char L2 = 0>
void GlyphView(QPainter& p, QRectF b, QColor c) {
  Cube(p, b.adjusted(0, 0, 0, -b.height() * 0.05), c, Face);
  QString text = QString(QChar(L));
  if constexpr (L2 != 0) {
    text += QChar(L2);
  }
  // The letter is centred on the front face rather than on the whole cube. It is near white over
  // the filled faces 1, 3 and 6, and two letters are set a pixel smaller so that they fit.
  Letter(p, QRectF(b.left(), b.top() + b.height() * 0.25, b.width() * 0.72, b.height() * 0.75),
         text, Face == 1 || Face == 3 || Face == 6 ? Rgb(0xF4F4F4) : c, L2 != 0 ? 7 : 8);
}

// A dark line beside a light one reads as a groove. The colours are fixed and the ink parameter is
// ignored, so a caller may pass an empty QColor.
void GlyphSeparator(QPainter& p, QRectF b, QColor) {
  p.setPen(QPen(Rgb(0x3C3C3A), 1));
  p.drawLine(QPointF(b.center().x() - 0.5, b.top()), QPointF(b.center().x() - 0.5, b.bottom()));
  p.setPen(QPen(Rgb(0x808078), 1));
  p.drawLine(QPointF(b.center().x() + 0.5, b.top()), QPointF(b.center().x() + 0.5, b.bottom()));
}

void GlyphKey(QPainter& p, QRectF b, QColor c) {
  // A keyframe diamond.
  const QPointF m = b.center();
  // The radius of 0.42 leaves a little room for the dark outline inside the box.
  const double r = b.width() * 0.42;
  p.setPen(QPen(c.darker(200), 1));
  p.setBrush(c);
  p.drawPolygon(QPolygonF({QPointF(m.x(), m.y() - r), QPointF(m.x() + r, m.y()),
                           QPointF(m.x(), m.y() + r), QPointF(m.x() - r, m.y())}));
}

void GlyphSetKey(QPainter& p, QRectF b, QColor c) {
  // The diamond takes the upper left 70 % of the box, and the plus sign is drawn in the corner
  // this leaves free.
  GlyphKey(p, b.adjusted(0, 0, -b.width() * 0.3, -b.width() * 0.3), c);
  Stroke(p, c, 2);
  const QPointF m(b.right() - b.width() * 0.18, b.bottom() - b.width() * 0.18);
  p.drawLine(m - QPointF(4, 0), m + QPointF(4, 0));
  p.drawLine(m - QPointF(0, 4), m + QPointF(0, 4));
}

void Dots(QPainter& p, const std::vector<QPointF>& points, QColor c) {
  p.setPen(QPen(c.darker(200), 1));
  p.setBrush(c);
  for (const QPointF& q : points) {
    // The points are centres: a dot at (10, 10) covers 8 to 12 both ways, plus its outline.
    p.drawRect(QRectF(q.x() - 2, q.y() - 2, 4, 4));
  }
}

void GlyphAddPoints(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c.darker(140), 1.2);
  p.drawLine(b.bottomLeft(), QPointF(b.center().x(), b.center().y()));
  // The dots come after the line so that they cover its ends.
  Dots(p, {b.bottomLeft() + QPointF(2, -2), b.center()}, c);
  Stroke(p, c, 2);
  const QPointF m(b.right() - 4, b.top() + 4);
  p.drawLine(m - QPointF(4, 0), m + QPointF(4, 0));
  p.drawLine(m - QPointF(0, 4), m + QPointF(0, 4));
}

void GlyphSelectPoints(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c, 1);
  // Stroke was called for its empty brush; its pen is replaced here by a dotted one for the
  // selection frame.
  p.setPen(QPen(c, 1, Qt::DotLine));
  p.drawRect(b.adjusted(0, 0, -b.width() * 0.3, -b.height() * 0.3));
  Dots(p, {b.topLeft() + QPointF(5, 5), b.topLeft() + QPointF(b.width() * 0.45, b.height() * 0.4)},
       c);
  GlyphSelect(p, b.adjusted(b.width() * 0.35, b.height() * 0.35, 0, 0), c);
}

void GlyphScalePoints(QPainter& p, QRectF b, QColor c) {
  const QPointF m = b.center();
  Dots(p,
       {m + QPointF(-b.width() * 0.38, -b.width() * 0.38),
        m + QPointF(b.width() * 0.38, b.width() * 0.38)},
       c);
  // Both arrows start a pixel off the centre and point outwards to the two dots, stopping at 0.2
  // of the width while the dots sit at 0.38.
  Arrow(p, m + QPointF(-1, -1), m + QPointF(-b.width() * 0.2, -b.width() * 0.2), c, 1.3);
  Arrow(p, m + QPointF(1, 1), m + QPointF(b.width() * 0.2, b.width() * 0.2), c, 1.3);
}

void GlyphRotatePoints(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c.darker(140), 1.2);
  p.drawArc(b.adjusted(3, 3, -3, -3), 30 * 16, 200 * 16);
  Dots(p,
       {b.center() + QPointF(b.width() * 0.3, -b.width() * 0.17),
        b.center() + QPointF(-b.width() * 0.34, b.width() * 0.1)},
       c);
  Head(p, b.center() + QPointF(b.width() * 0.3, -b.width() * 0.17), -M_PI / 3, 5, c);
}

void GlyphDelete(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c, 2.2);
  const QRectF r =
      b.adjusted(b.width() * 0.18, b.width() * 0.18, -b.width() * 0.18, -b.width() * 0.18);
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
}

void GlyphPlus(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c, 2.2);
  const QPointF m = b.center();
  const double r = b.width() * 0.34;
  p.drawLine(QPointF(m.x() - r, m.y()), QPointF(m.x() + r, m.y()));
  p.drawLine(QPointF(m.x(), m.y() - r), QPointF(m.x(), m.y() + r));
}

void GlyphClone(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c, 1.3);
  const double s = b.width() * 0.62;
  p.drawRect(QRectF(b.left(), b.top(), s, s));
  // The second square is filled and drawn last, so it hides the corner of the first one it
  // overlaps. Both are 62 % of the box wide, which makes the overlap 24 %.
  p.setBrush(c.darker(160));
  p.drawRect(QRectF(b.right() - s, b.bottom() - s, s, s));
}

void GlyphGroup(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c, 1.2);
  p.drawRect(QRectF(b.left() + 3, b.top() + 3, 5, 5));
  p.drawRect(QRectF(b.right() - 8, b.bottom() - 8, 5, 5));
  // Only the pen changes to dashes; the empty brush from Stroke remains, so the frame does not
  // paint over the two squares inside it.
  p.setPen(QPen(c, 1.2, Qt::DashLine));
  p.drawRect(b.adjusted(0.5, 0.5, -0.5, -0.5));
}

void GlyphUngroup(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c, 1.2);
  p.drawRect(QRectF(b.left(), b.top(), 6, 6));
  p.drawRect(QRectF(b.right() - 6, b.bottom() - 6, 6, 6));
  Arrow(p, b.center(), b.topLeft() + QPointF(8, 8), c, 1.2);
  Arrow(p, b.center(), b.bottomRight() - QPointF(8, 8), c, 1.2);
}

void GlyphModifyGroup(QPainter& p, QRectF b, QColor c) {
  p.setPen(QPen(c, 1.2, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawRect(b.adjusted(0.5, 0.5, -b.width() * 0.3, -b.width() * 0.3));
  Stroke(p, c, 2.4);
  p.drawLine(b.bottomLeft() + QPointF(b.width() * 0.35, -1),
             b.topRight() + QPointF(-1, b.width() * 0.35));
}

void GlyphPlane(QPainter& p, QRectF b, QColor c) {
  QPolygonF plane({QPointF(b.left(), b.bottom() - b.height() * 0.2),
                   QPointF(b.left() + b.width() * 0.3, b.top() + b.height() * 0.35),
                   QPointF(b.right(), b.top() + b.height() * 0.35),
                   QPointF(b.right() - b.width() * 0.3, b.bottom() - b.height() * 0.2)});
  p.setPen(QPen(c, 1.4));
  QColor fill = c;
  // The translucent fill lets the button's plate show through while the outline keeps the full
  // ink.
  fill.setAlpha(90);
  p.setBrush(fill);
  p.drawPolygon(plane);
}

void GlyphTexturedPlane(QPainter& p, QRectF b, QColor c) {
  GlyphPlane(p, b, c);
  p.setPen(QPen(c.darker(150), 1));
  for (int i = 1; i < 3; ++i) {
    const double t = i / 3.0;
    p.drawLine(QPointF(b.left() + b.width() * 0.3 * (1 - t) + 0,
                       b.bottom() - b.height() * 0.2 - (b.height() * 0.45) * t),
               QPointF(b.right() - b.width() * 0.3 * t,
                       b.bottom() - b.height() * 0.2 - (b.height() * 0.45) * t));
    // The plane's lower edge is 0.7 of the box wide and is divided into thirds. The upper end of
    // the line is shifted by 0.3 of the width, like the plane's slanted sides, so the lines run
    // parallel to them.
    const double x = b.left() + b.width() * 0.7 * t;
    p.drawLine(QPointF(x, b.bottom() - b.height() * 0.2),
               QPointF(x + b.width() * 0.3, b.top() + b.height() * 0.35));
  }
}

void GlyphBox(QPainter& p, QRectF b, QColor c) { Cube(p, b, c, 5); }

void GlyphSphere(QPainter& p, QRectF b, QColor c) {
  // The gradient's centre lies up and left of the middle, which puts the highlight there and the
  // darkest tone at the lower right.
  QRadialGradient g(b.center() - QPointF(b.width() * 0.15, b.width() * 0.15), b.width() * 0.6);
  g.setColorAt(0, c.lighter(140));
  g.setColorAt(1, c.darker(220));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(b);
}

void GlyphExtrudedSphere(QPainter& p, QRectF b, QColor c) {
  GlyphSphere(p, b.adjusted(0, 0, 0, -b.height() * 0.3), c);
  p.setPen(QPen(c, 1.4));
  p.setBrush(Qt::NoBrush);
  p.drawArc(b.adjusted(0, b.height() * 0.3, 0, 0), 180 * 16, 180 * 16);
  p.drawLine(QPointF(b.left(), b.center().y() - b.height() * 0.15 + b.height() * 0.15),
             QPointF(b.left(), b.center().y() + b.height() * 0.15));
  p.drawLine(QPointF(b.right(), b.center().y()),
             QPointF(b.right(), b.center().y() + b.height() * 0.15));
}

void GlyphTorus(QPainter& p, QRectF b, QColor c) {
  const QRectF outer = b.adjusted(0, b.height() * 0.2, 0, -b.height() * 0.2);
  QPainterPath ring;
  ring.addEllipse(outer);
  ring.addEllipse(outer.adjusted(outer.width() * 0.3, outer.height() * 0.32, -outer.width() * 0.3,
                                 -outer.height() * 0.32));
  // With the odd-even rule the inner ellipse counts as outside, so the plate shows through the
  // hole instead of being painted over. The hole is 40 % of the ring's width and 36 % of its
  // height.
  ring.setFillRule(Qt::OddEvenFill);
  p.setPen(QPen(c.darker(150), 1));
  p.setBrush(c.darker(115));
  p.drawPath(ring);
}

void GlyphCylinder(QPainter& p, QRectF b, QColor c) {
  const double e = b.height() * 0.25;
  p.setPen(QPen(c.darker(150), 1));
  p.setBrush(c.darker(130));
  // The body ends at the centres of the two ellipses, hence e / 2 at the top and a height shorter
  // by e. The order matters: the ellipses painted afterwards cover the body's straight ends, and
  // the top one takes the brighter ink.
  p.drawRect(QRectF(b.left() + b.width() * 0.15, b.top() + e / 2, b.width() * 0.7, b.height() - e));
  p.drawEllipse(QRectF(b.left() + b.width() * 0.15, b.bottom() - e, b.width() * 0.7, e));
  p.setBrush(c);
  p.drawEllipse(QRectF(b.left() + b.width() * 0.15, b.top(), b.width() * 0.7, e));
}

void GlyphArrowShape(QPainter& p, QRectF b, QColor c) {
  const double y = b.center().y();
  const double t = b.height() * 0.14;
  // The shaft reaches t to either side of the middle and the head 3 * t, which is 0.42 of the
  // height, so the arrow stays inside the box.
  QPolygonF arrow({QPointF(b.left(), y - t), QPointF(b.center().x(), y - t),
                   QPointF(b.center().x(), y - 3 * t), QPointF(b.right(), y),
                   QPointF(b.center().x(), y + 3 * t), QPointF(b.center().x(), y + t),
                   QPointF(b.left(), y + t)});
  p.setPen(QPen(c.darker(150), 1));
  p.setBrush(c);
  p.drawPolygon(arrow);
}

void GlyphText(QPainter& p, QRectF b, QColor c) {
  Letter(p, b, "T", c, static_cast<int>(b.height() * 0.95), true);
}

void GlyphGear(QPainter& p, QRectF b, QColor c) {
  QPainterPath gear;
  const QPointF m = b.center();
  const double r1 = b.width() * 0.5;
  const double r0 = b.width() * 0.36;
  const int teeth = 10;
  for (int i = 0; i < teeth * 4; ++i) {
    const double a = i * M_PI * 2 / (teeth * 4);
    // Four points make a tooth, 9 degrees apart: those with remainder 1 and 2 lie on the outer
    // radius, 0 and 3 on the inner one. The 40 points give ten teeth of 36 degrees each.
    const double r = (i % 4 == 1 || i % 4 == 2) ? r1 : r0;
    const QPointF q(m.x() + r * std::cos(a), m.y() + r * std::sin(a));
    if (i == 0) {
      gear.moveTo(q);
    } else {
      gear.lineTo(q);
    }
  }
  gear.closeSubpath();
  // The hub is a second closed shape; the odd-even rule set next turns it into a hole.
  gear.addEllipse(m, r0 * 0.4, r0 * 0.4);
  gear.setFillRule(Qt::OddEvenFill);
  p.setPen(QPen(c.darker(150), 1));
  p.setBrush(c);
  p.drawPath(gear);
}

void GlyphExtrudeLinear(QPainter& p, QRectF b, QColor c) {
  QPolygonF profile({QPointF(b.left(), b.bottom()),
                     QPointF(b.left() + b.width() * 0.2, b.top() + b.height() * 0.45),
                     QPointF(b.left() + b.width() * 0.45, b.bottom() - b.height() * 0.1)});
  Stroke(p, c, 1.4);
  p.drawPolyline(profile);
  // The same profile is drawn again, moved right and up, and the loop joins each of its three
  // points to its copy.
  p.drawPolyline(profile.translated(b.width() * 0.5, -b.height() * 0.4));
  for (const QPointF& q : profile) {
    p.drawLine(q, q + QPointF(b.width() * 0.5, -b.height() * 0.4));
  }
}

void GlyphExtrudeRadial(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c, 1.4);
  p.drawEllipse(QRectF(b.left(), b.top(), b.width(), b.height() * 0.3));
  p.drawEllipse(QRectF(b.left() + b.width() * 0.2, b.bottom() - b.height() * 0.25, b.width() * 0.6,
                       b.height() * 0.25));
  p.drawLine(QPointF(b.left(), b.top() + b.height() * 0.15),
             QPointF(b.left() + b.width() * 0.2, b.bottom() - b.height() * 0.125));
  p.drawLine(QPointF(b.right(), b.top() + b.height() * 0.15),
             QPointF(b.right() - b.width() * 0.2, b.bottom() - b.height() * 0.125));
  Head(p, QPointF(b.center().x() + 3, b.top() + b.height() * 0.3), 0, 5, c);
}

void GlyphImport(QPainter& p, QRectF b, QColor c) {
  Stroke(p, c, 1.4);
  QPolygonF tray({QPointF(b.left(), b.center().y()), QPointF(b.left(), b.bottom()),
                  QPointF(b.right(), b.bottom()), QPointF(b.right(), b.center().y())});
  // A polyline stays open, so the tray has no top edge and the arrow can drop into it.
  p.drawPolyline(tray);
  Arrow(p, QPointF(b.center().x(), b.top()),
        QPointF(b.center().x(), b.bottom() - b.height() * 0.15), c, 2.4);
}

void GlyphFreeCamera(QPainter& p, QRectF b, QColor c) {
  GlyphCamera(p, b.adjusted(0, b.height() * 0.1, 0, -b.height() * 0.1), c);
}

void GlyphTargetCamera(QPainter& p, QRectF b, QColor c) {
  GlyphCamera(p, QRectF(b.left(), b.top(), b.width() * 0.6, b.height() * 0.6), c);
  Stroke(p, c, 1);
  // Replaces the pen for the dashed sight line only; Stroke is called again before the target
  // circle, which needs a solid one.
  p.setPen(QPen(c, 1, Qt::DashLine));
  p.drawLine(QPointF(b.left() + b.width() * 0.6, b.top() + b.height() * 0.35),
             b.bottomRight() - QPointF(4, 4));
  Stroke(p, c, 1.3);
  p.drawEllipse(b.bottomRight() - QPointF(4, 4), 3.5, 3.5);
}

void GlyphPhotoCamera(QPainter& p, QRectF b, QColor c) {
  const QRectF body(b.left(), b.top() + b.height() * 0.25, b.width(), b.height() * 0.6);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(body, 3, 3);
  p.drawRect(QRectF(b.left() + b.width() * 0.3, b.top() + b.height() * 0.12, b.width() * 0.35,
                    b.height() * 0.15));
  p.setBrush(c.darker(250));
  // The lens is painted last, in a much darker ink, over the body that was filled before.
  p.drawEllipse(body.center(), body.height() * 0.32, body.height() * 0.32);
}

void GlyphPresentationCamera(QPainter& p, QRectF b, QColor c) {
  GlyphCamera(p,
              QRectF(b.left() + b.width() * 0.2, b.top() + b.height() * 0.2, b.width() * 0.6,
                     b.height() * 0.6),
              c);
  Stroke(p, c, 1.3);
  p.drawArc(b, 200 * 16, 140 * 16);
  Head(p, QPointF(b.right() - 3, b.center().y() + b.height() * 0.28), -M_PI / 4, 5, c);
}

void GlyphPointLight(QPainter& p, QRectF b, QColor c) {
  const QPointF m = b.center();
  Stroke(p, c, 1.5);
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    // Eight rays, 45 degrees apart, run from 0.3 to 0.48 of the width, leaving a gap around the
    // filled bulb of radius 0.2.
    p.drawLine(
        QPointF(m.x() + b.width() * 0.3 * std::cos(a), m.y() + b.width() * 0.3 * std::sin(a)),
        QPointF(m.x() + b.width() * 0.48 * std::cos(a), m.y() + b.width() * 0.48 * std::sin(a)));
  }
  p.setBrush(c);
  p.drawEllipse(m, b.width() * 0.2, b.width() * 0.2);
}

void GlyphDirectionalLight(QPainter& p, QRectF b, QColor c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QRectF(b.left(), b.top(), b.width() * 0.35, b.width() * 0.35));
  for (int i = 0; i < 3; ++i) {
    const double o = i * b.width() * 0.22;
    Arrow(p, QPointF(b.left() + b.width() * 0.3 + o, b.top() + b.height() * 0.15),
          QPointF(b.left() + b.width() * 0.3 + o - b.width() * 0.05 + b.width() * 0.15, b.bottom()),
          c, 1.4);
  }
}

// Playback glyphs: bars and triangles.
void Play(QPainter& p, QRectF b, QColor c, bool forward, int triangles, bool bar, bool slow) {
  // The bar counts as half a triangle. For an 8-pixel box, two triangles and a bar, w is 8 / 2.5 =
  // 3.2; playing forward the triangles start at 0 and 3.2 and the bar at 6.4.
  const double w = b.width() / (triangles + (bar ? 0.5 : 0));
  double x = forward ? b.left() : b.right();
  const double dir = forward ? 1 : -1;
  if (bar && !forward) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(b.left(), b.top(), 2, b.height()));
    // Backward triangles are built from their right-hand base towards the left, so x starts at the
    // far end: in the same 8-pixel box 2 + 6.4 = 8.4, and the last tip lands at 2, against the
    // bar.
    x = b.left() + 2 + w * triangles;
  }
  for (int i = 0; i < triangles; ++i) {
    const double x0 = forward ? x + i * w : x - i * w;
    QColor fill = c;
    if (slow) {
      // The first triangle keeps the full ink and the following one fades, which tells the slow
      // buttons from the others.
      fill.setAlpha(i == 0 ? 255 : 120);
    }
    Triangle(p, QPointF(x0, b.top()), QPointF(x0, b.bottom()),
             QPointF(x0 + dir * w, b.center().y()), fill);
  }
  if (bar && forward) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(b.left() + w * triangles, b.top(), 2, b.height()));
  }
}

void GlyphFirst(QPainter& p, QRectF b, QColor c) {
  Play(p, b.adjusted(1, 0, -1, 0), c, false, 2, true, false);
}
void GlyphSlowBackward(QPainter& p, QRectF b, QColor c) { Play(p, b, c, false, 2, false, true); }
void GlyphBackward(QPainter& p, QRectF b, QColor c) {
  // A quarter is taken off at each side, so the single triangle is half the box wide.
  Play(p, b.adjusted(b.width() * 0.25, 0, -b.width() * 0.25, 0), c, false, 1, false, false);
}
void GlyphStop(QPainter& p, QRectF b, QColor c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRect(
      b.adjusted(b.width() * 0.15, b.height() * 0.15, -b.width() * 0.15, -b.height() * 0.15));
}
void GlyphForward(QPainter& p, QRectF b, QColor c) {
  Play(p, b.adjusted(b.width() * 0.25, 0, -b.width() * 0.25, 0), c, true, 1, false, false);
}
void GlyphSlowForward(QPainter& p, QRectF b, QColor c) { Play(p, b, c, true, 2, false, true); }
void GlyphLast(QPainter& p, QRectF b, QColor c) {
  Play(p, b.adjusted(1, 0, -1, 0), c, true, 2, true, false);
}

// ---- families of pictures ----

void Add(std::vector<Drawing>& all, int id, int w, int h, std::function<QImage()> draw,
         int depth = 24, bool bottomLeft = false) {
  // Only records the picture. Width and height are stated apart from the image, so they have to
  // agree with what the draw function returns.
  Drawing d;
  d.id = id;
  d.width = w;
  d.height = h;
  d.depth = depth;
  d.bottomLeftTransparent = bottomLeft;
  d.draw = std::move(draw);
  all.push_back(std::move(d));
}

// A button picture: a plate on the ground with the glyph, in a state.
void AddButton(std::vector<Drawing>& all, int id, int w, int h, std::uint32_t ground, Glyph glyph,
               State s, double margin) {
  // Everything is captured by copy, as the function runs long after these parameters are gone.
  Add(all, id, w, h, [=] {
    QImage image = Canvas(w, h, Rgb(ground));
    Pen pen(&image, true);
    Plate(pen.p, QRectF(0, 0, w, h), s, Rgb(ground));
    const QRectF b = Box(w, h, margin);
    // In the pressed and down states the glyph moves half a pixel right and down, so it seems to
    // sink with its plate.
    glyph(pen.p, IsDown(s) || s == State::Pressed ? b.translated(0.5, 0.5) : b, Ink(s));
    return image;
  });
}

// A picture made by slicing a wider one: columns [x, x + w) of a drawing
// fullWidth wide.
void AddSlice(std::vector<Drawing>& all, int id, int x, int w, int h, int fullWidth,
              std::function<void(QPainter&, int, int)> draw) {
  Add(all, id, w, h, [=] {
    // Each slice paints the full bar again and keeps only its own columns, so parts cut from the
    // same drawing fit together without seams.
    QImage full = Canvas(fullWidth, h, Qt::black);
    {
      QPainter p(&full);
      // Antialiasing starts off because some bars are painted on a transparent colour that must
      // not blend into the edges; a draw function on an opaque ground may turn it on.
      p.setRenderHint(QPainter::Antialiasing, false);
      draw(p, fullWidth, h);
    }
    // The painter has ended with the block above, so the copy sees the finished bar.
    return full.copy(x, 0, w, h);
  });
}

// The three parts (left cap, 1-pixel middle, right part) of a bar drawn
// across the whole width.
void AddThreeParts(std::vector<Drawing>& all, int left, int middle, int right, int leftW,
                   int rightW, int h, std::function<void(QPainter&, int, int)> draw) {
  // With caps of 8 and 7 the bar is 16 wide: columns 0 to 7 are the left cap, 8 the middle and 9
  // to 15 the right part. Column leftW is the one to be repeated, so a drawing should show nothing
  // there that must not recur along the bar.
  const int full = leftW + 1 + rightW;
  AddSlice(all, left, 0, leftW, h, full, draw);
  AddSlice(all, middle, leftW, 1, h, full, draw);
  AddSlice(all, right, leftW + 1, rightW, h, full, draw);
}

// Scroll bar parts. Along is the bar's direction; pictures of the vertical
// bar are those of the horizontal one turned.
QImage Turn(const QImage& image, bool vertical) {
  if (!vertical) {
    return image;
  }
  // The matrix swaps x and y: a 15 x 16 picture becomes 16 x 15, the left arrow points up and the
  // top edge becomes the left one. A rotation would put the light edge on the other side for one
  // of the directions.
  return image.transformed(QTransform(0, 1, 1, 0, 0, 0));  // transpose
}

// Takes 19 ids from base on: the track at 0, decrement arrows at 1 to 3, increment at 4 to 6,
// thumb body at 7 to 9, start caps at 10 to 12, end caps at 13 to 15 and grips at 16 to 18, with
// normal, hover and pressed in each group of three. Bases must be at least 19 apart.
void AddScrollBar(std::vector<Drawing>& all, int base, bool vertical) {
  const QColor track = Rgb(0x2F2F2F);
  auto add = [&](int id, int along, std::function<void(QPainter&, int, int)> draw) {
    // The recorded size is swapped for the vertical bar to match the image Turn returns; the draw
    // functions themselves work on the horizontal bar.
    Add(all, id, vertical ? 16 : along, vertical ? along : 16, [=] {
      QImage image = Canvas(along, 16, Rgb(Ground));
      {
        QPainter p(&image);
        // One-pixel strips are made of whole pixels and need no smoothing; the arrows do, for
        // their slanted edges.
        p.setRenderHint(QPainter::Antialiasing, along > 2);
        draw(p, along, 16);
      }
      return Turn(image, vertical);
    });
  };
  // Track.
  add(base, 1, [track](QPainter& p, int, int h) {
    p.fillRect(0, 0, 1, h, track);
    p.fillRect(0, 0, 1, 1, Rgb(0x262626));
    p.fillRect(0, h - 1, 1, 1, Rgb(0x3A3A3A));
  });
  const State states[] = {State::Normal, State::Hover, State::Pressed};
  for (int i = 0; i < 3; ++i) {
    const State s = states[i];
    const QColor ink = Ink(s);
    // Decrement and increment arrows, 15 along.
    for (int k = 0; k < 2; ++k) {
      add(base + 1 + k * 3 + i, 15, [s, ink, k, track](QPainter& p, int w, int h) {
        p.fillRect(0, 0, w, h, track);
        Plate(p, QRectF(0, 1, w, h - 2), s == State::Pressed ? State::Pressed : s, Rgb(Ground));
        const double c = h / 2.0;
        if (k == 0) {
          // The tip points to lower coordinates for k = 0 and the other way for k = 1; both
          // triangles are 5 long and 8 across, centred on the bar.
          Triangle(p, QPointF(4.5, c), QPointF(9.5, c - 4), QPointF(9.5, c + 4), ink);
        } else {
          Triangle(p, QPointF(10.5, c), QPointF(5.5, c - 4), QPointF(5.5, c + 4), ink);
        }
      });
    }
    const QColor face = s == State::Normal  ? Rgb(0x6A6A6A)
                        : s == State::Hover ? Rgb(0x7E7E7E)
                                            : Rgb(0x8C7440);
    const QColor rim = s == State::Normal  ? Rgb(0x585858)
                       : s == State::Hover ? Rgb(0x6A6A6A)
                                           : Rgb(0xB08A30);
    // Thumb body strip, 1 along.
    add(base + 7 + i, 1, [face, rim, track](QPainter& p, int, int h) {
      p.fillRect(0, 0, 1, h, track);
      // With a height of 16 the face covers rows 2 to 13; its first and last row are then
      // overpainted with the rims, and the track stays visible in two rows on either side.
      p.fillRect(0, 2, 1, h - 4, face);
      p.fillRect(0, 2, 1, 1, rim.lighter(130));
      p.fillRect(0, h - 3, 1, 1, rim);
    });
    // Start and end caps, 1 along.
    for (int k = 0; k < 2; ++k) {
      add(base + 10 + k * 3 + i, 1, [rim, track](QPainter& p, int, int h) {
        p.fillRect(0, 0, 1, h, track);
        // The cap covers rows 3 to 12, one row less at each side than the body, which makes the
        // thumb's ends look rounded.
        p.fillRect(0, 3, 1, h - 6, rim);
      });
    }
    // Grip, 14 along.
    add(base + 16 + i, 14, [face, rim, track, ink](QPainter& p, int w, int h) {
      // The grip is longer than 2 pixels and so arrives with smoothing on; it is turned off for
      // the fine ridges.
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(0, 0, w, h, track);
      p.fillRect(0, 2, w, h - 4, face);
      p.fillRect(0, 2, w, 1, rim.lighter(130));
      p.fillRect(0, h - 3, w, 1, rim);
      for (int g = 0; g < 3; ++g) {
        // Three ridges at columns 3, 6 and 9, each with a darker column to its right, give the
        // grip its relief.
        p.fillRect(3 + g * 3, 5, 1, h - 10, ink.darker(115));
        p.fillRect(4 + g * 3, 5, 1, h - 10, face.darker(150));
      }
    });
  }
}

}  // namespace

QImage KPictureDrawings::ProgramIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  // What lies outside the rounded plate stays transparent.
  image.fill(Qt::transparent);
  Pen pen(&image, true);
  // Drawn on a 32-pixel grid and scaled, strokes with it: every size shows
  // the same picture.
  pen.p.scale(size / 32.0, size / 32.0);
  Plate(pen.p, QRectF(1, 1, 30, 30), State::Down, Rgb(ToolGround));
  Cube(pen.p, QRectF(7, 7, 18, 18), Ink(State::Down), 5);
  return image;
}

// The blocks follow the controls, not the numbers: 21110 is added with the tool bar, before 21000.
// The sort at the end is what brings the ids into order.
std::vector<KPictureDrawings::Drawing> KPictureDrawings::All() {
  std::vector<Drawing> all;

  // Spin arrows, 28 x 11 on the transparent colour 0xBA00FF: up, then down,
  // each normal, hover, pressed, disabled.
  const State four[] = {State::Normal, State::Hover, State::Pressed, State::Disabled};
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 4; ++i) {
      const State s = four[i];
      // The direction moves the id by four and the state by one, so 10005 is the down arrow under
      // the mouse.
      Add(all, 10000 + k * 4 + i, 28, 11, [k, s] {
        QImage image = Canvas(28, 11, Bgr(0xBA00FF));
        QPainter p(&image);
        QColor face = s == State::Hover     ? Rgb(0x585858)
                      : s == State::Pressed ? Rgb(0x2A2A2A)
                                            : Rgb(0x4C4C4C);
        if (s == State::Disabled) {
          face = Rgb(0x404040);
        }
        // The face leaves the 4 left columns and one outer row in the transparent colour: row 0
        // for the up arrow, row 10 for the down arrow.
        p.fillRect(QRect(4, k == 0 ? 1 : 0, 24, 10), face);
        p.fillRect(QRect(4, k == 0 ? 1 : 9, 24, 1), face.lighter(125));
        const QColor ink = Ink(s);
        const int cx = 16;
        for (int r = 0; r < 4; ++r) {
          // The arrow is built from rows of 1, 3, 5 and 7 pixels: going down from y = 3 for the up
          // arrow, going up from y = 7 for the other, so the tip is always the one-pixel row.
          const int y = k == 0 ? 3 + r : 7 - r;
          p.fillRect(QRect(cx - r, y, 2 * r + 1, 1), ink);
        }
        return image;
      });
    }
  }

  // Check boxes, 20 x 20, the bottom-left pixel transparent: checked, then
  // unchecked, each normal, hover, pressed, disabled.
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 4; ++i) {
      const State s = four[i];
      Add(
          all, 10010 + k * 4 + i, 20, 20,
          [k, s] {
            // The whole picture starts in the key colour and the box covers only columns and rows
            // 3 to 16, so the bottom-left pixel keeps that colour. The painter is left unsmoothed,
            // which keeps the edges free of blends.
            QImage image = Canvas(20, 20, Rgb(0xFF00FF));
            QPainter p(&image);
            const QColor frame = s == State::Hover      ? Rgb(0xC89000)
                                 : s == State::Disabled ? Rgb(0x555555)
                                                        : Rgb(0x7A7A7A);
            const QColor face = s == State::Pressed    ? Rgb(0x1E1E1E)
                                : s == State::Disabled ? Rgb(0x3A3A3A)
                                                       : Rgb(0x2F2F2F);
            p.fillRect(QRect(3, 3, 14, 14), frame);
            // The face is inset by one pixel on the frame's square, and what remains of it is the
            // outline.
            p.fillRect(QRect(4, 4, 12, 12), face);
            if (k == 0) {
              const QColor ink = s == State::Disabled ? Rgb(0x6D6D6D) : Rgb(0xFFC000);
              // The two tables give one 3-pixel column per entry: down from (6, 9) to (8, 11),
              // then up to (13, 6). They must stay equally long, as one index walks both.
              const int xs[] = {6, 7, 8, 9, 10, 11, 12, 13};
              const int ys[] = {9, 10, 11, 10, 9, 8, 7, 6};
              for (int j = 0; j < 8; ++j) {
                p.fillRect(QRect(xs[j], ys[j], 1, 3), ink);
              }
            }
            return image;
          },
          24, true);
    }
  }

  // Group box glyphs, 11 x 11: expand (double chevron right) and collapse
  // (double chevron left), normal, highlighted, pressed.
  for (int k = 0; k < 2; ++k) {
    const State states[] = {State::Normal, State::Hover, State::Pressed};
    for (int i = 0; i < 3; ++i) {
      const State s = states[i];
      Add(all, 10020 + k * 3 + i, 11, 11, [k, s] {
        QImage image = Canvas(11, 11, Rgb(Ground));
        QPainter p(&image);
        const QColor ink = Ink(s);
        for (int c = 0; c < 2; ++c) {
          for (int r = 0; r < 4; ++r) {
            // For k = 0 a chevron's columns run right as its two strokes close in, with the tips
            // at x = 4 and 8; for k = 1 the formula mirrors them and the tips are at 6 and 2.
            const int x = k == 0 ? 1 + c * 4 + r : 9 - c * 4 - r;
            p.fillRect(QRect(x, 1 + r, 1, 2), ink);
            p.fillRect(QRect(x, 8 - r, 1, 2), ink);
          }
        }
        return image;
      });
    }
  }

  AddScrollBar(all, 10030, false);
  AddScrollBar(all, 10050, true);

  // Splitter strips: across a splitter between panels side by side (6 x 1)
  // and between stacked ones (1 x 6), normal, hover, pressed.
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 3; ++i) {
      Add(all, 10070 + k * 3 + i, k == 0 ? 6 : 1, k == 0 ? 1 : 6, [k, i] {
        // One row per state, six pixels across the splitter, dark at the edges and brightest in
        // the middle. Only the direction in which j runs differs between the two orientations.
        const QColor shades[3][6] = {{Rgb(0x2A2A2A), Rgb(0x3A3A3A), Rgb(0x4A4A4A), Rgb(0x4A4A4A),
                                      Rgb(0x3A3A3A), Rgb(0x2A2A2A)},
                                     {Rgb(0x2A2A2A), Rgb(0x6A5420), Rgb(0xC89000), Rgb(0xC89000),
                                      Rgb(0x6A5420), Rgb(0x2A2A2A)},
                                     {Rgb(0x2A2A2A), Rgb(0x8A6A10), Rgb(0xFFC000), Rgb(0xFFC000),
                                      Rgb(0x8A6A10), Rgb(0x2A2A2A)}};
        QImage image = Canvas(k == 0 ? 6 : 1, k == 0 ? 1 : 6, Qt::black);
        for (int j = 0; j < 6; ++j) {
          image.setPixelColor(k == 0 ? j : 0, k == 0 ? 0 : j, shades[i][j]);
        }
        return image;
      });
    }
  }

  // The colour picker's position marker, 15 x 15, 8 bits, the bottom-left
  // pixel transparent: a ring in white and black.
  Add(
      all, 10080, 15, 15,
      [] {
        QImage image = Canvas(15, 15, Rgb(0xFF00FF));
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        // A white ring is set between two black ones, so the marker can be seen on light and dark
        // colours alike.
        p.drawEllipse(QRect(1, 1, 12, 12));
        p.drawEllipse(QRect(3, 3, 8, 8));
        p.setPen(QPen(Qt::white, 1));
        p.drawEllipse(QRect(2, 2, 10, 10));
        return image;
      },
      8, true);

  // Push button caps (8 wide), middles and right caps (7 wide), 26 high,
  // on the transparent colour 0x6E00FF: normal, hover, pressed, disabled.
  for (int i = 0; i < 4; ++i) {
    const State s = four[i];
    // Three id ranges are filled side by side, offset by the state: the hovered button is made of
    // 10091, 10095 and 10099.
    AddThreeParts(all, 10090 + i, 10094 + i, 10098 + i, 8, 7, 26, [s](QPainter& p, int w, int h) {
      p.fillRect(0, 0, w, h, Bgr(0x6E00FF));
      QColor face = Rgb(0x505050);
      QColor top = Rgb(0x5E5E5E);
      QColor edge = Rgb(0x2A2A2A);
      if (s == State::Hover) {
        face = Rgb(0x5A5A5A);
        top = Rgb(0x6A6A6A);
        edge = Rgb(0xA07000);
      } else if (s == State::Pressed) {
        face = Rgb(0x383838);
        top = Rgb(0x303030);
        edge = Rgb(0xDEA700);
      } else if (s == State::Disabled) {
        face = Rgb(0x464646);
        top = Rgb(0x4A4A4A);
        edge = Rgb(0x3A3A3A);
      }
      // A rounded outline with corners of 3 pixels, drawn pixel by pixel.
      const int corner[3] = {3, 1, 1};
      for (int y = 1; y < h - 1; ++y) {
        // The distance to the nearer end, so both ends get the same corners. For h = 26, y = 1 and
        // y = 24 give 0; rows 0 and 25 are not touched and stay transparent.
        const int row = std::min(y - 1, h - 2 - y);
        const int inset = row < 3 ? corner[row] : 0;
        p.fillRect(QRect(inset, y, w - 2 * inset, 1),
                   y == 1 || y == h - 2 ? edge : (y < 4 ? top : face));
        p.fillRect(QRect(inset, y, 1, 1), edge);
        p.fillRect(QRect(w - 1 - inset, y, 1, 1), edge);
      }
    });
  }

  // Colour edit buttons, 28 x 22, opaque: normal, hover, pressed, disabled.
  for (int i = 0; i < 4; ++i) {
    AddButton(
        all, 10110 + i, 28, 22, Ground,
        [](QPainter& p, QRectF b, QColor c) {
          const QColor colours[3] = {Rgb(0xD04040), Rgb(0x40B040), Rgb(0x4060D0)};
          for (int j = 0; j < 3; ++j) {
            QColor fill = colours[j];
            // A glyph is given only its ink, so the disabled state is recognised by that colour;
            // the three coloured discs then turn grey.
            if (c == Ink(State::Disabled)) {
              fill = Rgb(0x5A5A5A);
            }
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            // In the 12-pixel box the discs are 5.4 wide and 3.75 apart, so they overlap, and the
            // middle one is raised.
            p.drawEllipse(QRectF(b.left() + j * b.width() / 3.2,
                                 b.top() + (j == 1 ? 0 : b.height() * 0.35), b.width() * 0.45,
                                 b.width() * 0.45));
          }
        },
        four[i], 5);
  }

  // The menus' check mark, 16 x 16, the bottom-left pixel transparent.
  Add(
      all, 10120, 16, 16,
      [] {
        QImage image = Canvas(16, 16, Rgb(0xFF00FF));
        QPainter p(&image);
        // The mark falls from (3, 7) to (6, 10) and climbs to (12, 4). Columns are 2 pixels wide
        // and overlap, which makes it heavier than the check box's.
        const int xs[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        const int ys[] = {7, 8, 9, 10, 9, 8, 7, 6, 5, 4};
        for (int j = 0; j < 10; ++j) {
          p.fillRect(QRect(xs[j], ys[j], 2, 3), Bgr(0xC2C2C2));
        }
        return image;
      },
      24, true);

  // The object list's caption bar (28 high: left 12, middle 1, right 17)
  // and footer (42 high: left 12, middle 1, right 12), on the panel's
  // colour.
  auto bar = [](QPainter& p, int w, int h, QColor face, bool top) {
    p.fillRect(0, 0, w, h, Bgr(0x5D6363));
    // Smoothing can be switched on here because the corners blend into the panel's own opaque
    // colour, not into a transparent one.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(face.lighter(130), 1));
    p.setBrush(face);
    QRectF r(0.5, 0.5, w - 1, h - 1);
    QPainterPath path;
    // The rectangle is stretched 10 pixels past the side that meets the list. That is more than
    // the corner radius of 8, so the rounding on that side falls outside the picture and only the
    // outer corners appear round.
    path.addRoundedRect(top ? r.adjusted(0, 0, 0, 10) : r.adjusted(0, -10, 0, 0), 8, 8);
    p.setClipRect(0, 0, w, h);
    p.drawPath(path);
  };
  AddThreeParts(all, 10130, 10131, 10132, 12, 17, 28,
                [bar](QPainter& p, int w, int h) { bar(p, w, h, Rgb(0x2E2E2E), true); });
  AddThreeParts(all, 10133, 10134, 10135, 12, 12, 42,
                [bar](QPainter& p, int w, int h) { bar(p, w, h, Rgb(0x343434), false); });

  // The combo box: left caps (8 x 24), middles (1 x 24), right ends with
  // the arrow (57 x 24), on the transparent colour 0xFF0C00: normal, mouse
  // over, pressed, disabled.
  for (int i = 0; i < 4; ++i) {
    const State s = four[i];
    AddThreeParts(all, 10140 + i, 10144 + i, 10148 + i, 8, 57, 24, [s](QPainter& p, int w, int h) {
      p.fillRect(0, 0, w, h, Bgr(0xFF0C00));
      QColor face = s == State::Hover     ? Rgb(0x3E3E3E)
                    : s == State::Pressed ? Rgb(0x262626)
                                          : Rgb(0x333333);
      QColor edge = s == State::Hover     ? Rgb(0xA07000)
                    : s == State::Pressed ? Rgb(0xDEA700)
                                          : Rgb(0x262626);
      if (s == State::Disabled) {
        face = Rgb(0x3A3A3A);
        edge = Rgb(0x333333);
      }
      for (int y = 0; y < h; ++y) {
        // Rows are counted from the nearer edge, so top and bottom get the same cut corners: 2
        // pixels in the outermost row, 1 in the next.
        const int row = std::min(y, h - 1 - y);
        const int inset = row == 0 ? 2 : row == 1 ? 1 : 0;
        p.fillRect(QRect(inset, y, w - 2 * inset, 1), row == 0 ? edge : face);
        p.fillRect(QRect(inset, y, 1, 1), edge);
        p.fillRect(QRect(w - 1 - inset, y, 1, 1), edge);
      }
      // The arrow part: a separator and a down triangle.
      const int sx = w - 20;
      p.fillRect(QRect(sx, 4, 1, h - 8), edge.lighter(110));
      const QColor ink = Ink(s);
      for (int r = 0; r < 4; ++r) {
        // Rows of 7, 5, 3 and 1 pixels, each starting one further right, make a triangle with its
        // tip at column 55.
        p.fillRect(QRect(w - 14 + r, 10 + r, 7 - 2 * r, 1), ink);
      }
    });
  }

  // The page container's marker, 6 x 14: a dotted upright bar on the
  // transparent colour 0xFF00F0.
  Add(all, 10152, 6, 14, [] {
    QImage image = Canvas(6, 14, Bgr(0xFF00F0));
    QPainter p(&image);
    // Dots start at rows 1, 4, 7, 10 and 13; the last is cut to one row by the picture's edge.
    // KPageContainer loads this id with the same transparent colour, so the two must be changed
    // together.
    for (int y = 1; y < 14; y += 3) {
      p.fillRect(QRect(2, y, 2, 2), Rgb(0xFFC000));
    }
    return image;
  });

  // The profile editor's point tools, 28 x 28 on the controls' ground:
  // normal, hover, down, down hover.
  const std::pair<int, State> downSet[] = {
      {0, State::Normal}, {1, State::Hover}, {2, State::Down}, {3, State::DownHover}};
  const std::pair<int, Glyph> pointTools[] = {{20000, GlyphAddPoints},
                                              {20004, GlyphSelectPoints},
                                              {20008, GlyphScalePoints},
                                              {20012, GlyphRotatePoints}};
  for (const auto& [first, glyph] : pointTools) {
    // The pair's number is added to the first id and equals the pair's position in the table; the
    // tool bar below depends on that when it uses its loop counter for both.
    for (const auto& [k, s] : downSet) {
      AddButton(all, first + k, 28, 28, Ground, glyph, s, 6);
    }
  }

  // The key strip: auto key (64 x 30: normal, hover, down, down hover;
  // disabled 20092) and set key (30 x 30: normal, hover, pressed; disabled
  // 20093).
  auto autoKey = [&all](int id, State s) {
    // The list is captured by reference for the calls made within All; the stored function itself
    // holds only the state.
    Add(all, id, 64, 30, [s] {
      QImage image = Canvas(64, 30, Rgb(KeyGround));
      Pen pen(&image, true);
      Plate(pen.p, QRectF(0, 2, 64, 26), s, Rgb(0x303030));
      // The diamond takes the plain ink in the normal and disabled states and turns red in the
      // others.
      GlyphKey(pen.p, QRectF(6, 9, 12, 12),
               s == State::Normal || s == State::Disabled ? Ink(s) : Rgb(0xE04030));
      Letter(pen.p, QRectF(20, 2, 42, 26), "AUTO", Ink(s), 10);
      return image;
    });
  };
  autoKey(20020, State::Normal);
  autoKey(20021, State::Hover);
  autoKey(20023, State::Down);
  autoKey(20024, State::DownHover);
  for (const auto& [id, s] : {std::pair<int, State>{20026, State::Normal},
                              {20027, State::Hover},
                              {20028, State::Pressed}}) {
    AddButton(all, id, 30, 30, KeyGround, GlyphSetKey, s, 7);
  }

  // The tool bar: 30 x 30 buttons on the strip's colour (normal, hover,
  // down, down hover where there are four, normal, hover, down where
  // there are three) and 8 x 30 separators.
  struct Tool {
    int first;
    int count;
    Glyph glyph;
  };
  // A tool with three pictures still takes four ids: the one at 20061 ends with 20063 and the next
  // starts at 20065. A count of 3 drops the down hover picture, the last in downSet.
  const Tool tools[] = {
      {20029, 4, GlyphMove},
      {20033, 4, GlyphSelect},
      {20037, 4, GlyphScale},
      {20041, 4, GlyphRotate},
      {20045, 4, GlyphMoveView},
      {20049, 4, GlyphScaleView},
      {20053, 4, GlyphRotateView},
      {20057, 4, GlyphCamera},
      {20061, 3, GlyphPerspective},
      {20065, 3, GlyphView<2, 'B'>},
      {20069, 3, GlyphView<1, 'F'>},
      {20073, 3, GlyphView<4, 'L'>},
      {20077, 3, GlyphView<3, 'R'>},
      {20081, 3, GlyphView<5, 'T'>},
      {20085, 3, GlyphView<6, 'B', 'o'>},
      {20094, 4, GlyphPivot},
      {20098, 4, GlyphFourViews},
      {21110, 4, GlyphSnap},
  };
  for (const Tool& t : tools) {
    for (int k = 0; k < t.count; ++k) {
      AddButton(all, t.first + k, 30, 30, ToolGround, t.glyph, downSet[k].second, 6);
    }
  }
  for (int id = 20089; id <= 20091; ++id) {
    AddButton(all, id, 8, 30, ToolGround, GlyphSeparator, State::Normal, 0);
    // Replaces the paint function just recorded, so that a separator gets no plate; only the id,
    // size and depth set by AddButton remain. It has to follow that call directly, as back() is
    // whatever was added last.
    all.back().draw = [] {
      QImage image = Canvas(8, 30, Rgb(ToolGround));
      QPainter p(&image);
      // Leaving 4 rows free at the top and bottom makes the groove shorter than the buttons beside
      // it.
      GlyphSeparator(p, QRectF(0, 4, 8, 22), QColor());
      return image;
    };
  }
  autoKey(20092, State::Disabled);
  AddButton(all, 20093, 30, 30, KeyGround, GlyphSetKey, State::Disabled, 7);

  // The creation pages' buttons, 40 x 40 on the controls' ground: normal,
  // hover, pressed.
  const std::pair<int, Glyph> create[] = {
      {21000, GlyphExtrudeLinear},
      {21003, GlyphExtrudeRadial},
      {21006, GlyphTorus},
      {21012, GlyphBox},
      {21015, GlyphCylinder},
      {21018, GlyphPlane},
      {21021, GlyphSphere},
      {21065, GlyphFreeCamera},
      {21068, GlyphTargetCamera},
      {21071, GlyphPointLight},
      {21074, GlyphDirectionalLight},
      {21086, GlyphText},
      {21089, GlyphGear},
      {21092, GlyphArrowShape},
      {21095, GlyphExtrudedSphere},
      {21098, GlyphPhotoCamera},
      {21101, GlyphTexturedPlane},
      {21126, GlyphImport},
      {21130, GlyphPresentationCamera},
  };
  const State three[] = {State::Normal, State::Hover, State::Pressed};
  for (const auto& [first, glyph] : create) {
    for (int k = 0; k < 3; ++k) {
      // Margin 8 leaves the glyph a 24-pixel square. The three states take consecutive ids, so
      // 21001 is the first entry under the mouse.
      AddButton(all, first + k, 40, 40, Ground, glyph, three[k], 8);
    }
  }

  // Timeline key marks, 12 x 22: an unselected key (gold with a dark
  // edge), a selected key (red with a white top and left edge), and an
  // object row's key group (a grey cell with a small amber square, 8 bits).
  Add(all, 21024, 12, 22, [] {
    // The fill colour of the canvas is what remains visible as the one-pixel edge around the 10 x
    // 20 face.
    QImage image = Canvas(12, 22, Rgb(0x5A4510));
    QPainter p(&image);
    p.fillRect(QRect(1, 1, 10, 20), Rgb(0xE0B030));
    p.fillRect(QRect(1, 1, 10, 1), Rgb(0xF4D060));
    return image;
  });
  Add(all, 21025, 12, 22, [] {
    QImage image = Canvas(12, 22, Rgb(0x801818));
    QPainter p(&image);
    // The face leaves out the last column and row, where the dark red stays as a shadow; the white
    // lines are then laid over the top row and left column.
    p.fillRect(QRect(0, 0, 11, 21), Rgb(0xD83030));
    p.fillRect(QRect(0, 0, 12, 1), Qt::white);
    p.fillRect(QRect(0, 0, 1, 22), Qt::white);
    return image;
  });

  // The tree view's parts, 23 high: the strips of a group row (1 wide), a
  // child row (3 wide) and a root row (2 wide), a child row's bullet (12
  // wide), and the "+" and "-" buttons, normal and highlighted (17 wide).
  Add(all, 21026, 1, 23, [] {
    QImage image = Canvas(1, 23, Rgb(0x3A3A3A));
    // A single column with a lighter first and a darker last row, so a row filled with it looks
    // raised.
    image.setPixelColor(0, 0, Rgb(0x4A4A4A));
    image.setPixelColor(0, 22, Rgb(0x262626));
    return image;
  });
  Add(all, 21027, 3, 23, [] {
    QImage image = Canvas(3, 23, Rgb(0x404040));
    QPainter p(&image);
    p.fillRect(QRect(0, 22, 3, 1), Rgb(0x363636));
    p.fillRect(QRect(0, 0, 1, 23), Rgb(0x383838));
    return image;
  });
  Add(all, 21028, 12, 23, [] {
    QImage image = Canvas(12, 23, Rgb(0x404040));
    QPainter p(&image);
    p.fillRect(QRect(0, 22, 12, 1), Rgb(0x363636));
    p.fillRect(QRect(4, 9, 4, 4), Rgb(0x9A9A9A));
    return image;
  });
  Add(all, 21129, 2, 23, [] {
    QImage image = Canvas(2, 23, Rgb(0x343434));
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 2, 1), Rgb(0x404040));
    p.fillRect(QRect(0, 22, 2, 1), Rgb(0x262626));
    return image;
  });
  for (int k = 0; k < 4; ++k) {
    // The lowest bit selects the highlight and the other one the sign: 21029 and 21030 are plus,
    // 21031 and 21032 minus.
    Add(all, 21029 + k, 17, 23, [k] {
      QImage image = Canvas(17, 23, Rgb(0x3A3A3A));
      QPainter p(&image);
      p.fillRect(QRect(0, 22, 17, 1), Rgb(0x262626));
      const bool hot = k % 2 == 1;
      const QColor frame = hot ? Rgb(0xC89000) : Rgb(0x7A7A7A);
      p.fillRect(QRect(3, 6, 11, 11), frame);
      p.fillRect(QRect(4, 7, 9, 9), hot ? Rgb(0x4A4A4A) : Rgb(0x2F2F2F));
      const QColor ink = hot ? Rgb(0xFFC000) : Rgb(0xCCCCCC);
      p.fillRect(QRect(6, 11, 5, 1), ink);
      if (k < 2) {
        // The upright stroke turns the minus into a plus. It crosses the other at (8, 11), the
        // centre of the 11-pixel box.
        p.fillRect(QRect(8, 9, 1, 5), ink);
      }
      return image;
    });
  }

  // Playback buttons, 24 x 22 on the playback group's colour 0x1D1D1D:
  // normal, hover, pressed, and down where the button has a down picture.
  struct PlayButton {
    int first;
    bool down;
    Glyph glyph;
  };
  const PlayButton playback[] = {
      {21033, false, GlyphFirst}, {21037, true, GlyphSlowBackward}, {21041, true, GlyphBackward},
      {21045, false, GlyphStop},  {21049, true, GlyphForward},      {21053, true, GlyphSlowForward},
      {21057, false, GlyphLast},
  };
  for (const PlayButton& b : playback) {
    for (int k = 0; k < (b.down ? 4 : 3); ++k) {
      // The fourth picture, where there is one, is Down rather than the disabled state other
      // four-picture families have. Buttons without it leave their fourth id unused, as from 21033
      // to 21037.
      const State s = k < 3 ? three[k] : State::Down;
      AddButton(all, b.first + k, 24, 22, 0x1D1D1D, b.glyph, s, 6);
    }
  }

  // The object list's buttons, 24 x 24 on the footer: normal, hover,
  // pressed, disabled.
  const std::pair<int, Glyph> listButtons[] = {{21061, GlyphDelete},
                                               {21105, GlyphClone},
                                               {21114, GlyphGroup},
                                               {21118, GlyphModifyGroup},
                                               {21122, GlyphUngroup}};
  for (const auto& [first, glyph] : listButtons) {
    for (int k = 0; k < 4; ++k) {
      // The ground equals the face colour of the footer bar drawn above, so the buttons blend into
      // it; the two values belong together.
      AddButton(all, first + k, 24, 24, 0x343434, glyph, four[k], 5);
    }
  }

  // The surface page's create, copy and delete buttons, 24 x 24 on the
  // controls' ground: normal, hover, disabled, pressed.
  const State surfaceStates[] = {State::Normal, State::Hover, State::Disabled, State::Pressed};
  const std::pair<int, Glyph> surfaceButtons[] = {
      {21342, GlyphPlus}, {21346, GlyphClone}, {21350, GlyphDelete}};
  for (const auto& [first, glyph] : surfaceButtons) {
    for (int k = 0; k < 4; ++k) {
      // The states come in a different order from the list buttons: 21344 is disabled and 21345
      // pressed, whereas 21063 is pressed and 21064 disabled. The two arrays cannot be exchanged.
      AddButton(all, first + k, 24, 24, Ground, glyph, surfaceStates[k], 5);
    }
  }

  // The timeline's object kinds, 26 x 23, the bottom-left pixel
  // transparent: a geometry instance, a camera, a light, (a kind no row
  // shows), a group.
  const Glyph kinds[] = {GlyphBox, GlyphFreeCamera, GlyphPointLight, GlyphBox, GlyphGroup};
  for (int k = 0; k < 5; ++k) {
    // The table's position is the id's offset, so the unused fourth kind keeps an entry; without
    // it the group would move from 22004 to 22003.
    const Glyph glyph = kinds[k];
    Add(
        all, 22000 + k, 26, 23,
        [glyph] {
          // The glyph is smooth by nature but the picture is made transparent by colour, so it
          // goes through Keyed. The 17-pixel box leaves 3 rows above and below it.
          return Keyed(
              26, 23, [glyph](QPainter& p) { glyph(p, QRectF(5, 3, 17, 17), Ink(State::Normal)); });
        },
        24, true);
  }

  // The extrude page's extrusion types, 44 x 44, the bottom-left pixel
  // transparent: linear, then radial, each normal and under the mouse.
  const Glyph extrusions[] = {GlyphExtrudeLinear, GlyphExtrudeRadial};
  for (int k = 0; k < 4; ++k) {
    // Halving k selects the type and its lowest bit the state: 22011 is linear under the mouse,
    // 22012 radial in its normal state.
    const Glyph glyph = extrusions[k / 2];
    const State state = k % 2 == 0 ? State::Normal : State::Hover;
    Add(
        all, 22010 + k, 44, 44,
        [glyph, state] {
          return Keyed(44, 44,
                       [glyph, state](QPainter& p) { glyph(p, Box(44, 44, 8), Ink(state)); });
        },
        24, true);
  }

  // Radio marks, 19 x 19, the bottom-left pixel transparent: checked
  // (21077; 21080 disabled), unchecked normal, hover, pressed, disabled.
  auto radio = [&all](int id, bool checked, State s) {
    Add(
        all, id, 19, 19,
        [checked, s] {
          QImage image = Canvas(19, 19, Rgb(0xFF00FF));
          QPainter p(&image);
          const QColor frame = s == State::Hover      ? Rgb(0xC89000)
                               : s == State::Disabled ? Rgb(0x555555)
                                                      : Rgb(0x7A7A7A);
          const QColor face = s == State::Pressed    ? Rgb(0x1E1E1E)
                              : s == State::Disabled ? Rgb(0x3A3A3A)
                                                     : Rgb(0x2F2F2F);
          p.setPen(frame);
          p.setBrush(face);
          // The outline spans pixels 3 to 15, so its centre is pixel 9, the middle of the 19-pixel
          // picture. Without smoothing the ring does not mix with the key colour.
          p.drawEllipse(QRect(3, 3, 12, 12));
          if (checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(s == State::Disabled ? Rgb(0x6D6D6D) : Rgb(0xFFC000));
            // The dot covers pixels 6 to 12 and shares that centre; without a pen it is not
            // widened by an outline.
            p.drawEllipse(QRect(6, 6, 7, 7));
          }
          return image;
        },
        24, true);
  };
  radio(21077, true, State::Normal);
  radio(21080, true, State::Disabled);
  radio(21081, false, State::Normal);
  radio(21082, false, State::Hover);
  radio(21083, false, State::Pressed);
  radio(21084, false, State::Disabled);

  // The tiling page's logical sums, 273 x 29: upper half + right half =
  // their union, their intersection, their difference both ways.
  Add(all, 21085, 273, 29, [] {
    QImage image = Canvas(273, 29, Rgb(Ground));
    QPainter p(&image);
    const QColor ink = Rgb(0xCCCCCC);
    const QColor fill = Rgb(0xFFC000);
    // Draws a 25-pixel square at x with the quarters named by the bit mask filled. As 25 is odd,
    // the quarters are 12 and 13 pixels wide and high, so that they meet without a gap.
    auto square = [&](int x, int quarters) {
      // Quarters: 1 upper left, 2 upper right, 4 lower left, 8 lower right.
      p.fillRect(QRect(x, 2, 25, 25), Rgb(0x2F2F2F));
      const QRect q[4] = {QRect(x, 2, 12, 12), QRect(x + 12, 2, 13, 12), QRect(x, 14, 12, 13),
                          QRect(x + 12, 14, 13, 13)};
      for (int i = 0; i < 4; ++i) {
        // Bit i belongs to q[i], so the order of the array must match the bit values: 1 | 2 | 8 is
        // 11 and fills entries 0, 1 and 3.
        if ((quarters & (1 << i)) != 0) {
          p.fillRect(q[i], fill);
        }
      }
      p.setPen(ink);
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRect(x, 2, 24, 24));
    };
    auto sign = [&](int x, const QString& text) { Letter(p, QRectF(x, 0, 24, 29), text, ink, 18); };
    // The upper half is 1 | 2 and the right half 2 | 8. Their union is 1 | 2 | 8, what they share
    // is 2, and what belongs to just one of them is 1 | 8.
    square(4, 1 | 2);
    sign(33, "+");
    square(62, 2 | 8);
    sign(91, "=");
    square(124, 1 | 2 | 8);
    square(174, 2);
    square(224, 1 | 8);
    return image;
  });

  // The views' key-group mark (8 bits).
  Add(
      all, 21109, 12, 22,
      [] {
        QImage image = Canvas(12, 22, Rgb(0x505050));
        QPainter p(&image);
        p.fillRect(QRect(0, 0, 12, 1), Rgb(0x5E5E5E));
        p.fillRect(QRect(0, 21, 12, 1), Rgb(0x404040));
        // The 6-pixel square is centred: 3 columns are left at each side and 8 rows above and
        // below.
        p.fillRect(QRect(3, 8, 6, 6), Rgb(0xFFB000));
        return image;
      },
      8);

  // The edit-mode cursors, 32 x 32 with alpha: arrow, four-way move, two
  // squares, the rotation arrows in four orientations, the diagonal,
  // vertical and horizontal resize arrows.
  auto cursor = [&all](int id, int hotX, int hotY, std::function<void(QPainter&)> draw) {
    // Depth 32 marks a picture whose alpha channel counts, so cursors may have smooth edges and
    // need no transparent colour.
    Add(
        all, id, 32, 32,
        [draw] {
          QImage image(32, 32, QImage::Format_ARGB32);
          image.fill(Qt::transparent);
          QPainter p(&image);
          p.setRenderHint(QPainter::Antialiasing, true);
          draw(p);
          return image;
        },
        32);
    // The hot spot is set on the entry just added, so nothing may come between the Add call and
    // these lines.
    all.back().hotX = hotX;
    all.back().hotY = hotY;
  };
  auto outlined = [](QPainter& p, const QPainterPath& path) {
    // White with a black outline can be seen on light and dark views.
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(path);
  };
  auto doubleArrow = [outlined](QPainter& p, double angle) {
    QPainterPath path;
    path.addPolygon(QPolygonF({QPointF(-11, 0), QPointF(-5, -5), QPointF(-5, -2), QPointF(5, -2),
                               QPointF(5, -5), QPointF(11, 0), QPointF(5, 5), QPointF(5, 2),
                               QPointF(-5, 2), QPointF(-5, 5), QPointF(-11, 0)}));
    // The arrow is defined around the origin and moved to the centre of pixel 15, which is the hot
    // spot its cursors use. The shift comes before the rotation so that the arrow turns about that
    // point. The transform stays on the painter afterwards.
    p.translate(15.5, 15.5);
    p.rotate(angle);
    outlined(p, path);
  };
  cursor(KPictures::ArrowCursor, 1, 1, [outlined](QPainter& p) {
    QPainterPath path;
    // The first point is the arrow's tip and coincides with the hot spot (1, 1); the last repeats
    // it to close the outline.
    path.addPolygon(QPolygonF({QPointF(1, 1), QPointF(1, 18), QPointF(5.5, 14), QPointF(8.5, 21),
                               QPointF(11, 20), QPointF(8, 13), QPointF(14, 13), QPointF(1, 1)}));
    outlined(p, path);
  });
  cursor(KPictures::MoveCursor, 15, 15, [doubleArrow](QPainter& p) {
    doubleArrow(p, 0);
    // Removes the shift and rotation of the first arrow, or the second would be moved by 15.5
    // again and land near the picture's lower right corner.
    p.resetTransform();
    doubleArrow(p, 90);
  });
  cursor(KPictures::ScaleCursor, 15, 15, [](QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 6.5, 11, 11));
    // The second square overlaps the corner of the first and, being filled, covers it.
    p.drawRect(QRectF(13.5, 13.5, 11, 11));
  });
  for (int k = 0; k < 4; ++k) {
    // The four orientations use consecutive ids from RotateCursor on, each a further quarter turn
    // clockwise.
    cursor(KPictures::RotateCursor + k, 15, 15, [k, outlined](QPainter& p) {
      p.translate(15.5, 15.5);
      p.rotate(90.0 * k);
      QPainterPath arc;
      // Moves to the arc's start at 200 degrees first; without it arcTo would draw a line from the
      // origin. The negative sweep then runs clockwise to 70 degrees.
      arc.arcMoveTo(QRectF(-10, -10, 20, 20), 200);
      arc.arcTo(QRectF(-10, -10, 20, 20), 200, -130);
      QPainterPathStroker stroker;
      stroker.setWidth(3.5);
      // Turns the bare arc into a closed band 3.5 pixels wide, which can be filled and outlined
      // like the other cursors.
      QPainterPath band = stroker.createStroke(arc);
      const QPointF end = arc.currentPosition();
      // The head is placed relative to the arc's end, so it follows when the angles change.
      band.addPolygon(
          QPolygonF({end + QPointF(-6, -3), end + QPointF(5, 0), end + QPointF(-3, 6)}));
      // Merges the band and the head into one shape; otherwise the outline would also run where
      // they overlap.
      outlined(p, band.simplified());
    });
  }
  // A positive angle turns clockwise, so -45 lifts the right end and gives the rising diagonal.
  cursor(KPictures::ResizeRisingCursor, 15, 15,
         [doubleArrow](QPainter& p) { doubleArrow(p, -45); });
  cursor(KPictures::ResizeFallingCursor, 15, 15,
         [doubleArrow](QPainter& p) { doubleArrow(p, 45); });
  cursor(KPictures::ResizeVerticalCursor, 15, 15,
         [doubleArrow](QPainter& p) { doubleArrow(p, 90); });
  cursor(KPictures::ResizeHorizontalCursor, 15, 15,
         [doubleArrow](QPainter& p) { doubleArrow(p, 0); });

  // The sort does not keep the order of equal ids, so an id should be added only once.
  std::sort(all.begin(), all.end(), [](const Drawing& a, const Drawing& b) { return a.id < b.id; });
  return all;
}
