// Area "Login": the server login and the profile request. A login always carries the four
// tables the client reads, empty where the player has no rows; a player without a save yet has
// the first stage, the one row a new save starts with.

#include "Accounts.h"
#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "Reference.h"
#include "ServerState.h"
#include "core/FieldConvert.h"
#include "core/JsonRows.h"
#include "core/OwnedCharacter.h"
#include "core/RefCharacterRows.h"
#include "core/RefStageRows.h"

namespace volix::localserver {

namespace {

constexpr int kFirstStageId = 200110101;

// The new player's row of the first stage, not cleared, named as the reference names it (a bare
// row when the reference cannot be read: the client keys on the id alone).
p_stage_info FirstStageRow(const ServerOptions& options, int uid) {
    p_stage_info row;
    row._player_uid(uid);
    row._stage_id(kFirstStageId);
    const auto document = ReferenceDocument(options);
    const auto stages = document ? ReferenceRows<r_stage_info>(*document, "r_stage_info") : nullptr;
    if (stages)
        for (const r_stage_info& stage : *stages)
            if (stage._stage_id() == kFirstStageId) {
                row._stage_name(stage._stage_name());
                row._continent_id(stage._continent_id());
                row._country_id(stage._country_id());
                row._city_id(stage._city_id());
            }
    return row;
}

// A new player's main character: the first grade-1 character, made, in the main slot, so the
// equipped characters always hold a main (none when the reference cannot be read).
std::optional<p_character_info> FirstCharacterRow(const ServerOptions& options, int uid) {
    const auto document = ReferenceDocument(options);
    const auto refs = document ? ReferenceRows<r_character_norm>(*document, "r_character_norm") : nullptr;
    const auto needs = document ? ReferenceRows<r_need_piece>(*document, "r_need_piece") : nullptr;
    if (!refs || !needs) return std::nullopt;
    for (const r_character_norm& ref : *refs) {
        if (ref._character_grade() != 1) continue;
        int need = 0;
        for (const r_need_piece& row : *needs)
            if (row._character_grade() == 1 && row._character_level() == 1) need = row._need_piece();
        p_character_info row = NewOwnedCharacter(ref, uid, 1, 0, need);
        // The first row of the save the local login seeds from this reply.
        row._character_uid(1);
        row._is_select(1);
        return row;
    }
    return std::nullopt;
}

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

// Where the player's save is in the saves folder, the reply's rows are the save's, and the
// connect time the reply carries is stored in it. Without a save the account answers with the
// first stage and a made main character.
bool AnswerFromSave(const PageRequest& request, int uid, nlohmann::json& body, std::string& problem) {
    const PlayerSaves saves(request.options);
    if (!saves.FileOf(uid)) {
        body["p_stage_info"] = nlohmann::json::array({RowToJson(FirstStageRow(request.options, uid))});
        if (auto main = FirstCharacterRow(request.options, uid))
            body["p_character_info"] = nlohmann::json::array({RowToJson(*main)});
        return true;
    }
    const auto result = saves.Write(uid, [&](sqlite3* save) {
        auto player = SavePlayer(save, uid);
        auto stages = SaveRows<p_stage_info>(save, "SELECT * FROM p_stage_info");
        auto characters =
            SaveRows<p_character_info>(save, "SELECT * FROM p_character_info ORDER BY character_uid");
        auto collections = SaveRows<p_collection_info>(save, "SELECT * FROM p_collection_info");
        if (!player || !stages || !characters || !collections) return false;
        player->_connect_time(request.now);
        static constexpr std::string_view kConnect[] = {"connect_time"};
        if (!WriteSavePlayer(save, *player, kConnect)) return false;
        body["p_info"] = nlohmann::json::array({RowToJson(*player)});
        body["p_stage_info"] = RowsToJson(std::span<const p_stage_info>(*stages));
        body["p_character_info"] = RowsToJson(std::span<const p_character_info>(*characters));
        body["p_collection_info"] = RowsToJson(std::span<const p_collection_info>(*collections));
        return true;
    });
    if (!result.ok()) problem = "the player's save failed: " + result.error;
    return result.ok();
}

// 1 with the player's rows; -1 with empty tables when no account answers to the login.
PageReply PlayerLogin(const PageRequest& request) {
    const auto id = request.Field("id");
    const auto device = request.Field("device_id");
    const auto loginId = request.Field("login_id");
    if (!id || !device || !loginId || !request.Field("store_type"))
        return PageReply::Error(400, "a login field is missing");
    PageReply reply;
    std::optional<int> loggedIn;
    const bool ok = request.state.Transaction([&](sqlite3* db) {
        auto account = AccountForLogin(db, *loginId, device->substr(0, 10));
        if (!account) {
            reply.body = PlayerReply(-1, nullptr);
            return true;
        }
        account->player._connect_time(request.now);
        if (!UpdateAccount(db, *account)) return false;
        reply.body = PlayerReply(1, &*account);
        loggedIn = account->uid;
        return true;
    });
    if (!ok) return PageReply::Error(500, "the account store failed");
    std::string problem;
    if (loggedIn && !AnswerFromSave(request, *loggedIn, reply.body, problem))
        return PageReply::Error(500, problem);
    return reply;
}

PageReply GetPlayerData(const PageRequest& request) {
    const auto uidText = request.Field("player_uid");
    int uid = 0;
    if (!uidText || !ParseInt32Text(*uidText, uid)) return PageReply::Error(400, "no player_uid");
    PageReply reply;
    bool found = false;
    const bool ok = request.state.Transaction([&](sqlite3* db) {
        const auto account = AccountByUid(db, uid);
        reply.body = PlayerReply(account ? 1 : -1, account ? &*account : nullptr);
        found = account.has_value();
        return true;
    });
    if (!ok) return PageReply::Error(500, "the account store failed");
    std::string problem;
    if (found && !AnswerFromSave(request, uid, reply.body, problem)) return PageReply::Error(500, problem);
    return reply;
}

}  // namespace

void RegisterLoginPages(PageRegistry& pages) {
    pages.Add("Login/PlayerLogin", PlayerLogin);
    pages.Add("Login/GetPlayerData", GetPlayerData);
}

}  // namespace volix::localserver
