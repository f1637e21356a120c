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
    // One job: the lines at the left margin in the given font. Throws on failure.
    virtual void Print(const QString &printer, const QStringList &lines, const QString &fontFamily, int pointSize) = 0;
};

class ReportViewer {
public:
    virtual ~ReportViewer() = default;
    // Shows the buffer modally and returns when the user closes the viewer.
    virtual void Show(const PrintBuffer &buffer) = 0;
};

} // namespace vantro
