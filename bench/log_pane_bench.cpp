// Log pane: 200,000 progress lines (" > N ", as a long dump adds them) put
// into the real window's log pane through the window operations, one per
// turn of the event loop as a capture hands them over; the time this takes,
// whether it slows down as the pane fills, the process's memory before and
// after, and whether the full window still repaints and answers a click.
// Then the same lines at a capture's pace, a frame every --frame-lines lines,
// with the pane painted and not: hidden (the pane alone), and unmapped (the
// window shown, then minimized as a desktop does it: the window is no longer
// exposed, so nothing in it is painted, though every widget is still
// visible); the pane's memory must not depend on it.
// Baselines in the same run: the same lines into a plain QPlainTextEdit, and
// into a QStringList.
//
//   log_pane_bench [--lines 200000] [--frame-lines 39] [--no-baseline] [--no-plain]

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QStringList>
#include <cstdio>

#include "bench_support.h"
#include "form_rig.h"
#include "serial/tserial_event.h"
#include "ui/log_pane.h"

namespace telvano {

namespace {

using namespace bench;

// Counts the paint events of a widget and notes the time of the last.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;
  double lastAt = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++paints;
      lastAt = Now();
    }
    return false;
  }
};

std::string Progress(long n) {
  char line[32];
  std::snprintf(line, sizeof line, " > %ld ", n);
  return line;
}

std::string Mib(long kb) { return Fixed(static_cast<double>(kb) / 1024, 1) + " MiB"; }

// Appends `lines` lines with `add`, one per turn of the event loop, and
// prints the time of the whole and of its first and last tenth.
double AppendTimed(long lines, const std::function<void(long)>& add) {
  const long tenth = std::max(1L, lines / 10);
  std::vector<double> tenths;
  const double start = Now();
  double sliceStart = start;
  for (long i = 1; i <= lines; ++i) {
    add(i);
    QCoreApplication::processEvents();
    if (i % tenth == 0) {
      const double now = Now();
      tenths.push_back(now - sliceStart);
      sliceStart = now;
    }
  }
  const double total = Now() - start;
  Figure("  time for all lines", Fixed(total, 3) + " s  = " + Fixed(total / lines * 1e6, 2) + " us a line");
  if (tenths.size() >= 2)
    Figure("  first tenth / last tenth", Fixed(tenths.front(), 3) + " s / " + Fixed(tenths.back(), 3) + " s  (" +
                                             Fixed(tenths.back() / tenths.front(), 2) + "x)");
  return total;
}

