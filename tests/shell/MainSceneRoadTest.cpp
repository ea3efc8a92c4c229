#include <gtest/gtest.h>

#include "shell/MainSceneFixture.h"

namespace volix {
namespace {

using E = EVENT_TYPE;

class MainSceneRoadTest : public test::MainSceneTest {};

TEST_F(MainSceneRoadTest, Smoke) {
    NewPlayer();
    EnterMain();
    EXPECT_EQ(Query("SELECT isClear FROM p_stage_info WHERE stage_id = 200110101"), "1");
    EXPECT_TRUE(Stack().empty());
}

}  // namespace
}  // namespace volix
