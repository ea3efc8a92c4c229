/*
 * Checks that collection claims, stage stamps and new marks are decided by the save and that
 * memory ends up matching it. Each test seeds the save, runs a request through the manager, then
 * compares the manager's lists with SQL reads and looks at the popups. Refusals with a result code
 * or a notice are kept apart from error statuses, which ask to retry.
 */
#include <gtest/gtest.h>

#include "core/LocalDatabase.h"
#include "core/Message.h"
#include "server/SaveLinkTest.h"

namespace volix {
namespace {

constexpr int kThemeSet = 4730001;  // characters 1111001, 1111002, 1111003
constexpr int kCity = 2001101;

class CollectionRequestsTest : public test::SaveLinkTest {
protected:
    // The landmark collection of the city, from the built reference data.
    int LandmarkOf(int city) const {
        // The id is looked up in the built data, so the test holds no copy of it. A failed lookup
        // marks the test as failed and returns 0, since gtest's ASSERT macros cannot be used in a
        // function that returns a value.
        const auto read =
            ReadRefInitData(std::filesystem::path(VOLIX_CONTENT_BUILD_DIR) / kReferenceDbName, server.Keys());
        EXPECT_TRUE(read);
        if (!read) return 0;
        const auto document = nlohmann::json::parse(read.data->document);
        for (const auto& row : document["r_collection_reward"])
            if (row["collection_type"] == 4 && row["thema_character1_id"] == city)
                return row["collection_id"];
        ADD_FAILURE() << "no landmark collection";
        return 0;
    }
    void ExpectClaimsAsSaved() {
        ASSERT_TRUE(manager->PlayerCollectionInfoList);
        std::string memory;
        for (const auto& c : *manager->PlayerCollectionInfoList)
            memory += std::to_string(c._collection_id()) + ";";
        std::string saved;
        const int n = SavedInt("SELECT COUNT(*) FROM p_collection_info");
        // Reading by rowid gives the order in which claims were inserted, so the strings match
        // only if memory appends new claims at the end. Only ids are compared here, not times.
        for (int i = 0; i < n; ++i)
            saved += Saved("SELECT collection_id FROM p_collection_info ORDER BY rowid LIMIT 1 OFFSET " +
                           std::to_string(i)) +
                     ";";
        EXPECT_EQ(memory, saved);
    }
};

TEST_F(CollectionRequestsTest, RewardCodesFromTheSaveWithTheClaimAppendedAndItsRewardMailed) {
    manager->PlayerCollectionInfoList = NewRowList<p_collection_info>();
    AddCharacter(1111001, 1);
    AddCharacter(1111002, 1);
    AddCharacter(1111003, 0);  // pieces only: the set is not complete
    const int landmark = LandmarkOf(kCity);
    // Gives stages 200110101 to 200110109. The tenth, 200110110, is left for the last case to
    // insert.
    for (int n = 1; n <= 9; ++n) AddStage(kCity * 100 + n, 20);

    struct Case {
        const char* what;
        int collection;
        std::string prepare;
        // 0 is a set not yet complete, 1 a claim granted, 2 a claim made before.
        int rt;
        // Running totals after the case, not what the case adds.
        int claims;
        int mails;
    };
    // The cases share one save and build on each other, so their order matters: the second raises
    // 1111003 to level 1 and claims, and the third can then find the set claimed.
    const Case cases[] = {
        {"theme set incomplete", kThemeSet, "", 0, 0, 0},
        {"theme set complete", kThemeSet, "UPDATE p_character_info SET character_level = 1", 1, 1, 1},
        {"theme set claimed", kThemeSet, "", 2, 1, 1},
        {"landmark: nine of ten", landmark, "", 0, 1, 1},
        {"landmark: ten of ten", landmark,
         "INSERT INTO p_stage_info VALUES(7, 200110110, 's', 12.5, 0, 0, 0, 0, 0, 20001, 200011, 2001101, 0)",
         1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.prepare.empty()) Sql(c.prepare);
        const int gold = manager->PlayerInfo->_gold();
        // No case expects -9, so a callback that never comes fails the check.
        int rt = -9;
        Run(manager->CoCollectionReward(c.collection, 0, 0, [&](int code) { rt = code; }));
        EXPECT_EQ(rt, c.rt);
        EXPECT_EQ(static_cast<int>(manager->PlayerCollectionInfoList->size()), c.claims);
        EXPECT_EQ(Mails(), c.mails);
        EXPECT_EQ(manager->PlayerInfo->_gold(), gold) << "rewards go to the mailbox";
        ExpectClaimsAsSaved();
    }
    EXPECT_EQ(manager->PlayerCollectionInfoList->back()._rewardedTime().ToString(),
              Saved("SELECT rewardedTime FROM p_collection_info ORDER BY rowid DESC"));

    // An unknown collection is an error status: nothing applied.
    popups->shown.clear();
    const std::string before = Memory();
    Run(manager->CoCollectionReward(4799999, 0, 0, nullptr));
    EXPECT_EQ(Memory(), before);
    EXPECT_EQ(RetryQuestions(), 1u);
}

TEST_F(CollectionRequestsTest, StampOnlyForAClearedTenthStageAndOnlyOnceTheServerTookIt) {
    AddStage(200110110, 30);
    AddStage(200110105, 30);
    AddStage(200110210, 0);
    // Memory gets its own rows for the same three stages, because the stamp has to show up both
    // there and in the save.
    manager->PlayerStageInfoList = NewRowList<p_stage_info>();
    for (int id : {200110110, 200110105, 200110210}) {
        p_stage_info stage;
        stage._stage_id(id);
        manager->PlayerStageInfoList->push_back(stage);
    }
    struct Case {
        int stage;
        bool stamped;
    };
    // The first stage is cleared but is not a tenth one, the second is a tenth one but not
    // cleared, and only the third meets both conditions.
    for (const Case& c : {Case{200110105, false}, Case{200110210, false}, Case{200110110, true}}) {
        SCOPED_TRACE(c.stage);
        popups->shown.clear();
        Run(manager->CoGetStamp(c.stage));
        // Stays -1 if the stage has vanished from the list, which matches neither expected value.
        int memory = -1;
        for (const auto& s : *manager->PlayerStageInfoList)
            if (s._stage_id() == c.stage) memory = s._isClear();
        EXPECT_EQ(memory, c.stamped ? 1 : 0);
        EXPECT_EQ(SavedInt("SELECT isClear FROM p_stage_info WHERE stage_id = " + std::to_string(c.stage)),
                  memory);
        // Not a stamp the save allows: refused, a notice and no question.
        EXPECT_EQ(Notices(Message::Ins().REFUSED_NOT_POSSIBLE), c.stamped ? 0u : 1u);
        EXPECT_EQ(RetryQuestions(), 0u);
    }
}

TEST_F(CollectionRequestsTest, NewMarkConfirmSetsTheKindsFlagInTheSaveAndReplacesTheRecord) {
    Sql("INSERT INTO p_collection_newcheck VALUES(7, 1, 0, 0, 1, 0)");
    bool called = false;
    // Kind 3 selects theme_new. The normal_new flag, already 1 in the save, must survive the
    // change.
    Run(manager->CoCollectionNewConfirm(3, 1, [&] { called = true; }));
    EXPECT_TRUE(called);
    ASSERT_TRUE(manager->PlayerCollectionNewcheck);
    const auto& flags = *manager->PlayerCollectionNewcheck;
    // Both sides join the five flags in the same order, so one comparison covers the whole record.
    EXPECT_EQ(std::to_string(flags._normal_new()) + std::to_string(flags._country_new()) +
                  std::to_string(flags._theme_new()) + std::to_string(flags._landmark_new()) +
                  std::to_string(flags._level_new()),
              Saved("SELECT normal_new || country_new || theme_new || landmark_new || level_new FROM "
                    "p_collection_newcheck"));
    EXPECT_EQ(flags._theme_new(), 1);
    EXPECT_EQ(flags._normal_new(), 1);

    popups->shown.clear();
    Run(manager->CoCollectionNewConfirm(6, 1, nullptr));  // no such kind
    EXPECT_EQ(RetryQuestions(), 1u);
}

}  // namespace
}  // namespace volix
