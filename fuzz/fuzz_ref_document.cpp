// The reference document comes from a downloaded file: any text must parse whole or fail cleanly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/RefDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    volix::RefTables live;
    live.RefTipList.emplace_back();
    const volix::RefTables before = live;
    if (volix::ApplyRefDocument(document, live) && !(live == before)) __builtin_trap();  // failed but changed
    // A document that parses writes back to one that parses to the same tables.
    if (auto parsed = volix::ParseRefDocument(document)) {
        auto again = volix::ParseRefDocument(volix::WriteRefDocument(parsed.value()));
        if (!again || !(again.value() == parsed.value())) __builtin_trap();
    }
    (void)volix::ParseRefInitDataReply(document);
    return 0;
}
