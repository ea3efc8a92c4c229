#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/Vector.h"

namespace volix {

// The effect stamps of a dialogue line (sleep, exclamation, question) and the time card. At most
// one is on screen; the next one replaces it.
class DialogueEffectManager : public engine::Component {
public:
    static DialogueEffectManager& Ins();

    bool isAnimation = false;
    engine::Handle<engine::GameObject> goEffect;

    engine::Routine ZzzEffect(engine::GameObject* goTargetObject, engine::Vector3 aOriginPosition);
    engine::Routine ExclamationEffect(engine::GameObject* goTargetObject, engine::Vector3 aOriginPosition);
    engine::Routine QuestionEffect(engine::GameObject* goTargetObject, engine::Vector3 aOriginPosition);
    engine::Routine TimeAfterEffect(engine::GameObject* goTargetObject, std::string aTimeText);

    void InitAnimation();
    void DestroyEffect(engine::GameObject& clicked);

    void OnCreate() override;

private:
    void shutdown();
    // Puts up one stamp; none when the template or the target is missing.
    engine::GameObject* PutUp(const char* templateName, engine::GameObject* target, engine::Vector3 at);
    engine::Routine Stamp(const char* templateName, engine::GameObject* target, engine::Vector3 at);
};

}  // namespace volix
