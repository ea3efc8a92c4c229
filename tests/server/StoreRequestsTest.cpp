/*
 * Sends store, item, package, gacha and character requests through the game data manager to a
 * local server, then compares the callback's code, the player data in memory and the rows in the
 * save. A test usually writes its starting state to the save with SQL and then calls LoadPlayer,
 * since SQL alone leaves memory behind. Requests answer through callbacks some frames later, so
 * RunUntil steps the engine until the callback has set a local. Recorded popups separate the two
 * kinds of failure: "message" is a plain notice, "yesno" is the offer to retry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "core/Define.h"
#include "core/EventManager.h"
#include "core/Message.h"
#include "server/FakePopups.h"
#include "server/GameDataManager.h"
#include "server/SavedPlayerTest.h"
#include "support/EngineTest.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"
#include "support/WebSteps.h"

namespace volix {
namespace {

class StoreRequestsTest : public test::SavedPlayerTest {};

// One purchase and its expected outcome. In rt, 1 means bought, 2 means a character already made
// went up a level, and -1 means the wallet was too small.
struct BuyCase {
    const char* name;
    const char* setup;  // SQL on the save first
    int currency_id;
    int store_id;
    int rt;
    int mails;  // new mail rows
};

// The cases share one save and run in order, so purchases add up from case to case. Each setup
// sets the balance its case spends from, which keeps earlier spending out of the result. The
// level-up has to stay last: the other cases expect 1111001 at the front of the character list,
// and the level-up moves it to the end.
TEST_F(StoreRequestsTest, BuyCurrencyAnswersEachCodeAndMemoryFollowsTheSave) {
    const BuyCase cases[] = {
        {"gold for gems", "UPDATE p_info SET gem = 10", 4110124, 4210005, 1, 0},
        {"gems short", "UPDATE p_info SET gem = 10", 4110128, 4210005, -1, 0},
        {"stars short", "UPDATE p_info SET star = 5", 4130101, 4210009, -1, 0},
        {"pieces for stars are mailed", "UPDATE p_info SET star = 500", 4130101, 4210009, 1, 1},
        {"hints for stars", "UPDATE p_info SET star = 500", 4130201, 4210009, 1, 0},
        {"a level of a character not made is mailed", "UPDATE p_info SET star = 500", 1111002, 4210009, 1, 1},
        {"a level of a made character", "UPDATE p_info SET star = 500", 1111001, 4210009, 2, 0},
    };
    // Characters 1111001 and 1111003 are made and 1111002 is not. That is why buying a level of
    // 1111002 produces a mail with code 1, while buying one of 1111001 raises it from 3 to 4 with
    // code 2.
    AddCharacter(1, 1111001, 1211001, 3);
    AddCharacter(2, 1111003, 1211003, 1);
    for (const BuyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The SQL goes before LoadPlayer so that memory starts out equal to the save; the wallet
        // comparison below relies on it.
        test::SaveFolder::Exec(saves.Active(), c.setup);
        LoadPlayer();
        popups->shown.clear();
        // A copy, not a reference: the purchase changes the object behind PlayerInfo, and a
        // refusal is checked against the values from before.
        const p_info before = *manager->PlayerInfo;
        const int mailsBefore = Mails();
        // Empty until the callback runs, so a missing answer cannot be mistaken for a code of 0.
        std::optional<int> rt;
        manager->BuyCurrency(c.currency_id, c.store_id, [&](int code) { rt = code; });
        RunUntil([&] { return rt.has_value(); });
        ASSERT_TRUE(rt.has_value());
        EXPECT_EQ(*rt, c.rt);
        EXPECT_TRUE(popups->shown.empty());
        EXPECT_EQ(Mails() - mailsBefore, c.mails);
        if (c.rt < 1) EXPECT_EQ(*manager->PlayerInfo, before) << "a refusal changes nothing";
        ExpectWalletAsSaved();
        if (c.rt == 2) {
            ASSERT_EQ(manager->PlayerCharacterInfoList->size(), 2u);
            const auto& moved = manager->PlayerCharacterInfoList->back();
            EXPECT_EQ(moved._character_id(), 1111001) << "the changed character moves to the end";
            EXPECT_EQ(moved._character_level(), 4);
            EXPECT_EQ(
                test::SaveFolder::Scalar(
                    saves.Active(), "SELECT character_level FROM p_character_info WHERE character_uid = 1"),
                "4");
        } else {
            EXPECT_EQ(manager->PlayerCharacterInfoList->front()._character_id(), 1111001)
                << "code 1 leaves the character list";
        }
    }
    ASSERT_TRUE(manager->PlayerStarShopList);
    // The buy count in the star shop covers the whole run of cases. 4130101 was tried twice,
    // refused with 5 stars and sold with 500, so a count of 1 shows that a refusal does not use up
    // stock.
    const auto star = std::find_if(manager->PlayerStarShopList->begin(), manager->PlayerStarShopList->end(),
                                   [](const p_starshop& row) { return row._currency_id() == 4130101; });
    ASSERT_NE(star, manager->PlayerStarShopList->end());
    EXPECT_EQ(star->_buy_count(), 1);
    EXPECT_EQ(star->_max_buyCount(), 5);
}

// The star shop sells 4130101 five times at 50 stars. Four purchases made one after another leave
// one in stock, then two requests start with no frame stepped between them. One must get it and
// the other must be answered 0, with the stars going from 1000 to 750.
TEST_F(StoreRequestsTest, TwoPurchasesAtOnceOfTheLastOneSellItOnce) {
    test::SaveFolder::Exec(saves.Active(), "UPDATE p_info SET star = 1000");
    LoadPlayer();
    for (int i = 0; i < 4; ++i) {
        std::optional<int> rt;
        manager->BuyCurrency(4130101, 4210009, [&](int code) { rt = code; });
        RunUntil([&] { return rt.has_value(); });
        ASSERT_EQ(rt, 1);
    }
    const int mailsBefore = Mails();
    std::vector<int> codes;
    manager->BuyCurrency(4130101, 4210009, [&](int code) { codes.push_back(code); });
    manager->BuyCurrency(4130101, 4210009, [&](int code) { codes.push_back(code); });
    RunUntil([&] { return codes.size() == 2; });
    // Sorted because either request may win; what matters is that the codes are one 0 and one 1.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{0, 1}));
    EXPECT_EQ(SavePlayer()._star(), 1000 - 5 * 50) << "one debit";
    EXPECT_EQ(Mails() - mailsBefore, 1) << "one mail";
    ExpectWalletAsSaved();
}

// The order list collects both the callback's code and the event that hides the loading indicator,
// so one comparison proves which came first.
TEST_F(StoreRequestsTest, AFailedPurchaseCallsBackMinusThreeThenHidesTheIndicatorThenAsks) {
    manager->PlayerInfo->_player_uid(99);  // no save holds it: the server answers 404
    std::vector<std::string> order;
    engine::GameObject& listenerObject = GetEngine().CreateObject("Listener");
    auto& listener = listenerObject.Add<engine::Component>();
    EventManager::Ins().AddListener(
        EVENT_TYPE::LIGHT_LOADING_INACTIVE,
        OnEvent(listener,
                [&](EVENT_TYPE, engine::Component*, const EventParams&) { order.push_back("inactive"); }));
    const p_info before = *manager->PlayerInfo;
    manager->BuyCurrency(4110124, 4210005, [&](int code) { order.push_back(std::to_string(code)); });
    // The condition never holds, so the frames run on for as long as RunUntil allows. Anything
    // extra, such as a second callback or popup, would then show up in the exact comparisons
    // below.
    RunUntil([] { return false; });
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(popups->shown[0].kind, "yesno");
    EXPECT_EQ(order, (std::vector<std::string>{"-3", "inactive"}));
    EXPECT_EQ(*manager->PlayerInfo, before);

    // Yes repeats the purchase; with the player's save there it answers the server's code.
    manager->PlayerInfo->_player_uid(test::kUid);
    popups->PressYes();
    popups->shown.clear();
    // The list still holds "-3" and "inactive" from the failed run, so the wait looks at the last
    // entry instead of the length.
    RunUntil([&] { return order.back() == "1"; });
    EXPECT_EQ(order.back(), "1") << "-3 at the failure, then the server's code";
}

// The gate is checked before sending, and a closed one ends the purchase without running the
// callback, so a caller that waits for a code gets none. The unchanged p_info dump shows the save
// was not touched.
TEST_F(StoreRequestsTest, AClosedGateSendsNothingAndCallsNothingBack) {
    manager->ServerInfo->_client_state(0);  // under maintenance, this device not listed
    const std::string before = test::SaveFolder::Dump(saves.Active(), "p_info");
    std::optional<int> rt;
    manager->BuyCurrency(4110124, 4210005, [&](int code) { rt = code; });
    RunUntil([&] { return rt.has_value(); });
    // Thirty further frames give a late callback the chance to appear before its absence is
    // asserted.
    test::StepFramesUntil(
        GetEngine(), [] { return false; }, 30);
    EXPECT_FALSE(rt.has_value());
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(popups->shown[0].kind, "message") << "the gate's own popup, no retry";
    EXPECT_EQ(test::SaveFolder::Dump(saves.Active(), "p_info"), before);
}

// Three units cost 900 gold here, taking 1000 to 100, and reach the tracker as a single call
// carrying the count 3. The list of play items is filled by hand with the one row this test buys.
TEST_F(StoreRequestsTest, ItemBuyReportsEachUnitOnlyForABoughtPlayItem) {
    manager->RefPlayitem = NewRowList<r_playitem>();
    r_playitem shuffle;
    shuffle._item_id(4310102);
    manager->RefPlayitem->push_back(shuffle);
    test::SaveFolder::Exec(saves.Active(), "UPDATE p_info SET gold = 1000");
    LoadPlayer();

    std::optional<int> rt;
    manager->ItemBuy(4310102, 0, 3, [&](int code) { rt = code; });
    RunUntil([&] { return rt.has_value(); });
    EXPECT_EQ(rt, 1);
    EXPECT_EQ(tracker->calls, (std::vector<std::pair<int, int>>{{4310102, 3}}));
    EXPECT_EQ(manager->PlayerInfo->_shuffle_item_count(), 3);
    EXPECT_EQ(manager->PlayerInfo->_gold(), 100);
    ExpectWalletAsSaved();

    rt.reset();
    // A count of 0 is still answered, with code 0 and no popup, unlike the unknown item below,
    // which gets a popup and no callback.
    manager->ItemBuy(4310102, 0, 0, [&](int code) { rt = code; });
    RunUntil([&] { return rt.has_value(); });
    EXPECT_EQ(rt, 0);
    EXPECT_EQ(tracker->calls.size(), 1u) << "nothing bought, nothing reported";

    rt.reset();
    manager->ItemBuy(4319999, 0, 3, [&](int code) { rt = code; });
    RunUntil([&] { return rt.has_value(); });
    EXPECT_FALSE(rt.has_value()) << "an unknown item is refused with an error status";
    // The popups are not cleared in this test, so one in total also proves that the two earlier
    // requests showed none.
    EXPECT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(tracker->calls.size(), 1u);
}

// The package costs 300 gems, 400 down to 100, and its goods arrive as two mails instead of going
// straight to the player. A second purchase is answered 0, so it adds no row to the log read
// below.
TEST_F(StoreRequestsTest, APackageSoldForGemsMailsItsGoodsAndEntersThePurchaseLog) {
    test::SaveFolder::Exec(saves.Active(), "UPDATE p_info SET gem = 400");
    LoadPlayer();
    std::optional<int> rt;
    manager->BuyPackage(4320401, [&](int code) { rt = code; });
    RunUntil([&] { return rt.has_value(); });
    EXPECT_EQ(rt, 1);
    EXPECT_EQ(manager->PlayerInfo->_gem(), 100);
    EXPECT_EQ(Mails(), 2);
    ExpectWalletAsSaved();

    rt.reset();
    manager->BuyPackage(4320401, [&](int code) { rt = code; });
    RunUntil([&] { return rt.has_value(); });
    EXPECT_EQ(rt, 0) << "one per player";

    // Written straight to the save, so the log has to be read from there to show it. It was added
    // after the bought package and is expected ahead of it in the list.
    test::SaveFolder::Exec(saves.Active(), "INSERT INTO p_package_shop VALUES(7, 4320503, 1, 1)");
    bool logged = false;
    manager->GetLogIAP([&] { logged = true; });
    RunUntil([&] { return logged; });
    ASSERT_TRUE(logged);
    ASSERT_EQ(manager->LogIAPList->size(), 2u);
    EXPECT_EQ((*manager->LogIAPList)[0]._package_id(), 4320503);
    EXPECT_EQ((*manager->LogIAPList)[1]._package_id(), 4320401);
}

// BuyCurrency leaves the caller no say in where the routine runs; here CoBuyCurrency is started on
// a component of the caller's own. One frame gets the purchase under way, then the object is
// destroyed, which must end the routine with neither a callback nor a popup.
TEST_F(StoreRequestsTest, ARoutineOnADestroyedComponentNeverCallsBack) {
    engine::GameObject& caller = GetEngine().CreateObject("Caller");
    auto& component = caller.Add<engine::Component>();
    bool called = false;
    component.StartRoutine(manager->CoBuyCurrency(4110124, 4210005, [&](int) { called = true; }));
    StepFrames(1);
    GetEngine().Destroy(caller);
    test::StepFramesUntil(
        GetEngine(), [] { return false; }, 60);
    EXPECT_FALSE(called);
    EXPECT_TRUE(popups->shown.empty());
}

// The arguments are character_uid values for the main slot and the two sub slots, with 0 for an
// empty slot, not ids such as 1111001.
TEST_F(StoreRequestsTest, CharacterSelectMovesTheSlotsOnlyWhenTheServerTookThem) {
    AddCharacter(1, 1111001, 1211001, 3);
    AddCharacter(2, 1111003, 1211003, 1);
    AddCharacter(3, 1111004, 1211004, 0);  // pieces only
    test::SaveFolder::Exec(saves.Active(),
                           "UPDATE p_character_info SET is_select = 1 WHERE character_uid = 1");
    LoadPlayer();
    const auto before = *manager->PlayerCharacterInfoList;
    struct Refusal {
        const char* name;
        int main, sub1, sub2;
    };
    // Uid 3 exists but is at level 0, uid 2 is given for both sub slots, and uid 9 has no row. A
    // refusal skips the callback, so these waits run to their limit.
    for (const Refusal& r : {Refusal{"not made", 3, 0, 0}, Refusal{"named twice", 1, 2, 2},
                             Refusal{"no such character", 9, 0, 0}}) {
        SCOPED_TRACE(r.name);
        popups->shown.clear();
        bool called = false;
        manager->CharacterSelect(r.main, r.sub1, r.sub2, [&] { called = true; });
        RunUntil([&] { return called; });
        EXPECT_FALSE(called);
        // Refused: the notice, not the retry question.
        ASSERT_EQ(popups->shown.size(), 1u);
        EXPECT_EQ(popups->shown[0].kind, "message");
        EXPECT_EQ(popups->shown[0].text, Message::Ins().REFUSED_NOT_POSSIBLE);
        EXPECT_EQ(*manager->PlayerCharacterInfoList, before) << "memory keeps its slots";
    }
    popups->shown.clear();
    bool called = false;
    manager->CharacterSelect(2, 1, 0, [&] { called = true; });
    RunUntil([&] { return called; });
    ASSERT_TRUE(called);
    const auto& rows = *manager->PlayerCharacterInfoList;
    EXPECT_EQ(rows[0]._is_select(), 0);
    EXPECT_EQ(rows[0]._is_select_sub1(), 1);
    EXPECT_EQ(rows[1]._is_select(), 1);
    // Joins the three slot flags of each character in uid order: 010 puts uid 1 in the first sub
    // slot, 100 makes uid 2 the main one, and 000 leaves uid 3 out.
    EXPECT_EQ(
        test::SaveFolder::Scalar(saves.Active(),
                                 "SELECT group_concat(is_select || is_select_sub1 || is_select_sub2, ',')"
                                 " FROM (SELECT * FROM p_character_info ORDER BY character_uid)"),
        "010,100,000");
}

// Going from level 1 to 2 takes 4 pieces and 200 gold: pieces 10 to 6, gold 1000 to 800.
TEST_F(StoreRequestsTest, PieceAssemblyLevelsFromTheSavesPiecesAndMovesTheRowToTheEnd) {
    AddCharacter(1, 1111001, 1211001, 1);
    AddCharacter(2, 1111003, 1211003, 1);
    test::SaveFolder::Exec(saves.Active(),
                           "UPDATE p_character_info SET piece_count = 10 WHERE character_uid = 1;"
                           "UPDATE p_info SET gold = 1000");
    LoadPlayer();
    // Copied because the row leaves the front of the list when the assembly succeeds.
    const p_character_info first = manager->PlayerCharacterInfoList->front();
    std::optional<int> rt;
    manager->CharacterPieceAssemble(first, [&](int code) { rt = code; });
    RunUntil([&] { return rt.has_value(); });
    EXPECT_EQ(rt, 1);
    const auto& moved = manager->PlayerCharacterInfoList->back();
    EXPECT_EQ(moved._character_id(), 1111001);
    EXPECT_EQ(moved._character_level(), 2);
    EXPECT_EQ(moved._piece_count(), 6);
    EXPECT_EQ(manager->PlayerInfo->_gold(), 800);
    ExpectWalletAsSaved();
    EXPECT_EQ(test::SaveFolder::Scalar(saves.Active(),
                                       "SELECT character_level || '/' || piece_count FROM p_character_info"
                                       " WHERE character_uid = 1"),
              "2/6");

    // There is no LoadPlayer after this, so memory still shows 6 pieces while the save has 0. The
    // refusal proves that the server counts the save's pieces and not the client's.
    test::SaveFolder::Exec(saves.Active(), "UPDATE p_character_info SET piece_count = 0");
    rt.reset();
    manager->CharacterPieceAssemble(moved, [&](int code) { rt = code; });
    RunUntil([&] { return rt.has_value(); });
    EXPECT_EQ(rt, 0) << "too few pieces";
}

// The real page's reply with one table taken out: the client applies nothing of it, fails the
// run and asks to retry.
TEST_F(StoreRequestsTest, AReplyWithATableLeftOutAppliesNothing) {
    AddCharacter(1, 1111001, 1211001, 1);
    // Ample gold, gems, stars and pieces, so that a shortage does not get in the way of the cases.
    test::SaveFolder::Exec(saves.Active(),
                           "UPDATE p_info SET gold = 5000, gem = 100, star = 500;"
                           "UPDATE p_character_info SET piece_count = 50");
    // The page whose reply is cut, the key taken out of it, and the request that calls that page.
    // Codes passed to the callback are gathered in the vector.
    struct Case {
        const char* page;
        const char* dropped;
        std::function<void(GameDataManager&, std::vector<int>&)> run;
    };
    const Case cases[] = {
        {"Store/BuyCurrency", "p_item_shop",
         [](GameDataManager& m, std::vector<int>& codes) {
             m.BuyCurrency(4110124, 4210005, [&codes](int rt) { codes.push_back(rt); });
         }},
        {"Store/BuyCurrency", "p_event_mission",
         [](GameDataManager& m, std::vector<int>& codes) {
             m.BuyCurrency(1111001, 4210009, [&codes](int rt) { codes.push_back(rt); });
         }},
        {"Item/ItemBuy", "RT",
         [](GameDataManager& m, std::vector<int>& codes) {
             m.ItemBuy(4310101, 0, 1, [&codes](int rt) { codes.push_back(rt); });
         }},
        {"Gacha/RunGacha", "NRT",
         [](GameDataManager& m, std::vector<int>& codes) {
             r_gacha gacha;
             gacha._gacha_id(4240001);
             m.RunGacha(gacha, [&codes](const r_gacha&, const std::vector<GachaRewardList>&, int rt, int) {
                 codes.push_back(rt);
             });
         }},
        {"Character/CharacterPieceAssemble", "p_buff_item",
         [](GameDataManager& m, std::vector<int>& codes) {
             m.CharacterPieceAssemble(m.PlayerCharacterInfoList->front(),
                                      [&codes](int rt) { codes.push_back(rt); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " without " + c.dropped);
        auto& pages = server.Server().Pages();
        // The handler is copied, since Add puts the wrapper under the same name and the original
        // is needed both inside it and for restoring the page.
        const localserver::PageHandler real = *pages.Find(c.page);
        pages.Add(c.page, [real, dropped = std::string(c.dropped)](const localserver::PageRequest& request) {
            // The real page runs in full before its reply is cut, so whatever it wrote to the save
            // stays. LoadPlayer therefore runs again in each case, and memory is compared with a
            // snapshot taken after it.
            auto reply = real(request);
            reply.body.erase(dropped);
            return reply;
        });
        LoadPlayer();
        popups->shown.clear();
        const p_info player = *manager->PlayerInfo;
        const auto characters = *manager->PlayerCharacterInfoList;
        std::vector<int> codes;
        c.run(*manager, codes);
        RunUntil([] { return false; });
        ASSERT_EQ(popups->shown.size(), 1u);
        EXPECT_EQ(popups->shown[0].kind, "yesno");
        EXPECT_EQ(*manager->PlayerInfo, player);
        EXPECT_EQ(*manager->PlayerCharacterInfoList, characters);
        // A purchase reports its failure to the callback as -3; the other requests do not call
        // back at all.
        if (std::string(c.page) == "Store/BuyCurrency")
            EXPECT_EQ(codes, std::vector<int>{-3});
        else
            EXPECT_TRUE(codes.empty());
        // Both steps keep the cases apart. Store/BuyCurrency is used twice, and without the
        // restore the second wrapper would enclose the first and drop two tables; dropping the
        // retries keeps this case's unanswered question from reaching the next.
        pages.Add(c.page, real);
        manager->DropPendingRetries();
    }
}

}  // namespace
}  // namespace volix
