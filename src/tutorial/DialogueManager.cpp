#include "tutorial/DialogueManager.h"

#include "engine/Engine.h"
#include "engine/Singleton.h"
#include "ui/Widget.h"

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
    // Its own widget root, so a dialogue draws over whichever scene is loaded.
    if (GetGameObject().Get<ui::UIRoot>() == nullptr) GetGameObject().Add<ui::UIRoot>();
}

void DialogueManager::shutdown() {
    engine::Destroy(&GetGameObject());
}

}  // namespace volix
