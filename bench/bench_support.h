#pragma once

// What every benchmark needs: the clock, the process's CPU time and memory,
// the offscreen application and a way to serve it until something happens,
// temporary folders, byte files and the command line.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

class QApplication;

namespace telvano {

namespace bench {

using Bytes = std::vector<std::uint8_t>;

// Seconds on the steady clock.
double Now();

// CPU time and context switches of a process (user + system, all threads).
struct CpuUse {
  double user = 0;
  double system = 0;
  long voluntarySwitches = 0;    // the process went to sleep: a wake-up each
  long involuntarySwitches = 0;  // taken off the processor while it still had work
  double total() const { return user + system; }
};
CpuUse ProcessCpu();  // this process, every thread
CpuUse operator-(const CpuUse& later, const CpuUse& earlier);

// CPU time of each thread of this process, in nanoseconds, by thread id
// (/proc/self/task/*/schedstat, exact to the nanosecond unlike the 10 ms
// ticks of getrusage's per-thread cousins).
using ThreadCpu = std::map<pid_t, std::uint64_t>;
ThreadCpu ThreadCpuNow();
// What the threads used since `before`, by kind; threads started since count
// from zero. The engine's worker is a std::thread and keeps the program's
// name; Qt names its own threads (its pool, which converts images when the
// window is painted, is "Thread (pooled)").
struct ThreadSplit {
  double uiSeconds = 0;      // the main thread
  double workerSeconds = 0;  // unnamed threads: the engine's worker
  double qtSeconds = 0;      // threads Qt named
};
ThreadSplit ThreadCpuSince(const ThreadCpu& before);
std::string Describe(const ThreadSplit& split);

// VmRSS and VmHWM of /proc/self/status, and the heap in use (malloc's own
// count, which memory freed earlier and taken again does not blur), in KiB.
struct MemoryUse {
  long rssKb = 0;
  long hwmKb = 0;
  long heapKb = 0;
};
MemoryUse ReadMemory();

// The one application, on the offscreen platform unless QT_QPA_PLATFORM
// names another. Made on first use on the calling (main) thread.
QApplication& App();

// Runs the event loop, as the tool's own loop would, until `done` holds or
// `limitSeconds` have passed; `done` is looked at every `checkMs`. Returns
// done() at the end.
bool ServeUntil(const std::function<bool()>& done, double limitSeconds, int checkMs = 10);
// Runs the event loop for this long with nothing of ours waking it.
void ServeFor(double seconds);

// A fresh folder under the temporary folder, made current while the object
// lives (the window's settings file is read from the current folder), removed
// at the end unless TELVANO_BENCH_KEEP is set. Throws when it cannot be made.
class BenchFolder : public TempCurrentFolder {
 public:
  explicit BenchFolder(const char* tag);
};

Bytes ReadFile(const std::filesystem::path& file);
bool WriteFile(const std::filesystem::path& file, const Bytes& bytes);

// How a received stream compares with what was meant to arrive.
struct StreamComparison {
  std::size_t expected = 0;
  std::size_t received = 0;
  // First offset where they differ (a wrong byte, or the end of the shorter);
  // nullopt when they are equal.
  std::optional<std::size_t> firstDifference;
  // expected - received when received is shorter, else 0.
  std::size_t lost = 0;
  bool match() const { return !firstDifference; }
};
StreamComparison Compare(const std::uint8_t* received, std::size_t receivedLength,
                         const Bytes& expected);
std::string Describe(const StreamComparison& c);

// The block sizes of a dump of `bytes` in `blocks` blocks: equal blocks, the
// remainder added to the last one.
std::vector<std::size_t> BlockSizes(std::size_t bytes, std::size_t blocks);
std::string JoinSizes(const std::vector<std::size_t>& sizes);
// The bytes the simulator sends for these blocks (its own dump plan, without
// real-time bytes): what a dump is meant to deliver.
Bytes PlannedDump(const std::vector<std::size_t>& sizes);

// The simulator next to the benchmarks' build folder (build/synth-sim), or
// TELVANO_SYNTH_SIM.

// "--name value" or "--name=value" options and "--flag" flags.
class Args {
 public:
  Args(int argc, char** argv);
  bool flag(const std::string& name) const;
  std::string value(const std::string& name, const std::string& fallback) const;
  // Every value given for a repeatable option, comma lists split.
  std::vector<std::string> values(const std::string& name) const;
  double number(const std::string& name, double fallback) const;

 private:
  std::vector<std::string> args_;
};

// Output of the figures: a title, then "  label  value" lines.
void Title(const std::string& text);
void Figure(const std::string& label, const std::string& value);
std::string Fixed(double value, int decimals);
// The machine and the date, for the record.
void PrintMachine();

}  // namespace bench

}  // namespace telvano
