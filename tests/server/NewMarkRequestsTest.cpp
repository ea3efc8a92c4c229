/*
 * Runs the new-mark check and confirm requests against a prepared save and compares the flags in
 * memory with those in the `p_newcheck` row. Both sides are turned into a five-digit string, so
 * one comparison covers all the marks.
 */
#include <gtest/gtest.h>

#include "server/SaveLinkTest.h"

namespace volix {
namespace {

class NewMarkRequestsTest : public test::SaveLinkTest {
protected:
    // The digit's position matches the mark's type: confirming type 4 clears the fourth digit.
    // PlayerNewCheck must be loaded first, as it is dereferenced.
    std::string MemoryFlags() const {
        const auto& f = *manager->PlayerNewCheck;
        return std::to_string(f._character_new()) + std::to_string(f._mail_new()) +
               std::to_string(f._mission_new()) + std::to_string(f._event_mission_new()) +
               std::to_string(f._planner_new());
    }
    std::string SavedFlags() const {
        return Saved(
            "SELECT character_new || mail_new || mission_new || event_mission_new || planner_new FROM "
            "p_newcheck");
    }
};

// Marks 4 and 5 show while their events run until confirmed; the first three are the save's.
// After every reply memory equals the save's row.
TEST_F(NewMarkRequestsTest, MarksFollowTheSaveAndTheRunningEventsUntilConfirmed) {
    Sql("INSERT INTO p_newcheck VALUES(7, 1, 1, 0, 0, 0)");
    struct Step {
        bool confirm;
        int type;
        const char* flags;
    };
    // From 11000, the first check turns on marks 4 and 5 together, and each confirm clears one
    // digit. The last check of 4 stays at 01000: a confirmed mark does not come back while its
    // event runs.
    for (const Step& s : {Step{false, 4, "11011"}, Step{true, 4, "11001"}, Step{false, 5, "11001"},
                          Step{true, 1, "01001"}, Step{true, 5, "01000"}, Step{false, 4, "01000"}}) {
        SCOPED_TRACE(std::string(s.confirm ? "confirm " : "check ") + std::to_string(s.type));
        int calls = 0;
        if (s.confirm)
            Run(manager->CoConfirmNewMark(s.type, [&] { ++calls; }));
        else
            Run(manager->CoNewCheck(s.type, [&](int rt) { calls += rt == 0; }));
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(manager->PlayerNewCheck);
        EXPECT_EQ(MemoryFlags(), s.flags);
        EXPECT_EQ(SavedFlags(), s.flags);
    }
}

TEST_F(NewMarkRequestsTest, MarksOfEventsNotRunningStayOffAndAnUnknownTypeIsRefused) {
    SetServerNow({2031, 1, 2, 0, 0, 0});  // after every event
    Run(manager->CoNewCheck(4, nullptr));
    ASSERT_TRUE(manager->PlayerNewCheck);
    EXPECT_EQ(MemoryFlags(), "00000") << "a fresh save gets its row";
    EXPECT_EQ(SavedFlags(), "00000");

    const std::string before = Memory();
    // The refusal shows as one retry question, with the player's data unchanged.
    Run(manager->CoConfirmNewMark(2, nullptr));
    EXPECT_EQ(Memory(), before);
    EXPECT_EQ(RetryQuestions(), 1u);
}

}  // namespace
}  // namespace volix
