/*
 * Drives the gacha screen through its buttons and compares what it shows, the records
 * GameDataManager holds in memory and the tables in the save. A test calls Start with a player
 * record, buys a draw, then plays the show by picking carriers and confirming results, or lets
 * WatchShow do so. Rows that the screen must know from the beginning are put into the save before
 * Start. Each Start brings a new player record and a new event count, while other progress in the
 * save carries over.
 */
#include "core/Message.h"
#include "draws/GachaFixture.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix::test {
namespace {

class GachaCtrTest : public GachaFixture {};

TEST_F(GachaCtrTest, PricesShowTicketsOrTheCurrencyByTheTicketsHeld) {
    // The counts sit on both sides of each threshold: 0 tickets pay for neither draw, 9 pay for
    // the single but not for the ten, 10 pay for both. A draw that tickets cannot cover in full
    // shows its gold price.
    const struct {
        int tickets;
        const char *one, *oneIcon, *ten, *tenIcon;
    } cases[] = {{0, "1,000", "4110103", "9,000", "4110103"},
                 {9, "1", "4110201", "9,000", "4110103"},
                 {10, "1", "4110201", "10", "4110201"}};
    for (const auto& k : cases) {
        // Tickets takes normal tickets, premium tickets, gold and gem. Where the last two are left
        // out, the tests count on 20000 gold and 1000 gem.
        Start(Tickets(k.tickets, 0));
        const std::string normal = std::string(kSelect) + "NormalGacha/Buttons/";
        EXPECT_EQ(LabelText(normal + "GachaButton/Cost/Label"), k.one) << k.tickets;
        EXPECT_EQ(LabelText(normal + "10GachaButton/Cost/Label"), k.ten) << k.tickets;
        EXPECT_EQ(At(normal + "GachaButton/Cost/Icon")->Get<ui::Sprite>()->SpriteName(), k.oneIcon);
        EXPECT_EQ(At(normal + "10GachaButton/Cost/Icon")->Get<ui::Sprite>()->SpriteName(), k.tenIcon);
        // The icon's place goes with the price shown: -50 beside the ten tickets, -65 beside 9,000
        // gold.
        EXPECT_EQ(At(normal + "10GachaButton/Cost/Icon")->LocalPosition().x, k.tickets >= 10 ? -50 : -65);
        // No premium tickets are held in these cases, so the gem price stays whatever the number
        // of normal tickets.
        EXPECT_EQ(LabelText(std::string(kSelect) + "PremiumGacha/Buttons/GachaButton/Cost/Label"), "30");
    }
}

// Each way to pay, bought from the screen and watched to its end: memory is what the save holds.
TEST_F(GachaCtrTest, EachDrawPaysItsWayGrantsItsResultsAndCountsTheMissionOnce) {
    // Each case starts from 20000 gold and 1000 gem. The single normal draw leaves 20000 - 1000 =
    // 19000 gold, and the ten normal tickets spare the gold. The single premium draw leaves 1000 -
    // 30 = 970 gem. Nine premium tickets are too few for ten draws, so that case pays 270 gem,
    // leaving 730, and keeps all nine: tickets and gem are not mixed.
    const struct {
        const char* button;
        int normalTickets, premiumTickets;
        int results;
        int gold, gem, normalLeft, premiumLeft;
    } cases[] = {
        {"NormalGacha/Buttons/GachaButton", 0, 0, 1, 19000, 1000, 0, 0},
        {"NormalGacha/Buttons/10GachaButton", 10, 0, 10, 20000, 1000, 0, 0},
        {"PremiumGacha/Buttons/GachaButton", 0, 0, 1, 20000, 970, 0, 0},
        {"PremiumGacha/Buttons/10GachaButton", 0, 9, 10, 20000, 730, 0, 9},
    };
    // Lives outside the loop because mission progress stays in the save from one Start to the
    // next. A purchase adds one whether it gives 1 result or 10, so the cases expect 1, 2, 3 and
    // 4.
    int mission = 0;
    for (const auto& k : cases) {
        Start(Tickets(k.normalTickets, k.premiumTickets));
        // A drawn piece can land on a character or in the mailbox, so both are added up. SUM over
        // an empty table gives NULL, which COALESCE turns into 0.
        const int piecesBefore = Int("SELECT COALESCE(SUM(piece_count), 0) FROM p_character_info") +
                                 Int("SELECT COALESCE(SUM(amount), 0) FROM p_mailbox_info");
        Buy(k.button);
        EXPECT_TRUE(IsActive(kPanel));
        WatchShow(k.results);
        EXPECT_FALSE(IsActive(kPanel)) << k.button;
        const p_info& now = *GameDataManager::Ins().PlayerInfo;
        EXPECT_EQ(now._gold(), k.gold) << k.button;
        EXPECT_EQ(now._gem(), k.gem) << k.button;
        EXPECT_EQ(now._normal_ticket(), k.normalLeft) << k.button;
        EXPECT_EQ(now._premium_ticket(), k.premiumLeft) << k.button;
        ExpectMemoryAsSaved();
        EXPECT_GT(Int("SELECT COALESCE(SUM(piece_count), 0) FROM p_character_info") +
                      Int("SELECT COALESCE(SUM(amount), 0) FROM p_mailbox_info"),
                  piecesBefore);
        EXPECT_EQ(Int("SELECT current_amount FROM p_mission_progress WHERE mission_id = 6401016"),
                  std::min(++mission, 5));
        // The planner's two draw missions count with it, each to its own target.
        EXPECT_EQ(Int("SELECT current_amount FROM p_event_mission WHERE mission_id = 6401016"),
                  std::min(mission, 5));
        EXPECT_EQ(Int("SELECT current_amount FROM p_event_mission WHERE mission_id = 6541004"), mission);
        // This event mission is not about draws and must stay where it was.
        EXPECT_EQ(Int("SELECT current_amount FROM p_event_mission WHERE mission_id = 6541001"), 0);
        // Characters gained by the draw need their uid in memory as well as in the save, so none
        // may be left at 0.
        for (const p_character_info& c : *GameDataManager::Ins().PlayerCharacterInfoList)
            EXPECT_NE(c._character_uid(), 0) << c._character_id();
        EXPECT_EQ(log->Count(EVENT_TYPE::RUNNING_GACHA), 1);
        EXPECT_EQ(log->Count(EVENT_TYPE::RUNNING_GACHA_END), 1);
    }
}

TEST_F(GachaCtrTest, AFailingSaveTakesAndGrantsNothingAndShowsNothing) {
    Start(Tickets(0, 0));
    // Aborts each UPDATE of p_info, which makes the payment fail. It is added after Start, so that
    // loading the screen is not affected.
    SaveFolder::Exec(Save(),
                     "CREATE TRIGGER refuse BEFORE UPDATE ON p_info BEGIN SELECT RAISE(ABORT, 'no'); END;");
    const std::string characters = SaveFolder::Dump(Save(), "p_character_info");
    Buy("NormalGacha/Buttons/GachaButton");
    StepFrames(10);
    EXPECT_FALSE(IsActive(kPanel));
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gold(), 20000);
    EXPECT_TRUE(GameDataManager::Ins().PlayerCharacterInfoList->empty());
    EXPECT_EQ(GameDataManager::Ins().PlayerMissionProgressList->front()._current_amount(), 0);
    EXPECT_EQ(SaveFolder::Dump(Save(), "p_character_info"), characters);
    EXPECT_EQ(Int("SELECT current_amount FROM p_mission_progress"), 0);
    // The loading events must still come as a pair when the save fails. RUNNING_GACHA must not be
    // sent, as the show never begins.
    EXPECT_EQ(log->Count(EVENT_TYPE::LIGHT_LOADING_ACTIVE), 1);
    EXPECT_EQ(log->Count(EVENT_TYPE::LIGHT_LOADING_INACTIVE), 1);
    EXPECT_EQ(log->Count(EVENT_TYPE::RUNNING_GACHA), 0);
}

