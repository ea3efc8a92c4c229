// Area "Collection": reward claims judged from the player's save (the claim row appended to it,
// the rewards mailed), the collection new marks and the landmark stamp.

#include <algorithm>

#include "GrantPages.h"
#include "SavePages.h"
#include "core/JsonRows.h"
#include "core/RefCollectionRows.h"

namespace volix::localserver {

namespace {

// The values are those of collection_type in the reference rows and in the new-mark request. The
// order of the flag statements in GetCollectionNew depends on them too.
enum CollectionKind { kNormal = 1, kCountry = 2, kTheme = 3, kLandmark = 4, kLevel = 5 };
// Serves both as the number of stages to check and as the number of a city's last stage.
constexpr int kStagesPerCity = 10;

// A character without a row and one at level 0 both count as not made.
bool Made(const std::vector<p_character_info>& characters, int characterId) {
    return std::any_of(characters.begin(), characters.end(), [&](const auto& c) {
        return c._character_id() == characterId && c._character_level() > 0;
    });
}

// Whether the save shows the collection complete; none for a kind this server does not judge.
std::optional<bool> CollectionDone(sqlite3* save, const r_collection_reward& reward) {
    const auto characters = SaveTable<p_character_info>(save, "p_character_info");
    const auto stages = SaveTable<p_stage_info>(save, "p_stage_info");
    if (!characters || !stages) return std::nullopt;
    switch (reward._collection_type()) {
        case kNormal: {
            // Counts made characters of any id; with a need count of 5, the fifth one completes
            // the collection.
            const auto made = std::count_if(characters->begin(), characters->end(),
                                            [](const auto& c) { return c._character_level() > 0; });
            return made >= reward._reward1_need_count();
        }
        case kTheme: {
            // An id of 0 is an unused place and is passed over, so a theme with ids 12, 15, 0 and
            // 0 needs just the two.
            for (int id : {reward._thema_character_id1(), reward._thema_character_id2(),
                           reward._thema_character_id3(), reward._thema_character_id4()})
                if (id != 0 && !Made(*characters, id)) return false;
            return true;
        }
        case kLandmark: {
            // A landmark row names its city; the city's ten stages must all be cleared.
            const int city = reward._thema_character_id1();
            for (int n = 1; n <= kStagesPerCity; ++n) {
                // Stage ids are the city times 100 plus the stage number: city 101 covers 10101 to
                // 10110.
                const int stageId = city * 100 + n;
                const bool cleared = std::any_of(stages->begin(), stages->end(), [&](const auto& s) {
                    return s._stage_id() == stageId && s._clear_time() > 0;
                });
                if (!cleared) return false;
            }
            return true;
        }
        // Country and level collections end here, and the caller turns the empty result into a
        // refusal.
        default:
            return std::nullopt;
    }
}

PageReply CollectionReward(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto collectionId = IdField(request, "collection_id");
    const auto characterId = IdField(request, "character_id", true);
    const auto characterLevel = IdField(request, "character_level", true);
    if (!uid || !collectionId || !characterId || !characterLevel)
        return PageReply::Error(400, "a collection field is missing or bad");
    const auto reward = ReferenceRow<r_collection_reward>(
        request.options, "r_collection_reward",
        [&](const auto& row) { return row._collection_id() == *collectionId; });
    if (!reward) return PageReply::Error(404, "no such collection");
    PageReply reply;
    const PlayerSaves saves(request.options);
    const auto result = saves.Write(*uid, [&](sqlite3* save) {
        const auto player = SavePlayer(save, *uid);
        const auto claims = SaveTable<p_collection_info>(save, "p_collection_info");
        if (!player || !claims) return false;
        const auto done = CollectionDone(save, *reward);
        if (!done) {
            // The refusal is put in reply before returning false, because the callback's bool
            // cannot say why it stopped.
            reply = Refused("this kind of collection is not judged here");
            return false;
        }
        const bool claimed = std::any_of(claims->begin(), claims->end(),
                                         [&](const auto& c) { return c._collection_id() == *collectionId; });
        // An earlier claim outranks the completion test: 2 means already claimed, 1 granted now
        // and 0 not complete yet.
        const int rt = claimed ? 2 : (*done ? 1 : 0);
        reply.body["RT"] = ResultTable(rt);
        // The player row goes out as read, since the rewards travel by mail and do not alter it
        // here.
        reply.body["p_info"] = nlohmann::json::array({RowToJson(*player)});
        reply.body["p_collection_info"] = nlohmann::json::array();
        // For 0 and 2 the callback succeeds with an empty claim list and writes nothing.
        if (rt != 1) return true;
        // Amounts are copied from the reference row into the claim, so the save records what was
        // granted even if the reference data changes later. The character id comes from the
        // request.
        p_collection_info claim;
        claim._player_uid(*uid);
        claim._collection_id(*collectionId);
        claim._collection_type(reward->_collection_type());
        claim._character_id(*characterId);
        claim._reward1_id(reward->_reward1_id());
        claim._reward1_amount(reward->_reward1_amount());
        claim._reward2_id(reward->_reward2_id());
        claim._reward2_amount(reward->_reward2_amount());
        claim._reward3_id(reward->_reward3_id());
        claim._reward3_amount(reward->_reward3_amount());
        claim._rewardedTime(request.now);
        if (InsertRow(save, "p_collection_info", claim)) return false;
        // Mails need a title, so a reward without a name falls back to a plain word.
        const std::string title = reward->_reward_name().empty() ? "collection" : reward->_reward_name();
        // All three rewards are handed to MailReward in order, and the first failure ends the
        // callback with false.
        for (const auto& [id, amount] : {std::pair{reward->_reward1_id(), reward->_reward1_amount()},
                                         std::pair{reward->_reward2_id(), reward->_reward2_amount()},
                                         std::pair{reward->_reward3_id(), reward->_reward3_amount()}})
            if (!MailReward(request.options, save, *uid, id, amount, title, request.now)) return false;
        // Added last, so the client sees the claim only once the mails have been written.
        reply.body["p_collection_info"].push_back(RowToJson(claim));
        return true;
    });
    // A refusal set inside the callback must be returned first, or the general save refusal would
    // replace it.
    if (reply.status != 200) return reply;
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// The kind's flag set to `check` in the save (its row seeded when missing), the five flags back.
PageReply GetCollectionNew(const PageRequest& request) {
    // A column name cannot be bound as an SQL parameter, so there is one whole statement per kind.
    // The order follows CollectionKind, with kind 1 at index 0; a new kind needs its statement in
    // the matching place.
    static constexpr const char* kSetFlag[] = {
        "UPDATE p_collection_newcheck SET normal_new = ?",
        "UPDATE p_collection_newcheck SET country_new = ?",
        "UPDATE p_collection_newcheck SET theme_new = ?",
        "UPDATE p_collection_newcheck SET landmark_new = ?",
        "UPDATE p_collection_newcheck SET level_new = ?",
    };
    const auto uid = IdField(request, "player_uid");
    const auto kind = IdField(request, "collection_type");
    const auto check = IdField(request, "check", true);
    // The upper limit keeps the index kind - 1 inside the five statements; the lower limit has to
    // come from IdField, called here without its zero option. The mark itself may be just 0 or 1.
    if (!uid || !kind || !check || *kind > kLevel || *check > 1)
        return PageReply::Error(400, "a new-mark field is missing or bad");
    PageReply reply;
    const PlayerSaves saves(request.options);
    const auto result = saves.Write(*uid, [&](sqlite3* save) {
        // The insert takes effect only while the table is empty. The update after it has no WHERE
        // clause and needs a row to change, so the two must stay in this order.
        if (!SaveExec(
                save,
                "INSERT INTO p_collection_newcheck(player_uid, normal_new, country_new, theme_new, "
                "landmark_new,"
                " level_new) SELECT ?, 0, 0, 0, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM p_collection_newcheck)",
                {*uid}) ||
            !SaveExec(save, kSetFlag[*kind - 1], {*check}))
            return false;
        // Read back after the update, so the reply holds the stored flags; the empty test guards
        // front().
        const auto rows = SaveTable<p_collection_newcheck>(save, "p_collection_newcheck");
        if (!rows || rows->empty()) return false;
        reply.body["p_collection_newcheck"] = nlohmann::json::array({RowToJson(rows->front())});
        return true;
    });
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// A stamp for a city's tenth stage once the save shows it cleared; the save's stage row takes it.
PageReply GetStamp(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto stageId = IdField(request, "stage_id");
    if (!uid || !stageId) return PageReply::Error(400, "a stamp field is missing or bad");
    // Decided from the number alone, before the save is opened: 10110 leaves 10 and goes on, 10109
    // leaves 9 and is refused.
    if (*stageId % 100 != kStagesPerCity) return Refused("not a city's tenth stage");
    PageReply reply;
    const PlayerSaves saves(request.options);
    const auto result = saves.Write(*uid, [&](sqlite3* save) {
        const auto stages = SaveTable<p_stage_info>(save, "p_stage_info");
        if (!stages) return false;
        // The clear is judged from the save's own row, so a stage without a row counts as not
        // cleared.
        const bool cleared = std::any_of(stages->begin(), stages->end(), [&](const auto& s) {
            return s._stage_id() == *stageId && s._clear_time() > 0;
        });
        if (!cleared) {
            reply = Refused("the stage is not cleared");
            return false;
        }
        // Setting the mark again changes nothing, so a repeated request also answers 1.
        if (!SaveExec(save, "UPDATE p_stage_info SET isClear = 1 WHERE stage_id = ?", {*stageId}))
            return false;
        reply.body["RT"] = ResultTable(1);
        return true;
    });
    // The refusal for an uncleared stage goes out before the general result is looked at.
    if (reply.status != 200) return reply;
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

}  // namespace

void RegisterCollectionPages(PageRegistry& pages) {
    pages.Add("Collection/CollectionReward", CollectionReward);
    pages.Add("Collection/GetCollectionNew", GetCollectionNew);
    pages.Add("Collection/GetStamp", GetStamp);
}

}  // namespace volix::localserver
