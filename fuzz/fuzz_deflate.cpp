// Compressed replies (carrier update, mailbox list) are Base64 of raw DEFLATE.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)volix::cipher::DeCompressionFromDeflate(bytes);
    // The same bytes as the stream itself, past the Base64 layer.
    auto inflated = volix::cipher::DeCompressionFromDeflate(volix::Base64Encode(bytes));
    if (inflated) {
        // Whatever inflates must survive our own compression round trip.
        auto again = volix::cipher::CompressToDeflate(inflated.text);
        auto back = volix::cipher::DeCompressionFromDeflate(again.text);
        if (!back || back.text != inflated.text) __builtin_trap();
    }
    return 0;
}
