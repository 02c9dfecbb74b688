/*
 * Measures and prints what a benchmark run costs and delivers. CPU figures come from snapshots
 * taken before and after the work and then subtracted, for the whole process through rusage and
 * per thread through /proc. Between snapshots, ServeUntil and ServeFor run a nested Qt event loop,
 * so App() has to have been called first. Byte streams are compared offset by offset against a
 * dump built in memory from the same block sizes that JoinSizes writes out for the simulator's
 * command line.
 */
#include "bench_support.h"

#include <dirent.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "synth_sim/core/dump_plan.h"

namespace telvano {

namespace bench {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }
}  // namespace

CpuUse ProcessCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return {Seconds(u.ru_utime), Seconds(u.ru_stime), u.ru_nvcsw, u.ru_nivcsw};
}

CpuUse operator-(const CpuUse& a, const CpuUse& b) {
  return {a.user - b.user, a.system - b.system, a.voluntarySwitches - b.voluntarySwitches,
          a.involuntarySwitches - b.involuntarySwitches};
}

// Reads the first field of each thread's schedstat. A thread that exits during the walk fails the
// read and is left out, and an unreadable directory gives an empty map.
ThreadCpu ThreadCpuNow() {
  ThreadCpu out;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return out;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(std::string("/proc/self/task/") + entry->d_name + "/schedstat");
    std::uint64_t ns = 0;
    if (in >> ns) out[static_cast<pid_t>(std::atol(entry->d_name))] = ns;
  }
  closedir(dir);
  return out;
}

namespace {
std::string FirstLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}
}  // namespace

// Walks the threads alive now, so one that ended since `before` adds nothing to the split. A
// thread missing from `before` counts from zero: 3,000,000 ns now against no entry gives 0.003 s.
ThreadSplit ThreadCpuSince(const ThreadCpu& before) {
  ThreadSplit split;
  // On Linux the main thread's id equals the process id.
  const pid_t main = getpid();
  const std::string programName = FirstLine("/proc/self/comm");
  for (const auto& [tid, ns] : ThreadCpuNow()) {
    const auto earlier = before.find(tid);
    const double used = static_cast<double>(ns - (earlier == before.end() ? 0 : earlier->second)) / 1e9;
    if (tid == main) {
      split.uiSeconds += used;
    } else if (FirstLine("/proc/self/task/" + std::to_string(tid) + "/comm") == programName) {
      split.workerSeconds += used;
    } else {
      split.qtSeconds += used;
    }
  }
  return split;
}

std::string Describe(const ThreadSplit& s) {
  return "UI thread " + Fixed(s.uiSeconds, 4) + " s, engine worker " + Fixed(s.workerSeconds, 4) +
         " s, Qt's threads " + Fixed(s.qtSeconds, 4) + " s";
}

MemoryUse ReadMemory() {
  MemoryUse m;
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // The 6 skips the prefix; atol then passes over the blanks and stops before the unit.
    if (line.rfind("VmRSS:", 0) == 0) m.rssKb = std::atol(line.c_str() + 6);
    if (line.rfind("VmHWM:", 0) == 0) m.hwmKb = std::atol(line.c_str() + 6);
  }
  const struct mallinfo2 heap = mallinfo2();
  // uordblks leaves out large blocks that malloc maps separately; hblkhd adds them.
  m.heapKb = static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
  return m;
}

QApplication& App() {
  static QApplication* app = [] {
    // The last argument 0 keeps a value already in the environment. This has to run before
    // QApplication is constructed, which is when the platform is chosen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication keeps a reference to argc and uses argv for its whole life, so these have to
    // outlive the lambda.
    static int argc = 1;
    static char name[] = "telvano-bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// `done` runs on the calling thread: once up front, at each tick, and once more for the result, so
// it must tolerate being called again after it has held. The limit is only noticed at a tick, so
// the wait can overrun it by about checkMs.
bool ServeUntil(const std::function<bool()>& done, double limitSeconds, int checkMs) {
  if (done()) return true;
  const double end = Now() + limitSeconds;
  QEventLoop loop;
  QTimer check;
  check.setInterval(checkMs);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done() || Now() >= end) loop.quit();
  });
  check.start();
  loop.exec();
  return done();
}

void ServeFor(double seconds) {
  QEventLoop loop;
  // The cast drops fractions of a millisecond: 0.0015 s becomes 1 ms.
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
}

BenchFolder::BenchFolder(const char* tag) : TempCurrentFolder(std::string("telvano-bench-") + tag) {
  // Being set is enough; an empty value also keeps the folder.
  keep(std::getenv("TELVANO_BENCH_KEEP") != nullptr);
}

