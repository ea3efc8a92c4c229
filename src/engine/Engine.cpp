/*
 * Drives the whole program one frame at a time and owns the object tree, the component registry,
 * the routines and the scenes. Tick advances the clocks, then runs hooks, OnStart, OnUpdate,
 * routines and OnLateUpdate, and only then carries out the destroys and the scene load that were
 * asked for meanwhile. Callbacks can thus request such changes at any point without pulling
 * objects from under a running pass. Lists that callbacks may change are walked by index or from a
 * copy, and emptied slots are removed at the end of the frame.
 */
#include "engine/Engine.h"

#include <algorithm>

#include "engine/Log.h"

namespace volix::engine {
namespace {

// The engine made last; each one remembers its predecessor in previous_ and puts it back when
// destroyed. ArmWait finds the time through it.
Engine* g_current = nullptr;

// Frame lengths are sums of doubles; a wait of exactly n frames must not slip by one.
constexpr double kTimeEpsilon = 1e-9;

}  // namespace

namespace detail {
bool WaitReady(const Wait& wait, const TimeState& t);
}

// Bookkeeping of one started routine. Records are held by unique_ptr, so the raw pointer in status
// stays valid when routines_ grows. While running is set the coroutine is executing and its frame
// must not be destroyed; a stop then only sets cancel, and Resume finishes the record afterwards.
struct Engine::RoutineRecord {
    Component* host = nullptr;
    Routine routine;
    std::shared_ptr<detail::RoutineStatus> status;
    bool running = false;
    bool cancel = false;
    bool finished = false;
};

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
    previous_ = g_current;
    g_current = this;
    time_.fixedDeltaTime = options_.fixedDeltaTime > 0 ? options_.fixedDeltaTime : 0.02;
    if (options_.randomSeed) random_.Seed(*options_.randomSeed);
    if (options_.fixedUtc) clock_.SetFixed(*options_.fixedUtc, options_.utcOffset);
    const std::filesystem::path& dataDir = options_.dataDir;
    if (!dataDir.empty()) {
        // Only logged: the engine goes on with the same folder, and later writes report their own
        // failures.
        if (std::optional<std::string> problem = PrepareDataDir(dataDir)) LogError(*problem);
    }
    device_.Open(dataDir, options_.desktopEffects);
    preferences_.Open(dataDir.empty() ? std::filesystem::path() : dataDir / "preferences.json");
    const std::filesystem::path assets = options_.assetsDir.empty() ? DefaultAssetsDir() : options_.assetsDir;
    resources_.Open(assets);
    settings_.Load(assets / "config" / "volix.json",
                   dataDir.empty() ? std::filesystem::path() : dataDir / "volix.json",
                   options_.settingOverrides);
}

Engine::~Engine() {
    shuttingDown_ = true;
    // Tear the tree down with callbacks while every service is still here.
    while (!roots_.empty()) {
        GameObject* root = roots_.back().get();
        // Returns at once for a root already marked as destroying, which would stay in the list;
        // the pop below makes sure that the loop still ends.
        DestroyNow(*root);
        if (!roots_.empty() && roots_.back().get() == root) roots_.pop_back();
    }
    // By index: a dying frame's destructors may still append records.
    for (std::size_t i = 0; i < routines_.size(); ++i) Finish(*routines_[i]);
    routines_.clear();
    preferences_.Save();
    if (g_current == this) g_current = previous_;
}

Engine* Engine::Current() {
    return g_current;
}

void Engine::ReportException(const char* what, const char* message) {
    LogError(std::string(what) + " threw: " + message);
}

// ---- frame ----

