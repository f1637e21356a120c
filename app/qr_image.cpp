/*
 * Turns a QR matrix into a black-on-white picture by filling one square per dark module, and
 * shrinks such a picture to fit a screen area without ever enlarging it.
 */
#include "app/qr_image.h"

#include <QPainter>

namespace vantro {

QImage QrImage(const QrMatrix &matrix)
{
    if (matrix.IsEmpty())
        return {};
    // Example: a 25-module matrix gives a 175 × 175 image.
    const int side = matrix.Size() * kQrModulePixels;
    QImage image(side, side, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int row = 0; row < matrix.Size(); ++row) {
        for (int column = 0; column < matrix.Size(); ++column) {
            if (matrix.IsDark(row, column))
                painter.fillRect(column * kQrModulePixels, row * kQrModulePixels, kQrModulePixels, kQrModulePixels,
                                 Qt::black);
        }
    }
    return image;
}

QImage FitQrImage(const QImage &image, QSize area)
{
    if (image.width() <= area.width() && image.height() <= area.height())
        return image;
    return image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace vantro
