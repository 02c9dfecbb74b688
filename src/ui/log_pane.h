#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "ui/log_lines.h"

class QTextLayout;

namespace telvano {

class LogScrollBar;
class PacedCall;

// The log pane: black, lime text, read-only, wrapped at its width, both scroll
// bars. Lines are only ever added at the end or cleared all at once; every
// line is kept, however many a long session adds. It starts with one empty
// line, as the form was designed; the first clearing removes it.
//
// A dump adds a progress line for every chunk, several hundred a second, and
// may leave close to 190,000 of them. So the lines live in a compact store
// (LogLines) and only the lines in view are laid out. Their layouts are kept
// while they stay near the view: shaping the text is most of a frame's cost,
// and while the view follows a dump most of its lines were in the last frame.
// At most kMaxKeptLayouts are kept, painted or not: the frames lay out the
// newest lines to place the view even while nothing is painted (the pane
// hidden, its window minimized).
// The vertical scroll bar counts lines, not pixels, so nothing has to be
// measured for the lines out of view. New lines reach the screen at most once
// a frame (kFrameMs): the following of the newest line and the repaint are
// done then. The scroll bar follows at most every kScrollBarMs, and at once
// when the user reaches for it (a click, the wheel, a key).
//
// The user selects with the mouse (a double click takes a line), Ctrl+A
// selects everything and Ctrl+C or the context menu copies: monitor output is
// copied out as text.
class LogPane : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit LogPane(QWidget* parent);
  ~LogPane() override;

  void addLine(std::string_view utf8);
  void addLine(const QString& line);
  void clearLines();

  // Shows what was added since the last frame now, instead of at the next
  // frame: before a long step the newest line must be on screen.
  void paintNow();
  // Lines are waiting for the next frame.
  bool framePending() const;
  // The scroll bar has yet to be brought up to date with the lines shown.
  bool scrollBarPending() const;

  int lineCount() const { return static_cast<int>(lines_.size()); }
  QString line(int index) const;
  QStringList lines() const;
  std::size_t storeCapacityBytes() const { return lines_.capacityBytes(); }
  // How many lines' layouts are kept, never more than kMaxKeptLayouts (for
  // the tests and the benchmark).
  std::size_t keptLayouts() const { return laid_.size(); }
  static constexpr std::size_t kMaxKeptLayouts = 512;

  // The selection as the clipboard gets it: lines joined by '\n'.
  QString selectedText() const;
  void selectAll();
  void copy() const;

  // Index of the line at the top of the view.
  int firstVisibleLine() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // A place in the text: line and character within it.
  struct Spot {
    int line = 0;
    int column = 0;
    bool operator<(const Spot& o) const {
      return line < o.line || (line == o.line && column < o.column);
    }
    bool operator==(const Spot& o) const { return line == o.line && column == o.column; }
  };

  void holdForFrame();
  void showFrame();
  // Puts the newest line at the bottom of the view when it follows, and
  // works out the scroll range.
  void placeView();
  void syncScrollBar();
  int textWidth() const;
  // One line laid out at the text width, and its height.
  struct Laid {
    std::unique_ptr<QTextLayout> layout;
    qreal height = 0;
  };
  const Laid& laidOut(int index) const;
  // Drops the kept layouts: all (the width, the font or the lines changed), or
  // those far from the view and from the newest lines (before a new one would
  // pass kMaxKeptLayouts).
  void forgetLayouts() const;
  void forgetFarLayouts() const;
  Spot spotAt(const QPoint& pos) const;
  bool hasSelection() const { return !(anchor_ == cursor_); }

  LogLines lines_;
  mutable std::unordered_map<int, Laid> laid_;
  mutable int laidWidth_ = -1;
  PacedCall* frame_;
  // The view's own place: the bar only mirrors it (see showFrame).
  int top_ = 0;          // the line at the top of the view
  bool following_ = true;  // the view keeps the newest line at the bottom
  int lastTop_ = 0;      // top_ when the newest line is at the bottom
  int pageLines_ = 1;    // lines that fit in the view there
  PacedCall* scrollBar_;
  LogScrollBar* bar_;  // the vertical one, owned by the scroll area
  bool syncingBar_ = false;
  Spot anchor_;
  Spot cursor_;
  bool selecting_ = false;
};

inline constexpr int kFrameMs = 100;
inline constexpr int kScrollBarMs = 1000;

}  // namespace telvano
