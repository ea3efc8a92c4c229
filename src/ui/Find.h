#pragma once

#include <string_view>

#include "engine/GameObject.h"

namespace volix::ui {

// The object at `path` ("A/B/C") under `root`, or null (also for a null root). Layouts are data, so a miss is
// a broken template: it is logged once per template and path, and the caller gets null rather than the root,
// so that a following SetText cannot land on the wrong object.
engine::GameObject* FindObject(const engine::GameObject* root, std::string_view path);

// The component T of the object at `path` under `root`, or null (a missing object or one without
// a T is logged like a missing path).
template <class T>
T* Find(const engine::GameObject* root, std::string_view path);

template <>
inline engine::GameObject* Find<engine::GameObject>(const engine::GameObject* root, std::string_view path) {
    return FindObject(root, path);
}

namespace detail {
void LogMissing(const engine::GameObject* root, std::string_view path, std::string_view what);
}

template <class T>
T* Find(const engine::GameObject* root, std::string_view path) {
    engine::GameObject* object = FindObject(root, path);
    if (object == nullptr) return nullptr;
    T* component = object->Get<T>();
    if (component == nullptr) detail::LogMissing(root, path, "the wanted widget");
    return component;
}

template <class T>
T* Find(const engine::GameObject& root, std::string_view path) {
    return Find<T>(&root, path);
}

}  // namespace volix::ui
