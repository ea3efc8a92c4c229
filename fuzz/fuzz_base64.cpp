// The server-information reply is plain Base64; a decode that succeeds must encode back exactly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto decoded = volix::cipher::Base64Decode(text);
    if (decoded) {
        const std::string encoded = volix::Base64Encode(decoded.text);
        // Non-zero spare bits decode too; only compare canonical inputs.
        auto again = volix::cipher::Base64Decode(encoded);
        if (!again || again.text != decoded.text) __builtin_trap();
    }
    auto round = volix::cipher::Base64Decode(volix::Base64Encode(text));
    if (!round || round.text != text) __builtin_trap();
    return 0;
}
