#include "ui/log_pane.h"

#include <QPalette>
#include <QTextBlock>
#include <QTimer>

#include "ui/ui_fonts.h"

LogPane::LogPane(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setUndoRedoEnabled(false);  // an undo stack would grow with every line
  setFont(SansFont(11));
  QPalette colours = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    colours.setColor(group, QPalette::Base, Qt::black);
    colours.setColor(group, QPalette::Text, QColor(0, 255, 0));
  }
  setPalette(colours);
}

void LogPane::addLine(const QString& line) {
  // An empty document stands for no line and for one empty line alike; only
  // in the latter case must the new line go after it. appendPlainText fills an
  // empty document's block and otherwise adds a block, keeps the view on the
  // newest line while it was there, and lays out only what is visible.
  holdPainting();
  if (lines_ > 0 && document()->isEmpty()) {
    appendPlainText(QStringLiteral("\n") + line);
  } else {
    appendPlainText(line);
  }
  ++lines_;
}

void LogPane::clearLines() {
  holdPainting();
  clear();
  lines_ = 0;
}

void LogPane::holdPainting() {
  if (paintingHeld_) return;
  paintingHeld_ = true;
  setUpdatesEnabled(false);  // the scroll bars too: their range changes with each line
  QTimer::singleShot(kFrameMs, this, &LogPane::paintNow);
}

void LogPane::paintNow() {
  if (!paintingHeld_) return;
  paintingHeld_ = false;
  setUpdatesEnabled(true);  // repaints what changed meanwhile
}

QStringList LogPane::lines() const {
  QStringList out;
  if (lines_ == 0) return out;
  for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
    out << block.text();
  }
  return out;
}
