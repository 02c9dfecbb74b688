/*
 * Runs the simulator as a child and makes its output lines searchable, with the time each was
 * seen. A socket notifier calls pump() from the event loop as output arrives, and find() scans the
 * lines gathered so far. waitFor() serves the loop until a line matches or time runs out, and
 * port() is built on it.
 */
#include "sim_child.h"

#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>

#include "bench_support.h"

namespace telvano {

namespace bench {

SimChild::SimChild(const std::vector<std::string>& args) : process_(args, /*keys=*/true) {
  if (!process_.started()) {
    std::fprintf(stderr, "cannot start %s\n", sim_kit::sim_path().c_str());
    // notifier_ stays null here, which is why pump() and stop() test it.
    return;
  }
  // Each line is stamped when the loop sees it, not when someone asks.
  notifier_ = std::make_unique<QSocketNotifier>(process_.output_fd(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { pump(); });
}

SimChild::~SimChild() {
  stop();
  // Destroyed here so that it is gone before process_, whose descriptor it watches.
  notifier_.reset();
}

void SimChild::pump() {
  // At its end the pipe stays readable: stop watching it.
  if (!process_.read_available() && notifier_) notifier_->setEnabled(false);
}

std::optional<SimChild::Line> SimChild::find(const std::string& prefix, std::size_t from) const {
  const auto& lines = process_.timed_lines();
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (lines[i].text.rfind(prefix, 0) == 0) {
      // On the same clock as Now().
      return Line{lines[i].text,
                  std::chrono::duration<double>(lines[i].at.time_since_epoch()).count()};
    }
  }
  return std::nullopt;
}

std::optional<SimChild::Line> SimChild::waitFor(const std::string& prefix, double limitSeconds,
                                                std::size_t from) {
  // The result is not needed: the search below gives the line, or nullopt after a timeout.
  ServeUntil(
      [&] {
        pump();
        return find(prefix, from).has_value();
      },
      limitSeconds);
  return find(prefix, from);
}

std::string SimChild::port(double limitSeconds) {
  const auto line = waitFor("port: ", limitSeconds);
  // Drops the six characters of the prefix: "port: /dev/pts/5" gives "/dev/pts/5".
  return line ? line->text.substr(6) : "";
}

int SimChild::stop() {
  const int status = process_.stop();
  if (notifier_) notifier_->setEnabled(false);
  return status;
}

double NumberField(const std::string& line, const std::string& key) {
  // atof gives 0 for text that is not a number.
  return std::atof(Field(line, key).c_str());
}

}  // namespace bench

}  // namespace telvano
