#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace telvano {

// Runs an action at most once every `intervalMs`. A request after a quiet
// while runs it as soon as the work at hand is done; one that comes sooner
// waits until the interval since the last run has passed, and requests made
// meanwhile ride along with it. What a dump changes hundreds of times a
// second (the log's lines, the progress bar) is thus shown a few times a
// second, and what changes once is shown at once.
class PacedCall final : public QObject {
  Q_OBJECT
 public:
  PacedCall(int intervalMs, std::function<void()> action, QObject* parent);

  void request();
  // Runs the action now, whether requested or not.
  void runNow();
  // Runs a waiting request now.
  void flush();
  bool pending() const { return timer_.isActive(); }

 private:
  const int intervalMs_;
  std::function<void()> action_;
  QTimer timer_;
  QElapsedTimer lastRun_;
};

}  // namespace telvano
