#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ServerRows.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "platform/AssetBundles.h"
#include "ui/Atlas.h"
#include "ui/Prefab.h"

namespace volix {

// One fetched bundle: its row, its address, the bundle and the full names of its assets.
class AssetbundleManagementInfo {
public:
    AssetbundleManagementInfo() = default;
    void Init(const b_assetbundle_info& info, std::shared_ptr<const platform::AssetBundle> bundle,
              std::string url);

    const std::optional<b_assetbundle_info>& GetAssetbundleInfo() const { return _assetbundleInfo; }
    const std::string& GetURL() const { return _url; }
    const std::shared_ptr<const platform::AssetBundle>& GetAssetBundle() const { return _assetBundle; }
    const std::vector<std::string>& GetAssetName() const { return _assetNameList; }
    int GetAssetCount() const { return static_cast<int>(_assetNameList.size()); }

private:
    std::optional<b_assetbundle_info> _assetbundleInfo;
    std::string _url;
    std::shared_ptr<const platform::AssetBundle> _assetBundle;
    std::vector<std::string> _assetNameList;
};

// Fetches the asset bundles the reference data lists from the game server, one at a time, and
// serves atlases and templates from them by bundle and asset name. Nothing switches it on yet;
// the screens take their graphics from the resource loaders. Survives scene loads.
class AssetBundleManager : public engine::Component {
public:
    static AssetBundleManager& Ins();

    bool isLoadingAsset = false;
    bool isDownloadAssetBundle = false;
    float downloadProgress = 0;
    std::vector<b_assetbundle_info> assetInfoList;
    std::vector<AssetbundleManagementInfo> assetbundleManagementInfo;

    bool IsDownLoadAssetBundle() const { return isDownloadAssetBundle; }
    const std::vector<b_assetbundle_info>& GetAssetInfoList() const { return assetInfoList; }

    void OnCreate() override;
    // Fetches every listed bundle again; a fetch still running is given up.
    void Init();
    engine::Routine GetAssetBundleFromServer();

    // The server's base address, the platform folder, the name and the bundle extension.
    static std::string GetURL(std::string_view bundleName);

    // The asset whose full name ends in "/" and the asset name, from the named (or numbered)
    // bundle; none when either is missing or the asset is not of the wanted kind.
    template <class T>
    std::shared_ptr<const T> LoadAssetFromBundleCache(std::string_view bundleName,
                                                      std::string_view assetName) const;
    template <class T>
    std::shared_ptr<const T> LoadAssetFromBundleCache(int bundleId, std::string_view assetName) const;

    static std::string GetCharacterAtlasName() { return "characteratlas.prefab"; }
    static std::string GetLargeCharacterAtlasName() { return "characteratlas_l.prefab"; }
    static std::string GetCurrencyAtlasName() { return "currencyatlas.prefab"; }
    static std::string GetTileAtlasNameFromID(int countryId);
    static std::optional<std::string> GetLandmarkAtlasNameFromID(int countryId);
    static std::optional<std::string> GetMapAtlasNameFromID(int mapId);

    // A bundle name the address may carry: letters, digits, "_" and "-".
    static bool IsBundleName(std::string_view name);

private:
    std::shared_ptr<const ui::Prefab> FindTemplate(std::string_view bundleName,
                                                   std::string_view assetName) const;
    std::optional<std::string> BundleNameOf(int bundleId) const;

    engine::RoutineHandle download_;
};

template <>
std::shared_ptr<const ui::Prefab> AssetBundleManager::LoadAssetFromBundleCache<ui::Prefab>(
    std::string_view bundleName, std::string_view assetName) const;
template <>
std::shared_ptr<const ui::Atlas> AssetBundleManager::LoadAssetFromBundleCache<ui::Atlas>(
    std::string_view bundleName, std::string_view assetName) const;

template <class T>
std::shared_ptr<const T> AssetBundleManager::LoadAssetFromBundleCache(int bundleId,
                                                                      std::string_view assetName) const {
    std::optional<std::string> name = BundleNameOf(bundleId);
    if (!name) return nullptr;
    return LoadAssetFromBundleCache<T>(std::string_view(*name), assetName);
}

}  // namespace volix
