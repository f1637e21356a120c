#include "address/qr_matrix.h"

#include <memory>
#include <qrencode.h>

namespace vantro {

QrMatrix::QrMatrix(int size, std::vector<bool> dark) : size_(size), dark_(std::move(dark)) {}

QrMatrix EncodeQr(const QString &text)
{
    // Case sensitive: otherwise the encoder upper-cases the text to fit the
    // alphanumeric mode.
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L,
                                                                                   QR_MODE_8, 1),
                                                               &QRcode_free);
    if (!code)
        return {};

    const int symbol = code->width;
    const int size = symbol + 2 * QrMatrix::kQuietZone;
    std::vector<bool> dark(std::size_t(size) * size, false);
    for (int row = 0; row < symbol; ++row) {
        for (int column = 0; column < symbol; ++column) {
            // Bit 0 of each module byte says dark; the others are encoder details.
            if (code->data[row * symbol + column] & 1)
                dark[std::size_t(row + QrMatrix::kQuietZone) * size + column + QrMatrix::kQuietZone] = true;
        }
    }
    return QrMatrix(size, std::move(dark));
}

} // namespace vantro
