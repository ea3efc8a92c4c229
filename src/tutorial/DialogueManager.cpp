#include "tutorial/DialogueManager.h"

#include "engine/Engine.h"
#include "engine/Singleton.h"

namespace volix {

DialogueManager& DialogueManager::Ins() {
    return engine::FindOrCreate<DialogueManager>("Singleton_DialogueManager", true);
}

void DialogueManager::OnCreate() {
    for (DialogueManager* other : GetEngine().FindComponents<DialogueManager>()) {
        if (other != this && !other->GetGameObject().IsDestroying()) {
            shutdown();
            return;
        }
    }
    GetGameObject().KeepAcrossScenes();
}

void DialogueManager::shutdown() {
    engine::Destroy(&GetGameObject());
}

}  // namespace volix
