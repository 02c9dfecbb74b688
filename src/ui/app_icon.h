#pragma once

#include <QIcon>
#include <QPixmap>

namespace telvano {

// The application's icon: a MIDI socket over a serial connector.
// AppIconPixmap is the 32 x 32 picture of the about window; AppIcon holds
// the sizes a window manager or task bar picks from.
QPixmap RenderAppIcon(int side);
QPixmap AppIconPixmap();
QIcon AppIcon();

}  // namespace telvano
