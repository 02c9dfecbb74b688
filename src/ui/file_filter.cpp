/*
 * Walks the bar-separated fields two at a time, description then patterns, and emits one Qt filter
 * string per pair that still has a pattern.
 */
#include "ui/file_filter.h"

#include <QRegularExpression>
#include <QString>

namespace telvano {

QStringList QtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));

  QStringList out;
  // A last description with no pattern field is dropped: "A|*.a|B" splits into three parts, so
  // only i = 0 passes.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    description.remove(trailingPatterns);

    QStringList patterns;
    for (QString pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      pattern = pattern.trimmed();
      if (pattern.isEmpty()) continue;
      if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
      patterns << pattern;
    }
    if (patterns.isEmpty()) continue;
    out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out;
}

}  // namespace telvano
