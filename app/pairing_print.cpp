/*
 * Writes the kitchen display's pairing address and its QR code as text to a stream. It first
 * checks that the pairing code file exists. It then builds the URL from the monitor settings' port
 * and the stored code, encodes it, and draws the matrix with half-block characters. Either a
 * missing file or a PairingFileError returns 1 with a message.
 */
#include "app/pairing_print.h"

#include "address/qr_matrix.h"
#include "display/server/kitchen_display_host.h"
#include "display/settings/monitor_pairing.h"
#include "display/settings/monitor_settings.h"

#include <QFileInfo>

namespace vantro {

namespace {

// Two module rows per text row: each character cell is about twice as tall
// as wide, so the modules come out square.
void DrawCode(const QrMatrix &code, QTextStream &out, bool colours)
{
    // ANSI codes for black foreground on white background. Without colours both strings are empty
    // and the terminal's own colours apply.
    const QString blackOnWhite = colours ? QStringLiteral("\x1b[30;47m") : QString();
    const QString reset = colours ? QStringLiteral("\x1b[0m") : QString();
    // Two matrix rows per text line. With an odd size such as 21, the eleventh line has only a top
    // row, because the bottom check fails at row 21.
    for (int row = 0; row < code.Size(); row += 2) {
        out << blackOnWhite;
        for (int column = 0; column < code.Size(); ++column) {
            const bool top = code.IsDark(row, column);
            const bool bottom = row + 1 < code.Size() && code.IsDark(row + 1, column);
            // Both dark gives a full block, only top an upper half block, only bottom a lower half
            // block.
            out << (top && bottom ? QStringLiteral("█")
                    : top         ? QStringLiteral("▀")
                    : bottom      ? QStringLiteral("▄")
                                  : QStringLiteral(" "));
        }
        out << reset << '\n';
    }
}

} // namespace

int PrintPairing(const InstallRoot &root, QTextStream &out, bool colours)
{
    const QString path = PairingCodePath(root);
    if (!QFileInfo::exists(path)) {
        out << QStringLiteral("Sem %1 ainda: o programa o cria quando começa (inicie o serviço ou a janela uma vez).")
                   .arg(path)
            << '\n';
        return 1;
    }
    // Only PairingFileError is caught here.
    try {
        const QString url = PairingUrl(root, ReadMonitorSettings(root).port, LoadPairingCode(root));
        out << QStringLiteral("Abra no tablet, uma vez (ou leia o código com a câmera):") << '\n' << url << '\n';
        DrawCode(EncodeQr(url), out, colours);
    } catch (const PairingFileError &error) {
        out << QString::fromUtf8(error.what()) << '\n';
        return 1;
    }
    return 0;
}

} // namespace vantro
