#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "core/Cipher.h"

namespace volix {

// Setting names of the key material in the flat settings object (assets/config/volix.json).
inline constexpr const char* kSettingAesKey = "aes_key";
inline constexpr const char* kSettingSalt = "salt";
inline constexpr const char* kSettingSaltByHour = "salt_by_hour";
inline constexpr const char* kSettingSaltByMinute = "salt_by_minute";
inline constexpr const char* kSettingSaltBySecond = "salt_by_second";

// The key material, or none (with the reason in `error`) when a name is missing, a value is
// not text or a table has the wrong number of entries. Lengths are checked by the ciphers.
std::optional<CipherKeys> CipherKeysFromSettings(const nlohmann::json& settings,
                                                 std::string* error = nullptr);

// True when every second + hour + minute combination of the tables is a 16-byte IV.
bool ReplyTablesWhole(const CipherKeys& keys);

}  // namespace volix
