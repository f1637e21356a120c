// The head of an HTTP request as the display's server reads it, before it
// reads anything else of the request.
#include "display/server/request_head.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const vantro::HeadReading reading = vantro::ReadRequestHead(bytes);
    using Outcome = vantro::HeadReading::Outcome;
    // A head reported too large came with at least kMaxRequestHead bytes.
    if (reading.outcome == Outcome::TooLarge)
        FUZZ_CHECK(bytes.size() >= vantro::kMaxRequestHead);
    // Incomplete or rejected heads are not checked further.
    if (reading.outcome != Outcome::Complete)
        return 0;
    const vantro::RequestHead &head = reading.head;
    // length counts the head through its blank line and never goes past the input or the limit.
    FUZZ_CHECK(head.length > 0 && head.length <= bytes.size() && head.length <= vantro::kMaxRequestHead);
    FUZZ_CHECK(bytes.first(head.length).endsWith("\r\n\r\n"));
    FUZZ_CHECK(!head.method.isEmpty() && head.target.startsWith('/'));
    FUZZ_CHECK(head.version == "HTTP/1.1" || head.version == "HTTP/1.0");
    // Header names come out lowercase and values hold no CR or LF, whatever the input's case.
    for (const auto &[name, value] : head.headers) {
        FUZZ_CHECK(!name.isEmpty() && name == name.toLower());
        FUZZ_CHECK(!value.contains('\r') && !value.contains('\n'));
    }
    return 0;
}
