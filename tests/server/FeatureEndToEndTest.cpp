#include <gtest/gtest.h>

#include <ctime>

#include "server/FeatureFixture.h"

namespace volix {
namespace {

using test::FeatureTest;

DateTime LocalNowOfTheSystem() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

class FeatureEndToEndTest : public FeatureTest {};

// A production's product arrives as a mail the mailbox lists from the save, its claim lands in
// memory and in the save alike, and a load after a restart finds the values kept.
TEST_F(FeatureEndToEndTest, AProducedItemIsMailedClaimedAndKeptAcrossARestart) {
    MakeSave();
    for (int i = 0; i < 4; ++i)
        Exec("INSERT INTO p_character_info(player_uid, character_id, piece_id, character_level) VALUES(7, " +
             std::to_string(1111001 + i) + ", " + std::to_string(1211001 + i) + ", 1)");
    // The mailbox compares expiry with the system's local time, so the server's clock is that.
    const DateTime now = LocalNowOfTheSystem();
    SetServerNow(now);
    Run(manager->CoProduceOptionItem(0, nullptr));
    SetServerNow(now.AddSeconds(4 * 3600));
    Run(manager->CoProduceOptionItem(0, nullptr));
    ASSERT_EQ(manager->PlayerBuffItemInfoList->size(), 1u);

    Run(manager->CoGet_Player_Mailbox(nullptr));
    ASSERT_EQ(manager->PlayerMailBoxInfoList->size(), 1u);
    const p_mailbox_info mail = manager->PlayerMailBoxInfoList->front();
    EXPECT_EQ(mail._item_id(), 4110101);
    std::vector<int> codes;
    Run(manager->CoGetMailBoxItem(mail, [&codes](int rt) { codes.push_back(rt); }));
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(manager->PlayerInfo->_carrier(), 10);
    EXPECT_TRUE(manager->PlayerMailBoxInfoList->empty());
    EXPECT_TRUE(popups->shown.empty());

    RestartEngine();
    GameDataManager& fresh = GameDataManager::Ins();
    fresh.PlayerInfo = std::make_shared<p_info>(test::SaveFolder::Player(kUid));
    auto load = fresh.StartRoutine(fresh.Get_Player_Data(GameDataManager::PDB_NAME));
    test::StepFramesUntil(GetEngine(), [&load] { return load.IsDone(); });
    EXPECT_FALSE(fresh.isCanceled);
    EXPECT_EQ(fresh.PlayerInfo->_carrier(), 10);
    EXPECT_EQ(fresh.PlayerCharacterInfoList->size(), 4u);
}

}  // namespace
}  // namespace volix
