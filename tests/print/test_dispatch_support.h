#pragma once
// A print system that records the jobs it is given.
#include "print/print_system.h"

#include <QList>

namespace vantro::test {

class RecordingPrinters final : public PrintSystem {
public:
    struct Job {
        QString printer;
        QStringList lines;
        QString fontFamily;
        int pointSize;
    };

    QStringList PrinterNames() const override { return names; }
    QString DefaultPrinter() const override { return defaultName; }
    void Print(const QString &printer, const QStringList &lines, const QString &fontFamily, int pointSize) override
    {
        jobs.append({printer, lines, fontFamily, pointSize});
    }

    QStringList names;
    QString defaultName;
    QList<Job> jobs;
};

} // namespace vantro::test