// The pane at a capture's pace: `lines` lines, one per turn of the event
// loop, and the pane's frame after every `perFrame` of them (a capture at
// MIDI rate hands over about 39 a 100 ms frame), run at once rather than
// after the frame's 100 ms so that a dump's worth takes seconds. `away` takes
// the pane off the screen before the lines, `back` puts it back after them
// (both do nothing for the painted case). Prints the paints meanwhile, the
// layouts the pane keeps, the heap's growth, and how it looks once back on
// the screen. `ok` is cleared when the pane was painted while away or not
// painted once back: the case then did not measure what it says.
struct Paced {
  double heapBytesALine = 0;
  bool ok = true;
};
Paced AppendPaced(long lines, long perFrame, TForm1& form, WindowOps& window, PaintWatch& paints,
                  const std::function<void()>& away, const std::function<void()>& back, bool unseen) {
  LogPane& pane = *form.Memo;
  window.clearLog();
  ServeFor(0.2);
  away();
  ServeFor(0.2);
  const MemoryUse before = ReadMemory();
  const int paintsBefore = paints.paints;
  AppendTimed(lines, [&](long i) {
    window.appendLog(Progress(i * 8));
    // As before a long step: what was added is shown now (LogPane::paintNow).
    if (i % perFrame == 0) window.processPendingWork();
  });
  ServeFor(0.2);  // the held frame
  const MemoryUse after = ReadMemory();
  const double bytesALine = (after.heapKb - before.heapKb) * 1024.0 / lines;
  const int paintsMeanwhile = paints.paints - paintsBefore;
  Figure("  pane paints meanwhile", std::to_string(paintsMeanwhile) +
                                        (unseen && paintsMeanwhile > 0 ? "  (NOT off the screen)" : ""));
  Figure("  layouts kept", std::to_string(pane.keptLayouts()));
  Figure("  growth of the heap in use", Mib(after.heapKb - before.heapKb) + "  = " + Fixed(bytesALine, 0) +
                                            " bytes a line");
  Figure("  growth of VmRSS", Mib(after.rssKb - before.rssKb) + "  (VmHWM " + Mib(after.hwmKb) + ")");

  const int paintsAway = paints.paints;
  back();
  const bool painted = ServeUntil([&] { return paints.paints > paintsAway && !pane.framePending(); }, 10, 1);
  ServeFor(0.2);
  Figure("  on the screen afterwards: painted", painted ? "yes" : "NO");
  const std::string inView =
      std::to_string(pane.firstVisibleLine()) + " to " + std::to_string(pane.lineCount() - 1) + " (the last)";
  Figure("  on the screen afterwards: lines in view", inView);
  Figure("  on the screen afterwards: layouts kept", std::to_string(pane.keptLayouts()));
  window.clearLog();
  ServeFor(0.2);
  return {bytesALine, painted && !(unseen && paintsMeanwhile > 0)};
}

}  // namespace

}  // namespace telvano

using namespace telvano;

