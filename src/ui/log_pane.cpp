#include "ui/log_pane.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>

#include "ui/log_scroll_bar.h"
#include "ui/paced_call.h"
#include "ui/ui_fonts.h"

namespace telvano {

namespace {
// Room between the frame and the text, as a text view leaves it.
constexpr int kMargin = 4;
}  // namespace

LogPane::LogPane(QWidget* parent)
    : QAbstractScrollArea(parent),
      frame_(new PacedCall(kFrameMs, [this] { showFrame(); }, this)),
      scrollBar_(new PacedCall(kScrollBarMs, [this] { syncScrollBar(); }, this)),
      bar_(new LogScrollBar(Qt::Vertical, this)) {
  setVerticalScrollBar(bar_);
  bar_->setSingleStep(1);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Lines wrap at the width, so there is never anything to scroll sideways;
  // the bar is there because the form has it.
  horizontalScrollBar()->setRange(0, 0);
  setFocusPolicy(Qt::StrongFocus);
  setFont(SansFont(11));
  QPalette colours = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    colours.setColor(group, QPalette::Base, Qt::black);
    colours.setColor(group, QPalette::Text, QColor(0, 255, 0));
  }
  setPalette(colours);
  viewport()->setBackgroundRole(QPalette::Base);
  // paintEvent fills the background itself (see there).
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setCursor(Qt::IBeamCursor);

  lines_.add({});  // the designed empty line
}

LogPane::~LogPane() = default;

void LogPane::addLine(std::string_view utf8) {
  lines_.add(utf8);
  holdForFrame();
}

void LogPane::addLine(const QString& line) {
  const QByteArray utf8 = line.toUtf8();
  addLine(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void LogPane::clearLines() {
  lines_.clear();
  forgetLayouts();
  anchor_ = cursor_ = Spot{};
  selecting_ = false;
  top_ = 0;
  following_ = true;
  holdForFrame();
}

QString LogPane::line(int index) const {
  const std::string_view text = lines_.at(static_cast<std::size_t>(index));
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList LogPane::lines() const {
  QStringList out;
  out.reserve(lineCount());
  for (int i = 0; i < lineCount(); ++i) out << line(i);
  return out;
}

void LogPane::holdForFrame() { frame_->request(); }

bool LogPane::framePending() const { return frame_->pending(); }

bool LogPane::scrollBarPending() const { return scrollBar_->pending(); }

void LogPane::paintNow() {
  frame_->flush();
  scrollBar_->flush();
}

void LogPane::showFrame() {
  placeView();
  // The scroll bar is brought up to date at most every kScrollBarMs: each
  // change of its range repaints it and its frame, which would cost as much
  // as the text while a dump pours in. Its handle sits at the bottom
  // meanwhile, where the view is.
  if (following_) {
    scrollBar_->request();
  } else {
    scrollBar_->runNow();
  }
  viewport()->update();
}

int LogPane::textWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }

const LogPane::Laid& LogPane::laidOut(int index) const {
  if (laidWidth_ != textWidth()) {
    forgetLayouts();
    laidWidth_ = textWidth();
  }
  if (const auto kept = laid_.find(index); kept != laid_.end()) return kept->second;
  // The bound holds at every new layout, not at the paint: a pane that is
  // not painted (hidden, its window minimized, never shown) still lays out
  // the newest lines at every frame.
  if (laid_.size() >= kMaxKeptLayouts) forgetFarLayouts();
  Laid& laid = laid_[index];
  laid.layout = std::make_unique<QTextLayout>(line(index), font());
  QTextLayout& layout = *laid.layout;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  qreal height = 0;
  for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
    row.setLineWidth(laidWidth_);
    row.setPosition(QPointF(0, height));
    height += row.height();
  }
  layout.endLayout();
  laid.height = std::max<qreal>(height, fontMetrics().height());
  return laid;
}

void LogPane::forgetLayouts() const { laid_.clear(); }

void LogPane::forgetFarLayouts() const {
  // A few views' worth around the view and the newest lines is plenty. What
  // is kept is well under the bound, so that trimming is rare.
  constexpr int kBefore = 64;
  constexpr int kAfter = 192;
  constexpr int kNewest = 192;
  static_assert((kBefore + 1 + kAfter) + (kNewest + 1) <= static_cast<int>(kMaxKeptLayouts) * 9 / 10);
  const int first = firstVisibleLine();
  const int newest = lineCount() - 1;
  for (auto it = laid_.begin(); it != laid_.end();) {
    const int i = it->first;
    const bool near = (i >= first - kBefore && i <= first + kAfter) || i >= newest - kNewest;
    it = near ? std::next(it) : laid_.erase(it);
  }
}

void LogPane::placeView() {
  // The last top line is the one from which the last lines just fill the
  // view, so the newest line sits at the bottom; only those lines need
  // laying out.
  const int count = lineCount();
  const int room = viewport()->height() - kMargin;
  int fitting = 0;
  qreal used = 0;
  for (int i = count - 1; i >= 0; --i) {
    const qreal height = laidOut(i).height;
    if (fitting > 0 && used + height > room) break;
    used += height;
    ++fitting;
  }
  lastTop_ = count - fitting;
  pageLines_ = std::max(1, fitting);
  top_ = following_ ? lastTop_ : std::min(top_, lastTop_);
}

void LogPane::syncScrollBar() {
  syncingBar_ = true;
  bar_->setAll(0, lastTop_, pageLines_, top_);
  syncingBar_ = false;
}

int LogPane::firstVisibleLine() const { return std::min(top_, std::max(0, lineCount() - 1)); }

void LogPane::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  // Qt's raster engine hands a fill of more than about a hundred rows to its
  // thread pool and waits for it; at a frame every kFrameMs that hand-over
  // costs more than the fill. Strips of fewer rows stay on this thread.
  constexpr int kStripRows = 64;
  const QRect area = event->rect();
  const QBrush& base = palette().brush(QPalette::Base);
  for (int top = area.top(); top <= area.bottom(); top += kStripRows) {
    const int rows = std::min(kStripRows, area.bottom() + 1 - top);
    painter.fillRect(QRect(area.left(), top, area.width(), rows), base);
  }
  painter.setPen(palette().color(QPalette::Text));
  const Spot from = std::min(anchor_, cursor_);
  const Spot to = std::max(anchor_, cursor_);
  QTextCharFormat selected;
  selected.setBackground(palette().brush(QPalette::Highlight));
  selected.setForeground(palette().brush(QPalette::HighlightedText));

  qreal y = kMargin;
  for (int i = firstVisibleLine(); i < lineCount() && y < viewport()->height(); ++i) {
    const Laid& laid = laidOut(i);
    QList<QTextLayout::FormatRange> ranges;
    if (hasSelection() && i >= from.line && i <= to.line) {
      const int begin = i == from.line ? from.column : 0;
      const int end = i == to.line ? to.column : static_cast<int>(laid.layout->text().size());
      if (end > begin) ranges.append({begin, end - begin, selected});
    }
    laid.layout->draw(&painter, QPointF(kMargin, y), ranges);
    y += laid.height;
  }
}

