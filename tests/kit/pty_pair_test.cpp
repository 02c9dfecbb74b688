// The pseudo-terminal pair that the engine, window and integration tests open
// as their serial device.
#include "support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace telvano {

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// The code under test's side: the slave opened by its path.
class SlaveEnd {
 public:
  explicit SlaveEnd(const PtyPair& pty) : fd_(::open(pty.path().c_str(), O_RDWR | O_NOCTTY)) {}
  ~SlaveEnd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  void makeRaw() const {
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
  }

 private:
  int fd_;
};

TEST(PtyPair, LeavesTheLineSettingsToTheCodeUnderTest) {
  // Tests check that the engine made the line raw; the pair must not have
  // done it for them.
  PtyPair pty;
  EXPECT_NE(pty.settings().c_lflag & ICANON, 0u);
  EXPECT_NE(pty.settings().c_lflag & ECHO, 0u);
  SlaveEnd slave(pty);
  ASSERT_GE(slave.fd(), 0);
  slave.makeRaw();
  EXPECT_EQ(pty.settings().c_lflag & (ICANON | ECHO), 0u);
}

TEST(PtyPair, BytesCrossInBothDirectionsUnchanged) {
  PtyPair pty;
  SlaveEnd slave(pty);
  ASSERT_GE(slave.fd(), 0);
  slave.makeRaw();
  Bytes all;
  for (int v = 0; v < 256; ++v) all.push_back(static_cast<uint8_t>(v));

  ASSERT_TRUE(pty.write(all));
  Bytes got(all.size());
  std::size_t have = 0;
  while (have < got.size()) {
    pollfd p{slave.fd(), POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 3000), 0);
    const ssize_t n = ::read(slave.fd(), got.data() + have, got.size() - have);
    ASSERT_GT(n, 0);
    have += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(got, all);

  ASSERT_EQ(::write(slave.fd(), all.data(), all.size()), static_cast<ssize_t>(all.size()));
  EXPECT_EQ(pty.read(all.size()), all);
}

TEST(PtyPair, ThePortMayBeClosedAndOpenedAgainWithoutAHangUp) {
  PtyPair pty;
  { SlaveEnd first(pty); }
  // Nothing came, and the master did not fail: the next opening is served.
  EXPECT_TRUE(pty.read(1, 50ms).empty());
  SlaveEnd second(pty);
  second.makeRaw();
  const uint8_t byte = 0x5A;
  ASSERT_EQ(::write(second.fd(), &byte, 1), 1);
  EXPECT_EQ(pty.read(1), Bytes{0x5A});
}

TEST(PtyPair, WriteGivesUpWhenNobodyReads) {
  // The port is open and raw but nobody reads it: the line's buffer fills,
  // and a test must get false, not hang.
  PtyPair pty;
  SlaveEnd slave(pty);
  ASSERT_GE(slave.fd(), 0);
  slave.makeRaw();
  EXPECT_FALSE(pty.write(Bytes(1 << 20, 0x42), 200ms));
}

TEST(PtyPair, ClosingTheMasterHangsUpTheFarEnd) {
  PtyPair pty;
  SlaveEnd slave(pty);
  ASSERT_GE(slave.fd(), 0);
  pty.closeMaster();
  pollfd p{slave.fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 3000), 1);
  EXPECT_NE(p.revents & POLLHUP, 0);
  EXPECT_FALSE(pty.write(Bytes{1}));
}

TEST(PtyPair, InputQueuedCountsWhatTheSlaveHasNotReadYet) {
  PtyPair pty;
  SlaveEnd slave(pty);
  ASSERT_GE(slave.fd(), 0);
  slave.makeRaw();
  EXPECT_EQ(pty.inputQueued(), 0);
  ASSERT_TRUE(pty.write(Bytes{1, 2, 3, 4, 5}));
  // The kernel moves written bytes into the input queue a moment later.
  const auto end = std::chrono::steady_clock::now() + 3s;
  while (pty.inputQueued() != 5 && std::chrono::steady_clock::now() < end) {
    ::usleep(1000);
  }
  EXPECT_EQ(pty.inputQueued(), 5);
  uint8_t got[3];
  ASSERT_EQ(::read(slave.fd(), got, sizeof got), 3);
  EXPECT_EQ(pty.inputQueued(), 2);
}

TEST(PtyPair, AfterReleasingTheSlaveTheMasterSeesThePortClosed) {
  PtyPair pty;
  // The pair's own descriptor holds the slave: nobody else needs to.
  EXPECT_TRUE(pty.slaveHeld());
  auto slave = std::make_unique<SlaveEnd>(pty);
  ASSERT_GE(slave->fd(), 0);
  pty.releaseSlave();
  EXPECT_EQ(pty.inputQueued(), -1);
  EXPECT_TRUE(pty.slaveHeld()) << "the code under test still has the port open";
  slave.reset();
  EXPECT_FALSE(pty.slaveHeld());
  // Opened again, it is seen again.
  SlaveEnd again(pty);
  ASSERT_GE(again.fd(), 0);
  EXPECT_TRUE(pty.slaveHeld());
  pty.closeMaster();
  EXPECT_FALSE(pty.slaveHeld());
}

}  // namespace

}  // namespace telvano
