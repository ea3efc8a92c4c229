#include "title/AtlasManager.h"

#include "engine/Singleton.h"

namespace volix {

AtlasManager& AtlasManager::Ins() {
    return engine::FindOrCreate<AtlasManager>("@AtlasManager", true);
}
void AtlasManager::OnCreate() {
    GetGameObject().KeepAcrossScenes();
}
void AtlasManager::LoadAtlasPrefab() {}
const ui::Atlas* AtlasManager::GetCurrencyAtlas() {
    return nullptr;
}
const ui::Atlas* AtlasManager::GetCharacterAtlas(int) {
    return nullptr;
}
const ui::Atlas* AtlasManager::GetLargeCharacterAtlas(int) {
    return nullptr;
}
const ui::Atlas* AtlasManager::GetCountryButtonAtlas(int) {
    return nullptr;
}
const ui::Atlas* AtlasManager::GetCountryNameAtlas(int) {
    return nullptr;
}
const ui::Atlas* AtlasManager::GetLandmarkAtlas(int) {
    return nullptr;
}
const ui::Atlas* AtlasManager::GetTileAtlas(int) {
    return nullptr;
}
std::shared_ptr<const ui::Atlas> AtlasManager::AtlasOf(const Holder&) {
    return nullptr;
}
const ui::Atlas* AtlasManager::Hand(const Holder&) {
    return nullptr;
}

}  // namespace volix
