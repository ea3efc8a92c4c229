#include "SaveReplies.h"

#include <map>

namespace volix::localserver {

bool EnsureStoreTables(sqlite3* save) {
    return SaveExec(save,
                    "CREATE TABLE IF NOT EXISTS state.star_shop(player_uid INTEGER, currency_id INTEGER,"
                    " buy_count INTEGER, PRIMARY KEY(player_uid, currency_id))") &&
           SaveExec(save,
                    "CREATE TABLE IF NOT EXISTS state.item_shop(player_uid INTEGER, currency_id INTEGER,"
                    " buy_count INTEGER, PRIMARY KEY(player_uid, currency_id))") &&
           SaveExec(save,
                    "CREATE TABLE IF NOT EXISTS state.package_sale(player_uid INTEGER, package_id INTEGER,"
                    " sold_time TEXT)") &&
           SaveExec(save,
                    "CREATE TABLE IF NOT EXISTS state.coupon_redeemed(player_uid INTEGER, mail_uid INTEGER,"
                    " PRIMARY KEY(player_uid, mail_uid))") &&
           SaveExec(save,
                    "CREATE TABLE IF NOT EXISTS state.draw_count(player_uid INTEGER PRIMARY KEY, draws "
                    "INTEGER)") &&
           SaveExec(save,
                    "CREATE TABLE IF NOT EXISTS state.production_slot(player_uid INTEGER, buff_id INTEGER,"
                    " start_time TEXT, PRIMARY KEY(player_uid, buff_id))");
}

bool SaveScalar(sqlite3* save, const char* sql, std::initializer_list<SaveParam> params, long long& out) {
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(save, sql, -1, &statement, nullptr) == SQLITE_OK &&
              BindSaveParams(statement, params);
    out = 0;
    if (ok) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW) out = sqlite3_column_int64(statement, 0);
        ok = step == SQLITE_ROW || step == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    return ok;
}

namespace {

constexpr int kFirstProductionKind = 301;

struct SlotStart {
    std::string start_time;
    static std::span<const RowField<SlotStart>> Fields() {
        static const RowField<SlotStart> kFields[] = {{"start_time", &SlotStart::start_time}};
        return kFields;
    }
};

// What a production of `kind` makes, as the option-item page makes it.
std::optional<std::pair<int, int>> ProductOf(int kind, const std::vector<p_character_info>& characters) {
    switch (kind) {
        case 301:
            return std::pair{4110101, 5};
        case 302:
            return std::pair{4110103, 1000};
        case 303:
            for (const auto& character : characters)
                if (character._character_level() != 0) return std::pair{character._piece_id(), 1};
            return std::nullopt;
        case 304:
            return std::pair{4310501, 1};
        case 305:
            return std::pair{4110201, 1};
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<nlohmann::json> ProductionSlots(sqlite3* save, int uid, const std::vector<r_buff>& buffs,
                                              const DateTime& now) {
    auto characters =
        SaveRows<p_character_info>(save, "SELECT * FROM p_character_info ORDER BY character_uid");
    if (!characters) return std::nullopt;
    int made = 0;
    for (const auto& character : *characters)
        if (character._character_level() != 0) ++made;
    std::map<int, const r_buff*> unlocked;
    for (const auto& buff : buffs) {
        if (buff._buff_kind() < kFirstProductionKind || buff._buff_condition() > made) continue;
        auto& best = unlocked[buff._buff_id()];
        if (!best || buff._buff_level() > best->_buff_level()) best = &buff;
    }
    nlohmann::json slots = nlohmann::json::array();
    for (const auto& [buffId, buff] : unlocked) {
        const auto product = ProductOf(buff->_buff_kind(), *characters);
        if (!product) continue;
        auto started =
            SaveRow<SlotStart>(save,
                               "SELECT start_time FROM state.production_slot WHERE player_uid = ? AND"
                               " buff_id = ?",
                               {static_cast<long long>(uid), static_cast<long long>(buffId)});
        DateTime start = now;
        if (started)
            if (auto parsed = DateTime::Parse(started->start_time)) start = *parsed;
        const auto hours = static_cast<std::int64_t>(buff->_buff_value());
        p_buff_item slot;
        slot._player_uid(uid);
        slot._buff_id(buffId);
        slot._buff_level(buff->_buff_level());
        slot._start_time(start);
        slot._finish_time(start.AddSeconds(hours * 3600));
        slot._item_id(product->first);
        slot._item_amount(product->second);
        slot._isReward(now >= slot._finish_time() ? 1 : 0);
        slots.push_back(RowToJson(slot));
    }
    return slots;
}

}  // namespace volix::localserver
