#include "core/Define.h"
#include "core/JsonRows.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;

ServerCall GameDataManager::ServerInfoCall(std::span<const std::string_view> only,
                                           std::function<void(std::vector<b_server_info>)> apply) {
    ServerCall call;
    call.page = "Init/GetServerInfo";
    call.gated = false;
    call.form = CallForm::None;
    call.replyKind = CallReply::Base64;
    ReplyPart rows = TableRows<b_server_info>("b_server_info", std::move(apply), only);
    // An empty table would leave the gates nothing to test: the reply cannot be read.
    call.parts.push_back(
        {rows.name, [read = std::move(rows.read)](const nlohmann::json& table) -> PartResult {
             if (table.empty()) return RowError{"b_server_info", -1, {}, "no server information row"};
             return read(table);
         }});
    return call;
}

void GameDataManager::ServerInfoRequest(std::function<void()> OnServerInfoRequestFinish) {
    StartRoutine(CoServerInfoRequest(std::move(OnServerInfoRequestFinish)));
}

Routine GameDataManager::CoServerInfoRequest(std::function<void()> OnServerInfoRequestFinish) {
    ServerCall call = ServerInfoCall({}, [this](std::vector<b_server_info> rows) {
        for (b_server_info& row : rows) {
            ServerInfo = std::make_shared<b_server_info>(std::move(row));
            Define::Ins().SetServer(ServerInfo->_client_state());
        }
    });
    call.retry = [this, OnServerInfoRequestFinish] {
        StartRoutine(ReServerInfoRequest(OnServerInfoRequestFinish));
    };
    call.done = [this, &OnServerInfoRequestFinish] {
        switch (GateNow(false)) {
            case ServerGate::Open:
                if (OnServerInfoRequestFinish) OnServerInfoRequestFinish();
                break;
            case ServerGate::Maintenance:
                Popups().DisplayMaintenancePopupMessage(Message::Ins().IS_MAINTENANCING, nullptr);
                break;
            case ServerGate::NewVersion:
                Popups().displayPopupMessage(Message::Ins().NEW_VERSION_EXISTS, [this] { OpenStorePage(); });
                break;
        }
    };
    // Both server selections use the one game-server address of the settings.
    Define& define = Define::Ins();
    define.serverPath = define.GameServerUrl();
    co_await Send(call);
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
    call.layout = ReplyLayout::TopLevel;
    call.parts.push_back({"server_time", [this](const nlohmann::json& value) -> PartResult {
                              DateTime time;
                              if (json_rows_detail::Read(value, time) != nullptr)
                                  return RowError{{}, -1, "server_time", "not a date-time"};
                              return std::function<void()>([this, time] { serverTime = time; });
                          }});
    call.retry = [this] { StartRoutine(ReGetServerTime()); };
    co_await Send(call);
}

Routine GameDataManager::ReGetServerTime() {
    return Restart([this] { return CoGetServerTime(); });
}

}  // namespace volix
