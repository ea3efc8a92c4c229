// Area "Carrier": the server clock that the timed rewards count against, and the carriers of
// the player's save.

#include <array>

#include "PageRegistry.h"
#include "SavePages.h"
#include "core/FieldConvert.h"
#include "core/JsonRows.h"

namespace volix::localserver {

namespace {

PageReply GetServerTime(const PageRequest& request) {
    PageReply reply;
    reply.body["server_time"] = request.now.ToString();
    return reply;
}

// One carrier and each chosen booster the player holds, as the ready screen spends them: the
// refill clock runs 20 minutes on from now, or from the refill time when that is still ahead.
// 1 spent; 0 no carrier, nothing spent. The reply carries the save's record either way.
PageReply UseCarrier(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto stage = IdField(request, "stage_id", true);
    static const char* const kFlags[] = {"use_time_add", "use_easy_mode", "use_point_add", "use_easy_combo"};
    std::array<int, 4> use{};
    for (std::size_t i = 0; i < use.size(); ++i) {
        const auto flag = IdField(request, kFlags[i], true);
        if (!flag || (*flag != 0 && *flag != 1)) return PageReply::Error(400, "a booster flag is missing");
        use[i] = *flag;
    }
    if (!uid || !stage) return PageReply::Error(400, "no player_uid or stage_id");
    PageReply reply;
    PlayerSaves saves(request.options);
    const auto result = saves.Write(*uid, [&](sqlite3* save) {
        auto player = SavePlayer(save, *uid);
        if (!player) return false;
        int rt = 0;
        if (player->_carrier() >= 1) {
            rt = 1;
            const DateTime from =
                player->_carrier_time() <= request.now ? request.now : player->_carrier_time();
            player->_carrier(player->_carrier() - 1);
            player->_carrier_time(from.AddSeconds(20 * 60));
            if (use[0] && player->_time_add_item_count() >= 1)
                player->_time_add_item_count(player->_time_add_item_count() - 1);
            if (use[1] && player->_easymode_item_count() >= 1)
                player->_easymode_item_count(player->_easymode_item_count() - 1);
            if (use[2] && player->_point_add_item_count() >= 1)
                player->_point_add_item_count(player->_point_add_item_count() - 1);
            if (use[3] && player->_easy_combo_item_count() >= 1)
                player->_easy_combo_item_count(player->_easy_combo_item_count() - 1);
            static constexpr std::string_view kColumns[] = {"carrier",
                                                            "carrier_time",
                                                            "time_add_item_count",
                                                            "easymode_item_count",
                                                            "point_add_item_count",
                                                            "easy_combo_item_count"};
            if (!WriteSavePlayer(save, *player, kColumns)) return false;
        }
        reply.body["p_info"] = nlohmann::json::array({RowToJson(*player)});
        reply.body["RT"] = ResultTable(rt);
        return true;
    });
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

// The save's carrier count and refill time, as they stand.
PageReply UpdateCarrier(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    PageReply reply;
    reply.deflated = true;  // the client only inflates this reply
    PlayerSaves saves(request.options);
    const auto result = saves.Read(*uid, [&](sqlite3* save) {
        const auto player = SavePlayer(save, *uid);
        if (!player) return false;
        reply.body["carrier"] = player->_carrier();
        reply.body["carrier_time"] = player->_carrier_time().ToString();
        return true;
    });
    if (!result.ok()) return SaveRefusal(result);
    return reply;
}

}  // namespace

void RegisterCarrierPages(PageRegistry& pages) {
    pages.Add("Carrier/GetServerTime", GetServerTime);
    pages.Add("Carrier/UseCarrier", UseCarrier);
    pages.AddForm("Carrier/UpdateCarrier", UpdateCarrier);
}

}  // namespace volix::localserver
