/*
 * Checks two screen effects in a running play scene: the hurry mascot with its speech bubble, and
 * the fever glow on the four edges. Each test starts play first, because the effects hang on
 * objects of the loaded scene, then triggers the effect directly and steps time.
 */
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "core/EventManager.h"
#include "engine/GameObject.h"
#include "play/FeverEffectCtr.h"
#include "play/WarningCtr.h"
#include "ui/StandIns.h"

namespace volix::test {
namespace {

class EffectsTest : public PlaySceneTest {
protected:
    void SetUp() override { SeedPlayer(); }
};

TEST_F(EffectsTest, HurryMascotSlidesInSpeaksAndThePauseHoldsTheBubble) {
    StartPlay();
    engine::GameObject* warning = At("UI Root/AnchorCenter/WarningEffect");
    WarningCtr* ctr = warning->Get<WarningCtr>();
    ASSERT_NE(ctr, nullptr);
    engine::GameObject* mascot = ctr->volix.Get();
    const float x0 = mascot->LocalPosition().x;
    ctr->HurryEff();
    // After 0.4 s the mascot stands 300 units to the right of where it began, with its bubble
    // open.
    StepSeconds(0.4);
    EXPECT_NEAR(mascot->LocalPosition().x, x0 + 300, 1);
    EXPECT_TRUE(ctr->goBG->ActiveSelf());
    EXPECT_TRUE(ctr->speechBubble->ActiveSelf());
    // At time scale 0 the bubble must outlast two stepped seconds, which shows that its timer runs
    // on scaled time.
    engine::Time::SetTimeScale(0);
    StepSeconds(2);
    EXPECT_TRUE(ctr->speechBubble->ActiveSelf());
    engine::Time::SetTimeScale(1);
    StepSeconds(1.5);
    EXPECT_FALSE(ctr->speechBubble->ActiveSelf());
    EXPECT_NEAR(mascot->LocalPosition().x, x0, 1);
    EXPECT_TRUE(ctr->goBG->ActiveSelf());
}

TEST_F(EffectsTest, FeverRestartsWhenArmedTwiceAndOneStopEndsIt) {
    StartPlay();
    FeverEffectCtr* fever = manager->GetFeverEffectCtr();
    ASSERT_NE(fever, nullptr);
    EXPECT_FALSE(fever->leftEffect->GetGameObject().ActiveSelf());
    fever->PlayEffect();
    fever->PlayEffect();
    StepFrames(2);
    for (auto* effect : {fever->leftEffect.Get(), fever->bottomEffect.Get(), fever->rightEffect.Get(),
                         fever->topEffect.Get()}) {
        EXPECT_TRUE(effect->GetGameObject().ActiveSelf());
        EXPECT_TRUE(effect->IsPlaying());
    }
    fever->StopEffect();
    for (auto* effect : {fever->leftEffect.Get(), fever->topEffect.Get()}) {
        EXPECT_FALSE(effect->GetGameObject().ActiveSelf());
        EXPECT_FALSE(effect->IsPlaying());
    }
    // Stopping is not counted against starting: one stop ended two starts, and a further stop
    // changes nothing.
    fever->StopEffect();
    EXPECT_FALSE(fever->IsOn());
}

}  // namespace
}  // namespace volix::test
