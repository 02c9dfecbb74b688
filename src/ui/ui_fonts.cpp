/*
 * Builds the window's fonts from families tried in order, sized in pixels so that screen DPI does
 * not scale them.
 */
#include "ui/ui_fonts.h"

#include <QStringList>

namespace telvano {

QFont SansFont(int pixelSize, bool bold) {
  QFont font;
  font.setFamilies(QStringList{"DejaVu Sans Condensed", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QFont BoldSansFont(int pixelSize) { return SansFont(pixelSize, true); }

}  // namespace telvano
