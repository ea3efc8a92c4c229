#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Vector.h"
#include "ui/Color.h"

namespace volix::ui {

// Reads one component's properties from a prefab node; the first problem is kept, naming the key,
// and keys nobody read count as problems too (they are usually typos).
class PropReader {
public:
    explicit PropReader(const nlohmann::json& j);

    bool Float(const char* key, float& out);
    bool Int(const char* key, int& out);
    bool Bool(const char* key, bool& out);
    bool String(const char* key, std::string& out);
    bool Vec2(const char* key, engine::Vector2& out);
    bool Vec3(const char* key, engine::Vector3& out);
    bool Rgba(const char* key, Color& out);
    bool Strings(const char* key, std::vector<std::string>& out);
    // A text from a fixed list, stored as its index.
    template <class E>
    bool Enum(const char* key, E& out, std::initializer_list<std::string_view> names) {
        int index = static_cast<int>(out);
        bool found = EnumIndex(key, index, names);
        out = static_cast<E>(index);
        return found;
    }
    // The raw value of a key (marked as read), for nested lists.
    const nlohmann::json* Raw(const char* key);
    void Fail(std::string why);

    // The first problem, or empty when everything read cleanly.
    std::string Finish();

private:
    bool EnumIndex(const char* key, int& index, std::initializer_list<std::string_view> names);
    const nlohmann::json* Take(const char* key);

    const nlohmann::json& j_;
    std::set<std::string, std::less<>> used_;
    std::string error_;
};

nlohmann::json ToJson(const engine::Vector2& v);
nlohmann::json ToJson(const engine::Vector3& v);
nlohmann::json ToJson(const Color& c);
template <class E>
std::string EnumName(E value, std::initializer_list<std::string_view> names) {
    int i = static_cast<int>(value);
    return i >= 0 && i < static_cast<int>(names.size()) ? std::string(names.begin()[i]) : std::string();
}

}  // namespace volix::ui
