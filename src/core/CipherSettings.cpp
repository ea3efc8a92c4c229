/*
 * Turns the flat JSON settings object into a CipherKeys record, all or nothing: two plain texts,
 * then three fixed-size tables, are read in turn, and the first bad one ends the read with its
 * reason. ReplyTablesWhole is a separate length check for a record that has already been read.
 */
#include "core/CipherSettings.h"

#include <nlohmann/json.hpp>

namespace volix {

namespace {

bool ReadText(const nlohmann::json& settings, const char* name, std::string& out, std::string* error) {
    auto it = settings.find(name);
    if (it == settings.end() || !it->is_string()) {
        if (error) *error = std::string("setting \"") + name + "\" is missing or not text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

template <size_t N>
bool ReadTable(const nlohmann::json& settings, const char* name, std::array<std::string, N>& out,
               std::string* error) {
    auto it = settings.find(name);
    // N is deduced from the caller's std::array, so the length demanded of the list follows the
    // table's declared size.
    if (it == settings.end() || !it->is_array() || it->size() != N) {
        if (error)
            *error =
                std::string("setting \"") + name + "\" must be a list of " + std::to_string(N) + " texts";
        return false;
    }
    for (size_t i = 0; i < N; ++i) {
        if (!(*it)[i].is_string()) {
            if (error) *error = std::string("setting \"") + name + "\" holds a value that is not text";
            return false;
        }
        out[i] = (*it)[i].template get<std::string>();
    }
    return true;
}

}  // namespace

std::optional<CipherKeys> CipherKeysFromSettings(const nlohmann::json& settings, std::string* error) {
    if (!settings.is_object()) {
        if (error) *error = "settings are not an object";
        return std::nullopt;
    }
    CipherKeys keys;
    // The || chain stops at the first failure, so error keeps that setting's message and a
    // half-filled keys never leaves the function.
    if (!ReadText(settings, kSettingAesKey, keys.aesKey, error) ||
        !ReadText(settings, kSettingSalt, keys.salt, error) ||
        !ReadTable(settings, kSettingSaltByHour, keys.saltByHour, error) ||
        !ReadTable(settings, kSettingSaltByMinute, keys.saltByMinute, error) ||
        !ReadTable(settings, kSettingSaltBySecond, keys.saltBySecond, error))
        return std::nullopt;
    return keys;
}

bool ReplyTablesWhole(const CipherKeys& keys) {
    // Every combination is 16 only if each table's entries share one length.
    auto sameLength = [](const auto& table) {
        for (const auto& s : table)
            if (s.size() != table[0].size()) return false;
        return true;
    };
    // With equal lengths inside each table, entry 0 stands for the rest: lengths of 4, 6 and 6
    // give 16 for whichever entries are combined.
    return sameLength(keys.saltByHour) && sameLength(keys.saltByMinute) && sameLength(keys.saltBySecond) &&
           keys.saltBySecond[0].size() + keys.saltByHour[0].size() + keys.saltByMinute[0].size() == 16;
}

}  // namespace volix
