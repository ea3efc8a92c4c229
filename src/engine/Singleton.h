#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Log.h"

namespace volix::engine {

// The find-or-create accessor behind every manager's Ins()/Instance(): the live instance, else
// one found in the loaded scene (or among the survivors), else a new scene object of the given
// name carrying it, kept across scene loads when persistent. A destroyed instance counts as none.
template <class T>
T& FindOrCreate(std::string_view objectName, bool persistent) {
    static Handle<T> live;
    if (T* instance = live.Get(); instance != nullptr && &instance->GetEngine() == Engine::Current()) {
        return *instance;
    }
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        LogError("no engine for \"" + std::string(objectName) + "\"");
        std::abort();
    }
    if (T* found = engine->FindActiveComponent<T>()) {
        live = found;
        return *found;
    }
    GameObject& object = engine->CreateObject(std::string(objectName));
    if (persistent) object.KeepAcrossScenes();
    // An accessor called from the new instance's OnCreate finds it in the scene already.
    T& component = object.Add<T>();
    live = &component;
    return component;
}

}  // namespace volix::engine
