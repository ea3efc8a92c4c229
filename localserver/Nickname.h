#pragma once

// The nickname rule of the title scene, applied again by the server to what arrives: the text
// weighed by 16-bit code units (Hangul 2, Latin letters and digits 1), 2 to 12 in all, and no
// other character. The server also refuses text that is not UTF-8.

#include <string_view>

namespace volix::localserver {

enum class NicknameVerdict {
    Allowed,
    NotUtf8,
    WeightOutOfBounds,  // below 2 or above 12
    OtherCharacter,     // within the bounds, but holding a character of none of the classes
};

NicknameVerdict CheckNickname(std::string_view utf8);

}  // namespace volix::localserver
