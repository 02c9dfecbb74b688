#pragma once

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace telvano {

// The other end of the pseudo-terminal that Wine shows as COM5, played by
// wine_pty_peer.py on the Linux side: each request is a line "SYNC <what>"
// on standard output, answered by one line on standard input once done.
inline std::string AskPeer(const std::string& request) {
  std::cout << "SYNC " << request << std::endl;
  std::string answer;
  std::getline(std::cin, answer);
  while (!answer.empty() && (answer.back() == '\r' || answer.back() == '\n')) answer.pop_back();
  return answer;
}

// Hex bytes as the peer writes them, "f04310".
inline std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// The port Wine has the pseudo-terminal under.
inline constexpr char kPeerPort[] = "COM5";

}  // namespace telvano
