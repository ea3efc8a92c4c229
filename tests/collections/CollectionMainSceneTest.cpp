#include <gtest/gtest.h>

#include "collections/CollectionCtr.h"
#include "collections/LandmarkCollectionCtr.h"
#include "core/EventManager.h"
#include "engine/Input.h"
#include "shell/MainSceneFixture.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/UISystem.h"
#include "ui/Widget.h"

namespace volix::test {
namespace {

using engine::GameObject;

// The book in the real main scene: a player past the tutorials with the first city cleared.
class CollectionMainSceneTest : public MainSceneTest {
protected:
    void SetUp() override {
        NewPlayer();
        SeedStages(200110201);
        Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1;");
        Relogin();
        EnterMain();
        ASSERT_TRUE(Until([&] { return Book() != nullptr && Book()->Built(); }));
    }

    CollectionCtr* Book() {
        GameObject* go = At("UI Root/Collection");
        return go != nullptr ? go->Get<CollectionCtr>() : nullptr;
    }
    float BookAlpha() { return At("UI Root/Collection/Panel")->Get<ui::Panel>()->Alpha(); }
    bool BookOpen() { return IsActive("UI Root/Collection") && BookAlpha() > 0; }

    void Tap(GameObject* object) {
        ASSERT_NE(object, nullptr);
        auto* collider = object->Get<ui::BoxCollider>();
        const engine::Vector2 c = collider != nullptr ? collider->Center() : engine::Vector2{0, 0};
        const engine::Vector2 p =
            ui::UISystem::Ins().WorldToScreen(*object, object->LocalToWorld({c.x, c.y, 0}));
        GetEngine().GetInput().Press(p);
        GetEngine().GetInput().Release(p);
        StepSeconds(0.6);
    }
    GameObject* FirstCity(std::string_view child) {
        GameObject* grid =
            At("UI Root/Collection/Panel/StempTap/LandmarkCollectionPanel/ThemaListPanel/Scrollview/Grid");
        return grid != nullptr && grid->ChildCount() > 0 ? ui::FindObject(grid->Child(0), child) : nullptr;
    }
};

TEST_F(CollectionMainSceneTest, OpenSwitchClaimAndLeaveByTheBackKey) {
    GameDataManager& data = GameDataManager::Ins();
    // Start-up checked the kinds: the first city is complete, so the landmark flag and the badge.
    EXPECT_EQ(data.PlayerCollectionNewcheck->_landmark_new(), 1);
    EXPECT_TRUE(IsActive("UI Root/BottomMenu/Menu/Grid/CollectionButton/New"));
    EXPECT_FALSE(BookOpen());

    Tap(At("UI Root/BottomMenu/Menu/Grid/CollectionButton"));
    ASSERT_TRUE(BookOpen());
    EXPECT_TRUE(IsActive("UI Root/Collection/Panel/UpperTapButton/StempTap/New"));

    // The buff popup is a one-button notice: 92 on the back stack, the back key closes it.
    const std::string popup = "UI Root/Collection/Panel/CharactorTap/NormalCollectionPanel/BuffInfoPopup";
    Tap(At("UI Root/Collection/Panel/CharactorTap/NormalCollectionPanel/RewardInfo/BuffBox/NextBuff"));
    EXPECT_TRUE(IsActive(popup));
    ASSERT_FALSE(Stack().empty());
    EXPECT_EQ(Stack().back(), EVENT_TYPE::BUTTON1_POPUP_OPEN);
    PressBack();
    StepSeconds(1.0);
    EXPECT_FALSE(IsActive(popup));
    EXPECT_EQ(Stack().back(), EVENT_TYPE::OPEN_COLLECTION);
    EXPECT_TRUE(BookOpen());

    Tap(At("UI Root/Collection/Panel/UpperTapButton/StempTap"));
    EXPECT_TRUE(IsActive("UI Root/Collection/Panel/StempTap/LandmarkCollectionPanel"));
    EXPECT_FALSE(
        IsActive("UI Root/Collection/Panel/StempTap/CollectionTapButton/LandmarkCollectionButton/New"));
    EXPECT_EQ(Query("SELECT landmark_new FROM p_collection_newcheck"), "0");

    // Claim the city: one mail with the book's title, the badge raised, the popup.
    const std::string mailsBefore = Query("SELECT COUNT(*) FROM p_mailbox_info");
    for (int i = 0; i < 20; ++i) {
        GameObject* button = FirstCity("RewardGetButton");
        ASSERT_NE(button, nullptr);
        auto* collider = button->Get<ui::BoxCollider>();
        const engine::Vector2 c = collider->Center();
        const engine::Vector2 p =
            ui::UISystem::Ins().WorldToScreen(*button, button->LocalToWorld({c.x, c.y, 0}));
        GetEngine().GetInput().Press(p);
        GetEngine().GetInput().Release(p);
        StepFrames(1);
    }
    StepSeconds(1.0);
    EXPECT_EQ(std::stoi(Query("SELECT COUNT(*) FROM p_mailbox_info")), std::stoi(mailsBefore) + 1);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM p_collection_info WHERE collection_type = 4"), "1");
    EXPECT_EQ(Query("SELECT item_title FROM p_mailbox_info ORDER BY rowid DESC LIMIT 1"), "컬렉션 달성 보상");
    EXPECT_EQ(Query("SELECT mail_new FROM p_newcheck"), "1");
    ASSERT_NE(Popup(), nullptr);
    PopUpManager::Instance().DestroyPopUp(nullptr);
    StepSeconds(1.0);

    // The landmark picture opens the info; the back key shuts it, then the book.
    Tap(FirstCity("LandmarkSprite"));
    EXPECT_TRUE(IsActive("UI Root/Collection/Panel/StempTap/LandmarkCollectionPanel/LandmarkInfoPanel"));
    PressBack();
    StepSeconds(1.0);
    EXPECT_FALSE(IsActive("UI Root/Collection/Panel/StempTap/LandmarkCollectionPanel/LandmarkInfoPanel"));
    EXPECT_TRUE(BookOpen());
    PressBack();
    StepSeconds(1.0);
    EXPECT_FALSE(BookOpen());
    // Closed on the character tab; the landmark claim left no mark to show.
    EXPECT_TRUE(At("UI Root/Collection/Panel/UpperTapButton/CharacterTap")->Get<ui::Toggle>()->Value());
    EXPECT_FALSE(
        IsActive("UI Root/Collection/Panel/StempTap/CollectionTapButton/LandmarkCollectionButton/New"));

    // A fresh login keeps the claim, and the claimed city raises no mark.
    Relogin();
    EnterMain();
    ASSERT_TRUE(Until([&] { return Book() != nullptr && Book()->Built(); }));
    ASSERT_TRUE(data.PlayerCollectionInfoList);
    EXPECT_EQ(std::count_if(data.PlayerCollectionInfoList->begin(), data.PlayerCollectionInfoList->end(),
                            [](const p_collection_info& c) { return c._collection_type() == 4; }),
              1);
    EXPECT_EQ(data.PlayerCollectionNewcheck->_landmark_new(), 0);
}

}  // namespace
}  // namespace volix::test