TEST_F(GachaCtrTest, AShortBalanceOpensTheShortagePopupWhoseStoreButtonLeadsToTheStore) {
    const struct {
        const char* button;
        EVENT_TYPE store;
        const char* label;
    } cases[] = {{"NormalGacha/Buttons/GachaButton", EVENT_TYPE::OPEN_GOLD_STORE, "골드 구매"},
                 {"PremiumGacha/Buttons/10GachaButton", EVENT_TYPE::OPEN_GEM_STORE, "보석 구매"}};
    for (const auto& k : cases) {
        // Each balance is one short: 999 gold against 1,000, 269 gem against 270. The 9 premium
        // tickets are one short of ten as well, so they cannot pay in place of the gem.
        Start(Tickets(0, 9, 999, 269));
        Press(std::string(kSelect) + k.button);
        // The balance is tested when the draw button is pressed, so the shortage popup comes in
        // place of the confirm.
        EXPECT_FALSE(IsActive("UI Root/Gacha/GachaConfirmPopup"));
        ASSERT_TRUE(IsActive("UI Root/Gacha/NotEnoughCurrencyPopup"));
        EXPECT_EQ(LabelText("UI Root/Gacha/NotEnoughCurrencyPopup/StoreButton/Label"), k.label);
        Press("UI Root/Gacha/NotEnoughCurrencyPopup/StoreButton");
        EXPECT_FALSE(IsActive("UI Root/Gacha/NotEnoughCurrencyPopup"));
        EXPECT_EQ(log->Count(k.store), 1);
        EXPECT_EQ(log->Count(EVENT_TYPE::GACHA_LACK_POPUP_OPEN), 1);
    }
}

