/*
 * Asks the server for another player's profile and gives it to the caller's action. ReadProfile
 * checks the reply and builds one record from two tables, the call's part stores that record in a
 * local of the routine, and `done` hands it over. A reply without a profile row is a success that
 * delivers no value, while a missing table or unreadable row is an error.
 */
#include "core/JsonRows.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;
using platform::FormFields;

namespace {

// The profile of "User_Info"[0] with its character of "p_character_info"[0]; none when the
// server sent no profile row (no such player).
RowResult<std::optional<o_user_info>> ReadProfile(const nlohmann::json& reply) {
    const auto info = reply.find("User_Info");
    if (info == reply.end() || !info->is_array()) return RowError{"User_Info", -1, {}, "missing table"};
    // Checked before the character table, so a reply for an unknown player need not carry a
    // character.
    if (info->empty()) return std::optional<o_user_info>();
    auto profile = RowFromJson<o_user_info>(info->front());
    if (!profile) {
        // RowFromJson is given a single object, so the table name and row number are filled in
        // here to make the error traceable to the reply.
        RowError error = profile.error();
        error.table = "User_Info";
        error.row = 0;
        return error;
    }
    const auto characters = reply.find("p_character_info");
    if (characters == reply.end() || !characters->is_array() || characters->empty())
        return RowError{"p_character_info", 0, {}, "no row"};
    static constexpr std::string_view kKeys[] = {
        "character_id",      "character_level",   "character_name",
        "character_grade",   "character_option1", "character_option2",
        "character_option3", "character_option4", "character_option5"};
    auto character = RowFromJson<p_character_info>(characters->front(), JsonRead::AllKeys, kKeys);
    if (!character) {
        RowError error = character.error();
        error.table = "p_character_info";
        error.row = 0;
        return error;
    }
    profile.value().select_character = std::move(character).value();
    return std::optional<o_user_info>(std::move(profile).value());
}

}  // namespace

void GameDataManager::GetUserInfo(int oppUid, int type,
                                  std::function<void(std::optional<o_user_info>)> FinishAction) {
    StartRoutine(CoGetUserInfo(oppUid, type, std::move(FinishAction)));
}

Routine GameDataManager::CoGetUserInfo(int oppUid, int type,
                                       std::function<void(std::optional<o_user_info>)> FinishAction) {
    ServerCall call;
    call.page = "Ranking/GetOtherPlayerInfo";
    // The player_uid sent is the other player's: oppUid 42 with type 1 sends "42" and "1".
    call.fields = [oppUid, type] {
        return FormFields{{"player_uid", std::to_string(oppUid)}, {"type", std::to_string(type)}};
    };
    // The part and `done` refer to this local. It lives in the routine's frame, which stays alive
    // while Send is awaited.
    std::optional<o_user_info> profile;
    call.parts = {{"", [&profile](const nlohmann::json& reply) -> PartResult {
                       auto read = ReadProfile(reply);
                       if (!read) return read.error();
                       // Reading only parses. The profile changes when the returned function is
                       // applied, so a failed read leaves it unset.
                       return std::function<void()>(
                           [&profile, read = std::move(read).value()] { profile = read; });
                   }}};
    call.done = [&] {
        if (FinishAction) FinishAction(std::move(profile));
    };
    // Captures copies, so a retry does not depend on this routine's frame.
    call.retry = [this, oppUid, type, FinishAction] {
        StartRoutine(ReGetUserInfo(oppUid, type, FinishAction));
    };
    co_await Send(call);
}

Routine GameDataManager::ReGetUserInfo(int oppUid, int type,
                                       std::function<void(std::optional<o_user_info>)> FinishAction) {
    // Restart gets a function that makes the routine, so a fresh request is built when it is
    // called.
    return Restart([this, oppUid, type, FinishAction] { return CoGetUserInfo(oppUid, type, FinishAction); });
}

}  // namespace volix
