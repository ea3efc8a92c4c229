#pragma once

// The title scene's nickname rule (core/NicknameRule.h), applied again by the server to what
// arrives; the server also refuses text that is not UTF-8.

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
