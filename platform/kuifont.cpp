/*
 * Builds the interface font, sized in pixels so that the logical DPI does not change it.
 */
#include "platform/kuifont.h"

#include <QFont>

QFont UiFont(bool bold) {
  QFont font(QString::fromLatin1(UiFontFamily));
  font.setPixelSize(UiFontPixelHeight);
  font.setBold(bold);
  return font;
}
