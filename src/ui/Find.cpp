#include "ui/Find.h"

#include <set>
#include <string>
#include <utility>

#include "engine/Log.h"

namespace volix::ui {

namespace detail {
void LogMissing(const engine::GameObject* root, std::string_view path, std::string_view what) {
    // A template is broken the same way every time it is opened: one line names it.
    static std::set<std::pair<std::string, std::string>> logged;
    const std::string& name = root->Name();
    if (!logged.emplace(name, std::string(path)).second) return;
    std::string line = "widgets: \"" + name + "\" lacks \"" + std::string(path) + "\"";
    if (!what.empty()) line += " (" + std::string(what) + ")";
    engine::LogError(line);
}
}  // namespace detail

engine::GameObject* FindObject(const engine::GameObject* root, std::string_view path) {
    // No root is the caller's own miss, reported where it looked the root up.
    if (root == nullptr) return nullptr;
    engine::GameObject* object = root->Find(path);
    if (object == nullptr) detail::LogMissing(root, path, "");
    return object;
}

}  // namespace volix::ui
