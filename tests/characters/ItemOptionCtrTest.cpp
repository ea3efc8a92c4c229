/*
 * Runs the option effects on the cut-in prefab: the firing at stage start, the cut-in animations
 * and the bonuses read from options and buffs. The fixture makes one controller per test, and Fire
 * steps frames until its routine calls back, after which the test inspects the rolls and flags
 * left in it. Options, flags and rolls live in that controller, so a second Fire in the same test
 * starts from what the first one left.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/Score.h"
#include "characters/ItemOptionCtr.h"
#include "core/EventManager.h"
#include "server/GameDataManager.h"
#include "support/SceneTest.h"
#include "ui/Prefab.h"
#include "ui/Widget.h"

namespace volix {
namespace {

using engine::GameObject;

class ItemOptionCtrTest : public test::SceneTest {
protected:
    // The controller is created on the first call and then reused. SetPanels follows at once, so
    // the panels are known before an effect runs.
    ItemOptionCtr& Options() {
        if (options_ == nullptr) {
            GameObject* cutIns = ui::Instantiate("PF_CharacterOptionCutIn", nullptr);
            EXPECT_NE(cutIns, nullptr);
            options_ = &cutIns->Add<ItemOptionCtr>();
            options_->SetPanels(*cutIns);
        }
        return *options_;
    }
    // Runs the stage-start firing to its end; true when it posted its end event.
    bool Fire() {
        struct Listener : engine::Component {
            int ends = 0;
            void OnEvent(EVENT_TYPE, engine::Component*, const EventParams&) { ++ends; }
        };
        // A fresh listener for each call starts counting at 0, and it is registered before the
        // firing begins so that the end event cannot be missed.
        auto& listener = GetEngine().CreateObject("listener").Add<Listener>();
        EventManager::Ins().AddListener(EVENT_TYPE::END_CHARACTER_OPTION, OnEvent::Of(listener));
        bool done = false;
        Options().RunItemOptionInit([&] { done = true; });
        // The limit of 1800 frames makes a routine that does not finish fail the test instead of
        // hanging it.
        for (int i = 0; i < 60 * 30 && !done; ++i) StepFrames(1);
        return done && listener.ends == 1;
    }
    ItemOptionCtr* options_ = nullptr;
};

TEST_F(ItemOptionCtrTest, FiringOrderIsFixedAndFlaggedKindsNeedTheirTiles) {
    ItemOptionCtr& options = Options();
    // The kinds go in from high to low and with a chance of 100, so each one must fire and the
    // expected order cannot come from the list.
    for (int kind : {208, 207, 206, 205, 204, 203, 202, 201}) options.optionList.push_back({kind, 100.0f});
    options.flags.isQuestion = options.flags.isAlphabet = options.flags.isBomb = true;
    options.flags.isGerm = options.flags.isBlind = true;
    ASSERT_TRUE(Fire());
    std::vector<int> kinds;
    for (const auto& roll : options.rolls) {
        kinds.push_back(roll.kind);
        EXPECT_TRUE(roll.fired);
    }
    EXPECT_EQ(kinds, (std::vector<int>{202, 203, 204, 201, 205, 207, 206, 208}));
    EXPECT_FALSE(options.flags.isSeek || options.flags.isQuestion || options.flags.isAlphabet ||
                 options.flags.isBomb || options.flags.isGerm || options.flags.isBlind);

    // No question, letter, bomb, germ or blind tile on the board: only 202, 201 and 208 roll.
    ASSERT_TRUE(Fire());
    // The options are still in the list, but the first firing lowered the flags, so the five kinds
    // tied to a tile drop out. Three entries also show that the rolls start anew; added to the
    // first eight they would be eleven.
    kinds.clear();
    for (const auto& roll : options.rolls) kinds.push_back(roll.kind);
    EXPECT_EQ(kinds, (std::vector<int>{202, 201, 208}));
}

TEST_F(ItemOptionCtrTest, AChanceFiresWhenTheRollFrom1To100IsAtMostIt) {
    for (float chance : {0.0f, 0.5f, 1.0f, 37.0f, 100.0f}) {
        SCOPED_TRACE(chance);
        ItemOptionCtr& options = Options();
        options.optionList = {{208, chance}};
        // The roll is random, so the rule is checked over many runs. At a chance of 37 a roll of
        // 37 fires and 38 does not, and 0.5 lies below the lowest roll of 1.
        for (int run = 0; run < 40; ++run) {
            ASSERT_TRUE(Fire());
            ASSERT_EQ(options.rolls.size(), 1u);
            const auto& roll = options.rolls.front();
            EXPECT_GE(roll.roll, 1);
            EXPECT_LE(roll.roll, 100);
            EXPECT_EQ(roll.fired, static_cast<float>(roll.roll) <= chance);
            if (chance < 1.0f) EXPECT_FALSE(roll.fired);
            if (chance >= 100.0f) EXPECT_TRUE(roll.fired);
        }
    }
}

TEST_F(ItemOptionCtrTest, CutInsLeaveTheirPanelsAsTheyFoundThem) {
    ItemOptionCtr& options = Options();
    GameObject* panel = options.effectPanel.Get();
    ASSERT_NE(panel, nullptr);
    GameObject* character = panel->Find("Character");
    const engine::Vector3 at = character->LocalPosition();
    // The second play starts from what the first one left, so a position or alpha that was not put
    // back would show up.
    for (int play = 0; play < 2; ++play) {
        bool done = false;
        // The lambda takes its references as parameters because those are kept in the coroutine
        // frame. Captures would belong to the temporary lambda, which is gone before the routine
        // ends.
        options.StartRoutine([](ItemOptionCtr& o, bool& flag) -> engine::Routine {
            engine::Routine cut = o.EffectAnimation();
            co_await std::move(cut);
            flag = true;
        }(options, done));
        StepSeconds(0.5);
        EXPECT_TRUE(panel->ActiveSelf()) << "showing";
        StepSeconds(2.5);
        ASSERT_TRUE(done);
        EXPECT_FALSE(panel->ActiveSelf());
        EXPECT_EQ(character->LocalPosition().x, at.x);
        EXPECT_EQ(character->LocalRotation(), 0.0f);
        EXPECT_FALSE(panel->Find("Bubble")->ActiveSelf());
        // The bubble is hidden by now, but its alpha must be back at 1 or it would be faded when
        // shown again.
        EXPECT_EQ(panel->Find("Bubble")->Get<ui::Widget>()->Alpha(), 1.0f);
    }
    bool shown = false;
    // SHUFFLE has no cut-in of its own here: the callback comes within a frame and the panel stays
    // hidden, while HINT below shows the fairy first.
    options.ItemEffectAnimation(ITEM_TYPE::SHUFFLE, [&] { shown = true; });
    StepFrames(1);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(options.itemEffectPanel->ActiveSelf());
    bool hint = false;
    options.ItemEffectAnimation(ITEM_TYPE::HINT, [&] { hint = true; });
    StepSeconds(0.2);
    EXPECT_TRUE(options.itemEffectPanel->Find("Fairy")->ActiveSelf());
    StepSeconds(1.5);
    EXPECT_TRUE(hint);
    EXPECT_FALSE(options.itemEffectPanel->ActiveSelf());
}

TEST_F(ItemOptionCtrTest, GoldBonusAddsTheBuffOnceTwoAreMadeAndPiecesReadKind109) {
    GameDataManager& data = GameDataManager::Ins();
    r_buff gold;
    gold._buff_kind(102);
    gold._buff_level(1);
    gold._buff_value(12.5f);
    gold._buff_condition(2);
    r_buff piece = gold;
    piece._buff_kind(109);
    piece._buff_value(4.0f);
    piece._buff_condition(4);
    data.RefBuff = std::make_shared<std::vector<r_buff>>(std::vector<r_buff>{gold, piece});
    data.PlayerCharacterInfoList = NewRowList<p_character_info>();
    p_character_info made;
    // A level above 0 counts as made.
    made._character_level(3);
    data.PlayerCharacterInfoList->push_back(made);
    ItemOptionCtr& options = Options();
    options.optionList = {{102, 30.0f}};
    EXPECT_FLOAT_EQ(options.CheckGoldBonus(), 30.0f) << "one made character: the option alone";
    data.PlayerCharacterInfoList->push_back(made);
    EXPECT_FLOAT_EQ(options.CheckGoldBonus(), 42.5f);
    // 30 + 12.5 is exactly 42.5, which half-to-even rounding takes to 42, where rounding half up
    // would give 43.
    EXPECT_EQ(Score::RoundHalfEven(options.CheckGoldBonus()), 42);
    // The piece buff asks for four made characters, so with two it adds nothing.
    EXPECT_FLOAT_EQ(options.CheckPieceProb(), 0.0f);
    data.PlayerCharacterInfoList->push_back(made);
    data.PlayerCharacterInfoList->push_back(made);
    EXPECT_FLOAT_EQ(options.CheckPieceProb(), 4.0f);
}

}  // namespace
}  // namespace volix
