// A port path as typed in a port field or read from a settings file.
#include "config/port_path.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const vantro::PortPath port = vantro::ParsePortPath(text);
        FUZZ_CHECK(!text.isEmpty() && text.size() <= 259 && !port.location.isEmpty());
        FUZZ_CHECK(port.port >= 1 && port.columns >= 16 && port.columns <= 255);
        FUZZ_CHECK(!port.Display().isEmpty());
        if (port.escPos)
            FUZZ_CHECK(vantro::FindCodePage(port.escPos->codePage.number) != nullptr);
    } catch (const vantro::InvalidPortPath &error) {
        FUZZ_CHECK(error.what()[0] != '\0');
    }
    return 0;
}
