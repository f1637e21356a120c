#pragma once
// The connection code as a picture: 7 × 7 pixels per module, black on white.
#include "address/qr_matrix.h"

#include <QImage>
#include <QSize>

namespace vantro {

inline constexpr int kQrModulePixels = 7;
// The area of connectionCode beside the web server button.
inline constexpr QSize kQrImageArea(200, 205);

// 24-bit image of 7N × 7N pixels for a matrix of N modules per side; a null
// image for an empty matrix.
QImage QrImage(const QrMatrix &matrix);

// Scaled down to fit the area with its proportions kept; never enlarged.
QImage FitQrImage(const QImage &image, QSize area = kQrImageArea);

} // namespace vantro
