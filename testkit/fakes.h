#pragma once
// Test doubles for the core's ways out: a fixed clock, recorded prompts,
// printers, poll timer calls, launched scripts and viewer openings.
#include "config/platform.h"
#include "print/dispatch.h"
#include "print/print_system.h"
#include "relay/poll_cycle.h"
#include "relay/relay_health.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

namespace vantro::test {

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime moment = QDateTime(QDate(2025, 12, 10), QTime(14, 3, 22))) : moment(std::move(moment))
    {
    }
    QDateTime Now() const override { return moment; }
    QDateTime moment;
};

class RecordingPrompts final : public Prompts {
public:
    void Message(const QString &text) override { messages << text; }
    void Information(const QString &text, const QString &caption) override
    {
        messages << caption + QStringLiteral(": ") + text;
    }
    void Error(const QString &text) override { errors << text; }
    QStringList messages;
    QStringList errors;
};

// The relay's status as the window would show it: the text of every failed
// cycle, and the alerts (one per outage).
class RecordingRelayStatus final : public RelayStatusView {
public:
    void ShowRelayStatus(const RelayStatus &status) override
    {
        if (status.failing)
            errors << status.error;
        last = status;
    }
    void AlertOutage(const RelayStatus &status) override { alerts << status.error; }
    QStringList errors;
    QStringList alerts;
    RelayStatus last;
};

// The poll timer: the cycle's calls in order, and how often each came.
class RecordingTimer final : public PollTimer {
public:
    void Stop() override
    {
        calls << QStringLiteral("Stop");
        ++stops;
    }
    void Start() override
    {
        calls << QStringLiteral("Start");
        ++starts;
    }
    QStringList calls;
    int stops = 0;
    int starts = 0;
};

// Installed printers without CUPS: the jobs they are given, kept; they can
// refuse every job, or report how a job ended.
class RecordingPrinters final : public PrintSystem {
public:
    struct Job {
        QString printer;
        QStringList lines;
        QString fontFamily;
        int pointSize;
    };

    RecordingPrinters() = default;
    // These printers, the last one the default.
    explicit RecordingPrinters(QStringList installed)
        : names(std::move(installed)),
          defaultName(names.value(names.size() - 1))
    {
    }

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
    QString rejecting;           // when set, every job is refused with this text
    QHash<int, JobState> states; // by job number; printed when missing
};

class RecordingShell final : public Shell {
public:
    void Launch(const QString &scriptPath) override { launched << scriptPath; }
    QStringList launched;
};

class RecordingViewer final : public ReportViewer {
public:
    void Show(const PrintBuffer &buffer) override
    {
        shown << buffer;
        if (onShow)
            onShow(buffer);
    }
    QList<PrintBuffer> shown;
    std::function<void(const PrintBuffer &)> onShow;
};

} // namespace vantro::test