void Engine::Tick(double realSeconds) {
    realSeconds = std::max(0.0, realSeconds);
    // A long stall moves game time by at most maximumDeltaTime, while realtimeSinceStartup and the
    // clock get the full length. With a maximum of 0.1 and a time scale of 1, a frame of 3 seconds
    // adds 0.1 to time and 3 to realtime.
    const double unscaled = std::min(realSeconds, time_.maximumDeltaTime);
    time_.frameCount += 1;
    time_.unscaledDeltaTime = unscaled;
    time_.deltaTime = unscaled * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += unscaled;
    time_.realtimeSinceStartup += realSeconds;
    clock_.Advance(realSeconds);
    if (time_.fixedDeltaTime > 0) {
        time_.fixedAccumulator += time_.deltaTime;
        // Counts the fixed steps that fit and keeps the rest: with steps of 0.02, a frame of 0.05
        // counts two and carries 0.01 over. The check above for a positive step keeps this loop
        // from running forever.
        while (time_.fixedAccumulator + kTimeEpsilon >= time_.fixedDeltaTime) {
            time_.fixedAccumulator -= time_.fixedDeltaTime;
            time_.fixedStepCount += 1;
        }
    }

    // Frame hooks first, so transfers finished since the last frame are seen by this one.
    const std::size_t hookCount = frameHooks_.size();
    // Hooks added by a hook lie beyond hookCount and first run in the next frame.
    for (std::size_t i = 0; i < hookCount && i < frameHooks_.size(); ++i) {
        if (frameHooks_[i].first == 0) continue;
        // Copied because the hook may add another one, and the growing vector would move the
        // function while it runs.
        std::function<void()> hook = frameHooks_[i].second;
        Guarded("frame hook", hook);
    }
    std::erase_if(frameHooks_, [](const auto& h) { return h.first == 0; });

    // Components made during a pass wait for the next frame.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c == nullptr || c->started_ || !c->activeNotified_) continue;
        // Set before the call, so an OnStart that throws is not run again next frame.
        c->started_ = true;
        Guarded("OnStart", [c] { c->OnStart(); });
    }
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        // Tested anew in each pass, since an earlier callback may have switched this component
        // off.
        if (c == nullptr || !c->started_ || !c->activeNotified_) continue;
        Guarded("OnUpdate", [c] { c->OnUpdate(); });
    }
    StepRoutines();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c == nullptr || !c->started_ || !c->activeNotified_) continue;
        Guarded("OnLateUpdate", [c] { c->OnLateUpdate(); });
    }

    // Compaction comes after both the destroys and the scene load, as both leave nulled slots and
    // finished records behind.
    ProcessDestroys();
    ProcessSceneLoad();
    CompactComponents();
    CompactRoutines();
    input_.EndFrame();
    preferences_.Save();
    device_.Poll();
}

// ---- objects and components ----

GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(GameObject::CreateKey(), *this, std::move(name));
    GameObject& ref = *object;
    ref.parent_ = parent;
    if (parent != nullptr) {
        parent->children_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
    }
    return ref;
}

// Takes the object out of its parent's list, or the roots, and hands the ownership to the caller;
// null if it is not found there.
std::unique_ptr<GameObject> Engine::Detach(GameObject& object) {
    auto& siblings = object.parent_ != nullptr ? object.parent_->children_ : roots_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == &object) {
            std::unique_ptr<GameObject> owned = std::move(*it);
            siblings.erase(it);
            object.parent_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

void Engine::Register(Component& component) {
    // The index lets the destructor find its slot without a search; CompactComponents renews it
    // after slots have moved.
    component.registryIndex_ = components_.size();
    components_.push_back(&component);
}

void Engine::CompactComponents() {
    std::erase(components_, nullptr);
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->registryIndex_ = i;
}

// Compares the component's real state with what it was last told and sends the one callback that
// is due, so repeated calls do nothing. Routines stop when the object is inactive or the component
// is going, but not when the component is merely disabled.
void Engine::SyncComponent(Component& c) {
    if (c.routineCount_ > 0 && (c.destroying_ || !c.owner_->ActiveInHierarchy())) StopRoutines(c);
    const bool active = c.IsActiveAndEnabled();
    if (active && !c.activeNotified_) {
        // Changed before the callback: if OnActivate calls SetEnabled(false), the nested call sees
        // the activation and delivers the matching OnDeactivate.
        c.activeNotified_ = true;
        Guarded("OnActivate", [&c] { c.OnActivate(); });
    } else if (!active && c.activeNotified_) {
        c.activeNotified_ = false;
        Guarded("OnDeactivate", [&c] { c.OnDeactivate(); });
    }
}

// Only queues a handle; the object lives until ProcessDestroys. Queuing it twice is harmless, as
// the second handle is empty by then.
void Engine::Destroy(GameObject& object) {
    if (!object.destroying_) pendingObjects_.emplace_back(&object);
}

void Engine::Destroy(Component& component) {
    if (!component.destroying_) pendingComponents_.emplace_back(&component);
}

// True also when an ancestor is queued, since the whole subtree goes with it.
bool Engine::Doomed(const GameObject& object) const {
    if (object.destroying_) return true;
    for (const auto& handle : pendingObjects_) {
        const GameObject* pending = handle.Get();
        if (pending == nullptr) continue;
        for (const GameObject* o = &object; o != nullptr; o = o->parent_)
            if (o == pending) return true;
    }
    return false;
}

bool Engine::Doomed(const Component& component) const {
    if (component.destroying_) return true;
    for (const auto& handle : pendingComponents_)
        if (handle.Get() == &component) return true;
    return false;
}

void Engine::ProcessDestroys() {
    // Callbacks may queue further destroys, hence the loop. Each round moves the queues into
    // locals first, so an append does not disturb the iteration.
    while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
        auto components = std::move(pendingComponents_);
        pendingComponents_.clear();
        for (const auto& handle : components) {
            if (Component* c = handle.Get()) DestroyComponentNow(*c);
        }
        auto objects = std::move(pendingObjects_);
        pendingObjects_.clear();
        for (const auto& handle : objects) {
            if (GameObject* o = handle.Get()) DestroyNow(*o);
        }
    }
}

