#pragma once
// Test doubles for the core's ways out: a fixed clock, recorded prompts,
// launched scripts and viewer openings.
#include "config/platform.h"
#include "print/print_system.h"
#include "relay/poll_cycle.h"
#include "relay/relay_health.h"

#include <QStringList>
#include <functional>

namespace vantro::test {

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime moment = QDateTime(QDate(2025, 12, 10), QTime(14, 3, 22))) : moment(std::move(moment)) {}
    QDateTime Now() const override { return moment; }
    QDateTime moment;
};

class RecordingPrompts final : public Prompts {
public:
    void Message(const QString &text) override { messages << text; }
    void Information(const QString &text, const QString &caption) override { messages << caption + QStringLiteral(": ") + text; }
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

// The poll timer, counting how often the cycle stopped and started it.
class CountingTimer final : public PollTimer {
public:
    void Stop() override { ++stops; }
    void Start() override { ++starts; }
    int stops = 0;
    int starts = 0;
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
