/*
 * Puts effect pictures on the dialogue screen and removes them on a tap. The stamps and the time
 * card all go through PutUp, which first clears the effect before it and then records the new one
 * in goEffect. Their click handlers end in DestroyEffect, which works on whatever goEffect holds
 * at that time. The routines last one frame; the picture stays until a tap or the next effect
 * removes it.
 */
#include "tutorial/DialogueEffectManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Singleton.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Prefab.h"

namespace volix {

using engine::GameObject;
using engine::Vector3;

DialogueEffectManager& DialogueEffectManager::Ins() {
    return engine::FindOrCreate<DialogueEffectManager>("Singleton_DialogueEffectManager", true);
}

// The first manager stays across scenes and a later one destroys its own object. One that is
// already being destroyed does not count, or the new one would give way to it and none would
// remain.
void DialogueEffectManager::OnCreate() {
    for (DialogueEffectManager* other : GetEngine().FindComponents<DialogueEffectManager>()) {
        if (other != this && !other->GetGameObject().IsDestroying()) {
            shutdown();
            return;
        }
    }
    GetGameObject().KeepAcrossScenes();
}

void DialogueEffectManager::shutdown() {
    engine::Destroy(&GetGameObject());
}

void DialogueEffectManager::InitAnimation() {
    if (GameObject* effect = goEffect.Get()) engine::Destroy(effect);
    goEffect = nullptr;
    isAnimation = false;
}

// Removes the current effect, whichever object was clicked. Handlers pile up on "Next" with each
// stamp, so repeated calls are normal: the first empties goEffect and the others return.
void DialogueEffectManager::DestroyEffect(GameObject&) {
    GameObject* effect = goEffect.Get();
    if (effect == nullptr) return;
    engine::Destroy(effect);
    goEffect = nullptr;
}

// The old effect is cleared before the target and template are checked, so it goes even when the
// new one cannot be made. isAnimation then stays set, and the next call clears an empty handle
// without harm.
GameObject* DialogueEffectManager::PutUp(const char* templateName, GameObject* target, Vector3 at) {
    if (isAnimation) InitAnimation();
    isAnimation = true;
    if (target == nullptr) return nullptr;
    GameObject* effect = ui::Instantiate(templateName, target);
    if (effect == nullptr) {
        engine::LogWarning(std::string("dialogue: no effect template ") + templateName);
        return nullptr;
    }
    effect->SetName(templateName);
    effect->SetLocalPosition(at);
    effect->SetLocalScale({1, 1, 1});
    goEffect = effect;
    return effect;
}

engine::Routine DialogueEffectManager::Stamp(const char* templateName, GameObject* target, Vector3 at) {
    engine::Handle<GameObject> screen = target;
    if (PutUp(templateName, target, at) != nullptr && screen) {
        // The stamp's handler stays on "Next" for the life of the screen, after the player's own.
        if (GameObject* next = screen->Find("Next")) {
            engine::Handle<DialogueEffectManager> self = this;
            auto remove = [self](GameObject& clicked) {
                if (self) self->DestroyEffect(clicked);
            };
            // Added beside the handlers already there, because the player's own handler on this
            // button moves the dialogue on.
            if (auto* button = next->Get<ui::Button>())
                button->onClick.Add(remove);
            else
                ui::EventListener::Get(*next).onClick.Add(remove);
        }
    }
    co_await engine::NextFrame{};
}

engine::Routine DialogueEffectManager::ZzzEffect(GameObject* goTargetObject, Vector3 aOriginPosition) {
    // The offset is counted from the portrait: a portrait at (-200, 50) gets its stamp at (-337,
    // -183).
    return Stamp("PF_Zzz", goTargetObject, aOriginPosition + Vector3{-137, -233, 0});
}

engine::Routine DialogueEffectManager::ExclamationEffect(GameObject* goTargetObject,
                                                         Vector3 aOriginPosition) {
    return Stamp("PF_ExclamationMark", goTargetObject, aOriginPosition + Vector3{-54, 196, 0});
}

engine::Routine DialogueEffectManager::QuestionEffect(GameObject* goTargetObject, Vector3 aOriginPosition) {
    return Stamp("PF_QuestionMark", goTargetObject, aOriginPosition);
}

engine::Routine DialogueEffectManager::TimeAfterEffect(GameObject* goTargetObject, std::string aTimeText) {
    if (GameObject* card = PutUp("PF_ElapseTime", goTargetObject, {0, 0, 0})) {
        if (auto* label = ui::Find<ui::Label>(card, "Label")) label->SetText(aTimeText);
        if (GameObject* sprite = card->Find("Sprite")) {
            engine::Handle<DialogueEffectManager> self = this;
            auto remove = [self](GameObject& clicked) {
                if (self) self->DestroyEffect(clicked);
            };
            if (auto* button = sprite->Get<ui::Button>())
                button->onClick = remove;
            else
                ui::EventListener::Get(*sprite).onClick = remove;
        }
    }
    co_await engine::NextFrame{};
}

}  // namespace volix
