// A message from a screen's or pass board's socket.
#include "display/model/screen_message.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto read = vantro::ReadScreenMessage(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (const auto *fault = std::get_if<vantro::MessageFault>(&read)) {
        FUZZ_CHECK(!fault->text.isEmpty() && fault->text.size() < 200);
        FUZZ_CHECK(fault->ref >= 0 && fault->ref <= vantro::kMaxId);
        return 0;
    }
    const vantro::ScreenMessage &message = std::get<vantro::ScreenMessage>(read);
    FUZZ_CHECK(message.id >= 0 && message.id <= vantro::kMaxId);
    FUZZ_CHECK(message.ids.size() <= vantro::kMaxIdsPerMessage);
    for (const long long id : message.ids)
        FUZZ_CHECK(id >= 1 && id <= vantro::kMaxId);
    return 0;
}
