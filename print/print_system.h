#pragma once
// The printing system and the on-screen report viewer, as the core sees them.
#include "print/print_buffer.h"

#include <QStringList>

namespace vantro {

class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    // Installed printers in the system's order.
    virtual QStringList PrinterNames() const = 0;
    // Empty when there is no default printer.
    virtual QString DefaultPrinter() const = 0;
    // One job: the lines at the left margin in the given font. Returns the
    // job's number to follow, 0 when the system gives none. Throws PrintError
    // when the printer does not take the job (missing, rejecting jobs).
    virtual int Print(const QString &printer, const QStringList &lines, const QString &fontFamily, int pointSize) = 0;

    // Where a job is. A job that waits on a stopped printer is not a failure,
    // but a person should know the printer is stopped.
    struct JobState {
        enum class Phase { Waiting, Printed, Failed } phase = Phase::Printed;
        bool printerStopped = false;
        QString reason; // why it failed, or why the printer stopped
    };
    virtual JobState Follow(const QString &printer, int job) const = 0;
};

class ReportViewer {
public:
    virtual ~ReportViewer() = default;
    // Shows the buffer modally and returns when the user closes the viewer.
    virtual void Show(const PrintBuffer &buffer) = 0;
};

} // namespace vantro
