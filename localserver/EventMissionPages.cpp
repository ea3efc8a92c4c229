// Area "Mission": the daily missions' reward claim and reload, and the event missions' claim,
// all from the player's save.

#include <algorithm>

#include "GrantPages.h"
#include "Grants.h"
#include "SavePages.h"
#include "core/JsonRows.h"
#include "core/PlayerRecord.h"
#include "core/RefEventRows.h"

namespace volix::localserver {

namespace {

// The mission whose progress counts claimed daily missions. MissionReward raises its
// current_amount by one per claim, and never from 5 upwards.
constexpr int kMissionsClaimedMission = 6401010;
constexpr int kMissionsClaimedMost = 5;
constexpr std::string_view kMissionWallet[] = {"gold", "gem", "star", "v_point"};

// The daily-mission reward goes straight into the wallet the reply carries (a mail when over its
// cap); any other reward is mailed.
bool InWallet(int rewardId) {
    // Compares by column name, so a reward whose column is not one of the four wallet names goes
    // by mail even if the player record holds it.
    const std::string_view column = PlayerInfoColumnForReward(rewardId);
    return std::find(std::begin(kMissionWallet), std::end(kMissionWallet), column) !=
           std::end(kMissionWallet);
}

// Takes the reward and its text from the reference row, but judges the claim by the save's own
// progress row. The claim mark, the count and the reward are written in one saves.Write callback,
// which returns false as soon as a step fails.
PageReply MissionReward(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto missionId = IdField(request, "mission_id");
    if (!uid || !missionId) return PageReply::Error(400, "a mission field is missing or bad");
    const auto mission = ReferenceRow<r_mission>(
        request.options, "r_mission", [&](const r_mission& row) { return row._mission_id() == *missionId; });
    if (!mission) return PageReply::Error(404, "no such mission");
    // SaveGrant needs these tables. They are read before the save is opened for writing, so
    // unreadable reference data ends the request with nothing marked.
    const auto reference = ReferenceDocument(request.options);
    const auto refs = reference ? GrantRefs::From(*reference) : std::nullopt;
    if (!refs) return PageReply::Error(500, "the reference data cannot be read");
    PageReply reply;
    const PlayerSaves saves(request.options);
    const auto result = saves.Write(*uid, [&](sqlite3* save) {
        auto player = SavePlayer(save, *uid);
        const auto missions = SaveTable<p_mission_progress>(save, "p_mission_progress");
        if (!player || !missions) return false;
        const auto row = std::find_if(missions->begin(), missions->end(),
                                      [&](const auto& m) { return m._mission_id() == *missionId; });
        if (row == missions->end()) {
            reply = PageReply::Error(404, "the save holds no such mission");
            return false;
        }
        // Tested before the amounts, so a repeated claim is answered as already done whatever its
        // progress says.
        if (row->_isRewarded() != 0) {
            reply = AlreadyDone("the mission was rewarded");
            return false;
        }
        // Reaching the condition is enough: 3 of 3 passes, 2 of 3 is refused.
        if (row->_current_amount() < row->_condition_amount()) {
            reply = Refused("the mission is not done");
            return false;
        }
        // Exactly what the client marks in memory: the claim, and the claimed-missions count.
        if (!SaveExec(save, "UPDATE p_mission_progress SET isRewarded = 1 WHERE mission_id = ?",
                      {*missionId}) ||
            !SaveExec(save,
                      "UPDATE p_mission_progress SET current_amount = current_amount + 1"
                      " WHERE mission_id = ? AND current_amount < ?",
                      {kMissionsClaimedMission, kMissionsClaimedMost}))
            return false;
        // The grant works on the player record in memory, so WriteSavePlayer must follow to store
        // the wallet columns. The mail branch leaves that record as it was loaded.
        if (InWallet(mission->_reward_id())) {
            SaveGrant grant(save, *player, *refs, request.now);
            if (!grant.Give(mission->_reward_id(), mission->_reward_amount(), OverCap::Mail,
                            mission->_mission_text()) ||
                !WriteSavePlayer(save, *player, kMissionWallet))
                return false;
        } else if (!MailReward(request.options, save, *uid, mission->_reward_id(), mission->_reward_amount(),
                               mission->_mission_text(), request.now)) {
            return false;
        }
        // Built after the grant, so the client receives the new balances; for a mailed reward it
        // is the record as read.
        reply.body["p_info"] = nlohmann::json::array({RowToJson(*player)});
        return true;
    });
    // The callback's own refusal is looked at first because it names the exact reason; SaveRefusal
    // covers a failure that set no such reply.
    if (reply.status != 200) return reply;
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// A claim that is early or repeated is a normal reply here: RT tells the outcome and the event
// mission rows come along. Only a missing mission or a failed read or write ends in an error.
PageReply EventMissionReward(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto missionId = IdField(request, "mission_id");
    if (!uid || !missionId) return PageReply::Error(400, "a mission field is missing or bad");
    const auto mission = ReferenceRow<r_event_mission>(
        request.options, "r_event_mission", [&](const auto& row) { return row._mission_id() == *missionId; });
    if (!mission) return PageReply::Error(404, "no such event mission");
    PageReply reply;
    const PlayerSaves saves(request.options);
    const auto result = saves.Write(*uid, [&](sqlite3* save) {
        const auto missions = SaveTable<p_event_mission>(save, "p_event_mission");
        if (!missions) return false;
        const auto row = std::find_if(missions->begin(), missions->end(),
                                      [&](const auto& m) { return m._mission_id() == *missionId; });
        if (row == missions->end()) {
            reply = PageReply::Error(404, "the save holds no such event mission");
            return false;
        }
        // RT is 1 for a claim made now, 2 for one already rewarded and 0 for one not done. An
        // amount of 4 against a condition of 5 gives 0, unless the row is already rewarded, which
        // gives 2.
        int rt = 1;
        if (row->_isRewarded() != 0)
            rt = 2;
        else if (row->_current_amount() < row->_condition_amount())
            rt = 0;
        if (rt == 1) {
            const std::string when = request.now.ToString();
            sqlite3_stmt* statement = nullptr;
            // The chain stops at the first failing SQLite call, and ok then also keeps the mails
            // below from being sent.
            bool ok = sqlite3_prepare_v2(save,
                                         "UPDATE p_event_mission SET isRewarded = 1, rewardedTime = ?"
                                         " WHERE mission_id = ?",
                                         -1, &statement, nullptr) == SQLITE_OK &&
                      sqlite3_bind_text(statement, 1, when.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                      sqlite3_bind_int(statement, 2, *missionId) == SQLITE_OK &&
                      sqlite3_step(statement) == SQLITE_DONE;
            // Runs on success and failure alike; finalizing a null statement is harmless, so a
            // failed prepare needs no separate path.
            sqlite3_finalize(statement);
            const std::string title = mission->_mission_name();
            // Up to three mails under the mission's name. An empty reward slot counts as success
            // in MailReward, so a mission with one reward passes the whole chain.
            ok = ok &&
                 MailReward(request.options, save, *uid, mission->_reward1_id(), mission->_reward1_amount(),
                            title, request.now) &&
                 MailReward(request.options, save, *uid, mission->_reward2_id(), mission->_reward2_amount(),
                            title, request.now) &&
                 MailReward(request.options, save, *uid, mission->_reward3_id(), mission->_reward3_amount(),
                            title, request.now);
            if (!ok) return false;
        }
        // Read again after the update, since the rows loaded above still hold the old isRewarded
        // and rewardedTime.
        const auto after = SaveTable<p_event_mission>(save, "p_event_mission");
        if (!after) return false;
        reply.body["RT"] = ResultTable(rt);
        reply.body["p_event_mission"] = RowsToJson(std::span<const p_event_mission>(*after));
        return true;
    });
    if (reply.status != 200) return reply;
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// Changes nothing, so it uses saves.Read and returns the progress table as stored.
PageReply GetMissionProgress(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    PageReply reply;
    const PlayerSaves saves(request.options);
    const auto result = saves.Read(*uid, [&](sqlite3* save) {
        const auto missions = SaveTable<p_mission_progress>(save, "p_mission_progress");
        if (!missions) return false;
        reply.body["p_mission_progress"] = RowsToJson(std::span<const p_mission_progress>(*missions));
        return true;
    });
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

}  // namespace

// Each path is bound to its handler here; a new handler in this area needs its own line.
void RegisterMissionPages(PageRegistry& pages) {
    pages.Add("Mission/MissionReward", MissionReward);
    pages.Add("Mission/EventMissionReward", EventMissionReward);
    pages.Add("Mission/GetMissionProgress", GetMissionProgress);
}

}  // namespace volix::localserver