int main(int argc, char** argv) {
  const Args args(argc, argv);
  if (args.flag("--help")) {
    std::puts("log_pane_bench [--lines 200000] [--frame-lines 39] [--no-baseline] [--no-plain]\n"
              "--frame-lines: lines between two frames in the paced cases (painted, hidden,\n"
              "unmapped); 39 is a capture at MIDI rate.\n"
              "--no-plain leaves out the plain QPlainTextEdit (about a minute).");
    return 0;
  }
  const long lines = static_cast<long>(args.number("--lines", 200000));

  App();
  PrintMachine();
  Title("log_pane_bench: " + std::to_string(lines) + " progress lines");

  Tserial_event engine;  // never opened
  FormRig rig(engine, "log-pane");
  TForm1& form = rig.form();
  WindowOps& window = form.windowOps();
  PaintWatch panePaints(form.Memo->viewport());
  ServeFor(0.2);

  const MemoryUse before = ReadMemory();
  Figure("memory before (VmRSS / VmHWM)", Mib(before.rssKb) + " / " + Mib(before.hwmKb));
  std::printf("  -- the tool's log pane, through WindowOps::appendLog\n");
  const int paintsBefore = panePaints.paints;
  const double paneSeconds = AppendTimed(lines, [&](long i) { window.appendLog(Progress(i * 8)); });
  ServeFor(0.2);  // the held frame
  const MemoryUse after = ReadMemory();
  Figure("  pane paints meanwhile", std::to_string(panePaints.paints - paintsBefore));
  Figure("  lines in the pane", std::to_string(form.Memo->lineCount()));
  Figure("  layouts kept", std::to_string(form.Memo->keptLayouts()));
  Figure("memory after (VmRSS / VmHWM)", Mib(after.rssKb) + " / " + Mib(after.hwmKb));
  Figure("  growth of VmRSS", Mib(after.rssKb - before.rssKb) + "  = " +
                                  Fixed((after.rssKb - before.rssKb) * 1024.0 / lines, 0) + " bytes a line");
  Figure("  growth of the heap in use", Mib(after.heapKb - before.heapKb) + "  = " +
                                            Fixed((after.heapKb - before.heapKb) * 1024.0 / lines, 0) + " bytes a line");

  std::printf("  -- the window afterwards\n");
  double t = Now();
  form.repaint();
  Figure("  full window repaint (QWidget::repaint)", Fixed((Now() - t) * 1000, 2) + " ms");
  t = Now();
  const QPixmap shot = form.grab();
  Figure("  grab of the window", Fixed((Now() - t) * 1000, 2) + " ms, " + std::to_string(shot.width()) + "x" +
                                     std::to_string(shot.height()));
  t = Now();
  form.Memo->viewport()->repaint();
  Figure("  log pane repaint", Fixed((Now() - t) * 1000, 2) + " ms");

  // A click as the platform would deliver it: press and release queued to
  // "SysEx file save", whose answer (nothing captured yet) is a new line.
  QPushButton* button = form.Button1;
  double clickedAt = 0;
  auto noteClick = QObject::connect(button, &QPushButton::clicked, [&] { clickedAt = Now(); });
  const int linesBeforeClick = form.Memo->lineCount();
  const int paintsBeforeClick = panePaints.paints;
  const QPointF centre = QRectF(button->rect()).center();
  const QPointF global = button->mapToGlobal(centre);
  const double posted = Now();
  QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                      Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                      Qt::NoButton, Qt::NoModifier));
  const bool answered = ServeUntil(
      [&] { return clickedAt > 0 && panePaints.paints > paintsBeforeClick && form.Memo->lineCount() > linesBeforeClick; },
      10, 1);
  QObject::disconnect(noteClick);
  Figure("  click on \"SysEx file save\" answered", answered ? "yes" : "NO");
  if (clickedAt > 0) Figure("  click queued -> handler done", Fixed((clickedAt - posted) * 1000, 2) + " ms");
  if (answered)
    Figure("  click queued -> its log line painted", Fixed((panePaints.lastAt - posted) * 1000, 2) + " ms");

  // The next "Memory dump" or "Open port" starts by clearing the pane.
  t = Now();
  window.clearLog();
  Figure("  clearing the full pane", Fixed((Now() - t) * 1000, 2) + " ms");
  ServeFor(0.2);
  const MemoryUse cleared = ReadMemory();
  Figure("memory after clearing (VmRSS / VmHWM)", Mib(cleared.rssKb) + " / " + Mib(cleared.hwmKb));
  Figure("  heap in use against before the lines", Mib(cleared.heapKb - before.heapKb));

  // What a second dump does: the pane is filled again after the clearing.
  // Memory that was kept back is then used again, or the process grows.
  std::printf("  -- filled again after the clearing, as by a second dump\n");
  AppendTimed(lines, [&](long i) { window.appendLog(Progress(i * 8)); });
  ServeFor(0.2);
  const MemoryUse refilled = ReadMemory();
  Figure("memory after (VmRSS / VmHWM)", Mib(refilled.rssKb) + " / " + Mib(refilled.hwmKb));
  Figure("  layouts kept", std::to_string(form.Memo->keptLayouts()));
  window.clearLog();
  ServeFor(0.2);

  // At a capture's pace, with the pane painted and not: hidden (the pane
  // alone, its window on the screen), and unmapped. A desktop unmaps a
  // minimized window and Qt is told it is no longer exposed: its widgets stay
  // visible, but nothing in it is painted (Qt marks the window not mapped and
  // holds back its repaints). The offscreen platform keeps a minimized window
  // exposed, so the marking is done here as Qt does it on such a report;
  // showing the window normal again exposes it, as the desktop's restoring
  // does.
  const long perFrame = std::max(1L, static_cast<long>(args.number("--frame-lines", 39)));
  const auto nothing = [] {};
  std::printf("  -- at a capture's pace, a frame every %ld lines: painted\n", perFrame);
  const Paced painted = AppendPaced(lines, perFrame, form, window, panePaints, nothing, nothing, false);
  std::printf("  -- the same, the pane hidden\n");
  const Paced hidden = AppendPaced(
      lines, perFrame, form, window, panePaints, [&] { form.Memo->hide(); }, [&] { form.Memo->show(); }, true);
  std::printf("  -- the same, the window minimized (unmapped)\n");
  const Paced unmapped = AppendPaced(
      lines, perFrame, form, window, panePaints,
      [&] {
        form.showMinimized();
        form.setAttribute(Qt::WA_Mapped, false);
      },
      [&] { form.showNormal(); }, true);
  const bool pacedOk = painted.ok && hidden.ok && unmapped.ok;
  Figure("heap a line, paced: painted / hidden / unmapped",
         Fixed(painted.heapBytesALine, 1) + " / " + Fixed(hidden.heapBytesALine, 1) + " / " +
             Fixed(unmapped.heapBytesALine, 1) + " bytes");

  std::string result = "RESULT log_pane lines=" + std::to_string(lines) + " seconds=" + Fixed(paneSeconds, 3) +
                       " heap_bytes_per_line=" + Fixed((after.heapKb - before.heapKb) * 1024.0 / lines, 1) +
                       " rss_growth_mib=" + Fixed((after.rssKb - before.rssKb) / 1024.0, 1) +
                       " cleared_heap_mib=" + Fixed((cleared.heapKb - before.heapKb) / 1024.0, 2) +
                       " paced_heap_bytes_per_line=" + Fixed(painted.heapBytesALine, 1) +
                       " hidden_heap_bytes_per_line=" + Fixed(hidden.heapBytesALine, 1) +
                       " unmapped_heap_bytes_per_line=" + Fixed(unmapped.heapBytesALine, 1);
  if (!args.flag("--no-baseline") && !args.flag("--no-plain")) {
    std::printf("  -- baseline: a plain QPlainTextEdit of the same size, appendPlainText\n");
    QPlainTextEdit plain;
    plain.resize(form.Memo->size());
    plain.show();
    ServeFor(0.2);
    const MemoryUse plainBefore = ReadMemory();
    const double plainSeconds =
        AppendTimed(lines, [&](long i) { plain.appendPlainText(QString::fromStdString(Progress(i * 8))); });
    ServeFor(0.2);
    const MemoryUse plainAfter = ReadMemory();
    // The pane's memory, freed above, is reused here: only the heap in use
    // compares with the pane's.
    Figure("  growth of the heap in use", Mib(plainAfter.heapKb - plainBefore.heapKb) + "  = " +
                                              Fixed((plainAfter.heapKb - plainBefore.heapKb) * 1024.0 / lines, 0) +
                                              " bytes a line");
    Figure("  growth of VmRSS", Mib(plainAfter.rssKb - plainBefore.rssKb));
    t = Now();
    plain.viewport()->repaint();
    Figure("  repaint", Fixed((Now() - t) * 1000, 2) + " ms");
    Figure("time, the log pane against the plain QPlainTextEdit", Fixed(paneSeconds / plainSeconds, 2) + "x");
  }
  if (!args.flag("--no-baseline")) {

    std::printf("  -- baseline: a QStringList\n");
    QStringList list;
    const MemoryUse listBefore = ReadMemory();
    const double listSeconds =
        AppendTimed(lines, [&](long i) { list.append(QString::fromStdString(Progress(i * 8))); });
    const MemoryUse listAfter = ReadMemory();
    Figure("  growth of the heap in use", Mib(listAfter.heapKb - listBefore.heapKb) + "  = " +
                                              Fixed((listAfter.heapKb - listBefore.heapKb) * 1024.0 / lines, 0) +
                                              " bytes a line");
    Figure("  growth of VmRSS", Mib(listAfter.rssKb - listBefore.rssKb));

    Figure("time, the log pane against the QStringList", Fixed(paneSeconds / listSeconds, 2) + "x");
    result += " list_seconds=" + Fixed(listSeconds, 3) + " list_bytes_per_line=" +
              Fixed((listAfter.heapKb - listBefore.heapKb) * 1024.0 / lines, 1);
  }
  std::printf("%s\n", result.c_str());
  return answered && pacedOk ? 0 : 1;
}
