// Capture: a large multi-block dump from the simulated synthesizer into the
// real window (real engine, real log pane, offscreen), at MIDI rate and at
// ten times that. For each rate: bytes lost, wall time against the time the
// line needs, and CPU time; with --cli, the same dump taken by the command
// line (`telvano-cli dump -o FILE`, a child process: its CPU and peak memory
// over its whole life); then the same stream read by a plain `cat` of the
// pseudo-terminal, as the baseline.
//
//   capture_bench [--rate midi,10x] [--bytes 1509000] [--blocks 150]
//                 [--gap-ms 100] [--cli] [--no-window] [--no-baseline]
//                 [--drop-when-full]

#include <QCheckBox>
#include <QPushButton>
#include <cstdio>
#include <optional>
#include <string>

#include "bench_support.h"
#include "cat_reader.h"
#include "cli_reader.h"
#include "form_rig.h"
#include "serial/tserial_event.h"
#include "sim_child.h"
#include "ui/log_pane.h"

namespace telvano {

namespace {

using namespace bench;

struct Setup {
  std::string rate;
  std::vector<std::size_t> sizes;
  int gapMs = 100;
  bool dropWhenFull = false;
};

std::vector<std::string> SimArgs(const Setup& s, const std::filesystem::path& sent) {
  std::vector<std::string> args{"--sizes",     JoinSizes(s.sizes), "--gap-ms",
                                std::to_string(s.gapMs), "--rate", s.rate,
                                "--save-sent", sent.string()};
  if (s.dropWhenFull) args.push_back("--drop-when-full");
  return args;
}

// What the simulator says about the dump it sent.
struct SenderReport {
  double plannedSeconds = 0;  // the line time of the whole dump, gaps included
  double startAt = 0;         // when "dump: start" was read
  double endAt = 0;           // when its "sent:" line was read
  double seconds = 0;         // first to last byte written, by its clock
  std::size_t bytes = 0;
  std::size_t dropped = 0;
  bool ok = false;
};

// One reading of a dump: by the tool or by cat.
struct Reading {
  bool ok = false;
  std::string failure;
  SenderReport sender;
  StreamComparison vsSent, vsPlanned;
  double lastByteAt = 0;  // when the last byte was taken in
  double doneAt = 0;      // the tool only: TransferDone (after 2 s of silence)
  CpuUse cpu;             // the tool: dump start to TransferDone; cat: its whole life
  ThreadSplit threads;
  long logLines = 0;
  MemoryUse memoryAfter;
  std::size_t errorBoxes = 0;
  long peakRssKb = 0;          // the command line: its peak resident memory (VmHWM)
  bool endedByItself = false;  // the command line: it ended its capture itself
  int exitStatus = 0;          // the command line's
};

Reading Failed(Reading r, std::string why) {
  r.failure = std::move(why);
  return r;
}

std::optional<SenderReport> StartDump(SimChild& sim) {
  const std::size_t from = sim.lineCount();
  sim.keys("d\n");
  const auto start = sim.waitFor("dump: start", 15, from);
  if (!start) return std::nullopt;
  SenderReport r;
  r.plannedSeconds = NumberField(start->text, "planned_seconds");
  r.startAt = start->at;
  return r;
}

void FinishSenderReport(SimChild& sim, SenderReport& r, double limitSeconds) {
  const auto sent = sim.waitFor("sent:", limitSeconds);
  if (!sent) return;
  r.endAt = sent->at;
  r.seconds = NumberField(sent->text, "seconds");
  r.bytes = static_cast<std::size_t>(NumberField(sent->text, "bytes"));
  r.dropped = static_cast<std::size_t>(NumberField(sent->text, "dropped"));
  r.ok = true;
}

double BytesPerSecond(const std::string& rate) {
  if (rate == "midi") return 3125;
  if (rate == "max") return 0;
  if (!rate.empty() && rate.back() == 'x') return 3125 * std::atof(rate.c_str());
  return std::atof(rate.c_str());
}

Reading RunTool(const Setup& s, const Bytes& planned) {
  Reading r;
  Tserial_event engine;
  FormRig rig(engine, "capture");
  const auto sentFile = rig.folder() / "sent.syx";
  SimChild sim(SimArgs(s, sentFile));
  const std::string port = sim.port();
  if (port.empty()) return Failed(std::move(r), "synth-sim did not start");

  rig.tickVirtualCom();
  rig.tickMultiBlocks();
  if (!rig.openPort(port)) return Failed(std::move(r), "the port did not open");
  TForm1& form = rig.form();
  TransferState& state = rig.state();
  form.Button2->click();  // Memory dump
  if (!state.DumpArmed) return Failed(std::move(r), "Memory dump did not arm the capture");
  const long linesBefore = form.Memo->lineCount();

  const CpuUse cpu0 = ProcessCpu();
  const ThreadCpu threads0 = ThreadCpuNow();
  const auto sender = StartDump(sim);
  if (!sender) return Failed(std::move(r), "the simulator did not start its dump");
  r.sender = *sender;

  // Followed as the window runs, with nothing costly in the check: the time
  // of the last change of DataLength is that of the last byte taken in.
  int32_t lastLength = state.DataLength;
  r.lastByteAt = r.sender.startAt;
  const double limit = r.sender.plannedSeconds * 3 + 60;
  // The check wakes the UI thread and counts in the tool's CPU time, so it
  // looks only as often as the figure needs: the last byte's time to 50 ms
  // at a paced rate (a dump of many seconds), to 10 ms flat out.
  const int checkMs = BytesPerSecond(s.rate) > 0 ? 50 : 10;
  const bool done = ServeUntil(
      [&] {
        if (state.DataLength != lastLength) {
          lastLength = state.DataLength;
          r.lastByteAt = Now();
        }
        return state.TransferDone && form.Button1->isEnabled();
      },
      limit, checkMs);
  r.doneAt = Now();
  r.cpu = ProcessCpu() - cpu0;
  r.threads = ThreadCpuSince(threads0);
  if (!done) r.failure = "the capture did not end within " + Fixed(limit, 0) + " s";

  FinishSenderReport(sim, r.sender, 30);
  r.logLines = form.Memo->lineCount() - linesBefore;
  r.memoryAfter = ReadMemory();
  r.errorBoxes = rig.dialogs().errors.size();
  const auto* got = state.DataBuffer.data();
  const auto length = static_cast<std::size_t>(state.DataLength);
  r.vsSent = Compare(got, length, ReadFile(sentFile));
  r.vsPlanned = Compare(got, length, planned);
  rig.closePort();
  sim.stop();
  r.ok = done && r.sender.ok;
  return r;
}

Reading RunCat(const Setup& s, const Bytes& planned) {
  Reading r;
  BenchFolder folder("capture-cat");
  const auto sentFile = folder.path() / "sent.syx";
  const auto catFile = folder.path() / "cat.syx";
  SimChild sim(SimArgs(s, sentFile));
  const std::string port = sim.port();
  if (port.empty()) return Failed(std::move(r), "synth-sim did not start");
  CatReader cat(port, catFile);
  if (!sim.waitFor("link: open", 10)) return Failed(std::move(r), "cat did not open the port");
  const auto sender = StartDump(sim);
  if (!sender) return Failed(std::move(r), "the simulator did not start its dump");
  r.sender = *sender;

  std::uintmax_t last = 0;
  r.lastByteAt = r.sender.startAt;
  const std::size_t from = sim.lineCount();
  const double limit = r.sender.plannedSeconds * 3 + 60;
  const bool done = ServeUntil(
      [&] {
        const auto n = cat.bytes();
        if (n != last) {
          last = n;
          r.lastByteAt = Now();
        }
        if (n >= planned.size()) return true;
        // A stream that stops short: the sender has finished and nothing has
        // come for a while.
        sim.pump();
        return sim.find("sent:", from).has_value() && Now() - r.lastByteAt > 3;
      },
      limit);
  r.cpu = cat.stop();
  FinishSenderReport(sim, r.sender, 30);
  const Bytes got = ReadFile(catFile);
  r.vsSent = Compare(got.data(), got.size(), ReadFile(sentFile));
  r.vsPlanned = Compare(got.data(), got.size(), planned);
  sim.stop();
  r.ok = done && r.sender.ok;
  if (!done) r.failure = "cat did not get the dump within " + Fixed(limit, 0) + " s";
  return r;
}

// The command line's capture: telvano-cli opens the port, as cat does, before
// the dump starts, and is left to end by itself after it (its silence at the
// end of a dump, like the window's 2 s); one that does not within 30 s is
// ended with SIGINT and the reading marked failed.
Reading RunCli(const Setup& s, const Bytes& planned) {
  Reading r;
  const std::string program = CliPath();
  if (program.empty()) return Failed(std::move(r), "telvano-cli was not built (or set TELVANO_CLI)");
  BenchFolder folder("capture-cli");
  const auto sentFile = folder.path() / "sent.syx";
  const auto outFile = folder.path() / "cli.syx";
  const auto messagesFile = folder.path() / "cli.log";
  SimChild sim(SimArgs(s, sentFile));
  const std::string port = sim.port();
  if (port.empty()) return Failed(std::move(r), "synth-sim did not start");
  CliReader cli(program, {"dump", "-p", port, "-c", "usb", "--multi"}, outFile, messagesFile);
  if (!cli.started()) return Failed(std::move(r), "telvano-cli did not start");
  if (!sim.waitFor("link: open", 10)) return Failed(std::move(r), "telvano-cli did not open the port");
  const auto sender = StartDump(sim);
  if (!sender) return Failed(std::move(r), "the simulator did not start its dump");
  r.sender = *sender;

  // The output file's growth gives the last byte's time when the command
  // line writes as it takes bytes in.
  std::uintmax_t last = 0;
  r.lastByteAt = r.sender.startAt;
  const std::size_t from = sim.lineCount();
  const double limit = r.sender.plannedSeconds * 3 + 60;
  const bool done = ServeUntil(
      [&] {
        std::error_code ec;
        const auto n = std::filesystem::file_size(outFile, ec);
        if (!ec && n != last) {
          last = n;
          r.lastByteAt = Now();
        }
        if (cli.ended()) return true;
        sim.pump();
        // Finished sending and nothing new for a while: left to the
        // command line's own end below.
        return sim.find("sent:", from).has_value() && Now() - r.lastByteAt > 3;
      },
      limit, 50);
  FinishSenderReport(sim, r.sender, 30);
  cli.finish(30);
  r.doneAt = Now();
  r.cpu = cli.cpu();
  r.peakRssKb = cli.peakRssKb();
  r.endedByItself = cli.endedByItself();
  r.exitStatus = cli.exitStatus();
  const Bytes got = ReadFile(outFile);
  // A file written whole at the end shows no last byte: the sender's last
  // stands for it (cat takes its last within milliseconds of it).
  if (got.size() > last) r.lastByteAt = r.sender.endAt;
  r.vsSent = Compare(got.data(), got.size(), ReadFile(sentFile));
  r.vsPlanned = Compare(got.data(), got.size(), planned);
  sim.stop();
  r.ok = done && r.sender.ok && r.endedByItself && r.exitStatus == 0;
  if (!done) r.failure = "telvano-cli did not get the dump within " + Fixed(limit, 0) + " s";
  else if (!r.endedByItself) r.failure = "telvano-cli did not end by itself: ended with SIGINT";
  else if (r.exitStatus != 0) r.failure = "telvano-cli exited with status " + std::to_string(r.exitStatus);
  if (!r.failure.empty()) {
    const Bytes log = ReadFile(messagesFile);
    r.failure += "; it said: " + std::string(log.begin(), log.end());
  }
  return r;
}

std::string Ratio(double value, double limit) {
  return limit > 0 ? Fixed(value / limit, 3) + "x" : "-";
}

enum class Reader { window, cli, cat };

void PrintReading(const char* who, const Reading& r, Reader reader) {
  const bool tool = reader == Reader::window;
  std::printf("  -- %s\n", who);
  if (!r.failure.empty()) Figure("FAILED", r.failure);
  const double line = r.sender.plannedSeconds;
  const double wall = r.lastByteAt - r.sender.startAt;
  Figure("bytes taken in", std::to_string(r.vsSent.received));
  Figure("bytes lost (vs sent)", std::to_string(r.vsSent.lost) + "  [" + Describe(r.vsSent) + "]");
  Figure("bytes lost (vs planned dump)",
         std::to_string(r.vsPlanned.lost) + "  [" + Describe(r.vsPlanned) + "]");
  Figure("wall, dump start to last byte taken in",
         Fixed(wall, 3) + " s  = " + Ratio(wall, line) + " line time");
  if (wall > 0)
    Figure("taken in per second", Fixed(r.vsSent.received / wall, 0) + " bytes/s  = " +
                                      Fixed(r.vsSent.received / wall / 3125, 2) + "x MIDI");
  Figure("last byte taken in after the sender's last", Fixed(r.lastByteAt - r.sender.endAt, 3) + " s");
  if (tool) Figure("wall to TransferDone (2 s of silence)", Fixed(r.doneAt - r.sender.startAt, 3) + " s");
  // The tool's CPU runs to TransferDone, 2 s after the last byte, as its
  // capture does; cat's runs over its whole life. Either way the wall time
  // is the one above: the silence after the last byte costs next to nothing
  // (see idle_bench).
  if (reader == Reader::cli) Figure("wall to its exit", Fixed(r.doneAt - r.sender.startAt, 3) + " s");
  Figure(tool ? "CPU seconds, dump start to TransferDone" : "CPU seconds, its whole run",
         Fixed(r.cpu.total(), 3) + " s  (user " + Fixed(r.cpu.user, 3) + ", system " + Fixed(r.cpu.system, 3) + ")");
  if (wall > 0) Figure("CPU, % of one core over that wall time", Fixed(100 * r.cpu.total() / wall, 2) + " %");
  if (tool) Figure("  by thread", Describe(r.threads));
  Figure("context switches (voluntary / forced)",
         std::to_string(r.cpu.voluntarySwitches) + " / " + std::to_string(r.cpu.involuntarySwitches));
  if (reader == Reader::cli)
    Figure("peak memory (VmHWM, read every 50 ms)", Fixed(r.peakRssKb / 1024.0, 2) + " MiB");
  if (tool) {
    Figure("progress lines added to the log pane", std::to_string(r.logLines));
    Figure("memory after (VmRSS / VmHWM)", std::to_string(r.memoryAfter.rssKb / 1024) + " MiB / " +
                                               std::to_string(r.memoryAfter.hwmKb / 1024) + " MiB");
    Figure("error boxes shown", std::to_string(r.errorBoxes));
  }
}

}  // namespace

}  // namespace telvano

