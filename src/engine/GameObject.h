#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Vector.h"

namespace volix::engine {

class Engine;

// A named scene object. The scene tree owns it (its parent, or the engine for a root); it owns
// its components. Create with Engine::CreateObject or AddChild; remove with Destroy.
class GameObject : public Trackable {
public:
    // Only the engine makes objects; the key keeps the constructor usable by make_unique.
    class CreateKey {
        friend class Engine;
        CreateKey() = default;
    };
    GameObject(CreateKey, Engine& engine, std::string name);
    ~GameObject() override;

    Engine& GetEngine() const { return *engine_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // "Root/Child/Leaf" from the scene root.
    std::string Path() const;

    // Parent and children. Reparenting keeps the local transform.
    GameObject* Parent() const { return parent_; }
    void SetParent(GameObject* parent);
    GameObject& AddChild(std::string name);
    std::size_t ChildCount() const { return children_.size(); }
    GameObject* Child(std::size_t index) const;
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    GameObject& Root();
    // A child path "A/B/C" below this object, over active and inactive children; null if none.
    GameObject* Find(std::string_view path) const;
    bool IsChildOf(const GameObject& ancestor) const;

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    // Transform: position and scale per axis, rotation about z in degrees.
    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }
    float LocalRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees) { localRotation_ = degrees; }
    Vector3 WorldPosition() const;
    void SetWorldPosition(Vector3 p);
    Vector3 WorldScale() const;
    float WorldRotation() const;
    // Maps a point in this object's local space to world space, and back.
    Vector3 LocalToWorld(Vector3 local) const;
    Vector3 WorldToLocal(Vector3 world) const;

    // Survives scene loads, with its whole tree (marks the root it belongs to).
    void KeepAcrossScenes();
    bool KeepsAcrossScenes() const;

    // Adds a component; its OnCreate runs at once.
    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    template <class T>
    T* Get() const {
        if (destroying_) return static_cast<T*>(Scan<T>().match);
        for (Lookup& l : lookups_) {
            if (l.key != &kTypeKey<T>) continue;
            if (l.component == nullptr || !l.component->destroying_) return static_cast<T*>(l.match);
            l = Scan<T>();
            return static_cast<T*>(l.match);
        }
        lookups_.push_back(Scan<T>());
        return static_cast<T*>(lookups_.back().match);
    }
    template <class T>
    std::vector<T*> GetAll() const {
        std::vector<T*> found;
        AppendAll(found);
        return found;
    }
    // This object and its descendants, depth first; inactive objects only when asked.
    template <class T>
    T* FindInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        return FindBelow<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> FindAllInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    // This object and its ancestors, nearest first.
    template <class T>
    T* FindInParents() const {
        for (const GameObject* o = this; o != nullptr; o = o->parent_) {
            if (T* t = o->Get<T>()) return t;
        }
        return nullptr;
    }
    std::size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(std::size_t index) const { return components_.at(index).get(); }

    bool IsDestroying() const { return destroying_; }

private:
    friend class Engine;
    friend class Component;

    void Attach(std::unique_ptr<Component> component);
    // Delivers OnActivate/OnDeactivate to the subtree after its active state may have changed.
    void SyncActiveTree();
    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        CollectBelow(found, includeInactive);
    }
    // This object's state was checked by the caller; children are checked on the way down.
    template <class T>
    void CollectBelow(std::vector<T*>& found, bool includeInactive) const {
        AppendAll(found);
        for (const auto& child : children_) {
            if (includeInactive || child->activeSelf_) child->CollectBelow(found, includeInactive);
        }
    }
    template <class T>
    T* FindBelow(bool includeInactive) const {
        if (T* t = Get<T>()) return t;
        for (const auto& child : children_) {
            if (!includeInactive && !child->activeSelf_) continue;
            if (T* t = child->FindBelow<T>(includeInactive)) return t;
        }
        return nullptr;
    }

    // Type queries run for every widget in every frame; a dynamic_cast per component each time
    // is most of a frame's layout. The first answer per type is kept until components change.
    template <class T>
    static inline char kTypeKey = 0;
    struct Lookup {
        const void* key = nullptr;
        Component* component = nullptr;  // the first match, null when none
        void* match = nullptr;           // the same as T*
        bool more = false;               // other matches follow it
    };
    template <class T>
    Lookup Scan() const {
        Lookup l;
        l.key = &kTypeKey<T>;
        for (const auto& c : components_) {
            if (c->destroying_) continue;
            if (T* t = dynamic_cast<T*>(c.get())) {
                if (l.component != nullptr) {
                    l.more = true;
                    break;
                }
                l.component = c.get();
                l.match = const_cast<void*>(static_cast<const void*>(t));
            }
        }
        return l;
    }
    template <class T>
    void AppendAll(std::vector<T*>& found) const {
        if (!destroying_) {
            T* first = Get<T>();
            for (const Lookup& l : lookups_) {
                if (l.key != &kTypeKey<T>) continue;
                if (!l.more) {
                    if (first != nullptr) found.push_back(first);
                    return;
                }
                break;
            }
        }
        for (const auto& c : components_) {
            if (c->destroying_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
        }
    }

    Engine* engine_;
    std::string name_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::vector<Lookup> lookups_;  // cleared whenever components_ changes
    bool activeSelf_ = true;
    bool keepAcrossScenes_ = false;
    bool destroying_ = false;
    int layer_ = 0;
    Vector3 localPosition_{};
    Vector3 localScale_{1, 1, 1};
    float localRotation_ = 0;
};

template <class T>
T* Component::Get() const {
    return owner_->Get<T>();
}

}  // namespace volix::engine
