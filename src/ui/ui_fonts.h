#pragma once

#include <QFont>

namespace telvano {

// The window was laid out for "MS Sans Serif" at 11 px. DejaVu Sans Condensed
// comes closest to its widths among the fonts Debian ships; plain DejaVu Sans
// (always there) is the fallback, wider, so labels grow to fit (see
// auto_size_label.h).
QFont SansFont(int pixelSize, bool bold = false);

// The green bold texts: the converter label and the logo.
QFont BoldSansFont(int pixelSize);

}  // namespace telvano
