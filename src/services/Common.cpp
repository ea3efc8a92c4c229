#include "services/Common.h"

#include <nlohmann/json.hpp>

#include "core/Define.h"
#include "core/EventManager.h"
#include "core/JsonRows.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Singleton.h"
#include "platform/WebRequest.h"
#include "ui/Widget.h"

namespace volix {

Common& Common::Ins() {
    return engine::FindOrCreate<Common>("_Common", false);
}

Common::Services& Common::Hooks() {
    static Services services;
    return services;
}

std::shared_ptr<b_server_info> Common::ServerInfoFromReply(std::string_view body, std::string* error) {
    auto fail = [&](std::string what) -> std::shared_ptr<b_server_info> {
        if (error) *error = std::move(what);
        return nullptr;
    };
    auto decoded = Base64Decode(body);
    if (!decoded) return fail(std::string("server information does not decode: ") + ToString(decoded.error));
    const auto json = nlohmann::json::parse(decoded.text, nullptr, false);
    if (!json.is_object()) return fail("server information is not a JSON object");
    const auto rows = json.find("b_server_info");
    if (rows == json.end() || !rows->is_array()) return fail("server information has no b_server_info table");

    static constexpr std::string_view kRefreshed[] = {"client_key", "client_state", "maintenance_start_time",
                                                      "maintenance_finish_time"};
    std::shared_ptr<b_server_info> last;
    for (const auto& row : *rows) {
        auto info = RowFromJson<b_server_info>(row, JsonRead::AllKeys, kRefreshed);
        if (!info) return fail("server information: " + info.error().ToString());
        last = std::make_shared<b_server_info>(std::move(info.value()));
    }
    if (!last) return fail("server information has no row");
    return last;
}

engine::Routine Common::GetNetworkState() {
    if (GetEngine().ActiveScene() == kTitleScene) {
        isConnectNetwork = true;
        co_return;
    }
    auto request = platform::WebRequest::Get(Define::Ins().serverPath + kServerInfoPage);
    co_await request;
    if (!request.Ok()) {
        isConnectNetwork = false;
        co_return;
    }
    isConnectNetwork = true;
    std::string error;
    if (auto info = ServerInfoFromReply(request.Text(), &error)) {
        if (Hooks().setServerInfo) Hooks().setServerInfo(std::move(info));
    } else {
        engine::LogError("network check: " + error);
    }
}

engine::Routine Common::VerifyNetworkStateAndServerState() {
    co_await GetNetworkState();
    // Without a popup service the popup we asked for counts as shown, so an offline check ends.
    bool asked = false;
    while (!isConnectNetwork) {
        const bool popupShown = Hooks().popupShown ? Hooks().popupShown() : asked;
        if (popupShown) {
            EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
            break;
        }
        if (Hooks().showMessagePopup) Hooks().showMessagePopup(Message::Ins().NETWORK_NOT_AVAILABLE);
        asked = true;
        co_await GetNetworkState();
        co_await engine::Seconds(1.0);
    }
    co_await engine::NextFrame();
}

Common::ScreenFit Common::ScreenFitFor(int widthPixels, int heightPixels) {
    const float ratio =
        widthPixels > 0 ? static_cast<float>(heightPixels) / static_cast<float>(widthPixels) : 0.0f;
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
