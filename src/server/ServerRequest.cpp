#include "server/ServerRequest.h"

#include "core/Define.h"
#include "core/JsonRows.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/Common.h"

namespace volix {

using engine::Routine;

bool IsUnderMaintenance(const b_server_info& info) {
    return info._client_state() == 0;
}

bool IsDeviceAllowed(std::string_view devicePrefix, std::span<const std::string> enableDeviceID) {
    for (const auto& entry : enableDeviceID)
        if (entry == devicePrefix) return true;
    return false;
}

bool IsSameVersion(std::string_view clientKey, const std::array<std::string, 3>& clientVersion) {
    std::size_t start = 0;
    for (std::size_t part = 0; part < 3; ++part) {
        if (start > clientKey.size()) return false;
        const std::size_t dot = clientKey.find('.', start);
        const std::string_view piece =
            clientKey.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (piece != clientVersion[part]) return false;
        if (dot == std::string_view::npos) return part == 2;
        start = dot + 1;
    }
    return true;
}

std::string DevicePrefix(std::string_view uniqueIdentifier) {
    return std::string(uniqueIdentifier.substr(0, 10));
}

std::optional<int> ReplyCode(const nlohmann::json& reply, std::string_view key) {
    const auto table = reply.find("RT");
    if (table == reply.end() || !table->is_array() || table->empty()) return std::nullopt;
    const auto& row = table->front();
    if (!row.is_object()) return std::nullopt;
    const auto value = row.find(key);
    if (value == row.end()) return std::nullopt;
    std::int32_t code = 0;
    if (json_rows_detail::Read(*value, code) != nullptr) return std::nullopt;
    return code;
}

// --- GameDataManager: the link ---

namespace {

// Shown nowhere: what a request would have shown, in the log, until the popup service is in.
class LoggedPopups final : public RequestPopups {
public:
    bool IsPopupShown() const override { return false; }
    void displayPopupMessage(const std::string& text, std::function<void()>) override { Note(text); }
    void DisplayMaintenancePopupMessage(const std::string& text, std::function<void()>) override {
        Note(text);
    }
    void PopUp_YesORNo(const std::string& text, std::function<void()>, std::function<void()>, int) override {
        Note(text);
    }

private:
    static void Note(const std::string& text) { engine::LogWarning("popup (no popup service): " + text); }
};

}  // namespace

RequestPopups& GameDataManager::Popups() {
    if (popups) return *popups;
    if (!fallbackPopups_) fallbackPopups_ = std::make_shared<LoggedPopups>();
    return *fallbackPopups_;
}

void GameDataManager::PostEvent(EVENT_TYPE type) {
    EventManager::Ins().PostNotification(type, this);
}

std::string GameDataManager::DevicePrefixNow() const {
    return DevicePrefix(GetEngine().GetDevice().UniqueIdentifier());
}

Routine GameDataManager::CheckNetworkState(std::function<void(int)> OnCheckNetworkFinish) {
    co_await Common::Ins().VerifyNetworkStateAndServerState();
    const Define& define = Define::Ins();
    const auto close = [&OnCheckNetworkFinish] {
        if (OnCheckNetworkFinish) OnCheckNetworkFinish(-1);
    };
    // Without any server information there is nothing to test against; going on would post
    // to a server whose state we do not know.
    if (!ServerInfo) {
        Popups().displayPopupMessage(Message::Ins().NETWORK_NOT_AVAILABLE, [this] { ReturnStartScene(); });
        close();
        co_return;
    }
    if (IsUnderMaintenance(*ServerInfo) && !IsDeviceAllowed(DevicePrefixNow(), define.enableDeviceID)) {
        Popups().displayPopupMessage(Message::Ins().IS_MAINTENANCING, [this] { ReturnStartScene(); });
        close();
        co_return;
    }
    if (!IsSameVersion(ServerInfo->_client_key(), ClientVersion())) {
        Popups().displayPopupMessage(Message::Ins().NEW_VERSION_EXISTS, [this] { OpenStorePage(); });
        close();
        co_return;
    }
}

void GameDataManager::OpenStorePage() {
    const std::string package = GetEngine().GetSettings().GetString("store_package_id");
    if (!package.empty()) GetEngine().GetDevice().OpenUrl("market://details?id=" + package);
}

std::array<std::string, 3> GameDataManager::ClientVersion() {
    const Define& define = Define::Ins();
    return {define.client_major_version, define.client_middle_version, define.client_minor_version};
}

void GameDataManager::InstallCheckHooks() {
    // The check lives below this layer; it reaches the manager and the popups through these.
    Common::Services& hooks = Common::Hooks();
    hooks.setServerInfo = [](std::shared_ptr<b_server_info> info) { Ins().ServerInfo = std::move(info); };
    hooks.popupShown = [] { return Ins().Popups().IsPopupShown(); };
    hooks.showMessagePopup = [](const std::string& text) {
        Ins().Popups().displayPopupMessage(text, nullptr);
    };
}

Routine GameDataManager::Send(ServerCall& call) {
    if (call.gated) {
        int gate = 0;
        co_await CheckNetworkState([&gate](int result) { gate = result; });
        if (gate == -1) {
            call.status = CallStatus::GateClosed;
            co_return;
        }
    }
    call.sendTime = GetEngine().GetClock().UtcNow();
    const Define& define = Define::Ins();
    call.url = define.serverPath + "page/" + call.page + ".aspx";
    platform::FormFields form;
    const CipherResult st = cipher::EncryptPacket(FormatSendTime(call.sendTime), define);
    if (!st) {
        Failed(call, std::string("cannot encipher: ") + ToString(st.error));
        co_return;
    }
    form.push_back({"st", st.text});
    if (call.fields) {
        for (auto& field : call.fields())
            form.push_back({std::move(field.name), cipher::EncryptPacket(field.value, define).text});
    }
    auto request = platform::WebRequest::PostForm(call.url, form);
    co_await request;
    if (!request.Ok()) {
        Failed(call, request.Error());
        co_return;
    }
    const CipherResult plain = cipher::DecryptPacket(request.Text(), call.sendTime, Define::Ins());
    if (!plain) {
        Failed(call, std::string("reply does not decipher: ") + ToString(plain.error));
        co_return;
    }
    nlohmann::json reply = nlohmann::json::parse(plain.text, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) {
        Failed(call, "reply is not a JSON object");
        co_return;
    }
    call.reply = std::move(reply);
    call.status = CallStatus::Replied;
}

void GameDataManager::Failed(ServerCall& call, std::string_view why) {
    call.status = CallStatus::TransferFailed;
    engine::LogWarning("request " + call.page + " failed: " + std::string(why));
    if (call.failEvent) PostEvent(*call.failEvent);
    if (!call.retry) return;
    RequestPopups& shown = Popups();
    // One popup at a time: with another one open the run just ends.
    if (shown.IsPopupShown()) return;
    shown.PopUp_YesORNo(
        Message::Ins().REQUEST_FAIL, call.retry, [this] { ReturnStartScene(); }, 2);
}

Routine GameDataManager::Restart(std::function<Routine()> again) {
    PostEvent(EVENT_TYPE::LIGHT_LOADING_ACTIVE);
    co_await engine::RealSeconds(0.5);
    PostEvent(EVENT_TYPE::LIGHT_LOADING_INACTIVE);
    StartRoutine(again());
}

void GameDataManager::ReturnStartScene(engine::GameObject*) {
    StartRoutine(CoReturnStartScene());
}

Routine GameDataManager::CoReturnStartScene() {
    if (engine::GameObject* tutorial = GetEngine().FindObject("Singleton_TutorialManager")) {
        for (std::size_t i = tutorial->ChildCount(); i-- > 0;) GetEngine().Destroy(*tutorial->Child(i));
    }
    PostEvent(EVENT_TYPE::LIGHT_LOADING_INACTIVE);
    co_await engine::Seconds(0.35);
    GetEngine().LoadScene("StartScene");
}

void GameDataManager::LogOut(engine::GameObject*) {
    GetEngine().Quit();
}

}  // namespace volix