// The confirm shows what the payment takes even when the balance is not tested (the lesson,
// and the premium draws at tutorial 5); the payment never takes more than is held.
TEST_F(GachaCtrTest, UntestedConfirmsShowThePriceTakenAndAShortDrawTakesNothing) {
    // 10 gem against a price of 30. At tutorial 5 the confirm opens all the same, so the shortage
    // comes to light at the payment, after the Go button.
    p_info record = Tickets(0, 0, 20000, 10);
    record._tutorial(5);
    Start(record);
    Press(std::string(kSelect) + "PremiumGacha/Buttons/GachaButton");
    ASSERT_TRUE(IsActive("UI Root/Gacha/GachaConfirmPopup"));
    EXPECT_EQ(LabelText("UI Root/Gacha/GachaConfirmPopup/Panel/Background/Cost/CostLabel"), "30");
    Press("UI Root/Gacha/GachaConfirmPopup/Panel/Buttons/GoButton");
    StepFrames(5);
    // The gem neither falls to 10 - 30 = -20 nor stops at 0: the payment is refused whole, and the
    // save below agrees.
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gem(), 10);
    EXPECT_TRUE(IsActive("UI Root/Gacha/NotEnoughCurrencyPopup"));
    EXPECT_FALSE(IsActive(kPanel));
    EXPECT_EQ(Int("SELECT gem FROM p_info"), 10);
    EXPECT_EQ(Int("SELECT current_amount FROM p_mission_progress"), 0);
}

