#pragma once
// A print system that records the jobs it is given, and can refuse them or
// report how they ended.
#include "print/dispatch.h"
#include "print/print_system.h"

#include <QHash>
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
    int Print(const QString &printer, const QStringList &lines, const QString &fontFamily, int pointSize) override
    {
        if (!rejecting.isEmpty())
            throw PrintError(rejecting);
        jobs.append({printer, lines, fontFamily, pointSize});
        return int(jobs.size());
    }
    JobState Follow(const QString &, int job) const override { return states.value(job); }

    QStringList names;
    QString defaultName;
    QList<Job> jobs;
    QString rejecting;            // when set, every job is refused with this text
    QHash<int, JobState> states;  // by job number; printed when missing
};

} // namespace vantro::test
