#include <gtest/gtest.h>

#include "server/SaveLinkTest.h"

namespace volix {
namespace {

using Failure = test::SaveLinkTest::Failure;

// One operation of the mission, attendance, collection, new-mark and tutorial families, as the
// failure table starts it. `calls` counts its callbacks; `codes` keeps the codes it was given.
struct Operation {
    const char* name;
    const char* page;
    const char* table;  // a table the reply must carry; empty when the reply is not read
    std::function<engine::Routine(GameDataManager&, int& calls, std::vector<int>& codes)> start;
    // The code it calls back with on a failed transfer, when it does.
    std::optional<int> failCode;
};

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> ops = {
        {"MissionReward", "Mission/MissionReward", "p_info",
         [](GameDataManager& m, int& calls, std::vector<int>& codes) {
             return m.CoMissionReward(6401011, [&](int rt) { ++calls, codes.push_back(rt); });
         }},
        {"EventMissionReward", "Mission/EventMissionReward", "p_event_mission",
         [](GameDataManager& m, int& calls, std::vector<int>& codes) {
             return m.CoEventMissionReward(6511001, [&](int rt) { ++calls, codes.push_back(rt); });
         }},
        {"GetMissionProgress", "Mission/GetMissionProgress", "p_mission_progress",
         [](GameDataManager& m, int& calls, std::vector<int>& codes) {
             return m.CoGetMissionProgress([&](int rt) { ++calls, codes.push_back(rt); });
         },
         -1},
        {"CheckEventAttendance", "TodayCheck/CheckEventAttendance", "p_event_attendance",
         [](GameDataManager& m, int& calls, std::vector<int>&) {
             return m.CoCheckEventAttendance([&] { ++calls; });
         }},
        {"EventAttendance", "TodayCheck/EventAttendance", "p_character_info",
         [](GameDataManager& m, int& calls, std::vector<int>&) {
             return m.CoEventAttendance([&] { ++calls; });
         }},
        {"GetPlayerDayCheck", "TodayCheck/PlayerDayCheck", "p_today_check",
         [](GameDataManager& m, int& calls, std::vector<int>& codes) {
             return m.CoGetPlayerDayCheck([&](int rt) { ++calls, codes.push_back(rt); });
         }},
        {"TodayCheckReward", "TodayCheck/TodayCheck", "",
         [](GameDataManager& m, int& calls, std::vector<int>& codes) {
             return m.CoTodayCheckReward([&](int rt) { ++calls, codes.push_back(rt); });
         }},
        {"CollectionReward", "Collection/CollectionReward", "p_collection_info",
         [](GameDataManager& m, int& calls, std::vector<int>& codes) {
             return m.CoCollectionReward(4730001, 0, 0, [&](int rt) { ++calls, codes.push_back(rt); });
         }},
        {"CollectionNewConfirm", "Collection/GetCollectionNew", "p_collection_newcheck",
         [](GameDataManager& m, int& calls, std::vector<int>&) {
             return m.CoCollectionNewConfirm(3, 1, [&] { ++calls; });
         }},
        {"GetStamp", "Collection/GetStamp", "",
         [](GameDataManager& m, int&, std::vector<int>&) { return m.CoGetStamp(200110110); }},
        {"ConfirmNewMark", "Common/ConfirmNewMark", "p_newcheck",
         [](GameDataManager& m, int& calls, std::vector<int>&) {
             return m.CoConfirmNewMark(4, [&] { ++calls; });
         }},
        {"NewCheck", "Common/GetNewMark", "p_newcheck",
         [](GameDataManager& m, int& calls, std::vector<int>& codes) {
             return m.CoNewCheck(4, [&](int rt) { ++calls, codes.push_back(rt); });
         }},
        {"SetTutorial", "Tutorial/SetTutorial", "p_info",
         [](GameDataManager& m, int&, std::vector<int>&) { return m.SetTutorial(6); }},
    };
    return ops;
}

class FeatureFailuresTest : public test::SaveLinkTest {
protected:
    FeatureFailuresTest() {
        // A save on which every operation would succeed, so a left-out table is the only fault.
        AddMissions();
        for (int id : {1111001, 1111002, 1111003}) AddCharacter(id, 1);
        for (int n = 1; n <= 10; ++n) AddStage(2001101 * 100 + n, 30);
        Sql("UPDATE p_info SET tutorial = 3, is_first_gacha = 1");
    }
};

// Gate refusal, refused connection, error status, garbage and a left-out table: nothing reaches
// memory; every failure but the gate's asks the retry question, and only the error variants call
// back. The retry after it repeats the run and this time applies it.
TEST_F(FeatureFailuresTest, NoFailedRunChangesMemoryAndEachButTheGateAsksToRetry) {
    const std::string base = Define::Ins().serverPath;
    for (const Operation& op : Operations()) {
        for (Failure failure : {Failure::Gate, Failure::Refused, Failure::ErrorStatus, Failure::Garbage,
                                Failure::MissingTable}) {
            const bool readsReply = *op.table != '\0';
            if (!readsReply && (failure == Failure::Garbage || failure == Failure::MissingTable)) continue;
            SCOPED_TRACE(std::string(op.name) + " failure " + std::to_string(static_cast<int>(failure)));
            // A fresh server handler and link for each case.
            const auto real = *server.Server().Pages().Find(op.page);
            Define::Ins().serverPath = base;
            manager->ServerInfo->_client_state(1);
            popups->shown.clear();
            Arrange(failure, op.page, op.table);
            const std::string before = Memory();
            int calls = 0;
            std::vector<int> codes;
            Run(op.start(*manager, calls, codes));
            EXPECT_EQ(Memory(), before);
            if (failure == Failure::Gate) {
                EXPECT_EQ(calls, 0);
                EXPECT_EQ(RetryQuestions(), 0u);
            } else {
                EXPECT_EQ(RetryQuestions(), 1u);
                if (op.failCode) {
                    EXPECT_EQ(codes, std::vector<int>{*op.failCode});
                } else {
                    EXPECT_EQ(calls, 0);
                }
            }
            server.Server().Pages().Add(op.page, real);
            manager->DropPendingRetries();
        }
    }
}

}  // namespace
}  // namespace volix
