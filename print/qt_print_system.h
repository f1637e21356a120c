#pragma once
// The print system of the desktop: CUPS printers through QtPrintSupport.
// Needs a QGuiApplication (fonts and page metrics).
#include "print/print_system.h"

namespace vantro {

class QtPrintSystem final : public PrintSystem {
public:
    QStringList PrinterNames() const override;
    QString DefaultPrinter() const override;
    // Throws PrintError when the printer is not installed: Qt would silently
    // print to a PDF file instead.
    void Print(const QString &printer, const QStringList &lines, const QString &fontFamily, int pointSize) override;
};

} // namespace vantro
