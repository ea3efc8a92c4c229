#pragma once

#include "engine/Component.h"

namespace volix {

// The process-wide dialogue layer "Singleton_DialogueManager": every dialogue screen is parented to
// its object. The main scene carries one; a second one destroys its own object.
class DialogueManager : public engine::Component {
public:
    static DialogueManager& Ins();
    void OnCreate() override;

private:
    void shutdown();
};

}  // namespace volix
