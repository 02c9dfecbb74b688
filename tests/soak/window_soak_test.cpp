// The soak of the real main window (offscreen) on the real serial engine,
// against a synthesizer on a pseudo-terminal that sends clock (F8) and active
// sensing (FE) all the time. Each round opens a new line and does, with random
// choices and timings drawn from its seed: captures (single and multi-block,
// each converter type), save, load, "Write to memory", the test chord, and an
// ending: Close over an unsaved capture (Yes; No then Yes), Exit dismissed
// with Escape, a hang-up at the end or during a question, or Close or a
// hang-up in the middle of a capture, a write or the chord.
//
// Checked in every round: the bytes (captured and saved equal what the
// synthesizer sent without F8/FE; what the synthesizer received equals what
// was written and the chord), no step stalls, every Note On followed by its
// Note Off on the line, the port let go (the peer sees the close, no lock, no
// exclusive mode), no descriptor or thread left over, and the window showing
// the port's state.
//
// SOAK_ROUNDS (default 200), SOAK_SEED (default 1), SOAK_ONLY_ROUND (reruns
// one round of a run alone: it draws the same choices).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "commands/port_opening.h"
#include "serial/tserial_event.h"
#include "soak/synth_peer.h"
#include "transfer/memory_write.h"
#include "transfer/serial_event_dispatch.h"
#include "ui/auto_size_label.h"
#include "ui/form_harness.h"
#include "ui/radio_group.h"
#include "ui/status_light.h"
#include "ui/user_dialogs.h"

namespace telvano {

namespace {

using soak::Bytes;
using soak::Clock;
using soak::DumpPlan;
using soak::SynthPeer;
namespace fs = std::filesystem;

const Bytes kChord{0xFC, 0xC0, 0x00, 0x90, 0x3C, 0x7F, 0x40, 0x7F, 0x43, 0x7F,
                   0x80, 0x3C, 0x50, 0x40, 0x50, 0x43, 0x50};
const Bytes kNoteOn{0x90, 0x3C, 0x7F, 0x40, 0x7F, 0x43, 0x7F};
const Bytes kNoteOff{0x80, 0x3C, 0x50, 0x40, 0x50, 0x43, 0x50};

long MsSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

// What the process holds that a connection could leave behind. Qt's own
// pool threads come and go as Qt likes (an idle one stays for 30 s), each
// with the eventfd of its event dispatcher: they are counted apart, and an
// eventfd more is allowed for each pool thread more.
struct Holding {
  int descriptors = 0;  // not eventfds
  int eventfds = 0;
  int threads = 0;      // not Qt's pool threads
  int poolThreads = 0;
};
Holding Holdings() {
  Holding h;
  if (DIR* d = opendir("/proc/self/fd")) {
    const int own = dirfd(d);
    while (const dirent* e = readdir(d)) {
      if (e->d_name[0] == '.' || std::atoi(e->d_name) == own) continue;
      char target[512] = {};
      const std::string link = std::string("/proc/self/fd/") + e->d_name;
      const ssize_t len = readlink(link.c_str(), target, sizeof target - 1);
      if (std::string(target, len > 0 ? static_cast<size_t>(len) : 0) == "anon_inode:[eventfd]") {
        ++h.eventfds;
      } else {
        ++h.descriptors;
      }
    }
    closedir(d);
  }
  if (DIR* d = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
      std::string name;
      std::getline(comm, name);
      ++(name == "Thread (pooled)" ? h.poolThreads : h.threads);
    }
    closedir(d);
  }
  return h;
}
bool NoMoreThan(const Holding& now, const Holding& base) {
  return now.descriptors <= base.descriptors && now.threads <= base.threads &&
         now.eventfds <= base.eventfds + std::max(0, now.poolThreads - base.poolThreads);
}
std::string Describe(const Holding& h) {
  return std::to_string(h.descriptors) + " descriptors, " + std::to_string(h.eventfds) + " eventfds, " +
         std::to_string(h.threads) + " threads, " + std::to_string(h.poolThreads) + " pool threads";
}

// Descriptors of this process on `path` ("/dev/pts/N", also once deleted).
int DescriptorsOn(const std::string& path) {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (const dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      char target[512] = {};
      const std::string link = std::string("/proc/self/fd/") + e->d_name;
      const ssize_t len = readlink(link.c_str(), target, sizeof target - 1);
      const std::string t(target, len > 0 ? static_cast<size_t>(len) : 0);
      if (t == path || t == path + " (deleted)") ++n;
    }
    closedir(d);
  }
  return n;
}

bool StartsWith(const Bytes& whole, const Bytes& start, size_t from = 0) {
  return whole.size() >= from + start.size() &&
         std::equal(start.begin(), start.end(), whole.begin() + static_cast<long>(from));
}
bool IsPrefixOf(const Bytes& part, const Bytes& whole) { return StartsWith(whole, part); }
Bytes Tail(const Bytes& bytes, size_t from) {
  return from >= bytes.size() ? Bytes{} : Bytes(bytes.begin() + static_cast<long>(from), bytes.end());
}
// Up to and with the last F7: the complete blocks.
Bytes CompleteBlocks(const Bytes& bytes) {
  auto end = bytes.size();
  while (end > 0 && bytes[end - 1] != 0xF7) --end;
  return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(end));
}
std::string Hex(const Bytes& bytes, size_t limit = 24) {
  std::string out;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    char piece[4];
    std::snprintf(piece, sizeof piece, "%02X ", bytes[i]);
    out += piece;
  }
  if (bytes.size() > limit) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

