// Area "Character": the slot choice and making or levelling a character from its pieces, both
// on the save's characters.

#include <algorithm>
#include <set>

#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "Reference.h"
#include "SavePages.h"
#include "SaveReplies.h"
#include "core/JsonRows.h"
#include "core/RefCharacterRows.h"

namespace volix::localserver {

namespace {

// The make-and-level cap of a character.
constexpr int kLevelCap = 15;

// The main slot takes a made character of the save, each sub slot one or 0 (empty); no
// character fills two slots. Anything else is refused with an error status, so the client
// keeps its slots.
PageReply CharacterSelect(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto main = IdField(request, "main_character_uid");
    const auto sub1 = IdField(request, "sub1_character_uid", true);
    const auto sub2 = IdField(request, "sub2_character_uid", true);
    if (!uid || !main || !sub1 || !sub2) return PageReply::Error(400, "a slot field is missing or bad");
    // The set starts with the main character, and a failed insert reveals a repeat. Zeros are left
    // out, so both sub slots may be empty at once. Main 7 with sub slots 0 and 7 is refused.
    std::set<int> named{*main};
    if ((*sub1 != 0 && !named.insert(*sub1).second) || (*sub2 != 0 && !named.insert(*sub2).second))
        return PageReply::Error(409, "a character is named for two slots");
    // Tells a bad choice apart from a save that could not be read or written, as the callback
    // returns false for both.
    bool refused = false;
    const auto result = PlayerSaves(request.options).Write(*uid, [&](sqlite3* save) {
        auto characters = SaveRows<p_character_info>(save, "SELECT * FROM p_character_info");
        if (!characters) return false;
        // Every named character is checked before the update, so one bad slot leaves all three as
        // they were. A row at level 0 exists but is not made, and so does not pass.
        for (int chosen : named) {
            const bool made =
                std::any_of(characters->begin(), characters->end(), [&](const p_character_info& row) {
                    return row._character_uid() == chosen && row._character_level() > 0;
                });
            if (!made) return !(refused = true);
        }
        // Without a WHERE clause the statement rewrites all rows, which sets the new choice and
        // clears the old one in a single step. Each comparison yields 1 or 0: for slots 7, 9 and
        // 0, row 7 gets 1, 0, 0, row 9 gets 0, 1, 0, and the others get zeros. The values must
        // stay in the order main, sub1, sub2.
        return SaveExec(save,
                        "UPDATE p_character_info SET is_select = (character_uid = ?),"
                        " is_select_sub1 = (character_uid = ?), is_select_sub2 = (character_uid = ?)",
                        {*main, *sub1, *sub2});
    });
    if (refused) return PageReply::Error(409, "a slot names no made character of the save");
    if (!result.ok()) return SaveRefusal(result);
    return PageReply{};
}

// 1 made or levelled, 0 too few pieces, -1 short of gold, 2 at the level cap. Every reply
// carries the wallet, the character's row, the production slots and the event missions.
PageReply CharacterPieceAssemble(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto pieceId = IdField(request, "piece_id");
    if (!uid || !pieceId) return PageReply::Error(400, "a field is missing or bad");
    const auto document = ReferenceDocument(request.options);
    // A missing document and a missing table both end as null, so one test below covers them.
    const auto costs = document ? ReferenceRows<r_need_piece>(*document, "r_need_piece") : nullptr;
    const auto buffs = document ? ReferenceRows<r_buff>(*document, "r_buff") : nullptr;
    if (!costs || !buffs) return PageReply::Error(500, "the reference data cannot be read");
    PageReply reply;
    bool unknown = false;
    const auto result =
        PlayerSaves(request.options)
            .Write(
                *uid,
                [&](sqlite3* save) {
                    auto player = SavePlayer(save, *uid);
                    // The character is looked up by its piece, not by its own uid, because the
                    // request names the piece.
                    auto character =
                        SaveRow<p_character_info>(save, "SELECT * FROM p_character_info WHERE piece_id = ?",
                                                  {static_cast<long long>(*pieceId)});
                    if (!player) return false;
                    if (!character) return !(unknown = true);
                    // Making and levelling share one path: an unmade character is at level 0, so
                    // making it is the step to level 1.
                    const int next = character->_character_level() + 1;
                    // A cost row is keyed by grade and by the level being reached, not the level
                    // held.
                    const auto cost =
                        std::find_if(costs->begin(), costs->end(), [&](const r_need_piece& row) {
                            return row._character_grade() == character->_character_grade() &&
                                   row._character_level() == next;
                        });
                    // The tests run in a fixed order, so a player short of both pieces and gold
                    // gets 0, not -1. The end test must come first, because the later ones read
                    // through the cost iterator. A level 14 character may still go to 15; at 15
                    // the next level is 16 and the answer is 2.
                    int rt = 1;
                    if (next > kLevelCap || cost == costs->end())
                        rt = 2;
                    else if (character->_piece_count() < cost->_need_piece())
                        rt = 0;
                    else if (player->_gold() < cost->_currency_amount())
                        rt = -1;
                    if (rt == 1) {
                        // Surplus pieces are kept: 30 held at a cost of 20 leaves 10.
                        character->_piece_count(character->_piece_count() - cost->_need_piece());
                        character->_character_level(next);
                        // The row's need_piece holds the price of the level after the one just
                        // reached, so it must be looked up again now. It becomes 0 when the table
                        // has no such level.
                        const auto after =
                            std::find_if(costs->begin(), costs->end(), [&](const r_need_piece& row) {
                                return row._character_grade() == character->_character_grade() &&
                                       row._character_level() == next + 1;
                            });
                        character->_need_piece(after == costs->end() ? 0 : after->_need_piece());
                        player->_gold(player->_gold() - cost->_currency_amount());
                        // Limits the player update to the gold column, the one player value
                        // changed here.
                        constexpr std::string_view kGold[] = {"gold"};
                        // The payment and the new level are written in the same callback, and a
                        // failure of either ends it with false.
                        if (!WriteSavePlayer(save, *player, kGold) ||
                            !SaveExec(save,
                                      "UPDATE p_character_info SET piece_count = ?, character_level = ?, "
                                      "need_piece = ?"
                                      " WHERE character_uid = ?",
                                      {character->_piece_count(), character->_character_level(),
                                       character->_need_piece(), character->_character_uid()}))
                            return false;
                    }
                    // Read after the update, so that a production unlocked by this very step can
                    // already appear in the reply.
                    auto slots = ProductionSlots(save, *uid, *buffs, request.now);
                    auto missions =
                        SaveRows<p_event_mission>(save, "SELECT * FROM p_event_mission ORDER BY rowid");
                    if (!slots || !missions) return false;
                    // The rows in memory already carry the new gold, pieces and level. For the
                    // other results they are sent unchanged, which is why all four outcomes share
                    // this part.
                    reply.body["p_info"] = nlohmann::json::array({RowToJson(*player)});
                    reply.body["p_character_info"] = nlohmann::json::array({RowToJson(*character)});
                    reply.body["p_buff_item"] = std::move(*slots);
                    reply.body["p_event_mission"] = RowsToJson(std::span<const p_event_mission>(*missions));
                    reply.body["RT"] = ResultTable(rt);
                    return true;
                },
                true);
    // A piece without a character is reported as 404 here, ahead of the general refusal that the
    // same false return would lead to.
    if (unknown) return PageReply::Error(404, "the save holds no character of that piece");
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

}  // namespace

void RegisterCharacterSlotPages(PageRegistry& pages) {
    pages.Add("Character/CharacterSelect", CharacterSelect);
    pages.Add("Character/CharacterPieceAssemble", CharacterPieceAssemble);
}

}  // namespace volix::localserver
