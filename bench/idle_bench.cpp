// Idle: the CPU the tool uses with its port open on the simulator's
// pseudo-terminal and nothing arriving, over 10 s of its own event loop; the
// target is next to nothing. The baseline in the same run is the same window
// with the port closed, before it was ever opened.
//
//   idle_bench [--seconds 10]

#include <QCoreApplication>
#include <cstdio>

#include "bench_support.h"
#include "form_rig.h"
#include "serial/tserial_event.h"
#include "sim_child.h"

namespace telvano {

namespace {

using namespace bench;

struct IdleReading {
  CpuUse cpu;
  ThreadSplit threads;
  double seconds = 0;
};

IdleReading MeasureIdle(double seconds) {
  IdleReading r;
  const CpuUse cpu0 = ProcessCpu();
  const ThreadCpu threads0 = ThreadCpuNow();
  const double start = Now();
  ServeFor(seconds);
  r.seconds = Now() - start;
  r.cpu = ProcessCpu() - cpu0;
  r.threads = ThreadCpuSince(threads0);
  return r;
}

void Print(const IdleReading& r) {
  Figure("  over", Fixed(r.seconds, 3) + " s");
  Figure("  CPU seconds (user + system)", Fixed(r.cpu.total(), 4) + " s  (user " + Fixed(r.cpu.user, 4) +
                                              ", system " + Fixed(r.cpu.system, 4) + ")");
  Figure("  % of one core", Fixed(100 * r.cpu.total() / r.seconds, 3) + " %");
  Figure("  by thread", Describe(r.threads));
  Figure("  wake-ups (voluntary context switches) a second",
         Fixed(static_cast<double>(r.cpu.voluntarySwitches) / r.seconds, 1));
}

}  // namespace

}  // namespace telvano

using namespace telvano;

int main(int argc, char** argv) {
  const Args args(argc, argv);
  if (args.flag("--help")) {
    std::puts("idle_bench [--seconds 10]");
    return 0;
  }
  const double seconds = args.number("--seconds", 10);

  App();
  PrintMachine();
  Title("idle_bench: " + Fixed(seconds, 0) + " s with nothing arriving");

  Tserial_event engine;
  FormRig rig(engine, "idle");
  SimChild sim({});  // no dump, no clock, no active sensing: a silent line
  const std::string port = sim.port();
  if (port.empty()) {
    std::fprintf(stderr, "idle_bench: synth-sim did not start\n");
    return 1;
  }
  rig.tickVirtualCom();

  ServeFor(1);
  std::printf("  -- baseline: the window, port closed (never opened)\n");
  const IdleReading closed = MeasureIdle(seconds);
  Print(closed);

  if (!rig.openPort(port)) {
    std::fprintf(stderr, "idle_bench: the port did not open\n");
    return 1;
  }
  ServeFor(1);  // past the opening and its settling
  std::printf("  -- port open on the simulator, nothing arriving\n");
  const IdleReading open = MeasureIdle(seconds);
  Print(open);
  std::printf("RESULT idle closed_pct=%.4f open_pct=%.4f open_wakeups=%.2f\n",
              100 * closed.cpu.total() / closed.seconds, 100 * open.cpu.total() / open.seconds,
              static_cast<double>(open.cpu.voluntarySwitches) / open.seconds);

  rig.closePort();
  sim.stop();
  return 0;
}
