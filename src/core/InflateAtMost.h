#pragma once

#include <cstddef>
#include <string_view>

#include "core/Cipher.h"

namespace volix {

// Raw DEFLATE inflated to at most `most` bytes; past that it fails with kTooLarge. InflateRaw is
// this with the bound of a reply (256 MB); a server taking requests bounds them far lower.
CipherResult InflateRawAtMost(std::string_view bytes, std::size_t most);

}  // namespace volix
