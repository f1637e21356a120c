#include "print/escpos_stream.h"

#include "print/alert_line.h"
#include "print/code_page_text.h"

namespace vantro {

namespace {

QByteArray Command(std::initializer_list<unsigned char> bytes)
{
    QByteArray command;
    for (unsigned char b : bytes)
        command += char(b);
    return command;
}

// ESC @ resets the code page to the printer's own, so it is always followed
// by the selection.
QByteArray Initialise(const CodePage &page)
{
    return Command({0x1B, '@', 0x1B, 't', static_cast<unsigned char>(page.escPosTable)});
}

QByteArray Cut(CutMode mode)
{
    switch (mode) {
    case CutMode::Full:
        return Command({0x1D, 'V', 0});
    case CutMode::Partial:
        return Command({0x1D, 'V', 1});
    case CutMode::None:
        break;
    }
    return {};
}

} // namespace

QByteArray EscPosTicket(const QStringList &lines, const EscPosOptions &options)
{
    QByteArray bytes = Initialise(options.codePage);
    for (const QString &line : lines) {
        if (IsAlertLine(line)) // GS B 1 ... GS B 0: white on black
            bytes += Command({0x1D, 'B', 1}) + EncodeForPrinter(line, options.codePage) + Command({0x1D, 'B', 0})
                     + '\n';
        else
            bytes += EncodeForPrinter(line, options.codePage) + '\n';
    }
    bytes += Command({0x1B, 'd', static_cast<unsigned char>(options.feedLines)});
    bytes += Cut(options.cut);
    if (options.beeps > 0) // ESC B n t: n sounds of t × 50 ms, once the ticket is out
        bytes += Command({0x1B, 'B', static_cast<unsigned char>(options.beeps), 3});
    return bytes;
}

} // namespace vantro
