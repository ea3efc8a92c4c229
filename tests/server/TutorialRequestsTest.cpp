#include <gtest/gtest.h>

#include "server/SaveLinkTest.h"

namespace volix {
namespace {

class TutorialRequestsTest : public test::SaveLinkTest {};

// The save keeps the tutorial's own progress: the report echoes it and writes nothing.
TEST_F(TutorialRequestsTest, ReportEchoesTheSavedStepAndNeverWritesIt) {
    Sql("UPDATE p_info SET tutorial = 3, is_first_gacha = 1");
    manager->PlayerInfo->_tutorial(5);
    const std::string saved = test::SaveFolder::Dump(Save(), "p_info");
    Run(manager->SetTutorial(6));
    EXPECT_EQ(manager->PlayerInfo->_tutorial(), 3);
    EXPECT_EQ(manager->PlayerInfo->_is_first_gacha(), 1);
    EXPECT_EQ(test::SaveFolder::Dump(Save(), "p_info"), saved);
    EXPECT_EQ(manager->PlayerInfo->_gold(), 1000) << "only the two columns are taken";
}

class Host : public engine::Component {};

// The first run lives on the caller's component: taken down mid-request, it applies nothing.
TEST_F(TutorialRequestsTest, ARunOnAComponentTakenDownMidRequestEndsWithIt) {
    Sql("UPDATE p_info SET tutorial = 3");
    manager->PlayerInfo->_tutorial(5);
    engine::GameObject& object = GetEngine().CreateObject("GachaCtr");
    Host& host = object.Add<Host>();
    auto handle = host.StartRoutine(manager->SetTutorial(6));
    GetEngine().Destroy(object);
    test::StepFramesUntil(
        GetEngine(), [] { return false; }, 30);
    EXPECT_TRUE(handle.IsDone());
    EXPECT_EQ(manager->PlayerInfo->_tutorial(), 5);
    EXPECT_TRUE(popups->shown.empty());
}

}  // namespace
}  // namespace volix