// A block the synthesizer could send: a Roland DT1 with its checksum, a
// Yamaha bulk dump with its checksum, or a non-commercial one without.
Bytes MakeBlock(std::mt19937& rng, int size) {
  size = std::max(size, 12);
  Bytes b;
  unsigned sum = 0;
  switch (rng() % 3) {
    case 0:
      b = {0xF0, 0x41, 0x10, 0x6A, 0x12};
      while (static_cast<int>(b.size()) < size - 2) {
        b.push_back(rng() & 0x7F);
        sum += b.back();
      }
      b.push_back(static_cast<uint8_t>((128 - sum % 128) % 128));
      break;
    case 1: {
      const int count = size - 8;
      b = {0xF0, 0x43, 0x00, 0x09, static_cast<uint8_t>(count >> 7), static_cast<uint8_t>(count & 0x7F)};
      for (int i = 0; i < count; ++i) {
        b.push_back(rng() & 0x7F);
        sum += b.back();
      }
      b.push_back(static_cast<uint8_t>((128 - sum % 128) % 128));
      break;
    }
    default:
      b = {0xF0, 0x7D};
      while (static_cast<int>(b.size()) < size - 1) b.push_back(rng() & 0x7F);
      break;
  }
  b.push_back(0xF7);
  return b;
}

// The real message boxes, answered from a plan by a timer as a user would:
// a click on Yes or No, the Escape key, or a hang-up of the line while the
// question is open and then Yes. File dialogs answer from queues.
class SoakDialogs final : public UserDialogs {
 public:
  enum class Answer { Yes, No, Escape, HangUpThenYes };
  struct Script {
    std::deque<Answer> answers;
    std::vector<QString> questions, errors, unplanned;
    std::deque<QString> openAnswers, saveAnswers;
    // For HangUpThenYes: starts the hang-up, and tells when the window has
    // seen the link go.
    std::function<void()> hangUp;
    std::function<bool()> linkGone;
    bool goneUnderQuestion = false;
  };
  explicit SoakDialogs(std::shared_ptr<Script> script) : s_(std::move(script)) {}

  void showError(QWidget*, const QString& text) override { s_->errors.push_back(text); }

  bool askYesNo(QWidget* parent, const QString& text) override {
    s_->questions.push_back(text);
    Answer answer = Answer::Escape;
    if (s_->answers.empty()) {
      s_->unplanned.push_back(text);
    } else {
      answer = s_->answers.front();
      s_->answers.pop_front();
    }
    auto* poll = new QTimer;
    const auto asked = Clock::now();
    bool hangUpStarted = false;
    QObject::connect(poll, &QTimer::timeout, [=, this]() mutable {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      if (answer == Answer::HangUpThenYes) {
        if (!hangUpStarted) {
          hangUpStarted = true;
          if (s_->hangUp) s_->hangUp();
          return;
        }
        // The question stays open until the window has seen the loss (or
        // long enough to call it stalled; the round's checks say so).
        const bool gone = s_->linkGone && s_->linkGone();
        if (!gone && MsSince(asked) < 5000) return;
        s_->goneUnderQuestion = gone;
      }
      poll->stop();
      poll->deleteLater();
      if (answer == Answer::Escape) {
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        box->button(answer == Answer::No ? QMessageBox::No : QMessageBox::Yes)->click();
      }
    });
    poll->start(5);
    return real_.askYesNo(parent, text);
  }

  std::optional<QString> chooseOpenFile(QWidget*, const QStringList&, const QString&,
                                        const QString&) override {
    return next(s_->openAnswers);
  }
  std::optional<QString> chooseSaveFile(QWidget*, const QStringList&, const QString&,
                                        const QString&, const QString&) override {
    return next(s_->saveAnswers);
  }

 private:
  static std::optional<QString> next(std::deque<QString>& queue) {
    if (queue.empty()) return std::nullopt;
    QString answer = queue.front();
    queue.pop_front();
    return answer;
  }
  std::shared_ptr<Script> s_;
  QtUserDialogs real_;
};

// How a round ends.
enum class Ending {
  CloseIdle,         // "Close" with nothing unsaved
  CloseYes,          // unsaved capture, "Close", Yes
  CloseNoYes,        // unsaved capture, "Close", No, later "Close", Yes
  ExitEscape,        // unsaved capture, "Exit", Escape; then "Close", Yes
  HangUpEnd,         // unsaved capture, then the line hangs up
  HangUpInQuestion,  // unsaved capture, "Close", the line hangs up under the question, Yes
  CloseMidCapture,
  HangUpMidCapture,
  CloseMidWrite,
  HangUpMidWrite,
  CloseMidChord,
  HangUpMidChord,
  kCount
};
const char* Name(Ending e) {
  static const char* const names[] = {
      "close-idle",        "close-yes",          "close-no-yes",      "exit-escape",
      "hang-up-end",       "hang-up-in-question", "close-mid-capture", "hang-up-mid-capture",
      "close-mid-write",   "hang-up-mid-write",  "close-mid-chord",   "hang-up-mid-chord"};
  return names[static_cast<int>(e)];
}

