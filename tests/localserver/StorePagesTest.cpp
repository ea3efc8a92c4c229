#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LocalServer.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"

namespace volix::localserver {
namespace {

using test::SaveFolder;

// The store, draw and slot pages' refusals: each an error status, a save left as it was and a
// log line that names no field value.
TEST(StorePages, BadFieldsUnknownIdsAndPlayersWithoutASaveAreRefused) {
    SaveFolder saves;
    saves.MakeSave(saves.Active(), SaveFolder::Player(7, 100000, 100000, 100000));
    test::LocalServerFixture server([&](ServerOptions& o) {
        o.savesDir = saves.Path();
        o.drawSeed = 1;
    });
    struct Case {
        const char* page;
        std::map<std::string, std::string> fields;
        int status;
    };
    const Case cases[] = {
        {"Store/BuyCurrency", {{"player_uid", "7"}, {"currency_id", "4110124"}}, 400},
        {"Store/BuyCurrency", {{"player_uid", "7"}, {"currency_id", "4110124"}, {"store_id", "x9"}}, 400},
        {"Store/BuyCurrency",
         {{"player_uid", "7"}, {"currency_id", "4110124"}, {"store_id", "4210009"}},
         400},
        {"Store/BuyCurrency",
         {{"player_uid", "7"}, {"currency_id", "4110114"}, {"store_id", "4210006"}},
         400},
        {"Store/BuyCurrency",
         {{"player_uid", "8"}, {"currency_id", "4110124"}, {"store_id", "4210005"}},
         404},
        {"SpecialStore/BuyPackage", {{"player_uid", "7"}, {"package_id", "4320501"}}, 400},
        {"SpecialStore/BuyPackage", {{"player_uid", "-7"}, {"package_id", "4320401"}}, 400},
        {"Item/ItemBuy",
         {{"player_uid", "7"}, {"isPlay", "0"}, {"item_id", "4110102"}, {"item_cnt", "1"}},
         400},
        {"Item/ItemBuy",
         {{"player_uid", "7"}, {"isPlay", "0"}, {"item_id", "4310101"}, {"item_cnt", "-1"}},
         400},
        {"Store/GetLogIAP", {{"player_uid", "9"}}, 404},
        {"Gacha/RunGacha", {{"player_uid", "7"}, {"gacha_id", "4249999"}}, 400},
        {"Gacha/RunCouponGacha", {{"player_uid", "7"}, {"coupon_id", "4110240"}, {"coupon_count", "1"}}, 409},
        {"Gacha/RunCouponGacha",
         {{"player_uid", "7"}, {"coupon_id", "4110240"}, {"coupon_count", "1000"}},
         400},
        {"Character/CharacterSelect",
         {{"player_uid", "7"},
          {"main_character_uid", "0"},
          {"sub1_character_uid", "0"},
          {"sub2_character_uid", "0"}},
         400},
        {"Character/CharacterSelect",
         {{"player_uid", "7"},
          {"main_character_uid", "5"},
          {"sub1_character_uid", "0"},
          {"sub2_character_uid", "0"}},
         409},
        {"Character/CharacterPieceAssemble", {{"player_uid", "7"}, {"piece_id", "1211001"}}, 404},
    };
    const std::string before = SaveFolder::Dump(saves.Active(), "p_info");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const auto reply = server.Post(c.page, c.fields, test::UtcSendTime(10, 0, 0));
        EXPECT_EQ(reply.status, c.status);
    }
    EXPECT_EQ(SaveFolder::Dump(saves.Active(), "p_info"), before);
    for (const auto& line : server.LogLines()) {
        EXPECT_EQ(line.find("4110124"), std::string::npos) << line;
        EXPECT_EQ(line.find("x9"), std::string::npos) << line;
    }
}

// A seeded server draws the same prizes for the same save.
TEST(StorePages, ASeededDrawRepeats) {
    std::vector<std::string> rewards;
    for (int run = 0; run < 2; ++run) {
        SaveFolder saves;
        saves.MakeSave(saves.Active(), SaveFolder::Player(7, 100000, 100000, 100000));
        test::LocalServerFixture server([&](ServerOptions& o) {
            o.savesDir = saves.Path();
            o.drawSeed = 77;
        });
        const auto reply = server.Post("Gacha/RunGacha", {{"player_uid", "7"}, {"gacha_id", "4240002"}},
                                       test::UtcSendTime(10, 0, 0));
        ASSERT_EQ(reply.status, 200);
        const auto body = nlohmann::json::parse(reply.plain.text);
        ASSERT_EQ(body["GachaRewardList"].size(), 10u);
        rewards.push_back(body["GachaRewardList"].dump());
    }
    EXPECT_EQ(rewards[0], rewards[1]);
}

}  // namespace
}  // namespace volix::localserver
