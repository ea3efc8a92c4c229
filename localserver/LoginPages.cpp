// Area "Login": the server login and the profile request. A login always carries the four
// tables the client reads, empty where the player has no rows.

#include "Accounts.h"
#include "PageRegistry.h"
#include "ServerState.h"
#include "core/FieldConvert.h"
#include "core/JsonRows.h"

namespace volix::localserver {

namespace {

nlohmann::json PlayerReply(int rt, const Account* account) {
    nlohmann::json body;
    body["RT"] = nlohmann::json::array({nlohmann::json{{"rt", rt}}});
    body["p_info"] = nlohmann::json::array();
    if (account) body["p_info"].push_back(RowToJson(account->player));
    body["p_stage_info"] = nlohmann::json::array();
    body["p_character_info"] = nlohmann::json::array();
    body["p_collection_info"] = nlohmann::json::array();
    return body;
}

// 1 with the player's rows; -1 with empty tables when no account answers to the login.
PageReply PlayerLogin(const PageRequest& request) {
    const auto id = request.Field("id");
    const auto device = request.Field("device_id");
    const auto loginId = request.Field("login_id");
    if (!id || !device || !loginId || !request.Field("store_type"))
        return PageReply::Error(400, "a login field is missing");
    PageReply reply;
    const bool ok = request.state.Transaction([&](sqlite3* db) {
        auto account = AccountForLogin(db, *loginId, device->substr(0, 10));
        if (!account) {
            reply.body = PlayerReply(-1, nullptr);
            return true;
        }
        account->player._connect_time(request.now);
        if (!UpdateAccount(db, *account)) return false;
        reply.body = PlayerReply(1, &*account);
        return true;
    });
    if (!ok) return PageReply::Error(500, "the account store failed");
    return reply;
}

PageReply GetPlayerData(const PageRequest& request) {
    const auto uidText = request.Field("player_uid");
    int uid = 0;
    if (!uidText || !ParseInt32Text(*uidText, uid)) return PageReply::Error(400, "no player_uid");
    PageReply reply;
    const bool ok = request.state.Transaction([&](sqlite3* db) {
        const auto account = AccountByUid(db, uid);
        reply.body = PlayerReply(account ? 1 : -1, account ? &*account : nullptr);
        return true;
    });
    if (!ok) return PageReply::Error(500, "the account store failed");
    return reply;
}

}  // namespace

void RegisterLoginPages(PageRegistry& pages) {
    pages.Add("Login/PlayerLogin", PlayerLogin);
    pages.Add("Login/GetPlayerData", GetPlayerData);
}

}  // namespace volix::localserver
