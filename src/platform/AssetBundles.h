#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Routine.h"

namespace volix::platform {

// A fetched asset bundle: named assets, each an object template node, read whole when fetched.
// The file is {"assets": {"<full asset path>": <template node>, ...}}.
class AssetBundle {
public:
    // Full asset paths, in ascending text order.
    const std::vector<std::string>& AssetNames() const { return names_; }
    // The asset's node by its full path; none when the bundle lacks it.
    const nlohmann::json* LoadAsset(std::string_view name) const;

    // Reads a bundle file's text; none with the reason when it is not a bundle.
    static std::shared_ptr<const AssetBundle> Parse(std::string_view text, std::string& error);

private:
    nlohmann::json assets_;
    std::vector<std::string> names_;
};

// How one fetch ended: the bundle, or none with the reason.
struct AssetBundleFetch {
    std::shared_ptr<const AssetBundle> bundle;
    std::string error;
    bool fromCache = false;
};

// The bundle at the address in the given version: from the cache when that version is there,
// else downloaded into it (older versions of the same address are dropped). The cache file's
// name is derived from the address and the version alone, so nothing the server sends ends up
// in a path. The outcome is written to `out` when the routine ends.
engine::Routine FetchAssetBundle(std::string url, std::uint32_t version,
                                 std::shared_ptr<AssetBundleFetch> out);

// The cache folder (under the platform data folder) and a bundle's file name in it.
std::filesystem::path AssetBundleCacheFolder();
std::string AssetBundleCacheName(std::string_view url, std::uint32_t version);

// The engine's file extension for bundles.
inline constexpr const char* kAssetBundleExtension = ".bundle";

}  // namespace volix::platform