void LogPane::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  showFrame();
}

void LogPane::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    forgetLayouts();
    showFrame();
  }
}

void LogPane::scrollContentsBy(int, int) {
  if (!syncingBar_) {
    // The user moved the bar: the view goes where it says, and follows the
    // newest line again once it is back at the bottom.
    QScrollBar* bar = verticalScrollBar();
    top_ = bar->value();
    following_ = bar->value() >= bar->maximum();
  }
  viewport()->update();
}

LogPane::Spot LogPane::spotAt(const QPoint& pos) const {
  const int count = lineCount();
  if (count == 0) return {};
  const int first = firstVisibleLine();
  if (pos.y() < kMargin) return {first, 0};
  qreal y = kMargin;
  int i = first;
  for (; i < count; ++i) {
    const Laid& laid = laidOut(i);
    const qreal height = laid.height;
    if (pos.y() < y + height) {
      const qreal within = pos.y() - y;
      const QTextLayout& layout = *laid.layout;
      for (int r = 0; r < layout.lineCount(); ++r) {
        const QTextLine row = layout.lineAt(r);
        if (within < row.y() + row.height() || r == layout.lineCount() - 1) {
          return {i, row.xToCursor(pos.x() - kMargin)};
        }
      }
      return {i, 0};
    }
    y += height;
    if (y >= viewport()->height()) break;
  }
  const int last = std::min(i, count - 1);
  return {last, static_cast<int>(line(last).size())};
}

void LogPane::mousePressEvent(QMouseEvent* event) {
  // A drag past the edge scrolls through the bar: it must know every line.
  scrollBar_->flush();
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const Spot at = spotAt(event->position().toPoint());
  if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = at;
  cursor_ = at;
  selecting_ = true;
  viewport()->update();
}

void LogPane::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_) return;
  // Dragging past the top or bottom edge scrolls, a line a move, so a
  // selection can reach beyond the view.
  const QPoint pos = event->position().toPoint();
  if (pos.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (pos.y() > viewport()->height()) {
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  }
  cursor_ = spotAt(pos);
  viewport()->update();
}

void LogPane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) selecting_ = false;
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void LogPane::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Spot at = spotAt(event->position().toPoint());
  anchor_ = {at.line, 0};
  cursor_ = {at.line, static_cast<int>(line(at.line).size())};
  selecting_ = false;
  viewport()->update();
}

QString LogPane::selectedText() const {
  if (!hasSelection()) return {};
  const Spot from = std::min(anchor_, cursor_);
  const Spot to = std::max(anchor_, cursor_);
  if (from.line == to.line) return line(from.line).mid(from.column, to.column - from.column);
  QString text = line(from.line).mid(from.column);
  for (int i = from.line + 1; i < to.line; ++i) text += QLatin1Char('\n') + line(i);
  text += QLatin1Char('\n') + line(to.line).left(to.column);
  return text;
}

void LogPane::selectAll() {
  if (lineCount() == 0) return;
  anchor_ = {0, 0};
  cursor_ = {lineCount() - 1, static_cast<int>(line(lineCount() - 1).size())};
  viewport()->update();
}

void LogPane::copy() const {
  if (hasSelection()) QApplication::clipboard()->setText(selectedText());
}

void LogPane::wheelEvent(QWheelEvent* event) {
  scrollBar_->flush();
  QAbstractScrollArea::wheelEvent(event);
}

void LogPane::keyPressEvent(QKeyEvent* event) {
  scrollBar_->flush();
  if (event == QKeySequence::Copy) {
    copy();
  } else if (event == QKeySequence::SelectAll) {
    selectAll();
  } else {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

void LogPane::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copyAction = menu.addAction(tr("&Copy"), this, &LogPane::copy);
  copyAction->setShortcut(QKeySequence::Copy);
  copyAction->setEnabled(hasSelection());
  QAction* allAction = menu.addAction(tr("Select All"), this, &LogPane::selectAll);
  allAction->setShortcut(QKeySequence::SelectAll);
  allAction->setEnabled(lineCount() > 0);
  menu.exec(event->globalPos());
}

}  // namespace telvano
