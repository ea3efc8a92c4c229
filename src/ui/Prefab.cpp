/*
 * Turns JSON descriptions into trees of game objects with their components, and writes such trees
 * back as JSON. Asset text is parsed, then CheckNode tests the whole tree before any object is
 * created, and Build relies on that. Both use one shared list of component kinds, whose order is
 * also the order of creation. Prefabs from files are cached by name and reused while their text is
 * the same, whereas a scene file is parsed and checked each time it is built.
 */
#include "ui/Prefab.h"

#include <map>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/Assets.h"
#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"
#include "ui/Sprite.h"
#include "ui/StandIns.h"
#include "ui/Texture.h"
#include "ui/TweenScale.h"
#include "ui/Widget.h"
#include "ui/Window.h"

namespace volix::ui {

using engine::GameObject;
using nlohmann::json;

namespace {

using KindInfo = PrefabKind;

template <class T>
KindInfo Kind(const char* key, bool widget) {
    return MakePrefabKind<T>(key, widget);
}

// In the order they are added, so that each finds the ones it builds on; registered kinds come
// after the built-in ones.
std::vector<KindInfo>& Kinds() {
    static std::vector<KindInfo> kinds = {
        Kind<UIRoot>("uiRoot", false),
        Kind<Panel>("panel", false),
        Kind<Widget>("widget", true),
        Kind<Sprite>("sprite", true),
        Kind<Label>("label", true),
        Kind<Texture>("texture", true),
        Kind<SkeletonAnimation>("skeleton", true),
        Kind<ParticleSystem>("particles", true),
        Kind<Animator>("animator", true),
        Kind<BoxCollider>("collider", false),
        Kind<Button>("button", false),
        Kind<ButtonScale>("buttonScale", false),
        Kind<Toggle>("toggle", false),
        Kind<ProgressBar>("progressBar", false),
        Kind<InputField>("input", false),
        Kind<PopupList>("popupList", false),
        Kind<Grid>("grid", false),
        Kind<Table>("table", false),
        Kind<ScrollView>("scrollView", false),
        Kind<Anchor>("anchor", false),
        Kind<TweenScale>("tweenScale", false),
        Kind<Window>("window", false),
    };
    return kinds;
}

// The pointer leads into the vector, so registering another kind can leave it dangling; it is
// meant for use at once.
const KindInfo* FindKind(std::string_view key) {
    for (const KindInfo& k : Kinds()) {
        if (key == k.key) return &k;
    }
    return nullptr;
}

// Keys that describe the object itself. RegisterPrefabKind refuses them as component keys, since a
// node could not tell the two apart.
bool IsNodeKey(std::string_view key) {
    return key == "name" || key == "active" || key == "layer" || key == "position" || key == "scale" ||
           key == "rotation" || key == "children";
}

// Stops at the first problem and names the node by its path, such as "Menu/Row". Nothing is built,
// so a failed check leaves the scene untouched.
bool CheckNode(const json& node, const std::string& parentPath, std::string& error) {
    if (!node.is_object()) {
        error = "node under \"" + parentPath + "\" must be an object";
        return false;
    }
    if (!node.contains("name") || !node["name"].is_string() || node["name"].get<std::string>().empty()) {
        error = "node under \"" + parentPath + "\" needs a \"name\"";
        return false;
    }
    std::string path = parentPath.empty() ? node["name"].get<std::string>()
                                          : parentPath + "/" + node["name"].get<std::string>();
    auto fail = [&](const std::string& why) {
        error = "node \"" + path + "\": " + why;
        return false;
    };
    // Transforms and flags go through the same reader as the components.
    json transform = json::object();
    int widgets = 0;
    for (const auto& [key, value] : node.items()) {
        if (key == "children" || key == "name") continue;
        if (IsNodeKey(key)) {
            transform[key] = value;
            continue;
        }
        const KindInfo* kind = FindKind(key);
        if (!kind) return fail("unknown component \"" + key + "\"");
        // Sprites, labels and the other widget kinds are counted together, so a node with both a
        // sprite and a label fails.
        if (kind->widget && ++widgets > 1) return fail("more than one widget");
        // A throwaway component reads the values, so each kind checks its own. It is made without
        // a game object, so Read has to manage without one.
        std::unique_ptr<UiComponent> probe = kind->make();
        PropReader r(value);
        probe->Read(r);
        if (std::string why = r.Finish(); !why.empty()) return fail(key + ": " + why);
    }
    PropReader t(transform);
    bool active = true;
    int layer = 0;
    float rotation = 0;
    // One vector takes both position and scale, since the values are checked here and not kept.
    engine::Vector3 v{};
    t.Bool("active", active);
    t.Int("layer", layer);
    t.Vec3("position", v);
    t.Vec3("scale", v);
    t.Float("rotation", rotation);
    if (std::string why = t.Finish(); !why.empty()) return fail(why);
    if (node.contains("children")) {
        const json& children = node["children"];
        if (!children.is_array()) return fail("\"children\" must be a list");
        for (const json& c : children) {
            if (!CheckNode(c, path, error)) return false;
        }
    }
    return true;
}

// Expects a node that passed CheckNode; a missing name is not handled here. The order is object,
// transform, components, children and then OnBuilt.
GameObject& Build(engine::Engine& e, const json& node, GameObject* parent) {
    GameObject& go = e.CreateObject(node["name"].get<std::string>(), parent);
    PropReader t(node);
    bool active = true;
    int layer = 0;
    float rotation = 0;
    engine::Vector3 position{}, scale{1, 1, 1};
    // Inactive first, so that components of a hidden object are not told they are active.
    if (t.Bool("active", active) && !active) go.SetActive(false);
    if (t.Int("layer", layer)) go.SetLayer(layer);
    if (t.Vec3("position", position)) go.SetLocalPosition(position);
    if (t.Vec3("scale", scale)) go.SetLocalScale(scale);
    if (t.Float("rotation", rotation)) go.SetLocalRotation(rotation);
    // Handles rather than pointers, since a component may be gone before its turn for OnBuilt.
    std::vector<engine::Handle<UiComponent>> built;
    // Follows the list of kinds and not the node's keys, which the JSON object keeps sorted by
    // name: "button" would come before "sprite", while the list adds the sprite first.
    for (const KindInfo& kind : Kinds()) {
        auto it = node.find(kind.key);
        if (it == node.end()) continue;
        UiComponent* c = kind.add(go);
        PropReader r(*it);
        c->Read(r);
        built.emplace_back(c);
    }
    if (auto it = node.find("children"); it != node.end()) {
        for (const json& child : *it) Build(e, child, &go);
    }
    // Waits until the children exist, so OnBuilt can reach the subtree below. The children have
    // had their own calls by then.
    for (const auto& c : built) {
        if (c) c->OnBuilt();
    }
    return go;
}

struct PrefabCache {
    struct Entry {
        std::shared_ptr<const std::string> text;  // the engine's cached text it was read from
        std::shared_ptr<const Prefab> prefab;
    };
    std::map<std::string, Entry, std::less<>> loaded;
    std::string lastError;
    TemplateSource source;
};
PrefabCache& Cache() {
    static PrefabCache cache;
    return cache;
}

}  // namespace

// The key must equal Kind(), because Build finds a component by the key and SaveTree writes it
// under Kind(). The null tests come first, since make is called for that comparison. A kind has to
// be registered before files that use it are loaded, or CheckNode rejects them.
bool RegisterPrefabKind(PrefabKind kind) {
    if (kind.key.empty() || !kind.add || !kind.make || IsNodeKey(kind.key)) return false;
    if (FindKind(kind.key) || kind.make()->Kind() != kind.key) return false;
    Kinds().push_back(std::move(kind));
    return true;
}

const std::string& Prefab::Name() const {
    return root_["name"].get_ref<const std::string&>();
}

// Fills a prefab after the check has passed, which is what lets Build take the tree as valid. On
// failure error names the file and the node.
std::shared_ptr<const Prefab> Prefab::FromJson(json root, const std::string& file, std::string& error) {
    std::string why;
    if (!CheckNode(root, "", why)) {
        error = file + ": " + why;
        return nullptr;
    }
    auto p = std::make_shared<Prefab>();
    p->root_ = std::move(root);
    p->file_ = file;
    return p;
}

std::shared_ptr<const Prefab> Prefab::Parse(std::string_view text, const std::string& file,
                                            std::string& error) {
    // The last argument turns exceptions off, so bad text comes back as a discarded value.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = file + ": not valid JSON";
        return nullptr;
    }
    return FromJson(std::move(root), file, error);
}

