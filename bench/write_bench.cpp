// Memory write: a large multi-block SysEx file loaded through "SysEx file
// open" (stubbed dialog) and written through "Write to memory" to the
// simulated synthesizer, which confirms every byte. Figures: the achieved
// bytes/s against MIDI's 3,125 bytes/s at 31250 Bd, and the idle gap the tool
// leaves between two chunks, seen by the simulator (max_gap_ms) and in the
// process (from each SendDone reaching the handler to the next block offered).
//
// A pseudo-terminal takes the tool's blocks at once, so by default the write
// runs as fast as the tool can go, and the figures for a real line are
// projected from the measured gaps. With --paced each block is held until it
// would have left a 31250 Bd line (see timing_link.h): the write then takes
// line time and shows what the tool adds to it.
//
//   write_bench [--bytes 1509000] [--blocks 150] [--paced]

#include <QCheckBox>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <numeric>

#include "bench_support.h"
#include "form_rig.h"
#include "serial/tserial_event.h"
#include "sim_child.h"
#include "timing_link.h"
#include "ui/log_pane.h"

namespace telvano {

namespace {

using namespace bench;

constexpr double kMidiBytesPerSecond = 3125;  // 31250 Bd, 10 bits a byte

int Fail(const char* why) {
  std::fprintf(stderr, "write_bench: %s", why);
  return 1;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

}  // namespace telvano

using namespace telvano;

int main(int argc, char** argv) {
  const Args args(argc, argv);
  if (args.flag("--help")) {
    std::puts(
        "write_bench [--bytes 1509000] [--blocks 150] [--paced]\n"
        "Loads a multi-block SysEx file of that size into the real window and writes it\n"
        "to build/synth-sim, which compares what it received with the file. --paced\n"
        "holds each block until it would have left a 31250 Bd line.");
    return 0;
  }
  const auto bytes = static_cast<std::size_t>(args.number("--bytes", 1509000));
  const auto blocks = static_cast<std::size_t>(args.number("--blocks", 150));
  const bool paced = args.flag("--paced");

  App();
  PrintMachine();
  Title("write_bench: " + std::to_string(bytes) + " bytes in " + std::to_string(blocks) +
        " blocks, virtual (USB) converter at 31250 Bd" +
        (paced ? ", each block held for its line time at 3125 bytes/s" : ", as fast as the pseudo-terminal takes it"));

  Tserial_event engine;
  TimingLink link(engine, paced ? kMidiBytesPerSecond : 0);
  FormRig rig(link, "write");
  TForm1& form = rig.form();
  TransferState& state = rig.state();

  const auto file = rig.folder() / "memory.syx";
  const Bytes data = PlannedDump(BlockSizes(bytes, blocks));
  if (!WriteFile(file, data)) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return 1;
  }
  SimChild sim({"--expect", file.string(), "--idle-ms", "1000"});
  const std::string port = sim.port();
  if (port.empty()) return Fail("synth-sim did not start\n");

  rig.tickVirtualCom();
  // Without it the write would end at the first block's F7.
  rig.tickMultiBlocks();
  if (!rig.openPort(port)) return Fail("the port did not open\n");

  rig.dialogs().openAnswers.push_back(QString::fromStdString(file.string()));
  form.Bt_Load->click();  // SysEx file open
  if (state.DataLength != static_cast<int32_t>(data.size())) {
    std::fprintf(stderr, "the file was not loaded (DataLength %d)\n", state.DataLength);
    return 1;
  }

  link.clear();
  const std::size_t from = sim.lineCount();
  const CpuUse cpu0 = ProcessCpu();
  const ThreadCpu threads0 = ThreadCpuNow();
  const double start = Now();
  form.Bt_Store->click();  // Write to memory
  // The write has finished once its line is put back and the commands are
  // available again.
  const double limit = static_cast<double>(bytes) / kMidiBytesPerSecond * 3 + 60;
  const bool finished =
      ServeUntil([&] { return !state.Write.running && form.Bt_Load->isEnabled(); }, limit);
  const double end = Now();
  const CpuUse cpu = ProcessCpu() - cpu0;
  const ThreadSplit threads = ThreadCpuSince(threads0);
  const auto received = sim.waitFor("received:", 30, from);
  const auto compared = sim.waitFor("compare:", 5, from);

