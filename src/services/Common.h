#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/Cipher.h"
#include "core/ServerRows.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace volix {

// The scene's common services ("_Common"): the network and server-state check, the screen-fit
// rule, and the codecs, which use the configuration record's key material.
class Common : public engine::Component {
public:
    static Common& Ins();

    // True when the game server answered the last check, or the check ran in the title scene.
    bool isConnectNetwork = false;

    engine::Routine GetNetworkState();
    engine::Routine VerifyNetworkStateAndServerState();

    // What the check needs of services built on top of this layer; each installs its part once.
    struct Services {
        // Replaces the data manager's server information.
        std::function<void(std::shared_ptr<b_server_info>)> setServerInfo;
        // True while the popup service shows a popup.
        std::function<bool()> popupShown;
        // Shows the one-button message popup with no callback.
        std::function<void(const std::string&)> showMessagePopup;
    };
    static Services& Hooks();

    // The screen-fit rule: fit the width when height / width is 1.7 or more, else the height.
    struct ScreenFit {
        bool fitWidth = false;
        bool fitHeight = false;
    };
    static ScreenFit ScreenFitFor(int widthPixels, int heightPixels);
    // Applies the rule for the running engine's screen to the UI root on `goRoot`; an object
    // without a UI root is left alone.
    static void SetScreenResolutionConvertScale(engine::GameObject& goRoot);

    // The codecs with the configuration record's keys; a failure carries its reason.
    static CipherResult EncryptPacket(std::string_view aTargetString);
    static CipherResult DecryptPacket(std::string_view aTargetString, SendClock::time_point sendTime);
    static CipherResult EncryptString_AES(std::string_view aTargetString);
    static CipherResult DecryptString_AES(std::string_view aTargetString);
    static CipherResult DecryptString_AES(std::string_view aTargetString, SendClock::time_point sendTime);
    static CipherResult DeCompressionFromDeflate(std::string_view str);
    static CipherResult Base64Decode(std::string_view str);

    // The refreshed server information of a GetServerInfo reply body: the last row of
    // "b_server_info" with its key, state and maintenance window; none if the body is bad.
    static std::shared_ptr<b_server_info> ServerInfoFromReply(std::string_view body,
                                                              std::string* error = nullptr);

    static constexpr const char* kServerInfoPage = "page/Init/GetServerInfo.aspx";
    static constexpr const char* kTitleScene = "StartScene";
};

}  // namespace volix
