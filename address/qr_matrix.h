#pragma once
// The modules of a QR code (level L, smallest version, automatic modes),
// quiet zone included.
#include <QString>
#include <vector>

namespace vantro {

class QrMatrix {
public:
    static constexpr int kQuietZone = 4;

    QrMatrix() = default;
    // size: modules per side, quiet zone included; dark: row by row.
    QrMatrix(int size, std::vector<bool> dark);

    // Modules per side with the quiet zone (the symbol's width + 8); 0 when empty.
    int Size() const { return size_; }
    bool IsEmpty() const { return size_ == 0; }
    bool IsDark(int row, int column) const { return dark_[std::size_t(row) * size_ + column]; }

private:
    int size_ = 0;
    std::vector<bool> dark_;
};

// Empty when the encoder cannot hold the text.
QrMatrix EncodeQr(const QString &text);

} // namespace vantro
