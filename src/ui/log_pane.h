#pragma once

#include <QPlainTextEdit>
#include <QStringList>

// The log pane: black, lime text, read-only, word wrap, both scroll bars.
// Lines are only ever added at the end or cleared all at once; every line is
// kept, however many a long session adds. It starts with one empty line, as
// the form was designed; the first clearing removes it.
class LogPane : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit LogPane(QWidget* parent);

  void addLine(const QString& line);
  void clearLines();

  int lineCount() const { return lines_; }
  QStringList lines() const;

 private:
  int lines_ = 1;  // the designed empty line
};
