// Area "Character": the save's characters and the option-item productions they unlock. A
// production's clock is the server's own record (attached to the save's commit); what it makes
// arrives in the save as a mail.

#include <algorithm>
#include <cstdint>

#include "GrantPages.h"
#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "Reference.h"
#include "SavePages.h"
#include "SaveReplies.h"
#include "core/JsonRows.h"
#include "core/RefCharacterRows.h"

namespace volix::localserver {

namespace {

PageReply GetCharacterInfo(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    PageReply reply;
    const auto result = PlayerSaves(request.options).Read(*uid, [&](sqlite3* save) {
        // There is no filter on level, so characters not yet made (level 0) are sent too.
        auto rows = SaveRows<p_character_info>(save, "SELECT * FROM p_character_info ORDER BY character_uid");
        if (!rows) return false;
        reply.body["p_character_info"] = RowsToJson(std::span<const p_character_info>(*rows));
        return true;
    });
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// The player's production slots; buff_id -1 lists them and claims nothing, 0 claims every
// finished one, another id that slot. A claim mails the product and starts the slot again.
PageReply ProduceCharacterOptionItem(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto listed = request.Field("buff_id");
    // The list-only value -1 is matched as text before IdField sees the field; other values must
    // pass IdField, here with zero allowed.
    const auto claim = listed && *listed == "-1" ? std::optional<int>(-1) : IdField(request, "buff_id", true);
    if (!uid || !claim) return PageReply::Error(400, "no player_uid or buff_id");
    const auto document = ReferenceDocument(request.options);
    const auto buffs = document ? ReferenceRows<r_buff>(*document, "r_buff") : nullptr;
    if (!buffs) return PageReply::Error(500, "the reference data cannot be read");
    PageReply reply;
    // The callback can only return a bool, so this flag carries the reason for the 409 out of it.
    bool unknownSlot = false;
    // Even a plain listing goes through Write, because the loop stores a start time for the slots
    // it lists.
    const auto result =
        PlayerSaves(request.options)
            .Write(
                *uid,
                [&](sqlite3* save) {
                    const auto productions = Productions(save, *uid, *buffs);
                    if (!productions) return false;
                    if (*claim > 0 && std::none_of(productions->begin(), productions->end(),
                                                   [&](const Production& production) {
                                                       return production.buff->_buff_id() == *claim;
                                                   }))
                        return !(unknownSlot = true);
                    nlohmann::json slots = nlohmann::json::array();
                    for (const Production& production : *productions) {
                        // A production without a product is neither stored nor listed.
                        if (!production.product) continue;
                        const int buffId = production.buff->_buff_id();
                        // A slot with no recorded start begins now. It cannot be claimed in the
                        // same request, since the claim test requires a recorded start.
                        DateTime start = production.started.value_or(request.now);
                        // The buff value is a length in whole hours. Widening it to 64 bits first
                        // keeps the multiplication by 3600 from overflowing an int.
                        const auto hours = static_cast<std::int64_t>(production.buff->_buff_value());
                        // The end time itself counts as finished: a 4-hour slot started at 08:00
                        // can be claimed from 12:00 on. Claiming a slot that is still running is
                        // no error; it is listed with its old start.
                        if (production.started && (*claim == 0 || *claim == buffId) &&
                            request.now >= start.AddSeconds(hours * 3600)) {
                            if (!AddSaveMail(
                                    save, NewMail(*uid, production.product->first, production.product->second,
                                                  ItemNameOf(request.options, production.product->first,
                                                             production.buff->_buff_name()),
                                                  production.buff->_buff_name(), request.now)))
                                return false;
                            // The clock restarts from the claim, not from the moment the product
                            // was finished. A 4-hour slot started at 08:00 and claimed at 15:00
                            // mails one product and runs until 19:00, so waiting longer earns
                            // nothing extra.
                            start = request.now;
                        }
                        // Stores the start whether it is new, kept or restarted; this is how a
                        // first listing sets a clock going. The statement names the state schema,
                        // so the server's file must be attached to this connection.
                        sqlite3_stmt* statement = nullptr;
                        const bool stored =
                            sqlite3_prepare_v2(save,
                                               "INSERT OR REPLACE INTO state.production_slot(player_uid, "
                                               "buff_id, start_time)"
                                               " VALUES(?, ?, ?)",
                                               -1, &statement, nullptr) == SQLITE_OK &&
                            BindSaveParams(statement, {static_cast<long long>(*uid),
                                                       static_cast<long long>(buffId), start.ToString()}) &&
                            sqlite3_step(statement) == SQLITE_DONE;
                        // Runs on success and failure alike. When preparing failed the pointer is
                        // null, which sqlite3_finalize accepts.
                        sqlite3_finalize(statement);
                        if (!stored) return false;
                        // Built after a possible claim, so the client sees the restarted clock.
                        slots.push_back(RowToJson(ProductionSlot(*uid, production, start, request.now)));
                    }
                    reply.body["p_buff_item"] = std::move(slots);
                    return true;
                },
                true);
    // Tested before the general result, which would otherwise hide the specific reason.
    if (unknownSlot) return PageReply::Error(409, "no such production is unlocked");
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

}  // namespace

// The two names differ in the case of their first letter; keep them as spelled, since the string
// is the name the page is registered under.
void RegisterCharacterPages(PageRegistry& pages) {
    pages.Add("character/GetCharacterInfo", GetCharacterInfo);
    pages.Add("Character/ProduceCharacterOptionItem", ProduceCharacterOptionItem);
}

}  // namespace volix::localserver