  const auto offers = link.offers();
  const auto dones = link.sendDones();
  std::vector<double> gapsMs;        // SendDone at the handler -> next block offered
  std::vector<double> onTheLineMs;   // block offered -> its SendDone
  for (std::size_t i = 0; i + 1 < offers.size() && i < dones.size(); ++i)
    gapsMs.push_back((offers[i + 1].at - dones[i].at) * 1000);
  for (std::size_t i = 0; i < offers.size() && i < dones.size(); ++i)
    onTheLineMs.push_back((dones[i].at - offers[i].at) * 1000);
  const double idleSeconds = std::accumulate(gapsMs.begin(), gapsMs.end(), 0.0) / 1000;
  const double sentBytes =
      std::accumulate(offers.begin(), offers.end(), 0.0, [](double a, auto& s) { return a + s.length; });
  const double inProcessSeconds = dones.empty() || offers.empty() ? 0 : dones.back().at - offers.front().at;

  if (!finished) Figure("FAILED", "the write did not finish within " + Fixed(limit, 0) + " s");
  Figure("bytes in the file", std::to_string(data.size()));
  if (received) {
    const double rate = NumberField(received->text, "rate");
    Figure("simulator: received", received->text.substr(10));
    Figure("simulator: comparison", compared ? compared->text : "(none)");
    Figure("achieved bytes/s (simulator)",
           Fixed(rate, 0) + "  = " + Fixed(rate / kMidiBytesPerSecond, 2) + "x MIDI's 3125 bytes/s");
    // Held blocks still reach the simulator whole, so there the longest
    // time between arrivals is a block's line time plus the gap after it.
    Figure(paced ? "longest time between arrivals (simulator)" : "longest idle gap on the line (simulator)",
           Field(received->text, "max_gap_ms") + " ms");
  } else {
    Figure("simulator", "no report of a received write");
  }
  Figure("blocks offered / SendDone reports", std::to_string(offers.size()) + " / " + std::to_string(dones.size()));
  Figure("bytes offered", Fixed(sentBytes, 0));
  Figure("in process: first offer to last SendDone", Fixed(inProcessSeconds, 3) + " s");
  if (inProcessSeconds > 0)
    Figure("in process: achieved bytes/s", Fixed(sentBytes / inProcessSeconds, 0) + "  = " +
                                               Fixed(sentBytes / inProcessSeconds / kMidiBytesPerSecond, 2) +
                                               "x MIDI");
  Figure("idle gap SendDone -> next offer, median", Fixed(Percentile(gapsMs, 0.5), 3) + " ms");
  Figure("  99th percentile / longest", Fixed(Percentile(gapsMs, 0.99), 3) + " / " +
                                           Fixed(Percentile(gapsMs, 1.0), 3) + " ms");
  Figure("  sum over the write", Fixed(idleSeconds, 3) + " s over " + std::to_string(gapsMs.size()) + " gaps");
  Figure("block offered -> its SendDone, median / longest",
         Fixed(Percentile(onTheLineMs, 0.5), 3) + " / " + Fixed(Percentile(onTheLineMs, 1.0), 3) + " ms");
  const double lineSeconds = static_cast<double>(data.size()) / kMidiBytesPerSecond;
  Figure("line time of the file at 3125 bytes/s", Fixed(lineSeconds, 3) + " s");
  if (paced) {
    // The holding itself wakes a little late; that part is the benchmark's,
    // not the tool's.
    const double heldSeconds =
        std::accumulate(onTheLineMs.begin(), onTheLineMs.end(), 0.0) / 1000 - sentBytes / kMidiBytesPerSecond;
    Figure("holding beyond line time (benchmark's own)", Fixed(heldSeconds, 3) + " s over the write");
  } else {
    // On a real line every chunk takes its line time, and the tool's gaps
    // come on top, since it offers the next chunk only after the last has
    // left.
    Figure("projected on a 31250 Bd line (line + gaps)",
           Fixed(lineSeconds + idleSeconds, 3) + " s  = " +
               Fixed(data.size() / (lineSeconds + idleSeconds), 0) + " bytes/s  = " +
               Fixed(lineSeconds / (lineSeconds + idleSeconds), 4) + "x MIDI");
  }
  Figure("wall, Write to memory to the commands back", Fixed(end - start, 3) + " s");
  Figure("CPU seconds (user + system)", Fixed(cpu.total(), 3) + " s  = " +
                                            Fixed(100 * cpu.total() / (end - start), 2) + " % of one core");
  Figure("  by thread", Describe(threads));
  Figure("log pane lines after the write", std::to_string(form.Memo->lineCount()));
  Figure("error boxes shown", std::to_string(rig.dialogs().errors.size()));

  rig.closePort();
  sim.stop();
  const bool match = compared && compared->text == "compare: match";
  if (!match) std::printf("\nRESULT: the simulator did not receive the file unchanged\n");
  return finished && match ? 0 : 1;
}
