#include <gtest/gtest.h>

#include <ctime>

#include "server/SaveLinkTest.h"

namespace volix {
namespace {

DateTime SystemLocalNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

class FeatureRoadTest : public test::SaveLinkTest {};

// A seeded player claims a mission, confirms and checks marks, attends the event, claims a
// theme set and reports a tutorial step; after a restart the local reads find it all as saved.
TEST_F(FeatureRoadTest, ClaimsMarksAttendanceAndATutorialStepAreKeptAcrossARestart) {
    // The mailbox read compares expiry with the system's local time; the server's clock is that.
    SetServerNow(SystemLocalNow());
    AddMissions();
    for (int id : {1111001, 1111002, 1111003}) AddCharacter(id, 1);
    Sql("UPDATE p_info SET tutorial = 3, is_first_gacha = 1");
    manager->PlayerCollectionInfoList = NewRowList<p_collection_info>();

    Run(manager->CoGetMissionProgress(nullptr));
    Run(manager->CoMissionReward(6401011, nullptr));
    Run(manager->CoConfirmNewMark(4, nullptr));
    Run(manager->CoNewCheck(4, nullptr));
    Run(manager->CoEventAttendance(nullptr));
    int rt = 0;
    Run(manager->CoCollectionReward(4730001, 0, 0, [&rt](int code) { rt = code; }));
    Run(manager->SetTutorial(6));
    ASSERT_TRUE(popups->shown.empty());
    EXPECT_EQ(rt, 1);
    const int gold = manager->PlayerInfo->_gold();
    EXPECT_EQ(gold, 1500);
    const auto flags = *manager->PlayerNewCheck;

    RestartEngine();
    GameDataManager& fresh = GameDataManager::Ins();
    fresh.PlayerInfo = std::make_shared<p_info>(test::SaveFolder::Player(kUid));
    auto load = fresh.StartRoutine(fresh.Get_Player_Data(GameDataManager::PDB_NAME));
    test::StepFramesUntil(GetEngine(), [&load] { return load.IsDone(); });
    ASSERT_FALSE(fresh.isCanceled);
    EXPECT_EQ(fresh.PlayerInfo->_gold(), gold);
    EXPECT_EQ(fresh.PlayerInfo->_tutorial(), 3);
    const auto read = [&](engine::Routine routine) {
        auto handle = fresh.StartRoutine(std::move(routine));
        test::StepFramesUntil(GetEngine(), [&handle] { return handle.IsDone(); });
    };
    read(fresh.CoGet_Player_Mission_Progress(nullptr));
    read(fresh.CoGet_Player_NewCheck(nullptr));
    read(fresh.CoGet_Player_Collection(nullptr));
    read(fresh.CoGet_Player_Mailbox(nullptr));
    ASSERT_TRUE(fresh.PlayerMissionProgressList && fresh.PlayerNewCheck && fresh.PlayerCollectionInfoList &&
                fresh.PlayerMailBoxInfoList);
    for (const auto& m : *fresh.PlayerMissionProgressList) {
        if (m._mission_id() == 6401011) EXPECT_EQ(m._isRewarded(), 1);
        if (m._mission_id() == 6401010) EXPECT_EQ(m._current_amount(), 5);
    }
    // The save keeps the first three flags for the local read; the claims' mails set mail_new.
    EXPECT_EQ(fresh.PlayerNewCheck->_character_new(), flags._character_new());
    EXPECT_EQ(fresh.PlayerNewCheck->_mission_new(), flags._mission_new());
    EXPECT_EQ(fresh.PlayerNewCheck->_mail_new(), 1);
    ASSERT_EQ(fresh.PlayerCollectionInfoList->size(), 1u);
    EXPECT_EQ(fresh.PlayerCollectionInfoList->front()._collection_id(), 4730001);
    EXPECT_EQ(fresh.PlayerMailBoxInfoList->size(), 2u) << "the attendance day and the theme set";
}

}  // namespace
}  // namespace volix
