#pragma once

#include <optional>
#include <string>

namespace telvano::synth_sim {

// The simulator's end of a pseudo-terminal; the tool opens the other end
// (the path) as its serial port.
//
// The simulator keeps no descriptor of the tool's end open. So the master
// reports a hang-up exactly while nobody has the port open, which is how the
// simulator knows when the tool is listening; nothing the tool does with
// TIOCEXCL or flock can clash with the simulator; and nothing is written into
// a closed port, where the kernel would keep it and hand it, stale, to the
// next opener.
class PtyPort {
 public:
  // nullopt with `error` set when no pseudo-terminal could be made.
  static std::optional<PtyPort> create(std::string& error);

  PtyPort(PtyPort&& other) noexcept;
  PtyPort& operator=(PtyPort&&) = delete;
  ~PtyPort();

  int fd() const { return master_; }
  const std::string& path() const { return path_; }

  // Whether someone has the other end open now.
  bool peer_open() const;

  // Called once the tool has closed the port: whether it left the port
  // exclusive (TIOCEXCL). A real serial port forgets that on its last close,
  // a pseudo-terminal keeps it until its master closes, so a tool that does
  // not clear it (TIOCNXCL) before closing cannot open the port again unless
  // it runs as root. 1 yes, 0 no, -1 unknown.
  int left_exclusive() const;

 private:
  PtyPort(int master, std::string path) : master_(master), path_(std::move(path)) {}

  int master_ = -1;
  std::string path_;
};

}  // namespace telvano::synth_sim
