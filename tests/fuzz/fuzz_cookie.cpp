// The pairing cookie from a Cookie header.
#include "display/server/request_head.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray header(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray value = vantro::CookieValue(header, QByteArrayLiteral("vantro_monitor"));
    // The value stops before any ';', and a non-empty one appears in the header right after
    // "vantro_monitor=".
    FUZZ_CHECK(!value.contains(';'));
    FUZZ_CHECK(value.isEmpty() || header.contains("vantro_monitor=" + value));
    return 0;
}
