#include "title/PrefabManager.h"

#include "engine/Singleton.h"

namespace volix {

PrefabManager& PrefabManager::Ins() {
    return engine::FindOrCreate<PrefabManager>("Singleton_PrefabManager", true);
}
void PrefabManager::OnCreate() {
    GetGameObject().KeepAcrossScenes();
}
void PrefabManager::shutdown() {}
void PrefabManager::LoadStartSceneItem() {}
void PrefabManager::LoadMainSceneItem() {}
PrefabManager::Template PrefabManager::LoadTemplate(std::string_view) {
    return nullptr;
}

}  // namespace volix
