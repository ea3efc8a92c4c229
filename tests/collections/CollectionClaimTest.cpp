/*
 * Presses the claim buttons of the collection book and compares the save, the mails, the popups
 * and the in-memory list afterwards. A press on a row starts a claim that runs over several
 * frames, and SharedClaims holds it while it is in flight. The tests cover repeated taps, a popup
 * in the way, a failing save, missing currency, empty rewards and a book destroyed half way.
 * Player rows are added before Start, and panels are opened by taps before their buttons are
 * looked up.
 */
#include "collections/CollectionSceneTest.h"
#include "collections/CountryCollectionCtr.h"
#include "collections/LandmarkCollectionCtr.h"
#include "collections/LevelCollectionCtr.h"
#include "collections/ThemeCollectionCtr.h"
#include "core/Message.h"

namespace volix::test {
namespace {

using engine::GameObject;

class CollectionClaimTest : public CollectionSceneTest {
protected:
    // Finds the button of the first theme row anew on each call, so a test reads the row as it
    // stands after a refresh. Null means the panel has no rows.
    GameObject* ThemeButton() {
        GameObject* grid = Book("Panel/CharactorTap/ThemeCollectionPanel/ThemaListPanel/Scrollview/Grid");
        return grid != nullptr && grid->ChildCount() > 0
                   ? ui::FindObject(grid->Child(0), "Reward/ItemGetButton")
                   : nullptr;
    }
    // Milestone slots count from 1 as in the reward columns, so slot 3 is child 2 of the first
    // country's grid.
    GameObject* CountryButton(int slot) {
        GameObject* grid = Book("Panel/StempTap/CountryCollectionPanel/ThemaListPanel/Scrollview/Grid");
        if (grid == nullptr || grid->ChildCount() == 0) return nullptr;
        GameObject* milestones = ui::FindObject(grid->Child(0), "RewardList/Grid");
        return milestones != nullptr
                   ? ui::FindObject(milestones->Child(static_cast<std::size_t>(slot - 1)), "GetButton")
                   : nullptr;
    }
    GameObject* CityButton() {
        GameObject* grid = Book("Panel/StempTap/LandmarkCollectionPanel/ThemaListPanel/Scrollview/Grid");
        return grid != nullptr && grid->ChildCount() > 0 ? ui::FindObject(grid->Child(0), "RewardGetButton")
                                                         : nullptr;
    }
    // Searches by character id because the position of a row depends on the chosen order. A
    // missing grid ends the loop at once and gives null.
    LevelCollectionItemCtr* LevelRow(int characterId) {
        GameObject* grid = Book("Panel/CharactorTap/LevelCollectionPanel/LevelListPanel/Scrollview/Grid");
        for (std::size_t i = 0; grid != nullptr && i < grid->ChildCount(); ++i)
            if (auto* row = grid->Child(i)->Get<LevelCollectionItemCtr>();
                row != nullptr && row->characterInfo._character_id() == characterId)
                return row;
        return nullptr;
    }
    // A missing button counts as not clickable, so asserting this first also protects the
    // dereference in the Burst that follows.
    bool Clickable(GameObject* button) {
        auto* collider = button != nullptr ? button->Get<ui::BoxCollider>() : nullptr;
        return collider != nullptr && collider->IsEnabled();
    }
};

// Each kind, pressed in a burst from the first tap to after the refresh: one mail and one claim
// row per reward, the popup once, the row claimed afterwards.
TEST_F(CollectionClaimTest, BurstsOfTapsPayEachRewardOnce) {
    AddCharacter(100, 2);
    AddCharacter(101, 1);
    AddStages(10);  // 30 stars: all three milestones, and the city complete
    Start();
    Open();

    Tap("Panel/CharactorTap/CollectionTapButton/ThemaCollectionButton");
    ASSERT_TRUE(Clickable(ThemeButton()));
    Burst(*ThemeButton(), 40);
    EXPECT_EQ(Claims(kThemeRow), 1);
    EXPECT_EQ(Mails(), 1);
    EXPECT_NE(PopUpManager::Instance().GetPopupObject(), nullptr);
    ClosePopup();
    EXPECT_FALSE(Clickable(ThemeButton()));
    EXPECT_EQ(LabelText(ThemeButton(), "Label"), "[B8A563]" + Message::Ins().COLLECTION_COMPLETE + "[-]");

    Tap("Panel/UpperTapButton/StempTap");
    Tap("Panel/StempTap/CollectionTapButton/NormalCollectionButton");
    // Slot 2 first, then slot 1: two rows of the same country, each with its own slot.
    for (int slot : {2, 1}) {
        ASSERT_TRUE(Clickable(CountryButton(slot))) << slot;
        Burst(*CountryButton(slot), 30);
        ClosePopup();
        EXPECT_FALSE(Clickable(CountryButton(slot))) << slot;
    }
    EXPECT_EQ(Claims(kCountryRow), 2);
    // The lowest rowid is the first claim written, which was slot 2. Only its own reward column
    // may be filled; the next check wants columns 1 and 3 to be zero.
    EXPECT_EQ(Int("SELECT reward2_id FROM p_collection_info WHERE collection_id = " +
                  std::to_string(kCountryRow) + " ORDER BY rowid LIMIT 1"),
              4110202);
    EXPECT_EQ(Int("SELECT reward1_id + reward3_id FROM p_collection_info WHERE collection_id = " +
                  std::to_string(kCountryRow) + " ORDER BY rowid LIMIT 1"),
              0);
    // Slot 3 is never pressed, and the claims of its two neighbours must not close it.
    EXPECT_TRUE(Clickable(CountryButton(3)));

    Tap("Panel/StempTap/CollectionTapButton/LandmarkCollectionButton");
    ASSERT_TRUE(Clickable(CityButton()));
    Burst(*CityButton(), 30);
    ClosePopup();
    EXPECT_EQ(Claims(kCityRow), 1);
    EXPECT_FALSE(Clickable(CityButton()));

    // One theme, two country and one city claim make 4 mails. The mail flag stays at 1 however
    // many arrive.
    EXPECT_EQ(Mails(), 4);
    EXPECT_EQ(Int("SELECT mail_new FROM p_newcheck"), 1);
    EXPECT_EQ(Text("SELECT item_title FROM p_mailbox_info LIMIT 1"), "컬렉션 달성 보상");
    // The list in memory must grow with the save, here to the same 4 claims.
    EXPECT_EQ(GameDataManager::Ins().PlayerCollectionInfoList->size(), 4u);
}

// Level rows: claim after claim the row offers the next level; past 15 claims nothing more pays.
TEST_F(CollectionClaimTest, LevelClaimsRunToFifteenAndStop) {
    AddCharacter(100, 15);
    Start();
    Open();
    Tap("Panel/CharactorTap/CollectionTapButton/LevelCollectionButton");
    for (int level = 1; level <= 15; ++level) {
        // The row is fetched again in each pass, since a claim refreshes the list. Its
        // characterLevel is the level on offer, not the level the character has: in pass 3 it is
        // 3, though the character is at 15.
        LevelCollectionItemCtr* row = LevelRow(100);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->characterLevel, level);
        ASSERT_TRUE(Clickable(row->goGetRewardButton.Get())) << level;
        Burst(*row->goGetRewardButton, 12);
        ClosePopup();
        ASSERT_EQ(Int("SELECT COUNT(*) FROM p_collection_info WHERE character_id = 100"), level);
    }
    LevelCollectionItemCtr* row = LevelRow(100);
    // After the last claim the row stays at 15 and does not move on to 16.
    EXPECT_EQ(row->characterLevel, 15);
    EXPECT_EQ(LabelText(row->goGetRewardButton.Get(), "Label"),
              "[B8A563]" + Message::Ins().COLLECTION_COMPLETE + "[-]");
    // Even a press that reaches the controller pays nothing more.
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_LEVEL_COLLECTION, row);
    // A claim takes several frames, so time must pass before the counts can prove that nothing was
    // paid.
    StepSeconds(1.0);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM p_collection_info WHERE character_id = 100"), 15);
    EXPECT_EQ(Mails(), 15);
    // The 15 rows are levels 1 to 15, each once.
    EXPECT_EQ(Int("SELECT COUNT(DISTINCT collection_id) FROM p_collection_info"), 15);
}

