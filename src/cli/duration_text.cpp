/*
 * Prints three decimals, then trims: 1.25 goes from "1.250" to "1.25", and 30 from "30.000" to
 * "30".
 */
#include "cli/duration_text.h"

#include <cstdio>

namespace telvano {

std::string DurationText(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  std::string number = text;
  const auto dot = number.find('.');
  if (dot != std::string::npos) {
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
  }
  return number + " s";
}

}  // namespace telvano
