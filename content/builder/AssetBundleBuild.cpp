/*
 * Turns the bundle source list into the files a server hands out. It works in two passes: the
 * first checks every entry and keeps the finished texts in memory, the second writes them.
 * Problems are gathered rather than stopping at the first, and one problem is enough to keep the
 * second pass from starting. The bundle files are written before the list that names them.
 */
#include "AssetBundleBuild.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace volix::content {

namespace {

// Names end up in addresses and file names: plain letters, digits, "_" and "-" only.
bool PlainName(const std::string& name) {
    // Dots and slashes are refused by the loop below, so a name such as "../x" cannot lead out of
    // the output directory.
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    }
    return true;
}

bool WriteFile(const std::filesystem::path& file, const std::string& text, std::vector<std::string>& errors) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // One test after the write also covers a file that did not open, since a failed stream stays
    // failed.
    if (!out) errors.push_back(file.string() + ": cannot be written");
    return static_cast<bool>(out);
}

}  // namespace

bool WriteAssetBundles(const std::filesystem::path& dataDir, const std::filesystem::path& outDir,
                       std::vector<std::string>& errors) {
    // The caller's list may already hold errors, so success is judged by whether it grew, not by
    // whether it is empty.
    const std::size_t before = errors.size();
    // Starts as an empty array, which is what a missing source file leaves in place.
    nlohmann::json source = nlohmann::json::array();
    const std::filesystem::path path = dataDir / kAssetBundleSource;
    if (std::filesystem::exists(path)) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions off, broken JSON comes back as a discarded value, which is not an array
        // and so meets the same error as any other non-list.
        source = nlohmann::json::parse(text.str(), nullptr, false);
        if (!source.is_array()) {
            errors.push_back(std::string(kAssetBundleSource) + ": not a list of bundles");
            return false;
        }
    }
    nlohmann::json list = nlohmann::json::array();
    std::vector<std::pair<std::string, std::string>> files;
    std::set<int> numbers;
    std::set<std::string> names;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const nlohmann::json& entry = source[i];
        const std::string where = std::string(kAssetBundleSource) + " entry " + std::to_string(i);
        // The presence and type tests come first because the reads below rely on them: get would
        // throw on a wrong type, and [] on a const object needs the key to exist.
        if (!entry.is_object() || !entry.contains("assetbundle_no") ||
            !entry["assetbundle_no"].is_number_integer() || !entry.contains("assetbundle_name") ||
            !entry["assetbundle_name"].is_string() || !entry.contains("version_no") ||
            !entry["version_no"].is_number_integer() || !entry.contains("assets") ||
            !entry["assets"].is_object()) {
            errors.push_back(where + ": needs assetbundle_no, assetbundle_name, version_no and assets");
            continue;
        }
        const int number = entry["assetbundle_no"].get<int>();
        const std::string name = entry["assetbundle_name"].get<std::string>();
        const int version = entry["version_no"].get<int>();
        // From here on a problem does not skip the entry, so one run can report several for it.
        if (!PlainName(name)) errors.push_back(where + ": the name must be letters, digits, \"_\" or \"-\"");
        if (version < 0) errors.push_back(where + ": the version must not be negative");
        if (!numbers.insert(number).second)
            errors.push_back(where + ": number " + std::to_string(number) + " twice");
        if (!names.insert(name).second) errors.push_back(where + ": name \"" + name + "\" twice");
        // Made anew for each entry: "ui/A" and "fx/A" both end in "A" and clash within one bundle,
        // but not across two.
        std::set<std::string> lastParts;
        for (const auto& [asset, node] : entry["assets"].items()) {
            if (!node.is_object() || !node.contains("name") || !node["name"].is_string())
                errors.push_back(where + ": asset \"" + asset + "\" needs a node with a name");
            const std::size_t slash = asset.rfind('/');
            if (!lastParts.insert(slash == std::string::npos ? asset : asset.substr(slash + 1)).second)
                errors.push_back(where + ": two assets end in the same name as \"" + asset + "\"");
        }
        // Entries with problems are added too; the error count check after the loop keeps them
        // from being written.
        list.push_back({{"assetbundle_no", number}, {"assetbundle_name", name}, {"version_no", version}});
        files.push_back({name + ".bundle", nlohmann::json{{"assets", entry["assets"]}}.dump()});
    }
    if (errors.size() != before) return false;
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    // The list goes last, so when a bundle fails to write, the list in the output directory is
    // left as it was.
    for (const auto& [file, text] : files)
        if (!WriteFile(outDir / file, text, errors)) return false;
    return WriteFile(outDir / kAssetBundleList, list.dump(2) + "\n", errors);
}

}  // namespace volix::content
