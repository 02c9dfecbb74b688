#include "ui/app_icon.h"

#include <QtGlobal>

// The resources live in a static library; without this their registration
// would never be linked in. (Not in an unnamed namespace: the macro declares
// the registration function where it stands.)
static void EnsureResources() {
  static const bool once = [] {
    Q_INIT_RESOURCE(telvano_ui);
    return true;
  }();
  (void)once;
}

QPixmap AppIconPixmap() {
  EnsureResources();
  return QPixmap(QStringLiteral(":/telvano/telvano_icon.xpm"));
}

QIcon AppIcon() { return QIcon(AppIconPixmap()); }
