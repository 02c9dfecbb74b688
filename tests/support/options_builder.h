#pragma once

#include <string>

#include "transfer/transfer_options.h"

namespace telvano {

// The user's choices in one line, for tables of cases.
inline TransferOptions MakeOptions(bool multi, bool virtualCom, bool rts, std::string port) {
  TransferOptions o;
  o.multiBlocks = multi;
  o.virtualCom = virtualCom;
  o.rtsHandshake = rts;
  o.portName = std::move(port);
  return o;
}

}  // namespace telvano