enum class Cut { None, Close, HangUp };

struct Totals {
  int rounds = 0, failedRounds = 0, failures = 0, stalls = 0;
  std::map<std::string, int> endings, injected, failedChecks;
  long longestRoundMs = 0;
};

class WindowSoak : public ::testing::Test {
 protected:
  WindowSoak() {
    TestApp();
    h.makeFormWith(std::make_unique<SoakDialogs>(script));
    h.form->show();
  }

  std::shared_ptr<SoakDialogs::Script> script = std::make_shared<SoakDialogs::Script>();
  struct Harness : FormHarness<Tserial_event> {
    void makeFormWith(std::unique_ptr<UserDialogs> d) {
      form = std::make_unique<TForm1>(TForm1::Services{
          *state, options, engine, settings, [this] { return choices(); }, std::move(d), nullptr});
    }
  } h;

  // --- the round being run
  int round_ = 0;
  uint32_t seed_ = 0;
  std::mt19937 rng_;
  std::unique_ptr<PtyPair> pty_;
  std::unique_ptr<SynthPeer> peer_;
  std::string path_;
  bool multi_ = false;
  int converter_ = 0;  // 0 CTS, 1 RTS, 2 virtual (USB)
  std::vector<std::string> failures_;
  std::string notes_;
  Totals totals_;
  bool chordSent_ = false;
  bool lineCut_ = false;  // the line hung up: nothing more reaches the peer

  int between(int low, int high) {
    return low + static_cast<int>(rng_() % static_cast<uint32_t>(high - low + 1));
  }
  bool chance(int percent) { return between(1, 100) <= percent; }

  void fail(const std::string& what) {
    failures_.push_back(what);
    // Counted by kind: the text without its numbers and byte dumps.
    std::string kind;
    for (char c : what.substr(0, 60)) {
      if (std::isdigit(static_cast<unsigned char>(c))) {
        if (kind.empty() || kind.back() != '#') kind += '#';
      } else {
        kind += c;
      }
    }
    for (const char* cut : {";", " got", " want", ": F"}) kind = kind.substr(0, kind.find(cut));
    ++totals_.failedChecks[kind];
    ADD_FAILURE() << "round " << round_ << " (SOAK_SEED=" << std::getenv("SOAK_SEED")
                  << " SOAK_ONLY_ROUND=" << round_ << ", round seed " << seed_ << "): " << what;
  }
  void check(bool ok, const std::string& what) {
    if (!ok) fail(what);
  }
  // A step that must finish within a generous limit while the window works.
  bool step(const std::string& what, int limitMs, const std::function<bool()>& done) {
    if (ServeUntil(done, limitMs)) return true;
    ++totals_.stalls;
    fail("stall: " + what + " not within " + std::to_string(limitMs) + " ms");
    return false;
  }
  void serve(int ms) {
    ServeUntil([] { return false; }, ms);
  }
  void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  void inject(const std::string& kind) { ++totals_.injected[kind]; }
  void note(const std::string& text) { notes_ += " " + text; }

  Bytes captured() const {
    return Bytes(h.state->DataBuffer.begin(), h.state->DataBuffer.begin() + h.state->DataLength);
  }
  bool lost() const { return h.logHas(ConnectionLostLine(path_)); }
  int questionsSoFar() const { return static_cast<int>(script->questions.size()); }