using namespace telvano;

int main(int argc, char** argv) {
  const Args args(argc, argv);
  if (args.flag("--help")) {
    std::puts(
        "capture_bench [--rate midi,10x] [--bytes 1509000] [--blocks 150] [--gap-ms 100]\n"
        "              [--cli] [--no-window] [--no-baseline] [--drop-when-full]\n"
        "A multi-block dump from build/synth-sim into the real window, per rate, with\n"
        "--cli into telvano-cli too (TELVANO_CLI may name it), and the same stream read\n"
        "by cat as the baseline. --rate takes the simulator's rates (midi, Nx, max,\n"
        "bytes/s), several comma-separated or repeated.");
    return 0;
  }
  std::vector<std::string> rates = args.values("--rate");
  if (rates.empty()) rates = {"midi", "10x"};
  const auto bytes = static_cast<std::size_t>(args.number("--bytes", 1509000));
  const auto blocks = static_cast<std::size_t>(args.number("--blocks", 150));
  const int gapMs = static_cast<int>(args.number("--gap-ms", 100));
  const bool baseline = !args.flag("--no-baseline");
  const bool withCli = args.flag("--cli");
  const bool withWindow = !args.flag("--no-window");

  App();
  PrintMachine();
  const auto sizes = BlockSizes(bytes, blocks);
  const Bytes planned = PlannedDump(sizes);
  bool lost = false;
  bool failed = false;

  for (const std::string& rate : rates) {
    Setup setup{rate, sizes, gapMs, args.flag("--drop-when-full")};
    Title("capture_bench: " + std::to_string(bytes) + " bytes in " + std::to_string(sizes.size()) +
          " blocks, gaps " + std::to_string(gapMs) + " ms, rate " + rate + " (" +
          (BytesPerSecond(rate) > 0 ? Fixed(BytesPerSecond(rate), 0) + " bytes/s" : "flat out") + ")" +
          (setup.dropWhenFull ? ", sender drops what the port cannot take" : ""));
    std::string result = "RESULT capture rate=" + rate;
    double toolWall = 0;
    Reading tool;
    if (withWindow) {
      tool = RunTool(setup, planned);
      Figure("line time of the dump (simulator's plan)", Fixed(tool.sender.plannedSeconds, 3) + " s");
      Figure("sender's own time, first to last byte", Fixed(tool.sender.seconds, 3) + " s");
      Figure("bytes the sender dropped (port full)", std::to_string(tool.sender.dropped));
      PrintReading("the tool (TForm1, Tserial_event, log pane)", tool, Reader::window);
      lost = lost || !tool.vsPlanned.match();
      failed = failed || !tool.ok;
      // One line of the figures for bench/cost_table.sh, which puts the runs
      // side by side; CPU shares are over each reader's own wall time.
      toolWall = tool.lastByteAt - tool.sender.startAt;
      result += " bytes=" + std::to_string(tool.vsSent.received) +
                " lost=" + std::to_string(tool.vsPlanned.lost) +
                " bytes_per_s=" + Fixed(toolWall > 0 ? tool.vsSent.received / toolWall : 0, 0) +
                " tool_cpu_s=" + Fixed(tool.cpu.total(), 3) +
                " tool_pct=" + Fixed(toolWall > 0 ? 100 * tool.cpu.total() / toolWall : 0, 3) +
                " rss_mib=" + Fixed(tool.memoryAfter.rssKb / 1024.0, 1) +
                " lines=" + std::to_string(tool.logLines);
    }
    Reading cli;
    double cliWall = 0;
    if (withCli) {
      cli = RunCli(setup, planned);
      if (!withWindow) Figure("line time of the dump (simulator's plan)", Fixed(cli.sender.plannedSeconds, 3) + " s");
      PrintReading("the command line (telvano-cli dump -o FILE)", cli, Reader::cli);
      lost = lost || !cli.vsPlanned.match();
      failed = failed || !cli.ok;
      cliWall = cli.lastByteAt - cli.sender.startAt;
      result += " cli_bytes=" + std::to_string(cli.vsSent.received) +
                " cli_lost=" + std::to_string(cli.vsPlanned.lost) +
                " cli_cpu_s=" + Fixed(cli.cpu.total(), 3) +
                " cli_pct=" + Fixed(cliWall > 0 ? 100 * cli.cpu.total() / cliWall : 0, 3) +
                " cli_peak_mib=" + Fixed(cli.peakRssKb / 1024.0, 2) +
                " cli_ok=" + (cli.ok ? "1" : "0");
    }
    if (baseline) {
      const Reading cat = RunCat(setup, planned);
      PrintReading("baseline: stty raw -echo; cat", cat, Reader::cat);
      failed = failed || !cat.ok;
      const double catWall = cat.lastByteAt - cat.sender.startAt;
      if (withWindow) {
        std::printf("  -- tool against cat\n");
        Figure("wall", Ratio(toolWall, catWall));
        Figure("CPU seconds",
               Ratio(tool.cpu.total(), cat.cpu.total()) + "  (" + Fixed(tool.cpu.total(), 3) + " s vs " +
                   Fixed(cat.cpu.total(), 3) + " s)");
      }
      if (withCli) {
        std::printf("  -- command line against cat\n");
        Figure("CPU seconds",
               Ratio(cli.cpu.total(), cat.cpu.total()) + "  (" + Fixed(cli.cpu.total(), 3) + " s vs " +
                   Fixed(cat.cpu.total(), 3) + " s)");
      }
      result += " cat_cpu_s=" + Fixed(cat.cpu.total(), 3) +
                " cat_pct=" + Fixed(catWall > 0 ? 100 * cat.cpu.total() / catWall : 0, 3);
    }
    std::printf("%s\n", result.c_str());
  }
  if (lost) std::printf("\nRESULT: BYTES LOST in a capture\n");
  return lost || failed ? 1 : 0;
}
