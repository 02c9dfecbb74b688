/*
 * Turns LineSettings into the DCB that SerialDevice::apply hands to SetCommState: a whole one for
 * the first successful apply after an opening, later just the changeable fields laid over the
 * state read back from the port.
 */
#include "serial/line_dcb.h"

namespace telvano {

DCB OpeningDcb(const LineSettings& s) {
  DCB dcb{};
  dcb.DCBlength = sizeof(DCB);
  dcb.fBinary = 1;
  // Parity 1 is odd and 2 is even; any other value means none, with checking off to match.
  dcb.fParity = (s.parity == 1 || s.parity == 2) ? 1 : 0;
  dcb.fOutxDsrFlow = 0;
  dcb.fDtrControl = s.dtr_on ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
  dcb.fDsrSensitivity = 0;
  dcb.fTXContinueOnXoff = 0;
  dcb.fOutX = 0;
  dcb.fInX = 0;
  dcb.fErrorChar = 0;
  dcb.fNull = 0;
  dcb.fAbortOnError = 0;
  dcb.XonLim = 2;
  dcb.XoffLim = 4;
  dcb.ByteSize = s.byte_size;
  dcb.Parity = s.parity == 1 ? ODDPARITY : (s.parity == 2 ? EVENPARITY : NOPARITY);
  dcb.StopBits = ONESTOPBIT;
  // Not the usual pair; without XON/XOFF flow control neither has an effect.
  dcb.XonChar = 0x13;
  dcb.XoffChar = 0x19;
  ChangeLine(dcb, s);
  return dcb;
}

void ChangeLine(DCB& dcb, const LineSettings& s) {
  dcb.BaudRate = static_cast<DWORD>(s.speed);
  dcb.fRtsControl = s.rts_on ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
  dcb.fOutxCtsFlow = s.cts_flow ? 1 : 0;
}

}  // namespace telvano
