/*
 * Fetches the server-information record and the server's time through the shared Send path. Each
 * coroutine fills a ServerCall, which stays in its frame until Send has ended, and gives it a
 * retry that starts the same request again through Restart. The server-information reply is stored
 * first and tested by GateNow afterwards, so the caller's callback runs when the gate is open and
 * a popup is asked for otherwise.
 */
#include "core/Define.h"
#include "core/JsonRows.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;

namespace {

// The operator's announcements: a server that has none may leave their keys out.
void ReadAnnouncements(const nlohmann::json& table, std::vector<b_server_info>& rows) {
    // The position in this array picks the key: set[0] takes "system_message1" and set[4] takes
    // "system_message5", so the setters must stay in number order.
    void (b_server_info::*set[])(std::string) = {
        &b_server_info::_system_message1, &b_server_info::_system_message2, &b_server_info::_system_message3,
        &b_server_info::_system_message4, &b_server_info::_system_message5};
    for (std::size_t i = 0; i < rows.size() && i < table.size(); ++i)
        for (std::size_t k = 0; k < std::size(set); ++k) {
            const auto text = table[i].find("system_message" + std::to_string(k + 1));
            if (text != table[i].end() && text->is_string()) (rows[i].*set[k])(text->get<std::string>());
        }
}

}  // namespace

// `only` is captured as a view, so the key names behind it must outlive the call. An empty `only`
// also turns on the reading of the announcements.
ServerCall GameDataManager::ServerInfoCall(std::span<const std::string_view> only,
                                           std::function<void(std::vector<b_server_info>)> apply) {
    ServerCall call;
    call.page = "Init/GetServerInfo";
    call.gated = false;
    call.form = CallForm::None;
    call.replyKind = CallReply::Base64;
    call.parts.push_back(
        {"b_server_info", [apply = std::move(apply), only](const nlohmann::json& table) -> PartResult {
             // An empty table would leave the gates nothing to test: the reply cannot be read.
             if (table.is_array() && table.empty())
                 return RowError{"b_server_info", -1, {}, "no server information row"};
             auto rows = RowsFromJsonArray<b_server_info>(table, "b_server_info", JsonRead::AllKeys, only);
             if (!rows) return rows.error();
             if (only.empty()) ReadAnnouncements(table, rows.value());
             // The rows sit behind a shared pointer, which keeps this function copyable without
             // copying them. They are moved out when applied, so it is good for one run.
             return std::function<void()>([apply, read = std::make_shared<std::vector<b_server_info>>(
                                                      std::move(rows).value())] { apply(std::move(*read)); });
         }});
    return call;
}

void GameDataManager::ServerInfoRequest(std::function<void()> OnServerInfoRequestFinish) {
    StartRoutine(CoServerInfoRequest(std::move(OnServerInfoRequestFinish)));
}

Routine GameDataManager::CoServerInfoRequest(std::function<void()> OnServerInfoRequestFinish) {
    ServerCall call = ServerInfoCall({}, [this](std::vector<b_server_info> rows) {
        // With several rows the last one stays in ServerInfo. The record is stored before
        // SetServer, which takes its state from there.
        for (b_server_info& row : rows) {
            ServerInfo = std::make_shared<b_server_info>(std::move(row));
            Define::Ins().SetServer(ServerInfo->_client_state());
        }
    });
    // The callback is copied here because a pending retry outlives this frame; `done` can hold a
    // reference, since Send runs it while this frame still waits.
    call.retry = [this, OnServerInfoRequestFinish] {
        StartRoutine(ReServerInfoRequest(OnServerInfoRequestFinish));
    };
    call.done = [this, &OnServerInfoRequestFinish] {
        // ServerInfo is set by now: the parts are applied before `done`, and an empty table has
        // already failed the read.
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
    // Must come before Send, which builds the address from serverPath.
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
    // The layout is TopLevel, so this value may be a plain member instead of an array of rows. It
    // is read into a local, and serverTime changes when the reply is applied.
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