TEST_F(GachaCtrTest, ASkipJustAfterAConfirmPressLeavesTheConfirmLiveAndEndsInTheFinish) {
    Start(Tickets(10, 0));
    Buy("NormalGacha/Buttons/10GachaButton");
    // Two results are seen and confirmed and the third is open, so seven of the ten are still to
    // come when the skip arrives.
    PickCarrier();
    ConfirmResult(true);
    PickCarrier();
    ConfirmResult(true);
    PickCarrier();
    ASSERT_TRUE(Click(std::string(kRun) + "ResultPopup_10/ConfirmButton"));
    StepFrames(2);  // the confirm's press is still playing, its click area off
    ASSERT_FALSE(At(std::string(kRun) + "ResultPopup_10/ConfirmButton")->Get<ui::BoxCollider>()->IsEnabled());
    // The skip lands while the confirm button cannot be clicked. It has to list all ten results,
    // hide itself and switch the confirm back on, or the player would have no way to confirm the
    // results.
    ASSERT_TRUE(Click(std::string(kRun) + "SkipAnchor/SkipButton"));
    StepFrames(2);
    EXPECT_EQ(LabelText(std::string(kRun) + "GachaCount"), "10/10");
    EXPECT_EQ(At(std::string(kRun) + "ResultPopup_10/GridBG/Grid")->ChildCount(), 10u);
    EXPECT_FALSE(IsActive(std::string(kRun) + "SkipAnchor/SkipButton"));
    EXPECT_TRUE(IsActive(std::string(kRun) + "ResultPopup_10/RetryButton"));
    engine::GameObject* confirm = At(std::string(kRun) + "ResultPopup_10/ConfirmButton");
    // -202 is the confirm button's place when the retry button is shown too. Without a retry it
    // sits at 0, as in the coupon test.
    EXPECT_EQ(confirm->LocalPosition().x, -202);
    EXPECT_TRUE(confirm->Get<ui::BoxCollider>()->IsEnabled());
    StepSeconds(2);
    Press(std::string(kRun) + "ResultPopup_10/ConfirmButton");
    EXPECT_FALSE(IsActive(kPanel));
    EXPECT_EQ(log->Count(EVENT_TYPE::RUNNING_GACHA_END), 1);
    // The finish offers the same draw again; the screen's own finish never ran.
    EXPECT_TRUE(IsActive("UI Root/Gacha/GachaConfirmPopup"));
    EXPECT_EQ(LabelText("UI Root/Gacha/GachaConfirmPopup/Panel/Background/InfoLabel"),
              Message::Ins().GACHA_RETRY);
    EXPECT_EQ(log->Count(EVENT_TYPE::LOADING_MAILBOX_NEW), 1);
}

TEST_F(GachaCtrTest, RetryEndsTheShowAndOffersTheSameDrawAgain) {
    Start(Tickets(0, 0));
    Buy("NormalGacha/Buttons/GachaButton");
    PickCarrier();
    EXPECT_TRUE(IsActive(std::string(kRun) + "ResultPopup/RetryButton"));
    EXPECT_EQ(At(std::string(kRun) + "ResultPopup/ConfirmButton")->LocalPosition().x, -202);
    Press(std::string(kRun) + "ResultPopup/RetryButton");
    StepFrames(20);
    EXPECT_FALSE(IsActive(kPanel));
    EXPECT_TRUE(IsActive("UI Root/Gacha/GachaConfirmPopup"));
    // The retry keeps the selected gacha, so the confirm opens with the same price of 1,000.
    // Nothing more is paid until Go is pressed.
    EXPECT_EQ(gacha->SelectedGacha()._gacha_id(), GachaCtr::NORMAL_GACHA_ID);
    EXPECT_EQ(LabelText("UI Root/Gacha/GachaConfirmPopup/Panel/Background/Cost/CostLabel"), "1,000");
    Press("UI Root/Gacha/GachaConfirmPopup/Panel/Buttons/GoButton");
    WatchShow(1);
    // Two single draws are paid by now: 20000 - 1000 - 1000 = 18000.
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gold(), 18000);
    ExpectMemoryAsSaved();
}

