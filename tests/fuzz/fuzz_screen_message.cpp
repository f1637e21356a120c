// A message from a screen's or pass board's socket.
#include "display/server/screen_protocol.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto read = vantro::ReadScreenRequest(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    // A fault carries a short non-empty text and a ref within the id range, 0 allowed.
    if (const auto *fault = std::get_if<vantro::RequestFault>(&read)) {
        FUZZ_CHECK(!fault->text.isEmpty() && fault->text.size() < 200);
        FUZZ_CHECK(fault->ref >= 0 && fault->ref <= vantro::kMaxId);
        return 0;
    }
    const vantro::ScreenRequest &request = std::get<vantro::ScreenRequest>(read);
    FUZZ_CHECK(request.id >= 0 && request.id <= vantro::kMaxId);
    FUZZ_CHECK(request.cardIds.size() <= vantro::kMaxIdsPerMessage);
    // Card ids start at 1, while the request id itself may be 0; there are at most
    // kMaxIdsPerMessage of them.
    for (const long long id : request.cardIds)
        FUZZ_CHECK(id >= 1 && id <= vantro::kMaxId);
    // Every parsed action has a text in kScreenActions.
    FUZZ_CHECK(!vantro::kScreenActions.Text(request.action).isEmpty());
    return 0;
}
