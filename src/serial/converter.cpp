#include "serial/converter.h"

#include "serial/converter_table.h"

namespace telvano {

namespace {

bool SetLine(SerialLink& link, const ConverterLine& line) {
  return link.set_line(line.speed, line.rtsOn, line.ctsFlow);
}

// A pause of 0 is no pause: the converters that need none see no sleep.
void Pause(const std::function<void(int)>& sleepMs, int milliseconds) {
  if (milliseconds > 0) sleepMs(milliseconds);
}

}  // namespace

int32_t OpeningSpeed(ConverterType type) { return ConverterRowOf(type).openingSpeed; }

// A port that refuses a line change is still the port the user chose, and
// the transfer will show it; the opening's result is only passed on, for the
// owner to say so.
bool ApplyReceiveLine(SerialLink& link, ConverterType type) {
  return SetLine(link, ConverterRowOf(type).reading);
}

void EnterWriteLine(SerialLink& link, ConverterType type,
                    const std::function<void(int)>& sleepMs) {
  const ConverterRow& row = ConverterRowOf(type);
  if (!row.switchesForWrite) return;
  SetLine(link, row.writing);
  Pause(sleepMs, row.settleBeforeWriteMs);
}

void LeaveWriteLine(SerialLink& link, ConverterType type,
                    const std::function<void(int)>& sleepMs) {
  const ConverterRow& row = ConverterRowOf(type);
  if (!row.restoresAfterWrite) return;
  Pause(sleepMs, row.drainAfterWriteMs);
  SetLine(link, row.reading);
  Pause(sleepMs, row.settleAfterWriteMs);
}

}  // namespace telvano
