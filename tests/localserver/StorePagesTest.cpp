/*
 * Posts store, draw, item and character requests to a local server working on a prepared save, and
 * checks both the reply and the database left behind. Each test builds a SaveFolder with player 7,
 * then a fixture pointed at that folder. Replies are parsed from plain.text, with the result code
 * in RT, while Dump and Scalar read the save directly, so a wrong write shows even when the reply
 * looks right. Tests that draw prizes fix drawSeed to make the outcome repeatable.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LocalServer.h"
#include "core/ResultCodes.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"

namespace volix::localserver {
namespace {

using test::SaveFolder;

// The store, draw and slot pages' refusals: an error status for a bad request, the answer
// "not possible now" for one the save does not allow; a save left as it was and a log line that
// names no field value.
TEST(StorePages, BadFieldsUnknownIdsAndPlayersWithoutASaveAreRefused) {
    // Declared before the server so that it is destroyed after it; the server works on this folder
    // for its whole life.
    SaveFolder saves;
    saves.MakeSave(saves.Active(), SaveFolder::Player(7, 100000, 100000, 100000));
    test::LocalServerFixture server([&](ServerOptions& o) {
        o.savesDir = saves.Path();
        o.drawSeed = 1;
    });
    // One request and its expected outcome; the loop below turns status into either a plain status
    // check or a check of the result code in the body.
    struct Case {
        const char* page;
        std::map<std::string, std::string> fields;
        int status;  // kRefused: answered with the result code of a refusal
    };
    // Zero is no HTTP status, so it cannot be mistaken for an expected one.
    constexpr int kRefused = 0;
    // Row one leaves out store_id and row two gives it letters. Players 8 and 9 expect 404 because
    // the save was made for player 7. The coupon rows differ only in their count: 1 is a
    // well-formed request that is refused, while 1000 is rejected as a bad field. The
    // CharacterSelect rows split the same way, with main character 0 a bad request and 5 a
    // refusal.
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
        {"Gacha/RunCouponGacha",
         {{"player_uid", "7"}, {"coupon_id", "4110245"}, {"coupon_count", "1"}},
         kRefused},
        {"Gacha/RunCouponGacha",
         {{"player_uid", "7"}, {"coupon_id", "4110245"}, {"coupon_count", "1000"}},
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
         kRefused},
        {"Character/CharacterPieceAssemble", {{"player_uid", "7"}, {"piece_id", "1211001"}}, 404},
    };
    // Taken once before the loop and compared once after it, so a write to p_info by any of the
    // cases is caught, though not which case made it.
    const std::string before = SaveFolder::Dump(saves.Active(), "p_info");
    for (const Case& c : cases) {
        // The cases share the same checks, so the page name is what tells a failing row apart in
        // the output.
        SCOPED_TRACE(c.page);
        const auto reply = server.Post(c.page, c.fields, test::UtcSendTime(10, 0, 0));
        if (c.status != kRefused) {
            EXPECT_EQ(reply.status, c.status);
            continue;
        }
        // A refusal travels as a successful HTTP reply with its code inside. The assertion comes
        // first because parse would throw on a body that is not JSON.
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(nlohmann::json::parse(reply.plain.text)["RT"][0]["rt"], kRT_NOT_POSSIBLE);
    }
    EXPECT_EQ(SaveFolder::Dump(saves.Active(), "p_info"), before);
    // One value is a currency id sent in several cases, the other a malformed store_id, so both
    // well-formed and rejected input are looked for.
    for (const auto& line : server.LogLines()) {
        EXPECT_EQ(line.find("4110124"), std::string::npos) << line;
        EXPECT_EQ(line.find("x9"), std::string::npos) << line;
    }
}

// A seeded server draws the same prizes for the same save.
TEST(StorePages, ASeededDrawRepeats) {
    std::vector<std::string> rewards;
    // Each pass starts from a new save and a new server. A draw writes its prizes to the save, so
    // reusing the first one would give the second pass a different starting point.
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
        // Fixing the size also keeps the final comparison meaningful, as two empty lists would be
        // equal too.
        ASSERT_EQ(body["GachaRewardList"].size(), 10u);
        rewards.push_back(body["GachaRewardList"].dump());
    }
    EXPECT_EQ(rewards[0], rewards[1]);
}

// Pieces past their cap set the overflow code, stay at the cap in the save and arrive as mails.
TEST(StorePages, PiecesPastTheirCapAreFlaggedKeptAtTheCapAndMailed) {
    SaveFolder saves;
    saves.MakeSave(saves.Active(), SaveFolder::Player(7, 100000, 100000, 100000));
    // Gives the player 21 characters whose pieces all stand at 999: ten numbered 1211001 to
    // 1211010, eight from 1212001 to 1212008 and three from 1213001 to 1213003. Drawing any of
    // these must then overflow.
    SaveFolder::Exec(
        saves.Active(),
        "INSERT INTO p_character_info(character_uid, player_uid, character_id, piece_id,"
        " character_level, piece_count) VALUES (1, 7, 1111001, 1211001, 1, 999), (2, 7, 1111002, 1211002, 1, "
        "999), (3, 7, 1111003, 1211003, 1, 999), (4, 7, 1111004, 1211004, 1, 999), (5, 7, 1111005, 1211005, "
        "1, 999), (6, 7, 1111006, 1211006, 1, 999), (7, 7, 1111007, 1211007, 1, 999), (8, 7, 1111008, "
        "1211008, 1, 999), (9, 7, 1111009, 1211009, 1, 999), (10, 7, 1111010, 1211010, 1, 999), (11, 7, "
        "1112001, 1212001, 1, 999), (12, 7, 1112002, 1212002, 1, 999), (13, 7, 1112003, 1212003, 1, 999), "
        "(14, 7, 1112004, 1212004, 1, 999), (15, 7, 1112005, 1212005, 1, 999), (16, 7, 1112006, 1212006, 1, "
        "999), (17, 7, 1112007, 1212007, 1, 999), (18, 7, 1112008, 1212008, 1, 999), (19, 7, 1113001, "
        "1213001, 1, 999), (20, 7, 1113002, 1213002, 1, 999), (21, 7, 1113003, 1213003, 1, 999)");
    test::LocalServerFixture server([&](ServerOptions& o) {
        o.savesDir = saves.Path();
        o.drawSeed = 5;
    });
    const auto reply = server.Post("Gacha/RunGacha", {{"player_uid", "7"}, {"gacha_id", "4240002"}},
                                   test::UtcSendTime(10, 0, 0));
    ASSERT_EQ(reply.status, 200);
    const auto body = nlohmann::json::parse(reply.plain.text);
    // Overflow does not make the draw fail: rt is still 1, and ort carries the overflow
    // separately.
    EXPECT_EQ(body["ORT"][0]["ort"], 1);
    EXPECT_EQ(body["NRT"][0]["nrt"], 0);
    EXPECT_EQ(body["RT"][0]["rt"], 1);
    // Every inserted row starts at 999, so a single piece added past the cap would raise this
    // maximum to 1000.
    EXPECT_EQ(SaveFolder::Scalar(saves.Active(), "SELECT MAX(piece_count) FROM p_character_info"), "999");
    int over = 0;
    for (const auto& reward : body["GachaRewardList"]) {
        const int id = reward["product_id"];
        // The bracketed test is a bool and adds 0 or 1. Its ranges mirror the inserted pieces:
        // 1211010 counts, 1211011 does not. Change them together with the INSERT above.
        over += (id > 1211000 && id <= 1211010) || (id > 1212000 && id <= 1212008) ||
                (id > 1213000 && id <= 1213003);
    }
    // Guards the next check, which would pass with 0 mails for 0 overflowing prizes. It relies on
    // seed 5 drawing at least one held piece, so a change to the draw may call for another seed.
    EXPECT_GT(over, 0);
    EXPECT_EQ(SaveFolder::Scalar(saves.Active(), "SELECT COUNT(*) FROM p_mailbox_info"), std::to_string(over))
        << "each prize of a held piece at its cap is a mail";
}

// A star-store pack that would pass its item's holding cap is not sold: no stars taken, the
// count stays under the cap.
TEST(StorePages, AStarStorePackPastTheItemsCapIsNotSold) {
    SaveFolder saves;
    saves.MakeSave(saves.Active(), SaveFolder::Player(7, 100, 100, 1000));
    // The pack adds 3 and costs 20 stars, as the second purchase shows. From 97 it would reach 100
    // and is refused; from 96 it reaches 99 and is sold, which puts the two purchases on either
    // side of the cap.
    SaveFolder::Exec(saves.Active(), "UPDATE p_info SET hint_item_count = 97");
    test::LocalServerFixture server([&](ServerOptions& o) { o.savesDir = saves.Path(); });
    const auto buy = [&] {
        const auto reply = server.Post(
            "Store/BuyCurrency", {{"player_uid", "7"}, {"currency_id", "4130201"}, {"store_id", "4210009"}},
            test::UtcSendTime(10, 0, 0));
        EXPECT_EQ(reply.status, 200);
        // -9 stands for a reply that was not 200. It differs from both expected codes, 0 and 1,
        // and avoids parsing an error body.
        return reply.status == 200 ? nlohmann::json::parse(reply.plain.text)["RT"][0]["rt"].get<int>() : -9;
    };
    EXPECT_EQ(buy(), 0);
    // The SQL joins count and stars with a space, so one scalar shows that neither changed.
    EXPECT_EQ(SaveFolder::Scalar(saves.Active(), "SELECT hint_item_count || ' ' || star FROM p_info"),
              "97 1000");
    // Written straight to the save while the server is running, so the next purchase succeeds only
    // if the server reads the count afresh.
    SaveFolder::Exec(saves.Active(), "UPDATE p_info SET hint_item_count = 96");
    EXPECT_EQ(buy(), 1);
    EXPECT_EQ(SaveFolder::Scalar(saves.Active(), "SELECT hint_item_count || ' ' || star FROM p_info"),
              "99 980");
}

}  // namespace
}  // namespace volix::localserver
