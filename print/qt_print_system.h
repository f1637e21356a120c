#pragma once
// The print system of the desktop: CUPS printers through QtPrintSupport.
// Needs a QGuiApplication (fonts and page metrics).
#include "print/print_system.h"

namespace vantro {

class QtPrintSystem final : public PrintSystem {
public:
    QStringList PrinterNames() const override;
    QString DefaultPrinter() const override;
    // Throws PrintError when the printer is not installed or does not accept
    // the job: Qt alone would silently print to a PDF file instead.
    int Print(const QString &printer, const QStringList &lines, const QString &fontFamily, int pointSize) override;
    JobState Follow(const QString &printer, int job) const override;
};

} // namespace vantro
