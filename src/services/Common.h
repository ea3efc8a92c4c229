#pragma once

#include <string>
#include <string_view>

#include "core/Cipher.h"
#include "engine/Component.h"

namespace volix {

// The scene's common services ("_Common"): the screen-fit rule and the codecs, which use the
// configuration record's key material. The server link's network check runs hosted here and
// keeps its result on it.
class Common : public engine::Component {
public:
    static Common& Ins();

    // True when the game server answered the last check, or the check ran in the title scene.
    bool isConnectNetwork = false;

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
};

}  // namespace volix
