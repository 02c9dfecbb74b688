#pragma once

#include <QPlainTextEdit>
#include <QStringList>

// The log pane: black, lime text, read-only, word wrap, both scroll bars.
// Lines are only ever added at the end or cleared all at once; every line is
// kept, however many a long session adds. It starts with one empty line, as
// the form was designed; the first clearing removes it.
//
// A dump adds a progress line for every chunk, several hundred a second.
// Painting the pane for each of them would cost the UI thread more than the
// lines themselves, so the pane paints at most once a frame (kFrameMs).
class LogPane : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit LogPane(QWidget* parent);

  void addLine(const QString& line);
  void clearLines();

  // Paints what was added since the last paint now, instead of at the next
  // frame: before a long step the newest line must be on screen.
  void paintNow();

  int lineCount() const { return lines_; }
  QStringList lines() const;

 private:
  void holdPainting();

  int lines_ = 1;  // the designed empty line
  bool paintingHeld_ = false;
};

inline constexpr int kFrameMs = 40;
