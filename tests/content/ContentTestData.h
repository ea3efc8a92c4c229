#pragma once

// The content as the normal build left it in the build tree, read back once per test program.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/CipherSettings.h"
#include "core/LocalDatabase.h"

namespace volix::test {

inline std::filesystem::path BuiltContentDir() {
    return VOLIX_CONTENT_BUILD_DIR;
}
inline std::filesystem::path ContentDataDir() {
    return VOLIX_CONTENT_DATA_DIR;
}

inline CipherKeys ShippedKeys() {
    std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/config/volix.json");
    std::stringstream text;
    text << in.rdbuf();
    auto keys = CipherKeysFromSettings(nlohmann::json::parse(text.str()));
    EXPECT_TRUE(keys.has_value());
    return keys.value_or(CipherKeys{});
}

// The reference document of the built reference database, deciphered the way the client does.
inline const nlohmann::json& BuiltDocument() {
    static const nlohmann::json document = [] {
        auto data = ReadRefInitData(BuiltContentDir() / kReferenceDbName, ShippedKeys());
        EXPECT_TRUE(data) << data.what << " (is the content built?)";
        return data ? nlohmann::json::parse(data.data->document) : nlohmann::json();
    }();
    return document;
}

// The errors one to a line, for a failure message.
inline std::string Joined(const std::vector<std::string>& errors) {
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    return all;
}

// True when one of the errors holds `part`.
inline bool HasError(const std::vector<std::string>& errors, const std::string& part) {
    for (const auto& e : errors)
        if (e.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace volix::test
