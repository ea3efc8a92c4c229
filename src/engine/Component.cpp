/*
 * Passes a component's switch and routine calls on to the engine of its owner object, so GetEngine
 * and the routine calls need an owner to be set first.
 */
#include "engine/Component.h"

#include "engine/Engine.h"

namespace volix::engine {

Component::~Component() {
    if (owner_ == nullptr) return;
    Engine& engine = *owner_->engine_;
    if (routineCount_ > 0) engine.StopRoutines(*this);
    // The slot is checked to still hold this component, then nulled instead of erased, so the
    // other components' indices stay right during a running pass.
    if (registryIndex_ < engine.components_.size() && engine.components_[registryIndex_] == this) {
        engine.components_[registryIndex_] = nullptr;
    }
}

Engine& Component::GetEngine() const {
    return owner_->GetEngine();
}

void Component::SetEnabled(bool enabled) {
    ++enableRequests_;
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_ != nullptr) owner_->engine_->SyncComponent(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroying_ && owner_ != nullptr && owner_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return GetEngine().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    GetEngine().StopRoutine(handle);
}

void Component::StopAllRoutines() {
    GetEngine().StopRoutines(*this);
}

}  // namespace volix::engine
