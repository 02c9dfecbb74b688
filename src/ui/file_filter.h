#pragma once

#include <QStringList>
#include <string>

namespace telvano {

// Turns a filter of the form "Description|pattern;pattern|Description|..."
// into the name filters of a Qt file dialog, "Description (pattern pattern)".
// A description that already ends in a parenthesised pattern list loses it,
// so it is not shown twice, and "*.*" becomes "*", since the filter means
// every file and "*.*" would miss names without a dot.
QStringList QtNameFilters(const std::string& filter);

}  // namespace telvano
