#include "identity_answer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace telvano::synth_sim {

namespace {

const std::vector<std::uint8_t> kIdentityRequest = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

}  // namespace

IdentityAnswer::IdentityAnswer(int fd, LineOutput& out, std::vector<std::uint8_t> reply)
    : fd_(fd), out_(out), reply_(std::move(reply)), request_(reply_.empty() ? std::vector<std::uint8_t>{} : kIdentityRequest) {}

void IdentityAnswer::feed(std::span<const std::uint8_t> bytes) {
  for (std::size_t asked = request_.feed(bytes); asked > 0; --asked) {
    // A reply is a few bytes: the port takes it whole but for a moment of
    // full buffers, waited out here.
    std::size_t done = 0;
    while (done < reply_.size()) {
      const ssize_t n = write(fd_, reply_.data() + done, reply_.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        pollfd room{fd_, POLLOUT, 0};
        poll(&room, 1, 50);
      } else {
        break;
      }
    }
    out_.line("identity: answered bytes=" + std::to_string(done));
  }
}

}  // namespace telvano::synth_sim