void SetTemplateSource(TemplateSource source) {
    Cache().source = std::move(source);
}

std::shared_ptr<const Prefab> Prefab::Load(std::string_view name) {
    // The source has three possible answers. No value means the file is tried; a null prefab ends
    // the search with a warning and a null result; a prefab is returned as it is.
    if (const TemplateSource& source = Cache().source)
        if (std::optional<std::shared_ptr<const Prefab>> held = source(name)) {
            if (!*held)
                engine::LogWarning("ui: the template \"" + std::string(name) + "\" is not loaded now");
            return *held;
        }
    return LoadFile(name);
}

std::shared_ptr<const Prefab> Prefab::LoadFile(std::string_view name) {
    PrefabCache& c = Cache();
    std::string file = "prefabs/" + std::string(name) + ".json";
    std::string error;
    std::shared_ptr<const std::string> text = LoadAssetText(file, error);
    auto it = c.loaded.find(name);
    // The same text object means unchanged content, so the parsed prefab is reused. Because the
    // entry holds the text, its address cannot pass to a newer one. New text is parsed again, and
    // prefabs handed out earlier live on with their holders.
    if (text && it != c.loaded.end() && it->second.text == text) return it->second.prefab;
    std::shared_ptr<const Prefab> p = text ? Parse(*text, file, error) : nullptr;
    if (!p) {
        // An older entry stays in the cache but is not returned in place of the one that failed.
        c.lastError = error;
        engine::LogError("ui: " + error);
        return nullptr;
    }
    c.loaded[std::string(name)] = {text, p};
    return p;
}

