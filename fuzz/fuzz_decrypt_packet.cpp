// Reply bodies come from the network: any text must give a text or a failure, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Cipher.h"
#include "core/CipherTestKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const volix::CipherKeys keys = volix::test::MakeTestCipherKeys();
    if (size == 0) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const volix::TimeOfDay when{data[0] % 24, data[0] % 60, (data[0] / 4) % 60};
    switch (data[0] % 3) {
        case 0:  // the body as it would arrive
            (void)volix::cipher::DecryptPacket(body, when, keys);
            break;
        case 1:  // arbitrary cipher bytes, so the padding and inflate paths are reached
            (void)volix::cipher::DecryptPacket(volix::Base64Encode(body), when, keys);
            break;
        default: {  // arbitrary bytes behind a valid cipher layer: the inflate of a forged reply
            auto wrapped = volix::cipher::EncryptString_AES(body, when, keys);
            auto plain = volix::cipher::DecryptPacket(wrapped.text, when, keys);
            (void)plain;
            break;
        }
    }
    return 0;
}
