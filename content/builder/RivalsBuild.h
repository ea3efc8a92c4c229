#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace volix::content {

inline constexpr const char* kRivalsSource = "rivals.json";

// Checks the rivals of the data folder against the reference document (twelve, each with a name,
// a known main character, made characters and clears the content can hold) and writes them, with
// their uids from 900000000 and their character's grade, to "rivals.json" in the output folder,
// where the local server seeds them from. False with the faults added to `errors`.
bool WriteRivals(const std::filesystem::path& dataDir, const std::filesystem::path& outDir,
                 const nlohmann::json& document, std::vector<std::string>& errors);

}  // namespace volix::content
