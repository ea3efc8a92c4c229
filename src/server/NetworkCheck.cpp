#include "core/Define.h"
#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/Common.h"

namespace volix {

using engine::Routine;

namespace {

// The refresh takes the state and the maintenance window; the title's own request fills the rest.
constexpr std::string_view kRefreshedKeys[] = {"client_key", "client_state", "maintenance_start_time",
                                               "maintenance_finish_time"};
constexpr const char* kTitleScene = "StartScene";

}  // namespace

Routine GameDataManager::GetNetworkState(engine::Handle<Common> common) {
    if (GetEngine().ActiveScene() == kTitleScene) {
        if (common) common->isConnectNetwork = true;
        co_return;
    }
    ServerCall call = ServerInfoCall(kRefreshedKeys, [this](std::vector<b_server_info> rows) {
        const b_server_info& fresh = rows.back();
        if (!ServerInfo) {
            ServerInfo = std::make_shared<b_server_info>(fresh);
            return;
        }
        // The reply was read for these four only: the rest (the announcements, the server's
        // address) stays as the title's full request left it.
        ServerInfo->_client_key(fresh._client_key());
        ServerInfo->_client_state(fresh._client_state());
        ServerInfo->_maintenance_start_time(fresh._maintenance_start_time());
        ServerInfo->_maintenance_finish_time(fresh._maintenance_finish_time());
    });
    co_await Send(call);
    if (!common) co_return;
    // A reply that cannot be read still came from the server: online, the earlier state kept.
    common->isConnectNetwork = call.status != CallStatus::TransferFailed;
    if (call.status == CallStatus::BadReply) engine::LogError("network check: " + call.failure);
}

Routine GameDataManager::VerifyNetworkStateAndServerState(engine::Handle<Common> common) {
    co_await GetNetworkState(common);
    // Without a popup service the popup we asked for counts as shown, so an offline check ends.
    bool asked = false;
    while (common && !common->isConnectNetwork) {
        const bool popupShown = popups ? popups->IsPopupShown() : asked;
        if (popupShown) {
            EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_INACTIVE, common.Get());
            break;
        }
        Popups().displayPopupMessage(Message::Ins().NETWORK_NOT_AVAILABLE, nullptr);
        asked = true;
        co_await GetNetworkState(common);
        co_await engine::Seconds(1.0);
    }
    co_await engine::NextFrame();
}

engine::RoutineHandle GameDataManager::StartNetworkCheck() {
    Common& common = Common::Ins();
    return common.StartRoutine(VerifyNetworkStateAndServerState(common));
}

Routine GameDataManager::CheckNetworkState(std::function<void(int)> OnCheckNetworkFinish) {
    const engine::RoutineHandle check = StartNetworkCheck();
    co_await check;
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
    switch (GateNow(true)) {
        case ServerGate::Open:
            break;
        case ServerGate::Maintenance:
            Popups().displayPopupMessage(Message::Ins().IS_MAINTENANCING, [this] { ReturnStartScene(); });
            close();
            break;
        case ServerGate::NewVersion:
            Popups().displayPopupMessage(Message::Ins().NEW_VERSION_EXISTS, [this] { OpenStorePage(); });
            close();
            break;
    }
}

}  // namespace volix
