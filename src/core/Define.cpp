/*
 * Keeps the one live configuration record of an engine and fills it from the settings. On creation
 * a component either becomes the record and reads its values, or finds an earlier one in the same
 * engine and destroys its own object. Ins hands out that record, and SetServer later picks the
 * address from what was read. WebPageUrl stands apart and reads the settings directly.
 */
#include "core/Define.h"

#include <nlohmann/json.hpp>

#include "core/CipherSettings.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Singleton.h"

namespace volix {

namespace {

// The record that came first; a later copy brought by the title scene gives way to it.
engine::Handle<Define>& Instance() {
    static engine::Handle<Define> instance;
    return instance;
}

// The flag is only ever cleared, so one variable gathers the result of several reads.
std::string TextSetting(const nlohmann::json& settings, const char* name, bool& complete) {
    auto it = settings.find(name);
    if (it != settings.end() && it->is_string()) return it->get<std::string>();
    complete = false;
    return {};
}

}  // namespace

Define& Define::Ins() {
    // A record belonging to an engine other than the current one is passed over, and one is found
    // or created instead.
    if (Define* live = Instance().Get(); live != nullptr && &live->GetEngine() == engine::Engine::Current())
        return *live;
    return engine::FindOrCreate<Define>("_DefineManager", true);
}

void Define::OnCreate() {
    Define* first = Instance().Get();
    if (first != nullptr && first != this && &first->GetEngine() == &GetEngine()) {
        shutdown();
    } else {
        Instance() = this;
        if (!ApplySettings(GetEngine().GetSettings().Values()))
            engine::LogError("configuration record: some settings are missing");
    }
    GetGameObject().KeepAcrossScenes();
}

bool Define::ApplySettings(const nlohmann::json& settings) {
    if (!settings.is_object()) return false;
    bool complete = true;
    gameServerUrl = TextSetting(settings, kSettingServerUrl, complete);
    // Gives serverPath a value before SetServer is called.
    serverPath = gameServerUrl;
    cdnPath = TextSetting(settings, kSettingContentUrl, complete);

    const std::string version = TextSetting(settings, kSettingClientVersion, complete);
    const size_t dot1 = version.find('.');
    const size_t dot2 = dot1 == std::string::npos ? std::string::npos : version.find('.', dot1 + 1);
    if (dot2 == std::string::npos) {
        complete = false;
    } else {
        client_major_version = version.substr(0, dot1);
        client_middle_version = version.substr(dot1 + 1, dot2 - dot1 - 1);
        client_minor_version = version.substr(dot2 + 1);
    }

    // Names only in the error text: the values are secrets.
    std::string error;
    if (auto keys = CipherKeysFromSettings(settings, &error)) {
        // Assigns just the CipherKeys base, leaving the other fields alone. When reading fails,
        // the keys held before remain.
        static_cast<CipherKeys&>(*this) = std::move(*keys);
        if (!ReplyTablesWhole(*this)) {
            engine::LogError("configuration record: the reply-IV tables do not make 16-byte IVs");
            complete = false;
        }
    } else {
        engine::LogError("configuration record: " + error);
        complete = false;
    }

    auto ids = settings.find(kSettingEnableDeviceId);
    if (ids != settings.end() && ids->is_array() && ids->size() == enableDeviceID.size()) {
        // An entry that is not text becomes empty without marking the record incomplete; a wrong
        // list length does mark it.
        for (size_t i = 0; i < enableDeviceID.size(); ++i)
            enableDeviceID[i] = (*ids)[i].is_string() ? (*ids)[i].get<std::string>() : std::string();
    } else {
        complete = false;
    }
    return complete;
}

void Define::SetServer(int aServerNumber) {
    if (aServerNumber == 0) aServerNumber = 1;
    const bool known = serverIP == LOGIN_SERVER_IP::DEV || serverIP == LOGIN_SERVER_IP::LIVE;
    if ((aServerNumber == 1 && known) || aServerNumber == -1) serverPath = gameServerUrl;
}

void Define::shutdown() {
    engine::Destroy(&GetGameObject());
}

}  // namespace volix

namespace volix {

std::string WebPageUrl(const engine::Settings& settings, std::string_view key) {
    const std::string page = settings.GetString(std::string(key));
    if (page.empty() || page.find("://") != std::string::npos) return page;
    std::string base = settings.GetString(kSettingServerUrl);
    // Exactly one slash joins the parts: "base" or "base/" with "terms" or "/terms" gives
    // "base/terms".
    if (!base.empty() && base.back() != '/') base += '/';
    return base + (page.front() == '/' ? page.substr(1) : page);
}

}  // namespace volix