void Engine::DestroyComponentNow(Component& component) {
    if (component.destroying_) return;
    Handle<Component> alive(component);
    component.destroying_ = true;
    // With destroying_ set the component counts as inactive, so this stops its routines and sends
    // OnDeactivate ahead of OnDestroy.
    SyncComponent(component);
    Guarded("OnDestroy", [&component] { component.OnDestroy(); });
    if (!alive) return;
    GameObject& owner = *component.owner_;
    auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (it != owner.components_.end()) {
        // Held until the end of the block, so the destructor runs after the list is whole again
        // and lookups_ is cleared.
        std::unique_ptr<Component> owned = std::move(*it);
        owner.components_.erase(it);
        owner.lookups_.clear();
    }
}

void Engine::DestroyNow(GameObject& object) {
    if (object.destroying_) return;
    // Everything in the subtree learns first that it is going, then the tree goes at once.
    std::vector<Handle<GameObject>> objects;
    std::vector<Handle<Component>> components;
    // Walks the subtree parents first. Marking everything before any callback means that all
    // OnDeactivate calls precede the first OnDestroy, and that Destroy calls from callbacks on
    // members of the subtree are ignored.
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroying_ = true;
        objects.emplace_back(o);
        for (const auto& c : o->components_) {
            c->destroying_ = true;
            components.emplace_back(c.get());
        }
        // Pushed in reverse, so the first child is taken from the stack first.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    for (const auto& handle : components) {
        if (Component* c = handle.Get()) SyncComponent(*c);
    }
    for (const auto& handle : components) {
        if (Component* c = handle.Get()) Guarded("OnDestroy", [c] { c->OnDestroy(); });
    }
    Handle<GameObject> alive(object);
    if (alive) {
        std::unique_ptr<GameObject> owned = Detach(object);
        owned.reset();
    }
}

GameObject* Engine::FindObject(std::string_view nameOrPath) const {
    // A slash makes it a path from a root: "/UI/Panel/Title" looks for "Panel/Title" under the
    // root "UI". Otherwise the first object of that name in depth-first order is returned. Both
    // ways find active objects only.
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        while (!path.empty() && path.front() == '/') path.remove_prefix(1);
        const std::size_t slash = path.find('/');
        const std::string_view rootName = path.substr(0, slash);
        const std::string_view rest =
            slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        for (const auto& root : roots_) {
            // Roots may share a name, so a miss under one goes on to the next.
            if (!root->activeSelf_ || root->name_ != rootName) continue;
            GameObject* found = rest.empty() ? root.get() : root->Find(rest);
            if (found != nullptr && found->ActiveInHierarchy()) return found;
        }
        return nullptr;
    }
    std::vector<GameObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Skips the subtree too, as nothing below an inactive object is active.
        if (!o->activeSelf_) continue;
        if (o->name_ == nameOrPath) return o;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

std::vector<GameObject*> Engine::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& root : roots_) roots.push_back(root.get());
    return roots;
}

void Engine::DefineLayer(int layer, std::string name) {
    // A name belongs to one layer only: giving it to another number takes it from the old one.
    std::erase_if(layerNames_, [&](const auto& entry) { return entry.second == name; });
    layerNames_[layer] = std::move(name);
}

int Engine::NameToLayer(std::string_view name) const {
    for (const auto& [layer, layerName] : layerNames_) {
        if (layerName == name) return layer;
    }
    return -1;
}

std::string Engine::LayerToName(int layer) const {
    auto it = layerNames_.find(layer);
    return it != layerNames_.end() ? it->second : std::string();
}

// ---- scenes ----

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    scenes_[std::move(name)] = std::move(builder);
}

bool Engine::HasScene(std::string_view name) const {
    return scenes_.find(name) != scenes_.end();
}