const std::string& Prefab::LastError() {
    return Cache().lastError;
}

GameObject& Instantiate(const Prefab& prefab, GameObject* parent) {
    // Without a parent the object becomes a root of the current engine, which must exist.
    engine::Engine& e = parent ? parent->GetEngine() : *engine::Engine::Current();
    return Build(e, prefab.Root(), parent);
}

GameObject* Instantiate(std::string_view prefabName, GameObject* parent) {
    // The shared pointer keeps the prefab alive while it is being built, even if its cache entry
    // is replaced.
    std::shared_ptr<const Prefab> p = Prefab::Load(prefabName);
    if (!p) return nullptr;
    return &Instantiate(*p, parent);
}

// Writes the same keys that Build reads, so the tree can be made again. An active state, layer 0
// and zero rotation are left out because Build starts from them.
json SaveTree(const GameObject& go) {
    json node = json::object();
    node["name"] = go.Name();
    if (!go.ActiveSelf()) node["active"] = false;
    if (go.Layer() != 0) node["layer"] = go.Layer();
    node["position"] = ToJson(go.LocalPosition());
    node["scale"] = ToJson(go.LocalScale());
    if (go.LocalRotation() != 0) node["rotation"] = go.LocalRotation();
    for (size_t i = 0; i < go.ComponentCount(); ++i) {
        const auto* c = dynamic_cast<const UiComponent*>(go.ComponentAt(i));
        // CheckNode would reject a saved node with a kind that is not in the list, so such
        // components are skipped. Listeners are left out even if registered.
        if (!c || !FindKind(c->Kind()) || c->Kind() == "listener") continue;
        json props = json::object();
        c->Write(props);
        node[std::string(c->Kind())] = std::move(props);
    }
    if (go.ChildCount() > 0) {
        json children = json::array();
        for (size_t i = 0; i < go.ChildCount(); ++i) {
            if (go.Child(i)->IsDestroying()) continue;
            children.push_back(SaveTree(*go.Child(i)));
        }
        node["children"] = std::move(children);
    }
    return node;
}

bool BuildSceneFile(engine::Engine& e, std::string_view sceneName, std::string& error) {
    std::string file = "scenes/" + std::string(sceneName) + ".json";
    std::shared_ptr<const std::string> text = LoadAssetText(file, error);
    if (!text) return false;
    json doc = json::parse(*text, nullptr, false);
    // The tests run from left to right, each relying on the one before: "objects" is looked up
    // once doc is known to be an object.
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        error = file + ": must be a JSON object with a list \"objects\"";
        return false;
    }
    // Check every root before building any, so a bad file builds nothing.
    for (const json& node : doc["objects"]) {
        std::string why;
        if (!CheckNode(node, "", why)) {
            error = file + ": " + why;
            return false;
        }
    }
    for (const json& node : doc["objects"]) Build(e, node, nullptr);
    return true;
}

void RegisterSceneFile(engine::Engine& e, const std::string& sceneName,
                       std::function<void(engine::Engine&)> setup) {
    // The name and setup are copied into the closure because it runs later, when the scene is
    // built. setup finds the file's objects in place and is skipped when the file fails.
    e.RegisterScene(sceneName, [sceneName, setup](engine::Engine& engine) {
        std::string error;
        if (!BuildSceneFile(engine, sceneName, error)) {
            engine::LogError("ui: " + error);
            return;
        }
        if (setup) setup(engine);
    });
}

}  // namespace volix::ui
