/*
 * Implements the scene tree's nodes: ownership, order among siblings, active state, 2D-style
 * transforms and the attaching of components. A parent's child list, or the engine's root list,
 * holds the owning pointer, while the parent pointer is a plain back link, so moves must update
 * both. World values are computed by walking the parent links on demand, with nothing cached.
 * Changes to parent or active flag end in a walk down the subtree, where the engine tells
 * components whose effective state changed.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace volix::engine {
namespace {

// Counterclockwise for positive degrees with y up: (1, 0) turned by 90 becomes (0, 1). z passes
// through, and zero degrees returns the point exactly, without rounding.
Vector3 Rotate(Vector3 p, float degrees) {
    if (degrees == 0) return p;
    const double r = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(r);
    const double s = std::sin(r);
    return {static_cast<float>(p.x * c - p.y * s), static_cast<float>(p.x * s + p.y * c), p.z};
}

// An axis scaled to zero has no inverse; 0 keeps infinities and NaN out of the positions.
float SafeDivide(float a, float b) {
    return b == 0 ? 0 : a / b;
}

}  // namespace

GameObject::GameObject(CreateKey, Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Components first: their destructors may still look at this object's children.
    destroying_ = true;
    lookups_.clear();
    components_.clear();
    children_.clear();
}

std::string GameObject::Path() const {
    if (parent_ == nullptr) return name_;
    return parent_->Path() + "/" + name_;
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == parent_) return;
    // A cycle would cut the subtree off from the roots and make the upward parent walks endless.
    if (parent != nullptr && (parent == this || parent->IsChildOf(*this))) {
        LogError("cannot move \"" + Path() + "\" under its own descendant");
        return;
    }
    // Ownership is held here between the two lists; the object then joins the new list as its last
    // sibling.
    std::unique_ptr<GameObject> self = engine_->Detach(*this);
    parent_ = parent;
    if (parent != nullptr) {
        parent->children_.push_back(std::move(self));
    } else {
        engine_->roots_.push_back(std::move(self));
    }
    // New ancestors may be active where the old ones were not, or the reverse, though the object's
    // own flag is unchanged.
    SyncActiveTree();
}

GameObject& GameObject::AddChild(std::string name) {
    return engine_->CreateObject(std::move(name), this);
}

GameObject* GameObject::Child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

std::size_t GameObject::SiblingIndex() const {
    const auto& siblings = parent_ != nullptr ? parent_->children_ : engine_->roots_;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return i;
    }
    return 0;
}

void GameObject::SetSiblingIndex(std::size_t index) {
    auto& siblings = parent_ != nullptr ? parent_->children_ : engine_->roots_;
    const std::size_t current = SiblingIndex();
    // Too large an index means the last place. The index counts after removal: in A B C D, moving
    // A to 2 gives B C A D.
    index = std::min(index, siblings.size() - 1);
    if (index == current) return;
    std::unique_ptr<GameObject> self = std::move(siblings[current]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(current));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

GameObject& GameObject::Root() {
    GameObject* o = this;
    while (o->parent_ != nullptr) o = o->parent_;
    return *o;
}

// An empty path gives this object itself, and empty parts are skipped, so "A//B/" equals "A/B".
// Among children of the same name the first is taken, with no return to a later one if the rest of
// the path fails below it.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty() && current != nullptr) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (const auto& child : current->children_) {
            if (child->name_ == part) {
                next = child.get();
                break;
            }
        }
        current = next;
    }
    return const_cast<GameObject*>(current);
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* o = parent_; o != nullptr; o = o->parent_) {
        if (o == &ancestor) return true;
    }
    return false;
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_) {
        if (!o->activeSelf_) return false;
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    SyncActiveTree();
}

void GameObject::SyncActiveTree() {
    // Callbacks may add or move things; walk copies and re-check each step.
    std::vector<Handle<Component>> components;
    for (const auto& c : components_) components.emplace_back(c.get());
    for (const auto& handle : components) {
        // An earlier callback may have destroyed this component, which makes the handle null.
        if (Component* c = handle.Get(); c != nullptr && c->owner_ == this) engine_->SyncComponent(*c);
    }
    std::vector<Handle<GameObject>> children;
    for (const auto& child : children_) children.emplace_back(child.get());
    for (const auto& handle : children) {
        if (GameObject* child = handle.Get(); child != nullptr && child->parent_ == this)
            child->SyncActiveTree();
    }
}

// Scales, rotates, then moves, from this object up to the root. With scale 2, rotation 90 and
// position (5, 0), the point (1, 0) goes to (2, 0), (0, 2) and finally (5, 2).
Vector3 GameObject::LocalToWorld(Vector3 p) const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_) {
        p = Rotate({p.x * o->localScale_.x, p.y * o->localScale_.y, p.z * o->localScale_.z},
                   o->localRotation_) +
            o->localPosition_;
    }
    return p;
}

Vector3 GameObject::WorldToLocal(Vector3 p) const {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = this; o != nullptr; o = o->parent_) chain.push_back(o);
    // Undoes LocalToWorld, so both the levels and the steps run backwards: root first, and move,
    // rotation, scale within a level. (5, 2) in that example returns through (0, 2) and (2, 0) to
    // (1, 0).
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const GameObject* o = *it;
        const Vector3 q = Rotate(p - o->localPosition_, -o->localRotation_);
        p = {SafeDivide(q.x, o->localScale_.x), SafeDivide(q.y, o->localScale_.y),
             SafeDivide(q.z, o->localScale_.z)};
    }
    return p;
}

Vector3 GameObject::WorldPosition() const {
    // The local position is expressed in the parent's space, so this object's own scale and
    // rotation play no part.
    return parent_ != nullptr ? parent_->LocalToWorld(localPosition_) : localPosition_;
}

void GameObject::SetWorldPosition(Vector3 p) {
    localPosition_ = parent_ != nullptr ? parent_->WorldToLocal(p) : p;
}

// A plain product per axis that ignores rotation: under a turned parent with unequal scales it
// does not describe the true stretch.
Vector3 GameObject::WorldScale() const {
    Vector3 s = localScale_;
    for (const GameObject* o = parent_; o != nullptr; o = o->parent_) {
        s = {s.x * o->localScale_.x, s.y * o->localScale_.y, s.z * o->localScale_.z};
    }
    return s;
}

float GameObject::WorldRotation() const {
    float r = 0;
    for (const GameObject* o = this; o != nullptr; o = o->parent_) r += o->localRotation_;
    // The sum is not wrapped: 270 under 180 reads 450.
    return r;
}

void GameObject::KeepAcrossScenes() {
    // The mark stays on the root of this moment. If that root is later moved under another object,
    // the new root's mark decides.
    Root().keepAcrossScenes_ = true;
}

bool GameObject::KeepsAcrossScenes() const {
    const GameObject* o = this;
    while (o->parent_ != nullptr) o = o->parent_;
    return o->keepAcrossScenes_;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    // A cached "none" for this type would otherwise hide the new component, even from its own
    // OnCreate.
    lookups_.clear();
    engine_->Register(c);
    engine_->Guarded("OnCreate", [&] { c.OnCreate(); });
    // OnCreate may have destroyed the component; its handle then reads null and no activation
    // follows. An exception in OnCreate is logged, and the component stays attached and is still
    // activated.
    Handle<Component> alive(c);
    if (alive) engine_->SyncComponent(c);
}

}  // namespace volix::engine
