#pragma once
// A port path as typed in a port field: a file or device path, a network
// printer (socket://HOST[:PORT]) or a CUPS queue (cups://QUEUE), optionally
// followed by options after '?': escpos, codepage=1252|860|850|858,
// cut=full|partial|none, feed=N, beep=N, cols=N, timeout=SECONDS.
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace vantro {

struct CodePage {
    int number;      // as typed in the port path: 1252, 860, 850, 858
    int escPosTable; // ESC t n
    const char *iconvName;
};

enum class CutMode { Full, Partial, None };

struct EscPosOptions {
    CodePage codePage;
    CutMode cut = CutMode::Full;
    int feedLines = 4; // between the last line and the cut: the cutter sits above the print head
    int beeps = 0;     // buzzer sounds per ticket, 0 to 9
};

struct PortPath {
    enum class Kind { Path, Socket, CupsQueue };
    Kind kind = Kind::Path;
    QString location; // the path, the host or the queue name
    quint16 port = 9100;
    // Set by any of escpos, codepage, cut, feed and beep; otherwise plain Windows-1252 text.
    std::optional<EscPosOptions> escPos;
    int columns = 48;
    std::chrono::milliseconds timeout{5000}; // connect and write, each

    // How the destination is named in messages: the port path without its options.
    QString Display() const;
};

class InvalidPortPath : public std::runtime_error {
public:
    explicit InvalidPortPath(const QString &message);
};

// Throws InvalidPortPath for an empty path, one longer than 259 characters,
// an unknown option or a bad value.
PortPath ParsePortPath(const QString &text);

// The supported code pages; 860 (Portuguese) is the default of ESC/POS mode.
const CodePage *FindCodePage(int number);

} // namespace vantro
