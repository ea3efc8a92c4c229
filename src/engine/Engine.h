#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Clock.h"
#include "engine/Component.h"
#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Settings.h"
#include "engine/Time.h"

namespace volix::engine {

struct EngineOptions {
    // Data folder for preferences, device id and saves; empty: none (nothing is kept). The
    // program resolves the default one (DefaultDataDir) before it makes the engine.
    std::filesystem::path dataDir;
    // Root of the shipped assets; empty: the source tree's "assets".
    std::filesystem::path assetsDir;
    std::optional<std::uint32_t> randomSeed;
    // When set the wall clock is fixed to this moment and moves only with stepped frames.
    std::optional<Clock::TimePoint> fixedUtc;
    std::chrono::minutes utcOffset{0};
    double fixedDeltaTime = 0.02;
    // Open pages on the desktop for real; off, they are only recorded (tests, headless runs).
    bool desktopEffects = false;
    // The command line's --set key=value, applied over the settings files.
    Settings::Overrides settingOverrides;
};

using SceneBuilder = std::function<void(Engine&)>;

// What the game asks of the screen. The window driver fills in the size; headless runs keep the
// portrait default.
struct ScreenState {
    int width = 720;
    int height = 1280;
    int targetFrameRate = -1;  // -1: the driver's own pace
    bool keepAwake = false;
};

// Owns the scene tree, the frame loop and the services. One thread: everything the game does
// runs inside Tick. The engine made last is the current one until it is destroyed.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    // One frame of the given real length: fixed steps, frame hooks, starts, updates, routines,
    // late updates, then deferred destruction, a pending scene load and the preferences' save.
    void Tick(double realSeconds);

    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // Deferred to the end of the frame; handles read null from then on.
    void Destroy(GameObject& object);
    void Destroy(Component& component);

    // Active objects of the loaded scene and the survivors. A name with '/' is a path from a root.
    GameObject* FindObject(std::string_view nameOrPath) const;
    // The first T of the loaded scene and the survivors, hidden objects included: openers reach
    // windows that wait inactive. An object or component destroyed this frame counts as none.
    template <class T>
    T* FindComponent() const {
        for (const auto& root : roots_) {
            if (T* t = FindLive<T>(*root)) return t;
        }
        return nullptr;
    }
    // The first T on an active object.
    template <class T>
    T* FindActiveComponent() const {
        for (const auto& root : roots_) {
            if (T* t = root->FindInChildren<T>(false)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> found;
        for (const auto& root : roots_) {
            for (T* t : root->FindAllInChildren<T>(false)) found.push_back(t);
        }
        return found;
    }
    std::vector<GameObject*> RootObjects() const;

    // Scenes are named builders that make the scene's root objects.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // At the end of the frame: destroys every object not kept across scenes (with its routines),
    // then builds the named scene. An unknown name is logged and ignored.
    void LoadScene(std::string name);
    const std::string& ActiveScene() const { return activeScene_; }
    // Called after each scene load with the scene's name.
    void AddSceneLoadedHook(std::function<void(const std::string&)> hook);

    // Work that runs once per frame without a component (the platform's transfer polling).
    using HookId = std::uint64_t;
    HookId AddFrameHook(std::function<void()> hook);
    void RemoveFrameHook(HookId id);

    // Application events, delivered to every live component.
    void SendAppPause(bool paused);
    void SendAppFocus(bool focused);
    void SendAppQuit();
    void Quit() { quitRequested_ = true; }
    // Ends the program with a reason; the program exits non-zero with it.
    void QuitWithError(std::string reason) {
        quitError_ = std::move(reason);
        quitRequested_ = true;
    }
    bool QuitRequested() const { return quitRequested_; }
    const std::string& QuitError() const { return quitError_; }

    // Display layers by number and by name ("Default" is 0, "UI" is 5 until redefined).
    void DefineLayer(int layer, std::string name);
    int NameToLayer(std::string_view name) const;  // -1 when unknown
    std::string LayerToName(int layer) const;      // empty when unnamed

    ScreenState& GetScreen() { return screen_; }
    TimeState& GetTime() { return time_; }
    const TimeState& GetTime() const { return time_; }
    Clock& GetClock() { return clock_; }
    Random& GetRandom() { return random_; }
    Input& GetInput() { return input_; }
    Preferences& GetPreferences() { return preferences_; }
    Device& GetDevice() { return device_; }
    Resources& GetResources() { return resources_; }
    Settings& GetSettings() { return settings_; }
    const Settings& GetSettings() const { return settings_; }
    const EngineOptions& Options() const { return options_; }

    // Routine bookkeeping (Component::StartRoutine and friends).
    RoutineHandle StartRoutine(Component& host, Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopRoutines(const Component& host);
    std::size_t RunningRoutineCount() const;

    // No exception crosses a callback the engine makes: it is logged and the frame goes on.
    template <class F>
    static void Guarded(const char* what, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            ReportException(what, e.what());
        } catch (...) {
            ReportException(what, "unknown exception");
        }
    }
    static void ReportException(const char* what, const char* message);

private:
    friend class GameObject;
    friend class Component;
    struct RoutineRecord;

    void Register(Component& component);
    // Delivers OnActivate/OnDeactivate when the component's state differs from what it was told,
    // and stops its routines when its object is no longer active.
    void SyncComponent(Component& component);
    void CompactComponents();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void ProcessDestroys();
    void ProcessSceneLoad();
    void StepRoutines();
    void Resume(RoutineRecord& record, Routine::CoHandle handle);
    void Finish(RoutineRecord& record);
    void CompactRoutines();
    template <class F>
    void ForEachComponent(F&& f);
    std::unique_ptr<GameObject> Detach(GameObject& object);

    EngineOptions options_;
    TimeState time_;
    Clock clock_;
    Random random_;
    Input input_;
    Preferences preferences_;
    Device device_;
    Resources resources_;
    Settings settings_;
    ScreenState screen_;
    std::map<int, std::string> layerNames_{{0, "Default"}, {5, "UI"}};
    Engine* previous_ = nullptr;

    // Destroyed (now or at the end of this frame).
    bool Doomed(const GameObject& object) const;
    bool Doomed(const Component& component) const;
    template <class T>
    T* FindLive(const GameObject& object) const {
        if (Doomed(object)) return nullptr;
        if (T* t = object.Get<T>(); t != nullptr && !Doomed(*dynamic_cast<const Component*>(t))) return t;
        for (const auto& child : object.children_) {
            if (T* t = FindLive<T>(*child)) return t;
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Component*> components_;  // creation order; null where destroyed
    std::vector<Handle<GameObject>> pendingObjects_;
    std::vector<Handle<Component>> pendingComponents_;
    std::vector<std::unique_ptr<RoutineRecord>> routines_;

    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::string activeScene_;
    std::optional<std::string> pendingScene_;
    std::vector<std::function<void(const std::string&)>> sceneLoadedHooks_;
    std::vector<std::pair<HookId, std::function<void()>>> frameHooks_;
    HookId nextHookId_ = 1;
    bool quitRequested_ = false;
    std::string quitError_;
    bool shuttingDown_ = false;
};

// Destroys through the object's engine; null is ignored.
void Destroy(GameObject* object);
void Destroy(Component* component);

}  // namespace volix::engine
