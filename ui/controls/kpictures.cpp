/*
 * Looks pictures up by id in a sorted list of drawings and hands them out as images, bitmaps or
 * cursors. Image is the common path: it finds the entry, draws it on first request, converts it to
 * the listed depth and caches it. In placeholder mode it builds a solid image on each call
 * instead. A KPictureSet loads only once, so switching the mode later does not reload its
 * pictures.
 */
#include "ui/controls/kpictures.h"

#include <QPixmap>
#include <algorithm>
#include <map>

#include "ui/controls/kpicturedrawings.h"

namespace {

// Built on first use and then never changed, so the pointers Find returns into it stay valid for
// the rest of the run.
const std::vector<KPictureDrawings::Drawing>& Drawings() {
  static const std::vector<KPictureDrawings::Drawing> drawings = KPictureDrawings::All();
  return drawings;
}

const KPictureDrawings::Drawing* Find(int id) {
  const auto& drawings = Drawings();
  // The binary search relies on All() giving the drawings by increasing id; an unsorted entry
  // could be missed.
  auto it = std::lower_bound(drawings.begin(), drawings.end(), id,
                             [](const KPictureDrawings::Drawing& d, int v) { return d.id < v; });
  return it != drawings.end() && it->id == id ? &*it : nullptr;
}

bool& PlaceholderMode() {
  static bool on = false;
  return on;
}

QRgb Qt(std::uint32_t color) {
  return qRgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
              static_cast<int>((color >> 16) & 0xFF));
}

// Depths other than 8 and 32 count as 24 bits, which drops any alpha.
QImage InDepth(QImage image, int depth) {
  switch (depth) {
    case 8:
      return image.convertToFormat(QImage::Format_RGB32)
          .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    case 32:
      return image.convertToFormat(QImage::Format_ARGB32);
    default:
      return image.convertToFormat(QImage::Format_RGB32);
  }
}

QImage Placeholder(const KPictureDrawings::Drawing& d) {
  QImage image(d.width, d.height, d.depth == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  image.fill(Qt(KPictures::PlaceholderColor(d.id)));
  if (d.bottomLeftTransparent) {
    image.setPixel(0, d.height - 1, Qt(KPictures::PlaceholderTransparentColor));
  }
  return InDepth(image, d.depth);
}

}  // namespace

const std::vector<KPictures::Info>& KPictures::Table() {
  static const std::vector<Info> table = [] {
    std::vector<Info> infos;
    for (const auto& d : Drawings()) {
      infos.push_back(Info{d.id, d.width, d.height, d.depth});
    }
    return infos;
  }();
  return table;
}

bool KPictures::Exists(int id) { return Find(id) != nullptr; }

QImage KPictures::Image(int id) {
  const KPictureDrawings::Drawing* d = Find(id);
  if (d == nullptr) {
    return QImage();
  }
  // Tested before the cache, so no placeholder is stored there and the real drawings return once
  // the mode is off.
  if (PlaceholderMode()) {
    return Placeholder(*d);
  }
  static std::map<int, QImage> drawn;
  auto found = drawn.find(id);
  if (found == drawn.end()) {
    QImage image = d->draw();
    // Forces the size the table promises: a larger drawing is cropped at the right and bottom, a
    // smaller one padded there.
    if (image.width() != d->width || image.height() != d->height) {
      image = image.copy(0, 0, d->width, d->height);
    }
    found = drawn.emplace(id, InDepth(image, d->depth)).first;
  }
  return found->second;
}

bool KPictures::Load(KBitmap* bitmap, int id) {
  QImage image = Image(id);
  // Read before the move, which gives the image away.
  const bool loaded = !image.isNull();
  bitmap->SetImage(std::move(image));
  return loaded;
}

QCursor KPictures::Cursor(int id) {
  const KPictureDrawings::Drawing* d = Find(id);
  if (d == nullptr || id < ArrowCursor || id > ResizeHorizontalCursor) {
    return QCursor(Qt::ArrowCursor);
  }
  return QCursor(QPixmap::fromImage(Image(id)), d->hotX, d->hotY);
}

void KPictures::SetPlaceholders(bool on) { PlaceholderMode() = on; }

bool KPictures::Placeholders() { return PlaceholderMode(); }

std::uint32_t KPictures::PlaceholderColor(int id) {
  // The id in the colour's low bits, with a fixed high byte that no id
  // reaches: 0x80 | the id's bits 16..22 in blue, then green and red.
  const std::uint32_t v = static_cast<std::uint32_t>(id);
  // For example, id 20000 is 0x4E20, which gives 0x804E20: red 0x20, green 0x4E, blue 0x80.
  const std::uint32_t color =
      (v & 0xFF) | (((v >> 8) & 0xFF) << 8) | ((0x80 | ((v >> 16) & 0x7F)) << 16);
  return color;
}
