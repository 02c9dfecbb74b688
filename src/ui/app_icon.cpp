#include "ui/app_icon.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtGlobal>

// The resources live in a static library; without this their registration
// would never be linked in. (Outside every namespace: the macro declares the
// registration function where it stands.)
static void EnsureResources() {
  static const bool once = [] {
    Q_INIT_RESOURCE(telvano_ui);
    return true;
  }();
  (void)once;
}

namespace telvano {

// Drawn from the same SVG that is installed as the desktop icon, so the
// window, the about window and the menu show one picture. Rendered here
// rather than through QIcon's SVG engine, which is a plugin that may be
// missing at run time.
QPixmap RenderAppIcon(int side) {
  EnsureResources();
  QSvgRenderer renderer(QStringLiteral(":/telvano/telvano.svg"));
  QPixmap picture(side, side);
  picture.fill(Qt::transparent);
  if (!renderer.isValid()) return picture;
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return picture;
}

QPixmap AppIconPixmap() { return RenderAppIcon(32); }

QIcon AppIcon() {
  QIcon icon;
  for (int side : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(RenderAppIcon(side));
  return icon;
}

}  // namespace telvano
