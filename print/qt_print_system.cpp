/*
 * Prints ticket lines on an installed desktop printer through CUPS. Print draws the lines with
 * QPainter into a PDF laid out for the printer's page, in a temporary folder. It then reads the
 * file back and submits it with SubmitCupsJob, returning that call's result. Follow asks CUPS
 * about the job number the caller got from Print.
 */
#include "print/qt_print_system.h"

#include "print/cups_job.h"
#include "print/dispatch.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

namespace vantro {

namespace {

QFont TicketFont(const QString &family, int pointSize)
{
    QFont font;
    // The monospaced family is a fallback for a family that is missing. The style hint and fixed
    // pitch steer any further substitution toward a typewriter font.
    font.setFamilies({family, QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // A size of zero or less keeps the font's default size.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

// Pieces of a line that each fit the page width; at least one character each.
QStringList WrapToWidth(const QString &line, const QFontMetricsF &metrics, qreal width)
{
    QStringList pieces;
    qsizetype start = 0;
    while (start < line.size()) {
        qsizetype end = start + 1;
        // The first character is always taken, even when it is wider than the page, so each pass
        // advances and the loop ends.
        qreal used = metrics.horizontalAdvance(line[start]);
        while (end < line.size() && used + metrics.horizontalAdvance(line[end]) <= width)
            used += metrics.horizontalAdvance(line[end++]);
        pieces << line.mid(start, end - start);
        start = end;
    }
    // An empty line still yields one empty piece, so blank lines keep their height on the page.
    if (pieces.isEmpty())
        pieces << QString();
    return pieces;
}

PrintError JobFailed(const QString &printer)
{
    return PrintError(QStringLiteral("Falha ao imprimir em \"%1\"").arg(printer));
}

} // namespace

QStringList QtPrintSystem::PrinterNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString QtPrintSystem::DefaultPrinter() const
{
    return QPrinterInfo::defaultPrinterName();
}

// The job is laid out for the printer's page as a PDF document and handed to
// CUPS directly: Qt neither reports a job CUPS rejects nor gives its number.
int QtPrintSystem::Print(const QString &printerName, const QStringList &lines, const QString &fontFamily, int pointSize)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        throw PrintError(QStringLiteral("Impressora não instalada: \"%1\"").arg(printerName));
    // The folder and the PDF inside it are removed when Print returns or throws.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw PrintError(QStringLiteral("Sem pasta temporária para o trabalho de impressão"));
    const QString document = folder.filePath(QStringLiteral("cupom.pdf"));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(document);
    QPainter painter;
    if (!painter.begin(&printer))
        throw JobFailed(printerName);
    painter.setFont(TicketFont(fontFamily, pointSize));
    const QFontMetricsF metrics(painter.font(), &printer);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const qreal lineHeight = metrics.lineSpacing();
    qreal top = 0;
    for (const QString &line : lines) {
        for (const QString &piece : WrapToWidth(line, metrics, page.width())) {
            // Starts a new page when less than two line heights remain. The top > 0 test keeps a
            // page that is still empty from being ejected.
            if (top > 0 && page.height() - top < 2 * lineHeight) {
                if (!printer.newPage())
                    throw JobFailed(printerName);
                top = 0;
            }
            // drawText places text by its baseline, so adding the ascent keeps the line inside its
            // band.
            painter.drawText(QPointF(0, top + metrics.ascent()), piece);
            top += lineHeight;
        }
    }
    // The PDF is complete only after end, so it must come before the file is read back.
    if (!painter.end())
        throw JobFailed(printerName);
    QFile file(document);
    if (!file.open(QIODevice::ReadOnly))
        throw JobFailed(printerName);
    return SubmitCupsJob(printerName, file.readAll(), kCupsPdfFormat, std::chrono::seconds(10));
}

PrintSystem::JobState QtPrintSystem::Follow(const QString &printer, int job) const
{
    return FollowCupsJob(printer, job);
}

} // namespace vantro
