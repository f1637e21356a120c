#pragma once
// One log line per refused client, but a flood of them (thousands of bad
// requests a second) leaves at most one line per kind of refusal every ten
// seconds, saying how many it stands for.
#include <QElapsedTimer>
#include <QHash>
#include <QString>

namespace vantro {

class RefusalLog {
public:
    // kind: what was refused and how ("cabeçalho acima de 16 KB (431)");
    // client: its address.
    void Note(const QString &kind, const QString &client);

private:
    struct Kind {
        QElapsedTimer lastLine;
        int unlogged = 0;
    };
    QHash<QString, Kind> kinds_;
};

} // namespace vantro
