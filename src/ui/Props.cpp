/*
 * Turns the JSON properties of one component into typed values, and vectors and colors back into
 * JSON. Each typed read goes through Take, which marks the key as used. A missing key returns
 * false without an error and leaves the output alone, so defaults set beforehand survive, while a
 * wrong type records an error. Finish belongs after all reads, since it reports any key not taken
 * by then as unknown.
 */
#include "ui/Props.h"

#include <cstdio>

namespace volix::ui {

using nlohmann::json;

// Keeps a reference to the JSON, not a copy, so the JSON must outlive the reader.
PropReader::PropReader(const json& j) : j_(j) {
    if (!j_.is_object()) error_ = "must be an object";
}

// The pointer leads into the caller's JSON and is null when the key is absent. The key counts as
// used before its type is checked.
const json* PropReader::Take(const char* key) {
    if (!j_.is_object()) return nullptr;
    auto it = j_.find(key);
    if (it == j_.end()) return nullptr;
    used_.insert(key);
    return &*it;
}

const json* PropReader::Raw(const char* key) {
    return Take(key);
}

// Later problems are dropped, so the message names the first one met in reading order.
void PropReader::Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
}

bool PropReader::Float(const char* key, float& out) {
    const json* v = Take(key);
    if (!v) return false;
    if (!v->is_number()) {
        Fail(std::string("\"") + key + "\" must be a number");
        return false;
    }
    out = v->get<float>();
    return true;
}

bool PropReader::Int(const char* key, int& out) {
    const json* v = Take(key);
    if (!v) return false;
    // A number written with a decimal point, such as 3.0, is parsed as floating point and refused
    // here.
    if (!v->is_number_integer()) {
        Fail(std::string("\"") + key + "\" must be a whole number");
        return false;
    }
    out = v->get<int>();
    return true;
}

bool PropReader::Bool(const char* key, bool& out) {
    const json* v = Take(key);
    if (!v) return false;
    if (!v->is_boolean()) {
        Fail(std::string("\"") + key + "\" must be true or false");
        return false;
    }
    out = v->get<bool>();
    return true;
}

bool PropReader::String(const char* key, std::string& out) {
    const json* v = Take(key);
    if (!v) return false;
    if (!v->is_string()) {
        Fail(std::string("\"") + key + "\" must be a text");
        return false;
    }
    out = v->get<std::string>();
    return true;
}

bool PropReader::Strings(const char* key, std::vector<std::string>& out) {
    const json* v = Take(key);
    if (!v) return false;
    if (!v->is_array()) {
        Fail(std::string("\"") + key + "\" must be a list of texts");
        return false;
    }
    // Gathered aside so that a bad element halfway through leaves the caller's list as it was.
    std::vector<std::string> items;
    for (const json& e : *v) {
        if (!e.is_string()) {
            Fail(std::string("\"") + key + "\" must be a list of texts");
            return false;
        }
        items.push_back(e.get<std::string>());
    }
    out = std::move(items);
    return true;
}

namespace {
// Accepts 2 to n numbers and leaves the remaining slots as the caller filled them. A failure can
// come after some slots are written, so callers pass a scratch array.
bool Numbers(const json& v, size_t n, float* out) {
    if (!v.is_array() || v.size() < 2 || v.size() > n) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}
}  // namespace

bool PropReader::Vec2(const char* key, engine::Vector2& out) {
    const json* v = Take(key);
    if (!v) return false;
    float f[2] = {0, 0};
    if (!Numbers(*v, 2, f)) {
        Fail(std::string("\"") + key + "\" must be [x, y]");
        return false;
    }
    out = {f[0], f[1]};
    return true;
}

bool PropReader::Vec3(const char* key, engine::Vector3& out) {
    const json* v = Take(key);
    if (!v) return false;
    // Seeding z keeps the old depth when only two numbers are given: [3, 4] read over {1, 2, 5}
    // gives {3, 4, 5}.
    float f[3] = {0, 0, out.z};
    if (v->is_number()) {
        // A single number is the same on every axis (handy for scales).
        float s = v->get<float>();
        out = {s, s, s};
        return true;
    }
    if (!Numbers(*v, 3, f)) {
        Fail(std::string("\"") + key + "\" must be [x, y] or [x, y, z]");
        return false;
    }
    out = {f[0], f[1], f[2]};
    return true;
}

bool PropReader::Rgba(const char* key, Color& out) {
    const json* v = Take(key);
    if (!v) return false;
    if (v->is_string()) {
        // A text that does not parse as a color falls through to the same error as a value that is
        // no text.
        if (auto c = ParseHexColor(v->get<std::string>())) {
            out = *c;
            return true;
        }
    }
    Fail(std::string("\"") + key + "\" must be a color text like \"#rrggbb\" or \"#rrggbbaa\"");
    return false;
}

// The index changes only on a match, so Enum casts the earlier value back when the key is missing
// or wrong.
bool PropReader::EnumIndex(const char* key, int& index, std::initializer_list<std::string_view> names) {
    const json* v = Take(key);
    if (!v) return false;
    if (v->is_string()) {
        int i = 0;
        for (std::string_view n : names) {
            if (n == v->get<std::string>()) {
                index = i;
                return true;
            }
            ++i;
        }
    }
    std::string list;
    for (std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    Fail(std::string("\"") + key + "\" must be one of " + list);
    return false;
}

std::string PropReader::Finish() {
    // Unknown keys are looked for only when nothing failed before, and the first one found ends
    // the search.
    if (error_.empty() && j_.is_object()) {
        for (const auto& [key, value] : j_.items()) {
            if (!used_.contains(key)) {
                error_ = "unknown property \"" + key + "\"";
                break;
            }
        }
    }
    return error_;
}

json ToJson(const engine::Vector2& v) {
    return json::array({v.x, v.y});
}
json ToJson(const engine::Vector3& v) {
    return json::array({v.x, v.y, v.z});
}
json ToJson(const Color& c) {
    // Room for '#', eight hex digits and the terminating zero.
    char buf[10];
    if (c.A8() == 255) {
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.R8(), c.G8(), c.B8());
    } else {
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.R8(), c.G8(), c.B8(), c.A8());
    }
    return buf;
}

}  // namespace volix::ui
