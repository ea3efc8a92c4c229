#pragma once

#include <cstddef>

#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::engine {

class GameObject;
class Engine;

// Behaviour attached to a scene object. The engine calls, on the main thread:
//   OnCreate     when added (at once);
//   OnActivate   whenever it becomes active and enabled (also right after OnCreate);
//   OnStart      once, in the first frame after creation in which it is active and enabled;
//   OnUpdate / OnLateUpdate every frame while active and enabled;
//   OnDeactivate when it stops being active and enabled (also before OnDestroy);
//   OnDestroy    when destroyed (end of frame, or scene load);
//   OnAppPause / OnAppFocus / OnAppQuit for application events.
// Routines started here end with the component's destruction or its object's deactivation.
class Component : public Trackable {
public:
    Component() = default;
    ~Component() override;

    GameObject& GetGameObject() const { return *owner_; }
    Engine& GetEngine() const;

    // The component's own switch; its object's active flags are on GameObject.
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // Calls of SetEnabled so far, also those that changed nothing: whoever switches a component
    // off for a while can tell whether someone else switched it meanwhile.
    unsigned EnableRequests() const { return enableRequests_; }

    // Runs the routine's first segment at once. On an inactive object the routine is not started.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Shorthands for the owner's components (defined in GameObject.h).
    template <class T>
    T* Get() const;

    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDeactivate() {}
    virtual void OnDestroy() {}
    virtual void OnAppPause(bool paused) { (void)paused; }
    virtual void OnAppFocus(bool focused) { (void)focused; }
    virtual void OnAppQuit() {}

private:
    friend class GameObject;
    friend class Engine;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    unsigned enableRequests_ = 0;
    bool activeNotified_ = false;  // OnActivate delivered and not yet matched by OnDeactivate
    bool started_ = false;
    bool destroying_ = false;
    int routineCount_ = 0;
    std::size_t registryIndex_ = 0;
};

}  // namespace volix::engine

#include "engine/GameObject.h"
