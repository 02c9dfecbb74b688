#pragma once

#include <QIcon>
#include <QPixmap>

// The application's icon, 32 x 32 pixels: a MIDI socket over a serial port.
QPixmap AppIconPixmap();
QIcon AppIcon();
