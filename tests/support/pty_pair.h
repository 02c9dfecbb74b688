#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace telvano {

// A pseudo-terminal for the code under test to open by the path of its far
// (slave) end, as it would open a serial device. The test keeps the near
// (master) end: bytes written there arrive at the code under test, and the
// master shows the slave's termios settings, which only that code has set.
//
// The pair keeps a descriptor of the slave open for its whole life, so that
// the code under test may close and reopen the port without the master seeing
// a hang-up in between. It leaves the line settings as the kernel made them:
// a test that checks the settings must see the ones the engine chose.
//
// Making the pair throws std::runtime_error when no pseudo-terminal can be
// had, so a test cannot run on without one.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // The slave's device path, e.g. /dev/pts/7.
  const std::string& path() const { return path_; }
  int master() const { return master_; }

  // Writes every byte, waiting while the line's buffer is full, for at most
  // `limit` in all. False when the master is closed, failed, or the other side
  // stopped reading: a test must not hang on a full buffer.
  [[nodiscard]] bool write(const std::vector<uint8_t>& bytes,
                           std::chrono::milliseconds limit = std::chrono::seconds(5));

  // Appends what arrives to `out` until it holds `want` bytes or `limit` has
  // passed.
  void readInto(std::vector<uint8_t>& out, std::size_t want, std::chrono::milliseconds limit);
  // Up to `count` bytes, as many as arrive within `limit`.
  std::vector<uint8_t> read(std::size_t count,
                            std::chrono::milliseconds limit = std::chrono::seconds(3));

  // The line settings now in force on the slave.
  termios settings() const;

  // The far end then sees a hang-up.
  void closeMaster();

  // Bytes written at the master that nobody has read from the slave yet (the
  // line's input queue, which every opener of the slave shares); -1 once the
  // pair no longer holds the slave. A hang-up throws these bytes away, so a
  // test that hangs up after data must first see them taken.
  int inputQueued() const;

  // Lets go of the pair's own descriptor of the slave. From then on the
  // master reports a hang-up whenever nobody has the slave open, which is
  // how a test sees that the code under test has closed its port.
  void releaseSlave();
  // Whether someone holds the slave open: the pair itself until
  // releaseSlave(), the code under test after it. False once the master is
  // closed.
  bool slaveHeld() const;

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

}  // namespace telvano