// A file that cannot be opened gives an empty result, the same as an empty file.
Bytes ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteFile(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// With 5 correct bytes of 8 expected, firstDifference is 5 and lost is 3. A wrong byte in a stream
// of full length leaves lost at 0, so match() has to be checked as well.
StreamComparison Compare(const std::uint8_t* received, std::size_t receivedLength,
                         const Bytes& expected) {
  StreamComparison c;
  c.expected = expected.size();
  c.received = receivedLength;
  const std::size_t common = std::min(receivedLength, expected.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (received[i] != expected[i]) {
      c.firstDifference = i;
      break;
    }
  }
  // The common part is equal here, so the streams part where the shorter one ends.
  if (!c.firstDifference && receivedLength != expected.size()) c.firstDifference = common;
  if (receivedLength < expected.size()) c.lost = expected.size() - receivedLength;
  return c;
}

std::string Describe(const StreamComparison& c) {
  if (c.match()) return "identical";
  std::string text = "differ at byte " + std::to_string(*c.firstDifference);
  if (c.received != c.expected)
    text += " (" + std::to_string(c.received) + " of " + std::to_string(c.expected) + " bytes)";
  return text;
}

std::vector<std::size_t> BlockSizes(std::size_t bytes, std::size_t blocks) {
  // Zero would divide by zero below and leave no last block to take the remainder.
  if (blocks == 0) blocks = 1;
  std::vector<std::size_t> sizes(blocks, bytes / blocks);
  // 10 bytes in 3 blocks give 3, 3 and 4.
  sizes.back() += bytes % blocks;
  return sizes;
}

std::string JoinSizes(const std::vector<std::size_t>& sizes) {
  std::string text;
  for (std::size_t s : sizes) {
    if (!text.empty()) text += ',';
    text += std::to_string(s);
  }
  return text;
}

Bytes PlannedDump(const std::vector<std::size_t>& sizes) {
  synth_sim::DumpSpec spec;
  spec.block_sizes = sizes;
  return synth_sim::make_plan(spec).bytes;
}

Args::Args(int argc, char** argv) : args_(argv + 1, argv + argc) {}

bool Args::flag(const std::string& name) const {
  for (const auto& a : args_)
    if (a == name) return true;
  return false;
}

// "--rate midi,10x --rate=max" gives midi, 10x, max, in that order. Empty items are dropped, and a
// name at the very end with nothing after it adds nothing.
std::vector<std::string> Args::values(const std::string& name) const {
  std::vector<std::string> out;
  auto add = [&out](const std::string& list) {
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
      if (!item.empty()) out.push_back(item);
  };
  for (std::size_t i = 0; i < args_.size(); ++i) {
    // The increment consumes the value, so it is not examined as an option name itself.
    if (args_[i] == name && i + 1 < args_.size()) add(args_[++i]);
    else if (args_[i].rfind(name + "=", 0) == 0) add(args_[i].substr(name.size() + 1));
  }
  return out;
}

// The last value wins, also within one comma list.
std::string Args::value(const std::string& name, const std::string& fallback) const {
  const auto all = values(name);
  return all.empty() ? fallback : all.back();
}

double Args::number(const std::string& name, double fallback) const {
  const std::string text = value(name, "");
  if (text.empty()) return fallback;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "1e6" passes, while "150k" stops at the k and ends the
  // program with status 2.
  if (end == text.c_str() || *end != '\0') {
    std::fprintf(stderr, "bad number for %s: %s\n", name.c_str(), text.c_str());
    std::exit(2);
  }
  return v;
}

void Title(const std::string& text) { std::printf("\n== %s\n", text.c_str()); }

void Figure(const std::string& label, const std::string& value) {
  std::printf("  %-50s %s\n", label.c_str(), value.c_str());
  // Flushed at once so that figures show during a long run even when stdout is a pipe or file.
  std::fflush(stdout);
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

void PrintMachine() {
  utsname u{};
  uname(&u);
  std::string cpu;
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);) {
    // The entry repeats for each logical processor, so the first one is enough.
    if (line.rfind("model name", 0) == 0) {
      cpu = line.substr(line.find(':') + 2);
      break;
    }
  }
  const std::time_t now = std::time(nullptr);
  char date[64];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S %Z", std::localtime(&now));
  // The cores are shared: what else ran shows in the load.
  std::string load;
  std::ifstream("/proc/loadavg") >> load;
  std::printf("date: %s\nmachine: %s, %u cores, %s %s, load average %s\n", date, cpu.c_str(),
              std::thread::hardware_concurrency(), u.sysname, u.release, load.c_str());
}

}  // namespace bench

}  // namespace telvano
