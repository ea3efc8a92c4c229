/*
 * Downloads the listed asset bundles one after another and answers lookups of prefabs and atlases
 * inside them. Init copies the list and starts GetAssetBundleFromServer, which stores an entry
 * with row, address and bundle for each one that arrives; the lookups search these entries. An id
 * is first turned into a name through the list, then both ways meet in FindTemplate, and an atlas
 * is reached through the prefab that names it. Lookups made before the download has finished see
 * just the entries stored so far.
 */
#include "title/AssetBundleManager.h"

#include <utility>

#include "core/Define.h"
#include "engine/Log.h"
#include "engine/Singleton.h"
#include "server/GameDataManager.h"
#include "title/AtlasManager.h"

namespace volix {

void AssetbundleManagementInfo::Init(const b_assetbundle_info& info,
                                     std::shared_ptr<const platform::AssetBundle> bundle, std::string url) {
    _assetbundleInfo = info;
    _assetBundle = std::move(bundle);
    _url = std::move(url);
    _assetNameList = _assetBundle ? _assetBundle->AssetNames() : std::vector<std::string>();
}

AssetBundleManager& AssetBundleManager::Ins() {
    return engine::FindOrCreate<AssetBundleManager>("@AssetBundleManager", true);
}

void AssetBundleManager::OnCreate() {
    GetGameObject().KeepAcrossScenes();
}

void AssetBundleManager::Init() {
    isDownloadAssetBundle = false;
    downloadProgress = 0;
    // The launch road leaves the list unset: that counts as no bundles.
    const RowList<b_assetbundle_info>& listed = GameDataManager::Ins().GetAssetBundleInfoList;
    assetInfoList = listed ? *listed : std::vector<b_assetbundle_info>();
    // The old routine is stopped before the new one starts, since both would add to
    // assetbundleManagementInfo.
    StopRoutine(download_);
    download_ = StartRoutine(GetAssetBundleFromServer());
}

// The name becomes part of the address, so characters such as "/" and "." are refused:
// "tile_atlas-2" passes, "a/b" stops at its second character. Comparing ranges keeps the test
// independent of the locale.
bool AssetBundleManager::IsBundleName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

// No separator is added after serverPath, so it has to end in one. The name goes in unescaped,
// which is why the download checks it with IsBundleName first.
std::string AssetBundleManager::GetURL(std::string_view bundleName) {
    // Every platform but the iPhone's fetches the Android bundles.
    return Define::Ins().serverPath + "AssetBundle/Android/" + std::string(bundleName) +
           platform::kAssetBundleExtension;
}

engine::Routine AssetBundleManager::GetAssetBundleFromServer() {
    assetbundleManagementInfo.clear();
    // A copy: a second Init replaces the list while this routine is being given up.
    const std::vector<b_assetbundle_info> rows = assetInfoList;
    for (const b_assetbundle_info& row : rows) {
        const std::string& name = row._assetbundle_name();
        if (!IsBundleName(name)) {
            engine::LogError("asset bundle " + std::to_string(row._assetbundle_no()) +
                             ": the listed name is not a plain bundle name; skipped");
            continue;
        }
        const std::string url = GetURL(name);
        auto fetch = std::make_shared<platform::AssetBundleFetch>();
        // Made before it is awaited: temporaries that own something do not belong in a co_await.
        engine::Routine fetching =
            platform::FetchAssetBundle(url, static_cast<std::uint32_t>(row._version_no()), fetch);
        co_await std::move(fetching);
        // The shared fetch object carries the outcome out of the awaited routine. A missing bundle
        // is the sign of failure, and one failed row does not stop the rest.
        if (!fetch->bundle) {
            engine::LogError("asset bundle \"" + name + "\" not fetched (" + fetch->error + "); skipped");
            continue;
        }
        AssetbundleManagementInfo info;
        info.Init(row, fetch->bundle, url);
        assetbundleManagementInfo.push_back(std::move(info));
    }
    // Set also when some bundle was skipped: lookups then find only the ones that arrived.
    isDownloadAssetBundle = true;
    co_await engine::NextFrame();
}

// The loop runs on after a match, so that an id listed twice is noticed and gives no name instead
// of an arbitrary one. A name found here may still belong to a bundle that was not fetched;
// FindTemplate then returns null.
std::optional<std::string> AssetBundleManager::BundleNameOf(int bundleId) const {
    std::optional<std::string> found;
    for (const b_assetbundle_info& row : assetInfoList) {
        if (row._assetbundle_no() != bundleId) continue;
        if (found) {
            engine::LogError("asset bundle id " + std::to_string(bundleId) + " is listed twice");
            return std::nullopt;
        }
        found = row._assetbundle_name();
    }
    return found;
}

std::shared_ptr<const ui::Prefab> AssetBundleManager::FindTemplate(std::string_view bundleName,
                                                                   std::string_view assetName) const {
    const AssetbundleManagementInfo* bundle = nullptr;
    for (const AssetbundleManagementInfo& info : assetbundleManagementInfo) {
        if (!info.GetAssetbundleInfo() || info.GetAssetbundleInfo()->_assetbundle_name() != bundleName)
            continue;
        if (bundle != nullptr) {
            engine::LogError("asset bundle \"" + std::string(bundleName) + "\" is fetched twice");
            return nullptr;
        }
        bundle = &info;
    }
    if (bundle == nullptr) return nullptr;
    const std::string* asset = nullptr;
    // Compares only the part after the last slash, case included: "assets/ui/df_atlas.prefab"
    // answers to "df_atlas.prefab", and a name without a slash is compared whole. Two matches in
    // different folders give null, since the short name cannot tell them apart.
    for (const std::string& full : bundle->GetAssetName()) {
        const std::size_t slash = full.rfind('/');
        const std::string_view last =
            slash == std::string::npos ? std::string_view(full) : std::string_view(full).substr(slash + 1);
        if (last != assetName) continue;
        if (asset != nullptr) {
            engine::LogError("asset bundle \"" + std::string(bundleName) + "\" has two assets named \"" +
                             std::string(assetName) + "\"");
            return nullptr;
        }
        asset = &full;
    }
    if (asset == nullptr) return nullptr;
    const nlohmann::json* node = bundle->GetAssetBundle()->LoadAsset(*asset);
    if (node == nullptr) return nullptr;
    std::string error;
    std::shared_ptr<const ui::Prefab> prefab =
        ui::Prefab::FromJson(*node, bundle->GetURL() + ":" + *asset, error);
    if (!prefab) engine::LogError("asset bundle \"" + std::string(bundleName) + "\": " + error);
    return prefab;
}

template <>
std::shared_ptr<const ui::Prefab> AssetBundleManager::LoadAssetFromBundleCache<ui::Prefab>(
    std::string_view bundleName, std::string_view assetName) const {
    return FindTemplate(bundleName, assetName);
}

// The asset looked up is a prefab whose root sprite names the atlas, so AtlasManager::AtlasOf
// resolves it. The message below is kept for a prefab that was found but leads to no atlas.
template <>
std::shared_ptr<const ui::Atlas> AssetBundleManager::LoadAssetFromBundleCache<ui::Atlas>(
    std::string_view bundleName, std::string_view assetName) const {
    std::shared_ptr<const ui::Prefab> holder = FindTemplate(bundleName, assetName);
    if (!holder) return nullptr;
    std::shared_ptr<const ui::Atlas> atlas = AtlasManager::AtlasOf(holder);
    if (!atlas) {
        engine::LogError("asset bundle \"" + std::string(bundleName) + "\": \"" + std::string(assetName) +
                         "\" carries no atlas");
    }
    return atlas;
}

// The names follow no rule that could be computed (21004 ends in "chn" as 21001 does), so each is
// listed. Unknown ids get the default atlas, so there is always a name, unlike in the landmark and
// map lookups below.
std::string AssetBundleManager::GetTileAtlasNameFromID(int countryId) {
    switch (countryId) {
        case 21001:
            return "21001_chn_atlas.prefab";
        case 21002:
            return "21002_kor_atlas.prefab";
        case 21003:
            return "21003_jpn_atlas.prefab";
        case 21004:
            return "21004_chn_atlas.prefab";
        default:
            return "df_atlas.prefab";
    }
}

std::optional<std::string> AssetBundleManager::GetLandmarkAtlasNameFromID(int countryId) {
    if (countryId < 21001 || countryId > 21004) return std::nullopt;
    return std::to_string(countryId) + "_landmark_atlas.prefab";
}

// Two ranges of id meet here: 0 to 2 and the country ids 21001 to 21003. 21004 has a landmark name
// but no map name, so callers must handle an empty result.
std::optional<std::string> AssetBundleManager::GetMapAtlasNameFromID(int mapId) {
    switch (mapId) {
        case 0:
            return "antarctica_map_atlas.prefab";
        case 1:
            return "arctic_map_atlas.prefab";
        case 2:
            return "china_map_atlas.prefab";
        case 21001:
            return "hongkong_map_atlas.prefab";
        case 21002:
            return "korea_map_atlas.prefab";
        case 21003:
            return "japan_map_atlas.prefab";
        default:
            return std::nullopt;
    }
}

}  // namespace volix