  // --- the window as the port's state says it must look
  // requestOpen: a capture waits for its first byte, and "Send test" stays
  // enabled for a dump request.
  void checkCommandsEnabled(bool on, const std::string& when, bool requestOpen = false) {
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(h.form->Button_Send),
                               static_cast<QAbstractButton*>(h.form->Button1),
                               static_cast<QAbstractButton*>(h.form->Button2),
                               static_cast<QAbstractButton*>(h.form->Button3),
                               static_cast<QAbstractButton*>(h.form->Bt_Load),
                               static_cast<QAbstractButton*>(h.form->Bt_Store),
                               static_cast<QAbstractButton*>(h.form->CheckBox2)}) {
      const bool want = requestOpen && b == h.form->Button_Send ? true : on;
      check(b->isEnabled() == want, "window: " + b->objectName().toStdString() +
                                        (want ? " disabled " : " enabled ") + when);
    }
  }
  void checkShownOpen(const std::string& when) {
    check(h.state->PortOpen, "window: port not open " + when);
    check(h.form->Button_Open->text() == QStringLiteral("Close") && h.form->Button_Open->isEnabled(),
          "window: open button shows '" + h.form->Button_Open->text().toStdString() + "' " + when);
    check(h.form->Label9->text() == QStringLiteral(" Open"), "window: status not Open " + when);
    check(h.form->ApdStatusLight2->lit(), "window: lamp dark " + when);
    check(!h.form->ComboBox1->isEnabled() && !h.form->CheckBox1->isEnabled() &&
              !h.form->RadioGroup1->isEnabled(),
          "window: port choice usable while open " + when);
    check(!h.logHas(kDisconnected), "window: Disconnected shown while open " + when);
    checkCommandsEnabled(true, when);
  }
  // A capture has ended and waits to be saved: only "SysEx file save" and
  // "Memory dump" take it on; the port is open.
  void checkShownCaptured(const std::string& when) {
    check(h.state->PortOpen, "window: port not open " + when);
    check(h.form->Button_Open->text() == QStringLiteral("Close") && h.form->Button_Open->isEnabled(),
          "window: open button shows '" + h.form->Button_Open->text().toStdString() + "' " + when);
    check(h.form->Label9->text() == QStringLiteral(" Open") && h.form->ApdStatusLight2->lit(),
          "window: status not Open " + when);
    check(h.form->Button1->isEnabled() && h.form->Button2->isEnabled(),
          "window: save or dump disabled " + when);
    check(!h.logHas(kDisconnected), "window: Disconnected shown while open " + when);
  }
  void checkShownClosed(const std::string& when) {
    check(!h.state->PortOpen, "window: port still open " + when);
    check(h.form->Button_Open->text() == QStringLiteral("Open") && h.form->Button_Open->isEnabled(),
          "window: open button shows '" + h.form->Button_Open->text().toStdString() + "' " + when);
    check(h.form->Label9->text() == QStringLiteral(" Closed"), "window: status not Closed " + when);
    check(!h.form->ApdStatusLight2->lit(), "window: lamp lit " + when);
    check(h.form->ComboBox1->isEnabled() && h.form->CheckBox1->isEnabled() &&
              h.form->RadioGroup1->isEnabled() == !h.form->CheckBox1->isChecked(),
          "window: port choice not usable while closed " + when);
    check(h.logHas(kDisconnected), "window: no Disconnected after the end " + when);
    check(!h.logHas(kPortOpeningError), "window: an opening was tried " + when);
    checkCommandsEnabled(true, when);
  }

  // --- steps

  void openPort() {
    if (h.form->CheckBox1->isChecked() != (converter_ == 2)) click(h.form->CheckBox1);
    if (converter_ != 2) click(h.form->RadioGroup1->item(converter_));
    if (h.form->CheckBox2->isChecked() != multi_) click(h.form->CheckBox2);
    h.typePortName(QString::fromStdString(path_));
    click(h.form->Button_Open);
    check(h.state->PortOpen, "open: port did not open");
    step("open: Connected", 5000, [&] { return h.logHas(kConnected); });
    step("open: settling", 5000, [&] { return !h.state->Settling; });
    peer_->setRealTime(true);
    checkShownOpen("after opening");
  }

  // The dump of one capture: what is sent, and what the capture must hold.
  struct Dump {
    DumpPlan plan;
    Bytes blocks;  // the dump without the stray bytes before it
    size_t strayLength = 0;
  };
  Dump makeDump() {
    Dump d;
    const int count = multi_ ? between(1, 4) : 1;
    for (int i = 0; i < count; ++i) {
      d.plan.blockStarts.push_back(d.blocks.size());
      const Bytes block = MakeBlock(rng_, multi_ ? between(12, 600) : between(12, 1500));
      d.blocks.insert(d.blocks.end(), block.begin(), block.end());
    }
    // The end of an earlier transmission, its F7 in the same chunk as the
    // dump's F0: 0F 46 0E 2C 27 F7 F0 43 ...
    if (chance(multi_ ? 20 : 35)) {
      Bytes stray;
      for (int i = between(0, 5); i > 0; --i) stray.push_back(rng_() & 0x7F);
      stray.push_back(0xF7);
      d.strayLength = stray.size();
      d.plan.firstWrite = stray.size() + 2;
      for (size_t& start : d.plan.blockStarts) start += stray.size();
      inject("stray F7 before the dump");
      note("(stray F7)");
      d.plan.bytes = stray;
    }
    d.plan.bytes.insert(d.plan.bytes.end(), d.blocks.begin(), d.blocks.end());
    d.plan.maxPiece = between(1, 64);
    d.plan.maxPauseMs = between(0, 3);
    d.plan.maxBlockGapMs = 150;
    return d;
  }

  // Arms "Memory dump" and has the synthesizer send. Returns whether the
  // round goes on (the capture finished and the port is still open).
  bool capture(Cut cut, bool save) {
    const int asked = questionsSoFar();
    click(h.form->Button2);
    check(questionsSoFar() == asked, "capture: arming asked a question");
    check(h.state->DumpArmed, "capture: not armed");
    check(h.form->Button_Open->text() == QStringLiteral("STOP !"), "window: no STOP ! while capturing");
    checkCommandsEnabled(false, "while capturing", /*requestOpen=*/true);

    Dump d = makeDump();
    size_t cutAt = 0;
    if (cut != Cut::None) cutAt = static_cast<size_t>(between(1, static_cast<int>(d.plan.bytes.size())));
    // Half the hang-ups come right behind a block's F7, while the tool may
    // still hold the block's last bytes waiting for more.
    if (cut == Cut::HangUp && chance(50)) {
      const size_t blocks = d.plan.blockStarts.size();
      const size_t which = static_cast<size_t>(between(1, static_cast<int>(blocks)));
      cutAt = which < blocks ? d.plan.blockStarts[which] : d.plan.bytes.size();
      note("(hang-up behind block " + std::to_string(which) + ")");
    }
    if (cut == Cut::HangUp) {
      d.plan.hangUpAfter = cutAt;
      d.plan.hangUpDelayMs = between(0, 40);
    }
    inject(multi_ ? "capture multi-block" : "capture single-block");
    peer_->send(d.plan);
    const Bytes& expected = d.blocks;

    if (cut == Cut::Close) {
      inject("close during capture");
      step("capture: dump sent up to the cut", 10000, [&] { return peer_->dumpSent() >= cutAt; });
      // A cut at the dump's very end may find the capture finished: closing
      // then drops an unsaved dump, which is asked about.
      if (h.state->TransferDone && h.state->DumpUnsaved && h.state->DataLength > 0) {
        note("(capture ended before the close)");
        script->answers.push_back(SoakDialogs::Answer::Yes);
      }
      click(h.form->Button_Open);
      check(!h.state->PortOpen, "capture: Close (STOP !) did not close");
      check(h.state->DataLength == 0, "capture: a stopped capture kept bytes");
      return false;
    }
    if (cut == Cut::HangUp) {
      inject("hang-up during capture");
      lineCut_ = true;
      step("capture: hang-up seen", 10000, [&] { return peer_->hungUp() && lost(); });
      // What the tool had read before the line went: the dump up to the cut.
      const Bytes sent(d.plan.bytes.begin(), d.plan.bytes.begin() + static_cast<long>(cutAt));
      Bytes want = CompleteBlocks(Tail(sent, d.strayLength));
      if (peer_->hungUpUnread()) {
        note("(tool had not read all before the hang-up)");
      } else {
        check(captured() == want, "bytes: kept after a hang-up " + std::to_string(h.state->DataLength) +
                                      " bytes, want " + std::to_string(want.size()) + " of " +
                                      std::to_string(cutAt) + " sent; got " + Hex(captured()) +
                                      " want " + Hex(want));
      }
      check(h.state->DumpUnsaved == (h.state->DataLength > 0), "capture: kept dump not marked unsaved");
      if (h.state->DataLength > 0) saveAndCompare(captured(), "kept after hang-up");
      return false;
    }

    step("capture: dump sent", 20000, [&] { return peer_->dumpDone(); });
    const auto lastByte = Clock::now();
    // Multi-block dumps end after 2 s of silence.
    if (!step("capture: end", multi_ ? 6000 : 3000, [&] { return h.state->TransferDone; })) {
      note("[captured " + std::to_string(h.state->DataLength) + " of " + std::to_string(expected.size()) + "]");
    } else if (!multi_) {
      check(MsSince(lastByte) < 2000, "stall: single-block capture ended late");
    }
    check(captured() == expected, "bytes: captured " + std::to_string(h.state->DataLength) + " of " +
                                      std::to_string(expected.size()) + ": " + Hex(captured()) +
                                      " want " + Hex(expected));
    check(h.state->DumpUnsaved || h.state->DataLength == 0, "capture: dump not marked unsaved");
    checkShownCaptured("after the capture");
    if (save && failures_.empty()) {
      saveAndCompare(expected, "captured");
      checkShownOpen("after a capture and save");
    }
    return h.state->PortOpen;
  }

  void saveAndCompare(const Bytes& expected, const std::string& what) {
    // Every other save to a name used before: the overwrite question comes.
    const fs::path file = h.folder.path() / (chance(50) ? "dump.syx" : "dump-" + std::to_string(round_) + ".syx");
    const bool existed = fs::exists(file);
    if (existed) script->answers.push_back(SoakDialogs::Answer::Yes);
    script->saveAnswers.push_back(QString::fromStdString(file.string()));
    click(h.form->Button1);
    check(h.logHas(" File " + file.string() + " has been saved. "), "save: no saved line for " + what);
    check(ReadBytes(file) == expected, "bytes: saved file differs from " + what);
    check(h.state->DataLength == 0, "save: buffer not emptied");
    lastSaved_ = file;
    lastSavedBytes_ = expected;
  }
  fs::path lastSaved_;
  Bytes lastSavedBytes_;

  // Loads a file and writes it to the synthesizer. Returns whether the round
  // goes on.
  bool write(Cut cut) {
    // The capture just saved, sent back; or a file of a few blocks.
    fs::path file = h.folder.path() / "patch.syx";
    Bytes data;
    if (!lastSaved_.empty() && chance(40)) {
      file = lastSaved_;
      data = lastSavedBytes_;
    } else {
      for (int i = between(1, 4); i > 0; --i) {
        const Bytes block = MakeBlock(rng_, between(12, 1200));
        data.insert(data.end(), block.begin(), block.end());
      }
      WriteBytes(file, data);
    }
    script->openAnswers.push_back(QString::fromStdString(file.string()));
    click(h.form->Bt_Load);
    check(h.state->DataLength == static_cast<int32_t>(data.size()), "write: file not loaded");
    Bytes expected = data;
    if (!multi_) expected.resize(static_cast<size_t>(std::find(data.begin(), data.end(), 0xF7) - data.begin()) + 1);

    const size_t before = peer_->receivedCount();
    check(before == lineBefore_, "bytes: the line carried " + std::to_string(before - lineBefore_) +
                                     " bytes nobody wrote");
    size_t cutAt = 0;
    if (cut != Cut::None) cutAt = static_cast<size_t>(between(1, static_cast<int>(expected.size())));
    if (cut == Cut::HangUp) {
      inject("hang-up during write");
      lineCut_ = true;
      peer_->hangUpAfterReceived(before + cutAt);
    }
    inject("write");
    const int asked = questionsSoFar();
    click(h.form->Bt_Store);
    check(questionsSoFar() == asked, "write: sound data raised a question");
    auto line = [&] { return Tail(peer_->received(), before); };

    if (cut == Cut::Close) {
      inject("close during write");
      ServeUntil([&] { return peer_->receivedCount() >= before + cutAt || !h.state->Write.running; }, 10000);
      if (!h.state->Write.running) note("(write ended before the close)");
      click(h.form->Button_Open);
      check(!h.state->PortOpen, "write: Close did not close");
      check(!h.state->Write.running, "write: still running after Close");
      serve(30);
      check(IsPrefixOf(line(), expected), "bytes: a cut write's line is no prefix of the data: " + Hex(line()));
      lineBefore_ = peer_->receivedCount();
      return false;
    }
    if (cut == Cut::HangUp) {
      step("write: hang-up seen", 10000, [&] { return peer_->hungUp() && lost(); });
      check(!h.state->Write.running, "write: still running after the hang-up");
      check(IsPrefixOf(line(), expected), "bytes: a cut write's line is no prefix of the data: " + Hex(line()));
      return false;
    }
    // Long enough for a write at the slowest converter's pauses.
    step("write: end", 10000, [&] { return !h.state->Write.running; });
    check(h.logHas(kWriteCompleted), "write: no completed line");
    step("write: bytes arrive", 3000, [&] { return peer_->receivedCount() >= before + expected.size(); });
    check(line() == expected, "bytes: the synthesizer received " + std::to_string(line().size()) +
                                  " bytes for a write of " + std::to_string(expected.size()));
    lineBefore_ = peer_->receivedCount();
    checkShownOpen("after a write");
    return h.state->PortOpen;
  }
  size_t lineBefore_ = 0;

  // "Send test" with an empty text box: the chord, cut or not.
  bool chord(Cut cut) {
    check(h.form->Edit_Data->text().isEmpty(), "chord: the text box is not empty");
    const size_t before = peer_->receivedCount();
    check(before == lineBefore_, "bytes: the line carried " + std::to_string(before - lineBefore_) +
                                     " bytes nobody wrote");
    inject("chord");
    chordSent_ = true;
    bool fired = false;
    QTimer cutter;
    cutter.setSingleShot(true);
    auto doCut = [&] {
      if (cut == Cut::Close) {
        h.form->Button_Open->click();
      } else {
        lineCut_ = true;
        peer_->hangUp(between(0, 40));
      }
    };
    if (cut != Cut::None) {
      inject(cut == Cut::Close ? "close during chord" : "hang-up during chord");
      QObject::connect(&cutter, &QTimer::timeout, [&] {
        fired = true;
        doCut();
      });
      cutter.start(between(0, 2300));
    }
    const auto start = Clock::now();
    click(h.form->Button_Send);
    const long took = MsSince(start);
    cutter.stop();
    // The chord holds its notes for 2 s; a cut one returns sooner.
    check(took < 4000, "stall: the chord took " + std::to_string(took) + " ms");
    auto line = [&] { return Tail(peer_->received(), before); };

    if (cut == Cut::None) {
      step("chord: bytes arrive", 3000, [&] { return peer_->receivedCount() >= before + kChord.size(); });
      check(line() == kChord, "bytes: chord on the line: " + Hex(line()));
      lineBefore_ = peer_->receivedCount();
      checkShownOpen("after the chord");
      return h.state->PortOpen;
    }
    note(fired ? "(cut during chord)" : "(cut after chord)");
    if (!fired) doCut();
    if (cut == Cut::Close) {
      check(!h.state->PortOpen, "chord: Close did not close");
      serve(30);
      const Bytes got = line();
      const Bytes started(kChord.begin(), kChord.begin() + 3);
      Bytes sounded = started;
      sounded.insert(sounded.end(), kNoteOn.begin(), kNoteOn.end());
      sounded.insert(sounded.end(), kNoteOff.begin(), kNoteOff.end());
      check(got.empty() || got == Bytes{0xFC} || got == started || got == sounded,
            "bytes: chord closed early left on the line: " + Hex(got));
    } else {
      step("chord: hang-up seen", 10000, [&] { return peer_->hungUp() && lost(); });
      check(IsPrefixOf(line(), kChord), "bytes: chord cut by the hang-up: " + Hex(line()));
    }
    return false;
  }

  // --- the round

  void runRound() {
    rng_.seed(seed_);
    failures_.clear();
    notes_.clear();
    chordSent_ = false;
    lineCut_ = false;
    lineBefore_ = 0;
    lastSaved_.clear();
    const auto started = Clock::now();

    converter_ = between(0, 2);
    multi_ = chance(30);
    const auto ending = static_cast<Ending>(between(0, static_cast<int>(Ending::kCount) - 1));
    const bool doCapture = chance(55), doWrite = chance(50), doChord = chance(12);
    ++totals_.endings[Name(ending)];

    // A round that stalled may have left the port open.
    if (h.state->PortOpen) {
      note("(closed what the last round left open)");
      script->answers.push_back(SoakDialogs::Answer::Yes);
      click(h.form->Button_Open);
      ServeUntil([&] { return h.state->LinkClosed.load(); }, 5000);
      script->answers.clear();
    }
    // A dump that a lost line left unsaved: the opening asks first.
    if (h.state->DumpUnsaved && h.state->DataLength > 0) script->answers.push_back(SoakDialogs::Answer::Yes);
    pty_ = std::make_unique<PtyPair>();
    path_ = pty_->path();
    peer_ = std::make_unique<SynthPeer>(*pty_, seed_ ^ 0x9E3779B9u);
    openPort();

    // After a failed check the round stops: what follows would only fail
    // for the same cause.
    auto goOn = [&](bool on) { return on && failures_.empty(); };
    bool on = goOn(h.state->PortOpen);
    if (on && doCapture) on = goOn(capture(Cut::None, true));
    if (on && ending == Ending::CloseMidCapture) on = goOn(capture(Cut::Close, false));
    if (on && ending == Ending::HangUpMidCapture) on = goOn(capture(Cut::HangUp, false));
    if (on && doWrite) on = goOn(write(Cut::None));
    if (on && ending == Ending::CloseMidWrite) on = goOn(write(Cut::Close));
    if (on && ending == Ending::HangUpMidWrite) on = goOn(write(Cut::HangUp));
    if (on && doChord) on = goOn(chord(Cut::None));
    if (on && ending == Ending::CloseMidChord) on = goOn(chord(Cut::Close));
    if (on && ending == Ending::HangUpMidChord) on = goOn(chord(Cut::HangUp));
    if (on) end(ending);
    if (!failures_.empty() && h.state->PortOpen) {
      note("(closed after the failure)");
      script->answers.assign(3, SoakDialogs::Answer::Yes);
      click(h.form->Button_Open);
      script->answers.clear();
      script->unplanned.clear();
    }

    afterRound(started, ending);
  }

  void end(Ending ending) {
    const bool unsaved = ending != Ending::CloseIdle;
    Bytes kept;
    if (unsaved) {
      if (!capture(Cut::None, false) || !failures_.empty()) return;
      kept = captured();
    }
    const int asked = questionsSoFar();
    using A = SoakDialogs::Answer;
    switch (ending) {
      case Ending::CloseIdle:
        click(h.form->Button_Open);
        check(questionsSoFar() == asked, "close: asked with nothing unsaved");
        break;
      case Ending::CloseYes:
        inject("close over an unsaved dump, Yes");
        script->answers.push_back(A::Yes);
        click(h.form->Button_Open);
        check(questionsSoFar() == asked + 1, "close: no question over an unsaved dump");
        break;
      case Ending::CloseNoYes:
        inject("close over an unsaved dump, No then Yes");
        script->answers.push_back(A::No);
        click(h.form->Button_Open);
        check(questionsSoFar() == asked + 1, "close: no question over an unsaved dump");
        check(captured() == kept && h.state->DumpUnsaved, "close: No dropped the dump");
        checkShownCaptured("after No");
        serve(between(0, 300));
        script->answers.push_back(A::Yes);
        click(h.form->Button_Open);
        check(questionsSoFar() == asked + 2, "close: no second question");
        break;
      case Ending::ExitEscape:
        inject("exit question dismissed with Escape");
        if (!(h.state->DumpUnsaved && h.state->DataLength > 0)) {
          fail("exit: nothing unsaved to keep the window open; Exit not tried");
        } else {
          script->answers.push_back(A::Escape);
          click(h.form->Button4);
          check(questionsSoFar() == asked + 1, "exit: no question over an unsaved dump");
          check(h.form->isVisible(), "exit: Escape closed the window");
          if (!h.form->isVisible()) h.form->show();
          check(captured() == kept && h.state->DumpUnsaved, "exit: Escape dropped the dump");
          checkShownCaptured("after Exit and Escape");
        }
        script->answers.push_back(A::Yes);
        click(h.form->Button_Open);
        break;
      case Ending::HangUpEnd:
        inject("hang-up at the end");
        lineCut_ = true;
        peer_->hangUp(between(0, 40));
        step("end: hang-up seen", 10000, [&] { return peer_->hungUp() && lost(); });
        check(captured() == kept && h.state->DumpUnsaved, "bytes: the hang-up lost the finished dump");
        if (h.state->DataLength > 0) saveAndCompare(kept, "kept after the hang-up");
        break;
      case Ending::HangUpInQuestion:
        inject("hang-up under the unsaved-dump question");
        lineCut_ = true;
        script->hangUp = [this] { peer_->hangUp(); };
        script->linkGone = [this] { return lost(); };
        script->answers.push_back(A::HangUpThenYes);
        script->goneUnderQuestion = false;
        click(h.form->Button_Open);
        script->hangUp = nullptr;
        script->linkGone = nullptr;
        check(questionsSoFar() == asked + 1, "close: no question over an unsaved dump");
        check(script->goneUnderQuestion, "stall: the loss under the question was not seen");
        break;
      default:
        break;
    }
  }

  void afterRound(Clock::time_point started, Ending ending) {
    // Whatever ended the round, the connection ends.
    step("end: link closed", 5000, [&] { return h.state->LinkClosed.load(); });
    serve(20);
    checkShownClosed(std::string("after ") + Name(ending));
    check(script->unplanned.empty(), "dialogs: unplanned question: " +
                                         (script->unplanned.empty() ? "" : script->unplanned.front().toStdString()));
    check(script->errors.empty(), "dialogs: error box: " +
                                      (script->errors.empty() ? "" : script->errors.front().toStdString()));
    check(!peer_->writeFailed(), "peer: the line took no more bytes (nobody read)");

    // Every Note On followed by its Note Off, unless the line was gone.
    const Bytes line = peer_->received();
    for (auto on = std::search(line.begin(), line.end(), kNoteOn.begin(), kNoteOn.end()); on != line.end();
         on = std::search(on + 1, line.end(), kNoteOn.begin(), kNoteOn.end())) {
      const bool off = std::search(on, line.end(), kNoteOff.begin(), kNoteOff.end()) != line.end();
      if (!off && !lineCut_) fail("chord: Note On without its Note Off");
    }

    // The port let go: no descriptor of ours on it but the pair's, no lock,
    // not exclusive, and once the pair lets go of its own, the peer sees
    // nobody holding the port.
    step("port: descriptor closed", 2000, [&] { return DescriptorsOn(path_) == 1; });
    if (!peer_->hungUp()) {
      const int probe = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      check(probe >= 0, "port: cannot be opened again");
      if (probe >= 0) {
        int exclusive = 0;
        check(ioctl(probe, TIOCGEXCL, &exclusive) == 0 && exclusive == 0, "port: left exclusive");
        check(flock(probe, LOCK_EX | LOCK_NB) == 0, "port: still locked");
        ::close(probe);
      }
      peer_->setRealTime(false);
      pty_->releaseSlave();
      step("port: the peer sees the close", 2000, [&] { return !pty_->slaveHeld(); });
    }
    peer_.reset();
    pty_.reset();
    script->answers.clear();
    script->saveAnswers.clear();
    script->openAnswers.clear();
    script->questions.clear();
    script->errors.clear();
    script->unplanned.clear();

    // Nothing left over from the connection.
    if (!base_) base_ = Holdings();
    if (!ServeUntil([&] { return NoMoreThan(Holdings(), *base_); }, 2000)) {
      fail("leak: " + Describe(Holdings()) + " after the round, " + Describe(*base_) + " after the first");
    }

    const long ms = MsSince(started);
    totals_.longestRoundMs = std::max(totals_.longestRoundMs, ms);
    ++totals_.rounds;
    totals_.failures += static_cast<int>(failures_.size());
    if (!failures_.empty()) ++totals_.failedRounds;
    std::fprintf(stderr, "round %d seed %u %s%s %s %s %ld ms%s\n", round_, seed_,
                 converter_ == 2 ? "virtual" : converter_ == 1 ? "RTS" : "CTS", multi_ ? " multi" : "",
                 Name(ending), failures_.empty() ? "ok" : "FAILED", ms, notes_.c_str());
    if (!failures_.empty()) {
      std::string log;
      for (const auto& l : h.log()) log += "    |" + l + "\n";
      std::fprintf(stderr, "  window log:\n%s", log.c_str());
    }
  }
  std::optional<Holding> base_;
};

