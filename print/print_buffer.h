#pragma once
// Lines of one kitchen ticket or bill receipt and the font they print in.
#include <QString>
#include <QStringList>

namespace vantro {

struct PrintBuffer {
    QStringList lines;
    QString fontFamily = QStringLiteral("Lucida Console");
    int fontSize = 7;

    void Clear() { lines.clear(); }
    void Add(const QString &line) { lines.append(line); }
    QString Text() const { return lines.join(QLatin1Char('\n')); }
};

} // namespace vantro
