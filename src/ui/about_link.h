#pragma once

namespace telvano {

// The page that the about window's link opens: a page about the MIDI
// interfaces that the converters are built on. The only place that names it.
inline constexpr const char* kConverterPageUrl = "https://en.wikipedia.org/wiki/MIDI";

}  // namespace telvano