TEST_F(WindowSoak, RandomRounds) {
  const int rounds = EnvInt("SOAK_ROUNDS", 200);
  if (!std::getenv("SOAK_SEED")) setenv("SOAK_SEED", "1", 1);
  const uint32_t seed = static_cast<uint32_t>(std::strtoul(std::getenv("SOAK_SEED"), nullptr, 10));
  const int only = EnvInt("SOAK_ONLY_ROUND", -1);
  std::fprintf(stderr, "soak: SOAK_SEED=%u SOAK_ROUNDS=%d%s\n", seed, rounds,
               only >= 0 ? (" SOAK_ONLY_ROUND=" + std::to_string(only)).c_str() : "");
  const auto started = Clock::now();
  for (round_ = 0; round_ < rounds; ++round_) {
    if (only >= 0 && round_ != only) continue;
    // Each round's choices come from its own seed, so one can run alone.
    seed_ = seed * 1000003u + static_cast<uint32_t>(round_) * 7919u;
    runRound();
  }
  const long seconds = MsSince(started) / 1000;
  std::fprintf(stderr, "soak: %d rounds in %ld s (longest %ld ms), %d failed rounds, %d failed checks, %d stalls\n",
               totals_.rounds, seconds, totals_.longestRoundMs, totals_.failedRounds, totals_.failures,
               totals_.stalls);
  for (const auto& [kind, n] : totals_.endings) std::fprintf(stderr, "  ending %-22s %d\n", kind.c_str(), n);
  for (const auto& [kind, n] : totals_.injected) std::fprintf(stderr, "  done %-40s %d\n", kind.c_str(), n);
  for (const auto& [kind, n] : totals_.failedChecks) std::fprintf(stderr, "  failed %-62s %d\n", kind.c_str(), n);
  EXPECT_GT(totals_.rounds, 0);
}

}  // namespace

}  // namespace telvano
