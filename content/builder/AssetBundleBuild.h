#pragma once

// The asset bundles the game server hands out, from content/data/assetbundles.json: one
// "<name>.bundle" per entry ({"assets": {full asset path: template node}}) and the list the
// server announces, "AssetBundles.json" (number, name and version of each).

#include <filesystem>
#include <string>
#include <vector>

namespace volix::content {

inline constexpr const char* kAssetBundleSource = "assetbundles.json";
inline constexpr const char* kAssetBundleList = "AssetBundles.json";

// Checks the source and writes the files; every problem goes to `errors` and then nothing is
// written. A source that is missing means no bundles (an empty list is written).
bool WriteAssetBundles(const std::filesystem::path& dataDir, const std::filesystem::path& outDir,
                       std::vector<std::string>& errors);

}  // namespace volix::content
