#include "core/Define.h"
#include "core/JsonRows.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;

RowResult<std::vector<b_server_info>> ParseServerInfoReply(std::string_view body) {
    const CipherResult text = cipher::Base64Decode(body);
    if (!text)
        return RowError{"b_server_info", -1, {}, std::string("body is not Base64: ") + ToString(text.error)};
    const nlohmann::json document = nlohmann::json::parse(text.text, nullptr, false);
    if (document.is_discarded()) return RowError{"b_server_info", -1, {}, "body is not JSON"};
    return RowsFromJsonTable<b_server_info>(document, "b_server_info");
}

void GameDataManager::ServerInfoRequest(std::function<void()> OnServerInfoRequestFinish) {
    StartRoutine(CoServerInfoRequest(std::move(OnServerInfoRequestFinish)));
}

Routine GameDataManager::CoServerInfoRequest(std::function<void()> OnServerInfoRequestFinish) {
    ServerCall call;
    call.page = "Init/GetServerInfo";
    call.retry = [this, OnServerInfoRequestFinish] {
        StartRoutine(ReServerInfoRequest(OnServerInfoRequestFinish));
    };
    // Both server selections use the one game-server address of the settings.
    Define& define = Define::Ins();
    define.serverPath = define.GameServerUrl();
    call.url = define.serverPath + "page/" + call.page + ".aspx";
    auto request = platform::WebRequest::Get(call.url);
    co_await request;
    if (!request.Ok()) {
        Failed(call, request.Error());
        co_return;
    }
    auto rows = ParseServerInfoReply(request.Text());
    if (!rows) {
        Failed(call, rows.error().ToString());
        co_return;
    }
    // An empty table would leave the launch gate nothing to test: count it as a failed transfer.
    if (rows.value().empty()) {
        Failed(call, "no server information row");
        co_return;
    }
    for (b_server_info& row : rows.value()) {
        ServerInfo = std::make_shared<b_server_info>(std::move(row));
        Define::Ins().SetServer(ServerInfo->_client_state());
    }
    call.status = CallStatus::Replied;

    if (IsUnderMaintenance(*ServerInfo)) {
        if (!IsDeviceAllowed(DevicePrefixNow(), Define::Ins().enableDeviceID)) {
            Popups().DisplayMaintenancePopupMessage(Message::Ins().IS_MAINTENANCING, nullptr);
            co_return;
        }
    } else if (!IsSameVersion(ServerInfo->_client_key(), ClientVersion())) {
        Popups().displayPopupMessage(Message::Ins().NEW_VERSION_EXISTS, [this] { OpenStorePage(); });
        co_return;
    }
    if (OnServerInfoRequestFinish) OnServerInfoRequestFinish();
}

Routine GameDataManager::ReServerInfoRequest(std::function<void()> OnServerInfoRequestFinish) {
    return Restart(
        [this, OnServerInfoRequestFinish] { return CoServerInfoRequest(OnServerInfoRequestFinish); });
}

void GameDataManager::GetServerTime() {
    StartRoutine(CoGetServerTime());
}

Routine GameDataManager::CoGetServerTime() {
    ServerCall call;
    call.page = "Carrier/GetServerTime";
    call.gated = false;
    call.retry = [this] { StartRoutine(ReGetServerTime()); };
    co_await Send(call);
    if (!call.Replied()) co_return;
    const auto value = call.reply.find("server_time");
    DateTime time;
    if (value == call.reply.end() || json_rows_detail::Read(*value, time) != nullptr) {
        Failed(call, "reply has no readable server_time");
        co_return;
    }
    serverTime = time;
}

Routine GameDataManager::ReGetServerTime() {
    return Restart([this] { return CoGetServerTime(); });
}

}  // namespace volix
