/*
 * Picks whether the UI root scales by the screen's width or by its height, and forwards the codec
 * calls to the cipher functions. The codecs keep no state here: those that need keys fetch the
 * configuration record through Define::Ins() on each call, while DeCompressionFromDeflate and
 * Base64Decode pass on only their input.
 */
#include "services/Common.h"

#include "core/Define.h"
#include "engine/Engine.h"
#include "engine/Singleton.h"
#include "ui/Widget.h"

namespace volix {

Common& Common::Ins() {
    return engine::FindOrCreate<Common>("_Common", false);
}

Common::ScreenFit Common::ScreenFitFor(int widthPixels, int heightPixels) {
    // A width of zero or less gives a ratio of 0, which avoids the division and ends in the height
    // fit.
    const float ratio =
        widthPixels > 0 ? static_cast<float>(heightPixels) / static_cast<float>(widthPixels) : 0.0f;
    // Exactly one flag is set: 1080x1920 gives about 1.78 and fits the width, 1536x2048 gives
    // about 1.33 and fits the height.
    return ratio >= 1.7f ? ScreenFit{true, false} : ScreenFit{false, true};
}

void Common::SetScreenResolutionConvertScale(engine::GameObject& goRoot) {
    auto* root = goRoot.Get<ui::UIRoot>();
    auto* engine = engine::Engine::Current();
    if (root == nullptr || engine == nullptr) return;
    const auto& screen = engine->GetScreen();
    const ScreenFit fit = ScreenFitFor(screen.width, screen.height);
    root->fitWidth = fit.fitWidth;
    root->fitHeight = fit.fitHeight;
}

CipherResult Common::EncryptPacket(std::string_view aTargetString) {
    return cipher::EncryptPacket(aTargetString, Define::Ins());
}
CipherResult Common::DecryptPacket(std::string_view aTargetString, SendClock::time_point sendTime) {
    return cipher::DecryptPacket(aTargetString, sendTime, Define::Ins());
}
CipherResult Common::EncryptString_AES(std::string_view aTargetString) {
    return cipher::EncryptString_AES(aTargetString, Define::Ins());
}
CipherResult Common::DecryptString_AES(std::string_view aTargetString) {
    return cipher::DecryptString_AES(aTargetString, Define::Ins());
}
CipherResult Common::DecryptString_AES(std::string_view aTargetString, SendClock::time_point sendTime) {
    return cipher::DecryptString_AES(aTargetString, sendTime, Define::Ins());
}
CipherResult Common::DeCompressionFromDeflate(std::string_view str) {
    return cipher::DeCompressionFromDeflate(str);
}
CipherResult Common::Base64Decode(std::string_view str) {
    return cipher::Base64Decode(str);
}

}  // namespace volix