// Only notes the wish, which is met at the end of the frame. The last valid call wins; an unknown
// name leaves an earlier request in place.
void Engine::LoadScene(std::string name) {
    if (!HasScene(name)) {
        LogError("no scene named \"" + name + "\"");
        return;
    }
    pendingScene_ = std::move(name);
}

void Engine::AddSceneLoadedHook(std::function<void(const std::string&)> hook) {
    sceneLoadedHooks_.push_back(std::move(hook));
}

void Engine::ProcessSceneLoad() {
    if (!pendingScene_) return;
    const std::string name = std::move(*pendingScene_);
    // Cleared before any callback, so a LoadScene call from a builder or hook is kept for the next
    // frame.
    pendingScene_.reset();
    // Gathered as handles first, because destroying objects changes roots_.
    std::vector<Handle<GameObject>> leaving;
    for (const auto& root : roots_) {
        if (!root->keepAcrossScenes_) leaving.emplace_back(root.get());
    }
    for (const auto& handle : leaving) {
        if (GameObject* o = handle.Get()) DestroyNow(*o);
    }
    // Finishes destroys queued by the leaving objects' callbacks before the new scene is built.
    ProcessDestroys();
    activeScene_ = name;
    auto it = scenes_.find(name);
    if (it != scenes_.end()) {
        SceneBuilder builder = it->second;
        Guarded("scene builder", [&] { builder(*this); });
    }
    // A copy, so hooks may add hooks, which are first called at the next load.
    auto hooks = sceneLoadedHooks_;
    for (auto& hook : hooks) Guarded("scene-loaded hook", [&] { hook(activeScene_); });
}

// ---- frame hooks and application events ----

Engine::HookId Engine::AddFrameHook(std::function<void()> hook) {
    const HookId id = nextHookId_++;
    frameHooks_.emplace_back(id, std::move(hook));
    return id;
}

void Engine::RemoveFrameHook(HookId id) {
    for (auto& hook : frameHooks_) {
        // Only marked, because Tick may be walking the list; it passes over id 0 and erases such
        // entries after its loop.
        if (hook.first == id) hook.first = 0;
    }
}

template <class F>
void Engine::ForEachComponent(F&& f) {
    const std::size_t count = components_.size();
    // Components added by a callback are left out of this event. OnStart need not have run for a
    // component to get it.
    for (std::size_t i = 0; i < count && i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c != nullptr && c->activeNotified_) f(*c);
    }
}

void Engine::SendAppPause(bool paused) {
    ForEachComponent([paused](Component& c) { Guarded("OnAppPause", [&] { c.OnAppPause(paused); }); });
}

void Engine::SendAppFocus(bool focused) {
    ForEachComponent([focused](Component& c) { Guarded("OnAppFocus", [&] { c.OnAppFocus(focused); }); });
}

void Engine::SendAppQuit() {
    ForEachComponent([](Component& c) { Guarded("OnAppQuit", [&] { c.OnAppQuit(); }); });
}

// ---- routines ----

RoutineHandle Engine::StartRoutine(Component& host, Routine routine) {
    if (!routine) return RoutineHandle();
    if (host.destroying_ || host.owner_ == nullptr || !host.owner_->ActiveInHierarchy()) {
        LogWarning("routine not started: \"" + (host.owner_ ? host.owner_->Path() : std::string("?")) +
                   "\" is inactive");
        return RoutineHandle();
    }
    auto record = std::make_unique<RoutineRecord>();
    record->host = &host;
    record->routine = std::move(routine);
    record->status = std::make_shared<detail::RoutineStatus>();
    record->status->record = record.get();
    RoutineRecord& ref = *record;
    // Counted before the first segment runs, since Finish takes it off again if the routine ends
    // there.
    host.routineCount_ += 1;
    routines_.push_back(std::move(record));
    // Made before Resume, as the routine may already be over when that returns; the handle then
    // reports it through the shared status.
    RoutineHandle handle(ref.status);
    Resume(ref, ref.routine.Top());
    return handle;
}

void Engine::Resume(RoutineRecord& record, Routine::CoHandle handle) {
    record.running = true;
    // Clears the wait that was just met, so the routine does not go on under an old condition.
    handle.promise().wait = detail::Wait();
    handle.resume();
    record.running = false;
    // A routine that stopped itself still runs on to its next suspension and ends here.
    if (record.cancel || record.routine.IsDone()) Finish(record);
}

