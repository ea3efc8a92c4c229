#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "core/Cipher.h"
#include "engine/Component.h"
#include "engine/Settings.h"

namespace volix {

enum class LOGIN_SERVER_IP : int32_t { DEV = 0, LIVE = 1 };

// The configuration record: one for the whole process, on "_DefineManager" or the title
// scene's object. Its values are deployment settings, read when it is made. It is the cipher
// key material too (aesKey, salt and the three reply-IV tables), so it passes as CipherKeys.
class Define : public engine::Component, public CipherKeys {
public:
    static Define& Ins();

    LOGIN_SERVER_IP serverIP = LOGIN_SERVER_IP::LIVE;
    std::string serverPath;
    std::string cdnPath;
    std::string client_major_version;
    std::string client_middle_version;
    std::string client_minor_version;
    std::array<std::string, 8> enableDeviceID;

    // After the server-information reply: 0 counts as 1; 1 (with DEV or LIVE) or -1 points
    // serverPath at the game server's base URL; any other number leaves it.
    void SetServer(int aServerNumber);
    void shutdown();

    // The game server's base URL setting, the one both server selections use.
    const std::string& GameServerUrl() const { return gameServerUrl; }

    // Fills the record from the flat settings object; names that are missing keep their
    // empty values, which the ciphers then refuse. False when something was missing.
    bool ApplySettings(const nlohmann::json& settings);

    void OnCreate() override;

private:
    std::string gameServerUrl;
};

// Setting names of the record (the key material's are in core/CipherSettings.h).
inline constexpr const char* kSettingServerUrl = "server_url";
inline constexpr const char* kSettingContentUrl = "content_url";
inline constexpr const char* kSettingClientVersion = "client_version";
inline constexpr const char* kSettingEnableDeviceId = "enable_device_id";

// The address of the web page setting `key` (the notice board, the terms): a full address
// ("https://...") as it stands, for a deployment whose pages live elsewhere; otherwise a path
// under the game server's address, so the pages follow the server wherever it listens. Empty
// when the setting is not there.
std::string WebPageUrl(const engine::Settings& settings, std::string_view key);

}  // namespace volix
