// Area "Character": the save's characters and the option-item productions they unlock. A
// production's clock is the server's own record (attached to the save's commit); what it makes
// arrives in the save as a mail.

#include <map>

#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "Reference.h"
#include "SavePages.h"
#include "core/JsonRows.h"
#include "core/RefCharacterRows.h"

namespace volix::localserver {

namespace {

// Productions are the collection buffs of kind 301 and above; each takes buff_value hours.
constexpr int kFirstProductionKind = 301;

struct Product {
    int itemId = 0;
    int amount = 0;
};

// What a production of `kind` makes; the piece production makes a piece of the first made
// character. None for a kind that makes nothing.
std::optional<Product> ProductOf(int kind, const std::vector<p_character_info>& characters) {
    switch (kind) {
        case 301:
            return Product{4110101, 5};  // carriers
        case 302:
            return Product{4110103, 1000};  // gold
        case 303:
            for (const auto& character : characters)
                if (character._character_level() != 0) return Product{character._piece_id(), 1};
            return std::nullopt;
        case 304:
            return Product{4310501, 1};  // a random box
        case 305:
            return Product{4110201, 1};  // a normal draw ticket
        default:
            return std::nullopt;
    }
}

// When the slot's production started: none on an error, an empty value for a slot not started.
std::optional<std::optional<DateTime>> SlotStart(sqlite3* save, int uid, int buffId) {
    sqlite3_stmt* statement = nullptr;
    std::optional<std::optional<DateTime>> start;
    if (sqlite3_prepare_v2(
            save, "SELECT start_time FROM state.production_slot WHERE player_uid = ? AND buff_id = ?", -1,
            &statement, nullptr) == SQLITE_OK &&
        BindSaveParams(statement, {static_cast<long long>(uid), static_cast<long long>(buffId)})) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) {
            start.emplace();
        } else if (step == SQLITE_ROW && sqlite3_column_text(statement, 0)) {
            if (auto parsed =
                    DateTime::Parse(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))))
                start.emplace(*parsed);
        }
    }
    sqlite3_finalize(statement);
    return start;
}

PageReply GetCharacterInfo(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    PageReply reply;
    const auto result = PlayerSaves(request.options).Read(*uid, [&](sqlite3* save) {
        auto rows = SaveRows<p_character_info>(save, "SELECT * FROM p_character_info ORDER BY character_uid");
        if (!rows) return false;
        reply.body["p_character_info"] = RowsToJson(std::span<const p_character_info>(*rows));
        return true;
    });
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// The player's production slots; buff_id 0 claims every finished one, another id that slot.
// A claim mails the product and starts the slot again.
PageReply ProduceCharacterOptionItem(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto claim = IdField(request, "buff_id", true);
    if (!uid || !claim) return PageReply::Error(400, "no player_uid or buff_id");
    const auto document = ReferenceDocument(request.options);
    const auto buffs = document ? ReferenceRows<r_buff>(*document, "r_buff") : std::nullopt;
    if (!buffs) return PageReply::Error(500, "the reference data cannot be read");
    PageReply reply;
    bool unknownSlot = false;
    const auto result =
        PlayerSaves(request.options)
            .Write(
                *uid,
                [&](sqlite3* save) {
                    auto characters = SaveRows<p_character_info>(
                        save, "SELECT * FROM p_character_info ORDER BY character_uid");
                    if (!characters) return false;
                    int made = 0;
                    for (const auto& character : *characters)
                        if (character._character_level() != 0) ++made;
                    // The highest level of each production that the made characters reach.
                    std::map<int, const r_buff*> unlocked;
                    for (const auto& buff : *buffs) {
                        if (buff._buff_kind() < kFirstProductionKind || buff._buff_condition() > made)
                            continue;
                        auto& best = unlocked[buff._buff_id()];
                        if (!best || buff._buff_level() > best->_buff_level()) best = &buff;
                    }
                    if (*claim != 0 && !unlocked.contains(*claim)) return !(unknownSlot = true);
                    nlohmann::json slots = nlohmann::json::array();
                    for (const auto& [buffId, buff] : unlocked) {
                        const auto product = ProductOf(buff->_buff_kind(), *characters);
                        if (!product) continue;
                        auto started = SlotStart(save, *uid, buffId);
                        if (!started) return false;
                        const bool running = started->has_value();
                        DateTime start = running ? **started : request.now;
                        const auto hours = static_cast<std::int64_t>(buff->_buff_value());
                        if (running && (*claim == 0 || *claim == buffId) &&
                            request.now >= start.AddSeconds(hours * 3600)) {
                            if (!AddSaveMail(save, NewMail(*uid, product->itemId, product->amount,
                                                           buff->_buff_name(), request.now)))
                                return false;
                            start = request.now;
                        }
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
                        sqlite3_finalize(statement);
                        if (!stored) return false;
                        p_buff_item slot;
                        slot._player_uid(*uid);
                        slot._buff_id(buffId);
                        slot._buff_level(buff->_buff_level());
                        slot._start_time(start);
                        slot._finish_time(start.AddSeconds(hours * 3600));
                        slot._item_id(product->itemId);
                        slot._item_amount(product->amount);
                        slot._isReward(request.now >= slot._finish_time() ? 1 : 0);
                        slots.push_back(RowToJson(slot));
                    }
                    reply.body["p_buff_item"] = std::move(slots);
                    return true;
                },
                true);
    if (unknownSlot) return PageReply::Error(409, "no such production is unlocked");
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

}  // namespace

void RegisterCharacterPages(PageRegistry& pages) {
    pages.Add("character/GetCharacterInfo", GetCharacterInfo);
    pages.Add("Character/ProduceCharacterOptionItem", ProduceCharacterOptionItem);
}

}  // namespace volix::localserver
