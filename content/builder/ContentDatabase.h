#pragma once

// Writes the two database files the content server hands out.

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "ContentSource.h"
#include "core/Cipher.h"
#include "core/LocalDatabase.h"

namespace volix::content {

// "VOLIX_LocalDB.sqlite": bl_sqlite_ver and r_init_data, the document string-enciphered with the
// reply IV of version.ts and that moment enciphered with the fixed IV. Replaces `path` whole.
bool WriteReferenceDatabase(const std::filesystem::path& path, const nlohmann::json& document,
                            const ContentVersion& version, const CipherKeys& keys, std::string* error);

// "VOLIX_PlayerDB.sqlite": the player tables of `schemaSql`, with a row per event mission of
// `document` at 0 of its condition and no other rows. Replaces `path` whole.
bool WritePlayerTemplate(const std::filesystem::path& path, const std::string& schemaSql,
                         const nlohmann::json& document, std::string* error);

}  // namespace volix::content