// A level press while another popup shows does nothing, and the button takes presses again.
TEST_F(CollectionClaimTest, LevelPressUnderAPopupIsIgnoredAndTheRowStaysLive) {
    AddCharacter(100, 3);
    Start();
    Open();
    Tap("Panel/CharactorTap/CollectionTapButton/LevelCollectionButton");
    PopUpManager::Instance().displayPopupMessage("다른 알림", nullptr);
    StepSeconds(0.5);
    LevelCollectionItemCtr* row = LevelRow(100);
    // The event is posted directly, so the press reaches the controller without depending on a tap
    // getting past the popup.
    EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_LEVEL_COLLECTION, row);
    StepSeconds(0.5);
    EXPECT_EQ(Claims(4750001), 0);
    EXPECT_TRUE(Clickable(row->goGetRewardButton.Get()));
    // The receiving flag must be down again after an ignored press; the burst below then claims
    // the same level normally.
    EXPECT_FALSE(row->levelCollectionCtr->isReceiving);
    ClosePopup();
    Burst(*row->goGetRewardButton, 5);
    EXPECT_EQ(Claims(4750001), 1);
}

// A failing save writes nothing and shows nothing; the row takes presses again, also a level row.
TEST_F(CollectionClaimTest, FailedSaveLeavesRowsClaimable) {
    AddCharacter(100, 2);
    AddCharacter(101, 1);
    Start();
    Open();
    // Without the mail table the mail cannot be stored, so the save of the claim fails. The claim
    // row must then be absent too, or the reward would count as taken without ever being sent.
    Exec("DROP TABLE p_mailbox_info");
    Tap("Panel/CharactorTap/CollectionTapButton/LevelCollectionButton");
    LevelCollectionItemCtr* row = LevelRow(100);
    Burst(*row->goGetRewardButton, 3);
    EXPECT_EQ(PopUpManager::Instance().GetPopupObject(), nullptr);
    EXPECT_FALSE(row->levelCollectionCtr->isReceiving);
    EXPECT_TRUE(Clickable(row->goGetRewardButton.Get()));
    EXPECT_EQ(Claims(4750001), 0);
    // The failed reward must leave the set of claims in flight. The theme panel is then tried with
    // the same broken save.
    EXPECT_TRUE(CollectionRules::SharedClaims().Empty());

    Tap("Panel/CharactorTap/CollectionTapButton/ThemaCollectionButton");
    Burst(*ThemeButton(), 3);
    EXPECT_EQ(Claims(kThemeRow), 0);
    EXPECT_TRUE(Clickable(ThemeButton()));
    EXPECT_TRUE(CollectionRules::SharedClaims().Empty());
}