// Ends a record once, whether the routine completed or was stopped. The record stays in routines_
// until CompactRoutines, so loops over the list keep their indices.
void Engine::Finish(RoutineRecord& record) {
    if (record.finished) return;
    record.finished = true;
    record.status->done = true;
    record.status->record = nullptr;
    if (record.host != nullptr) record.host->routineCount_ -= 1;
    record.host = nullptr;
    // Destroying the frame runs the routine's local destructors, which may start or stop others.
    Routine dying = std::move(record.routine);
    // Comes last, when the status and the host's count are already settled and nested calls see
    // this routine as finished.
    dying.Reset();
}

void Engine::StopRoutine(const RoutineHandle& handle) {
    const auto& status = handle.Status();
    if (!status || status->done || status->record == nullptr) return;
    auto& record = *static_cast<RoutineRecord*>(status->record);
    if (record.running) {
        record.cancel = true;
    } else {
        Finish(record);
    }
}

void Engine::StopRoutines(const Component& host) {
    if (host.routineCount_ == 0) return;
    // By index with the size read each time, because Finish runs destructors that may append
    // records.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineRecord& record = *routines_[i];
        if (record.finished || record.host != &host) continue;
        if (record.running) {
            record.cancel = true;
        } else {
            Finish(record);
        }
    }
}

std::size_t Engine::RunningRoutineCount() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->finished; }));
}

void Engine::StepRoutines() {
    // Routines started during this pass have already run their first segment and wait for the next
    // frame.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineRecord& record = *routines_[i];
        if (record.finished || record.running) continue;
        Routine::CoHandle leaf = record.routine.Leaf();
        if (!leaf || leaf.done()) {
            Finish(record);
            continue;
        }
        if (!detail::WaitReady(leaf.promise().wait, time_)) continue;
        Resume(record, leaf);
    }
    CompactRoutines();
}

void Engine::CompactRoutines() {
    std::erase_if(routines_, [](const auto& r) { return r->finished; });
}

namespace detail {

void ArmWait(Wait& wait, Wait::Kind kind, double seconds) {
    static const TimeState idle;
    // Takes the time at which the wait begins: 0.5 seconds begun at time 10 gives a target of
    // 10.5. Without an engine everything counts from zero.
    Engine* engine = Engine::Current();
    const TimeState& t = engine != nullptr ? engine->GetTime() : idle;
    wait = Wait();
    wait.kind = kind;
    wait.frame = t.frameCount;
    wait.fixedSteps = t.fixedStepCount;
    if (kind == Wait::Kind::ScaledTime) wait.target = t.time + seconds;
    if (kind == Wait::Kind::RealTime) wait.target = t.realtimeSinceStartup + seconds;
}

bool WaitReady(const Wait& wait, const TimeState& t) {
    // Not ready in the frame in which it began, so even a wait of 0 seconds lasts until the next
    // frame.
    if (t.frameCount <= wait.frame) return false;
    switch (wait.kind) {
        case Wait::Kind::None:
        case Wait::Kind::Frame:
            return true;
        case Wait::Kind::ScaledTime:
            // Ten additions of 0.1 give slightly less than 1.0; the tolerance lets a wait of one
            // second still end on the tenth frame.
            return t.time + kTimeEpsilon >= wait.target;
        case Wait::Kind::RealTime:
            return t.realtimeSinceStartup + kTimeEpsilon >= wait.target;
        case Wait::Kind::FixedStep:
            // With frames shorter than the fixed step this can take several frames.
            return t.fixedStepCount > wait.fixedSteps;
        case Wait::Kind::Predicate: {
            // Starts as true, so a predicate that throws lets the routine go on instead of holding
            // it forever; an empty predicate is ready as well.
            bool ready = true;
            Engine::Guarded("routine wait", [&] { ready = !wait.ready || wait.ready(); });
            return ready;
        }
    }
    return true;
}

void ReportRoutineException() {
    try {
        // Rethrows the exception being handled to learn its type, so this must be called from
        // within a catch block; elsewhere it would end the program.
        throw;
    } catch (const std::exception& e) {
        LogError(std::string("routine threw: ") + e.what());
    } catch (...) {
        LogError("routine threw an unknown exception");
    }
}

}  // namespace detail

void Destroy(GameObject* object) {
    if (object != nullptr) object->GetEngine().Destroy(*object);
}

void Destroy(Component* component) {
    // Reaches the engine through the owner, so the component must be attached to an object.
    if (component != nullptr) component->GetEngine().Destroy(*component);
}

}  // namespace volix::engine