TEST_F(GachaCtrTest, PiecesOverTheirCapsGoToTheMailboxWithOneNoticeAfterTheShow) {
    // Every premium piece held at its cap.
    std::string sql;
    int uid = 100;
    // Has to run before Start: while gacha is null the rows come from ContentRows, but with a
    // screen in place the list would be empty and no piece would be filled up.
    for (const r_gacha_detail& d :
         gacha == nullptr ? ContentRows<r_gacha_detail>("r_gacha_detail") : std::vector<r_gacha_detail>{}) {
        if (d._gacha_type() != 2) continue;
        // The cap is the target_currency_max of the currency whose id equals the piece's product
        // id.
        int cap = 0;
        for (const r_currency& c : *GameDataManager::Ins().RefCurrency)
            if (c._currency_id() == d._product_id()) cap = c._target_currency_max();
        // A character's id is its piece's id less 100000, so piece 1213001 belongs to character
        // 1113001. The uids count up from 100 to keep the rows apart.
        sql +=
            "INSERT INTO p_character_info(character_uid, player_uid, character_id, piece_id, character_level,"
            " piece_count) VALUES(" +
            std::to_string(uid++) + ", 7, " + std::to_string(d._product_id() - 100000) + ", " +
            std::to_string(d._product_id()) + ", 1, " + std::to_string(cap) + ");";
    }
    SaveFolder::Exec(Save(), sql);
    Start(Tickets(0, 10));
    const std::string pieces = SaveFolder::Dump(Save(), "p_character_info");
    Buy("PremiumGacha/Buttons/10GachaButton");
    WatchShow(10);
    // The full characters are unchanged: a piece over the cap is not added and then cut back, it
    // goes elsewhere.
    EXPECT_EQ(SaveFolder::Dump(Save(), "p_character_info"), pieces);
    // Ten draws with every piece full make ten unread mails, one for each result.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM p_mailbox_info WHERE item_title = '" +
                  Message::Ins().MAIL_GACHA_PIECE_OVER + "' AND is_receive = 0"),
              10);
    ExpectMemoryAsSaved();
    // The flag is cleared once the notice has gone out, and ten pieces over the cap still give a
    // single notice.
    EXPECT_FALSE(gacha->GetisPieceOver());
    EXPECT_EQ(log->Count(EVENT_TYPE::GACHA_PIECE_OVER_CONFIRM), 1);
}

TEST_F(GachaCtrTest, ACouponDrawCountsItsResultsOffersNoRetryAndClosesTheScreen) {
    SaveFolder::Exec(
        Save(),
        "INSERT INTO p_mailbox_info(mail_uid, player_uid, send_player_uid, contents_id, item_id, "
        "item_name, amount, is_receive, new_get) VALUES(41, 7, 0, 0, 4110214, '쿠폰', 3, 0, 1);");
    Start(Tickets(0, 0));
    // This is a copy. The check further down reads the list in GameDataManager, so the draw must
    // mark the record held there and not just the one it was given.
    p_mailbox_info mail = GameDataManager::Ins().PlayerMailBoxInfoList->front();
    gacha->RunCouponGacha(mail);
    StepFrames(5);
    ASSERT_TRUE(IsActive(kPanel));
    // Pieces and the mail's mark are saved together, before the show.
    EXPECT_EQ(Int("SELECT is_receive FROM p_mailbox_info WHERE mail_uid = 41"), 1);
    EXPECT_EQ(GameDataManager::Ins().PlayerMailBoxInfoList->front()._is_receive(), 1);
    ExpectMemoryAsSaved();
    EXPECT_FALSE(GameDataManager::Ins().PlayerCharacterInfoList->empty());
    // The mail's amount of 3 sets the number of results, so the counter runs from 1/3 to 3/3. A
    // coupon cannot be drawn again, hence no retry button and a centred confirm at each result.
    for (int k = 1; k <= 3; ++k) {
        PickCarrier();
        EXPECT_EQ(LabelText(std::string(kRun) + "GachaCount"), std::to_string(k) + "/3");
        EXPECT_FALSE(IsActive(std::string(kRun) + "ResultPopup_10/RetryButton"));
        EXPECT_EQ(At(std::string(kRun) + "ResultPopup_10/ConfirmButton")->LocalPosition().x, 0);
        ConfirmResult(true);
    }
    StepFrames(20);
    EXPECT_FALSE(IsActive(kPanel));
    // Unlike a bought draw, which ends by offering the same draw again, a coupon draw ends by
    // asking for the screen to close.
    EXPECT_EQ(log->Count(EVENT_TYPE::CLOSE_GACHA), 1);
    EXPECT_EQ(log->Count(EVENT_TYPE::RUNNING_GACHA_END), 1);
}