// No currency row for the mailed reward: no claim; a quote in a name stays inside its text.
TEST_F(CollectionClaimTest, CurrencyRowsDecideTheMail) {
    AddCharacter(100, 2);
    AddCharacter(101, 1);
    AddStages(10);
    Start();
    GameDataManager& d = GameDataManager::Ins();
    // The level reward is paid in 4110103 and the theme reward in 4110102, so one claim loses its
    // currency row and the other gets the quoted name.
    std::erase_if(*d.RefCurrency, [](const r_currency& c) { return c._currency_id() == 4110103; });
    for (r_currency& c : *d.RefCurrency)
        if (c._currency_id() == 4110102) c._currency_name("Gem's");
    Open();
    Tap("Panel/CharactorTap/CollectionTapButton/LevelCollectionButton");
    Burst(*LevelRow(100)->goGetRewardButton, 3);
    EXPECT_EQ(Claims(4750001), 0);
    EXPECT_TRUE(Clickable(LevelRow(100)->goGetRewardButton.Get()));

    Tap("Panel/CharactorTap/CollectionTapButton/ThemaCollectionButton");
    Burst(*ThemeButton(), 3);
    EXPECT_EQ(Claims(kThemeRow), 1);
    // The refused level claim wrote no mail, so the theme mail is the only row this query can
    // read.
    EXPECT_EQ(Text("SELECT item_name FROM p_mailbox_info"), "Gem's");
}

// An all-zero reward: the claim row with six zero columns, the badge, no mail.
TEST_F(CollectionClaimTest, AllZeroRewardWritesTheClaimWithoutMail) {
    AddStages(10);
    Start();
    for (r_collection_reward& r : *GameDataManager::Ins().RefCollectionReward)
        if (r._collection_id() == kCityRow) {
            r._reward1_id(0);
            r._reward1_amount(0);
        }
    Open();
    Tap("Panel/UpperTapButton/StempTap");
    // The stamp tab opens on the landmark panel, so the city button is there without another tap.
    Burst(*CityButton(), 10);
    EXPECT_EQ(Claims(kCityRow), 1);
    EXPECT_EQ(Mails(), 0);
    // The mail flag is raised and the popup shown even though no mail was written.
    EXPECT_EQ(Int("SELECT mail_new FROM p_newcheck"), 1);
    EXPECT_EQ(Int("SELECT reward1_id + reward1_amount + reward2_id + reward3_id FROM p_collection_info"), 0);
    EXPECT_NE(PopUpManager::Instance().GetPopupObject(), nullptr);
}

// A claim dropped half way (the scene goes) leaves no reward in flight.
TEST_F(CollectionClaimTest, ADroppedClaimLeavesNothingInFlight) {
    AddCharacter(100, 2);
    AddCharacter(101, 1);
    Start();
    Open();
    Tap("Panel/CharactorTap/CollectionTapButton/ThemaCollectionButton");
    GameObject* button = ThemeButton();
    ASSERT_TRUE(Tap(*button)) << LastClickFailure();
    // The claim may start some frames after the tap, so step one frame at a time, at most 40, and
    // stop as soon as it is in flight. Stepping further could let it finish, and nothing would be
    // left to drop.
    for (int i = 0; i < 40 && CollectionRules::SharedClaims().Empty(); ++i) StepFrames(1);
    ASSERT_FALSE(CollectionRules::SharedClaims().Empty());
    book->GetGameObject().SetActive(false);  // stops the panel's routines
    GetEngine().Destroy(book->GetGameObject());
    StepFrames(2);
    // SharedClaims is not owned by the book and is still there after the book is destroyed, so the
    // dropped claim has to take its own entry out.
    EXPECT_TRUE(CollectionRules::SharedClaims().Empty());
}

}  // namespace
}  // namespace volix::test
