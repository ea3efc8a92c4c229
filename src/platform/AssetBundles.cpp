/*
 * Fetches versioned JSON bundles through a disk cache. FetchAssetBundle tries the cached file
 * first, otherwise downloads, parses, and only then clears out other versions of that address. The
 * cache name joins a hash of the address with the version, so a new version means a new file. An
 * empty cache folder path means no caching, and the download is then parsed from memory.
 */
#include "platform/AssetBundles.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/Log.h"
#include "platform/Platform.h"
#include "platform/WebRequest.h"

namespace volix::platform {

namespace {

// FNV-1a over the address: a stable, path-safe key for the cache.
std::uint64_t AddressKey(std::string_view url) {
    // The hash starts at the FNV offset basis and wraps modulo 2^64. Changing either constant
    // would orphan the files already cached.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : url) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string AddressPrefix(std::string_view url) {
    // Sixteen zero-padded hex digits and the terminator.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(AddressKey(url)));
    return std::string(hex) + "-v";
}

bool ReadWhole(const std::filesystem::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

// Drops the other cached versions of the address.
void DropOtherVersions(const std::filesystem::path& folder, std::string_view url, const std::string& keep) {
    const std::string prefix = AddressPrefix(url);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The prefix ends in "-v", so it matches any version of this address; failed removals are
        // ignored.
        if (name != keep && name.starts_with(prefix)) std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace

const nlohmann::json* AssetBundle::LoadAsset(std::string_view name) const {
    auto it = assets_.find(name);
    // The pointer leads into the bundle's own JSON, so it must not outlive the bundle.
    return it != assets_.end() ? &*it : nullptr;
}

std::shared_ptr<const AssetBundle> AssetBundle::Parse(std::string_view text, std::string& error) {
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    // The contains check comes first because operator[] on a mutable object would insert a missing
    // key.
    if (!document.is_object() || !document.contains("assets") || !document["assets"].is_object()) {
        error = "not an asset bundle (no \"assets\" object)";
        return nullptr;
    }
    auto bundle = std::make_shared<AssetBundle>();
    for (auto& [name, node] : document["assets"].items()) {
        if (!node.is_object()) {
            error = "asset \"" + name + "\" is not an object";
            return nullptr;
        }
        bundle->names_.push_back(name);
    }
    // Moved only after the loop, which still reads the names and nodes from the document.
    bundle->assets_ = std::move(document["assets"]);
    return bundle;
}

std::filesystem::path AssetBundleCacheFolder() {
    const std::filesystem::path data = Platform::DataFolder();
    return data.empty() ? data : data / "AssetBundles";
}

std::string AssetBundleCacheName(std::string_view url, std::uint32_t version) {
    return AddressPrefix(url) + std::to_string(version) + kAssetBundleExtension;
}

// Address and outcome are taken by value so that they live in the coroutine across the wait for
// the download.
engine::Routine FetchAssetBundle(std::string url, std::uint32_t version,
                                 std::shared_ptr<AssetBundleFetch> out) {
    const std::filesystem::path folder = AssetBundleCacheFolder();
    const std::string name = AssetBundleCacheName(url, version);
    // Stays empty without a folder; a bare name would land in the working directory.
    const std::filesystem::path file = folder.empty() ? folder : folder / name;
    std::string text;
    if (!file.empty() && ReadWhole(file, text)) {
        std::string error;
        if (auto bundle = AssetBundle::Parse(text, error)) {
            out->bundle = std::move(bundle);
            out->fromCache = true;
            co_return;
        }
        // A damaged cache file is fetched again.
        engine::LogWarning("asset bundle: cached copy " + name + " is damaged (" + error +
                           "); fetching again");
    }

    WebRequestOptions options;
    std::error_code ec;
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        // If the folder cannot be created, saveTo stays empty and the body is read from the
        // request instead.
        if (!ec) options.saveTo = file;
    }
    WebRequest request = WebRequest::Get(url, options);
    co_await request;
    if (!request.Ok()) {
        out->error = request.Error();
        co_return;
    }
    // Both branches overwrite text, which may still hold a damaged cached copy.
    if (options.saveTo.empty()) {
        text = request.Text();
    } else if (!ReadWhole(file, text)) {
        out->error = "the downloaded file cannot be read";
        co_return;
    }
    std::string error;
    out->bundle = AssetBundle::Parse(text, error);
    if (!out->bundle) {
        out->error = error;
        // Keeps an unparsable download from staying in the cache.
        if (!options.saveTo.empty()) std::filesystem::remove(file, ec);
        co_return;
    }
    // Runs after a successful parse, so a failed fetch of version 4 leaves a cached version 3 in
    // place.
    if (!options.saveTo.empty()) DropOtherVersions(folder, url, name);
}

}  // namespace volix::platform