TEST_F(GachaCtrTest, ACouponWhoseSaveFailsKeepsItsMailOpenAndGrantsNothing) {
    // The trigger refuses UPDATEs of p_mailbox_info and nothing else, so writing the pieces would
    // succeed if it were saved separately.
    SaveFolder::Exec(
        Save(),
        "INSERT INTO p_mailbox_info(mail_uid, player_uid, send_player_uid, contents_id, item_id, "
        "item_name, amount, is_receive, new_get) VALUES(41, 7, 0, 0, 4110255, '쿠폰', 2, 0, 1);"
        "CREATE TRIGGER refuse BEFORE UPDATE ON p_mailbox_info BEGIN SELECT RAISE(ABORT, 'no'); END;");
    Start(Tickets(0, 0));
    gacha->RunCouponGacha(GameDataManager::Ins().PlayerMailBoxInfoList->front());
    StepFrames(5);
    EXPECT_FALSE(IsActive(kPanel));
    EXPECT_EQ(Int("SELECT is_receive FROM p_mailbox_info WHERE mail_uid = 41"), 0);
    EXPECT_EQ(GameDataManager::Ins().PlayerMailBoxInfoList->front()._is_receive(), 0);
    EXPECT_TRUE(GameDataManager::Ins().PlayerCharacterInfoList->empty());
    // No character row is left behind although none was refused: the pieces and the mail's mark
    // are saved together or not at all.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM p_character_info"), 0);
}

TEST_F(GachaCtrTest, TheOddsPanelListsEveryRowWithItsShareAndClosesOnItsConfirm) {
    Start(Tickets(0, 0));
    Press(std::string(kSelect) + "NormalGacha/Buttons/NormalInfo");
    ASSERT_TRUE(IsActive("UI Root/Gacha/GachaInfoPanel/Panel"));
    EXPECT_EQ(LabelText("UI Root/Gacha/GachaInfoPanel/Panel/Title"), Message::Ins().GACHA_INFO_NORMAL);
    EXPECT_EQ(LabelText("UI Root/Gacha/GachaInfoPanel/Panel/GachaRatio/FirstPercent/Label"), "60.0%");
    const std::string grid = "UI Root/Gacha/GachaInfoPanel/Panel/IndividualPercent/ScrollView/Grid/";
    EXPECT_EQ(LabelText(grid + "0/Rare/Label"), "SR");
    // Shares are shown with one or two decimals as needed: 3.33 in full, but 6 as 6.0. The rows
    // are named by their index from 0.
    EXPECT_EQ(LabelText(grid + "0/Percent/Label"), "3.33%");
    EXPECT_EQ(LabelText(grid + "20/Percent/Label"), "6.0%");
    EXPECT_EQ(LabelText(grid + "20/Rare/Label"), "N");
    const std::string view = "UI Root/Gacha/GachaInfoPanel/Panel/IndividualPercent/ScrollView";
    StepFrames(2);
    // Kept by value, since this row is gone once the other panel is opened. The frames stepped
    // before it give the grid time to place its rows.
    const engine::Vector3 firstRow = At(grid + "0")->LocalPosition();
    Press("UI Root/Gacha/GachaInfoPanel/Panel/ConfirmButton");
    EXPECT_FALSE(IsActive("UI Root/Gacha/GachaInfoPanel"));
    // Opening the other panel replaces the rows.
    Press(std::string(kSelect) + "PremiumGacha/Buttons/PremiumInfo");
    StepFrames(2);
    // The normal list had at least 21 rows, as row 20 was read above, so any row left over would
    // push the count past 9.
    EXPECT_EQ(At("UI Root/Gacha/GachaInfoPanel/Panel/IndividualPercent/ScrollView/Grid")->ChildCount(), 9u);
    EXPECT_TRUE(IsActive("UI Root/Gacha/GachaInfoPanel/Panel"));
    // The new rows are laid out from the top, where the old first row was.
    const engine::GameObject* premiumFirst = At(view + "/Grid")->Child(0);
    EXPECT_EQ(premiumFirst->LocalPosition().y, firstRow.y);
}

}  // namespace
}  // namespace volix::test
