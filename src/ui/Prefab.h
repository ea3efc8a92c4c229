#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/GameObject.h"
#include "ui/Widget.h"

namespace volix::engine {
class Engine;
}

namespace volix::ui {

// A component kind a prefab node may carry under its key: `add` attaches one to an object, `make`
// gives a loose one that checks a node's properties when the file is read. `widget` kinds draw,
// and a node carries at most one of them.
struct PrefabKind {
    std::string key;
    bool widget = false;
    UiComponent* (*add)(engine::GameObject&) = nullptr;
    std::unique_ptr<UiComponent> (*make)() = nullptr;
};

template <class T>
PrefabKind MakePrefabKind(std::string key, bool widget) {
    static_assert(std::is_base_of_v<UiComponent, T>, "a prefab kind reads and writes its properties");
    return {std::move(key), widget, [](engine::GameObject& go) -> UiComponent* { return &go.Add<T>(); },
            []() -> std::unique_ptr<UiComponent> { return std::make_unique<T>(); }};
}

// Adds a kind after the built-in ones, for components of the layers above; T's Kind() must be
// the key, so that SaveTree writes what Instantiate reads. False (and nothing changes) when the
// key is empty, a node's own key or already taken.
bool RegisterPrefabKind(PrefabKind kind);
template <class T>
bool RegisterPrefabKind(std::string key, bool widget = false) {
    return RegisterPrefabKind(MakePrefabKind<T>(std::move(key), widget));
}

// A tree of named objects with transforms and their widget components, read from
// "prefabs/<name>.json". Every node is checked when the file is read, so a bad file fails there
// with a message naming the file and the node, and instantiating never fails half way.
class Prefab {
public:
    static std::shared_ptr<const Prefab> Parse(std::string_view text, const std::string& file,
                                               std::string& error);
    static std::shared_ptr<const Prefab> FromJson(nlohmann::json root, const std::string& file,
                                                  std::string& error);
    // "prefabs/<name>.json", read once; none (and a log line) when missing or malformed. A
    // template the template source holds comes from the source (SetTemplateSource).
    static std::shared_ptr<const Prefab> Load(std::string_view name);
    // The file itself, whatever the source holds: the source's own loads.
    static std::shared_ptr<const Prefab> LoadFile(std::string_view name);
    static const std::string& LastError();

    const nlohmann::json& Root() const { return root_; }
    const std::string& File() const { return file_; }
    const std::string& Name() const;

private:
    nlohmann::json root_;
    std::string file_;
};

// The game's template manager, which holds some templates by file name and has rules for when
// it loads them: every load of such a name takes what the manager holds (none while its slot is
// empty), so no reader goes around the rules. Any other name comes from its file. Empty: none.
using TemplateSource = std::function<std::optional<std::shared_ptr<const Prefab>>(std::string_view name)>;
void SetTemplateSource(TemplateSource source);

// Builds a copy of the prefab under the parent (a scene root when none).
engine::GameObject& Instantiate(const Prefab& prefab, engine::GameObject* parent);
// By prefab name; none (and a log line) when the prefab cannot be read.
engine::GameObject* Instantiate(std::string_view prefabName, engine::GameObject* parent);

// The object's tree as a prefab node: names, active flags, layers, transforms and the widget
// components (controllers attached in code are not part of it).
nlohmann::json SaveTree(const engine::GameObject& root);

// Scene files: "scenes/<name>.json" holds {"objects": [node, …]}, the scene's root objects.
// Builds them into the running scene; false with a reason when the file is missing or malformed.
bool BuildSceneFile(engine::Engine& engine, std::string_view sceneName, std::string& error);
// Registers a scene that builds its file and then runs `setup` (which attaches the controllers).
void RegisterSceneFile(engine::Engine& engine, const std::string& sceneName,
                       std::function<void(engine::Engine&)> setup = {});

}  // namespace volix::ui
