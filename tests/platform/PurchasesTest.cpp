#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/Purchases.h"
#include "support/EngineTest.h"

namespace volix::platform {
namespace {

class PurchasesTest : public test::EngineTest {
protected:
    void TearDown() override {
        Platform::Reset();
        EngineTest::TearDown();
    }
};

// The stand-in answers half a second after the ask, as the setting says at that moment.
TEST_F(PurchasesTest, StandInAnswersAfterHalfASecondAsTheSettingSays) {
    struct Case {
        const char* setting;
        PurchaseOutcome outcome;
    };
    // The setting stays in the engine from row to row, and a row with empty text leaves it
    // untouched, so such a row belongs before the first Set. The word maybe names no outcome and
    // still ends as Completed.
    const Case cases[] = {{"", PurchaseOutcome::Completed},
                          {"completed", PurchaseOutcome::Completed},
                          {"failed", PurchaseOutcome::Failed},
                          {"cancelled", PurchaseOutcome::Cancelled},
                          {"maybe", PurchaseOutcome::Completed}};
    Purchases& store = Platform::Store();
    ASSERT_NE(dynamic_cast<DesktopPurchases*>(&store), nullptr);
    std::vector<std::string> transactions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        if (*c.setting != '\0') GetEngine().GetSettings().Set("purchase_outcome", c.setting);
        std::optional<PurchaseResult> answer;
        store.Buy(4110114, [&](const PurchaseResult& r) { answer = r; });
        // 0.4 s falls short of the half second; the further 0.2 s makes 0.6 s and passes it.
        StepSeconds(0.4);
        EXPECT_FALSE(answer);
        EXPECT_TRUE(store.Pending());
        StepSeconds(0.2);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->outcome, c.outcome);
        EXPECT_EQ(answer->productId, 4110114);
        EXPECT_EQ(answer->transaction.empty(), c.outcome != PurchaseOutcome::Completed);
        if (!answer->transaction.empty()) transactions.push_back(answer->transaction);
        EXPECT_FALSE(store.Pending());
    }
    // Three of the five rows complete, and neighbouring ones must not share a transaction text.
    ASSERT_EQ(transactions.size(), 3u);
    EXPECT_NE(transactions[0], transactions[1]);
    EXPECT_NE(transactions[1], transactions[2]);
}

// A second purchase while one is open is cancelled at the next poll; the open one goes on.
TEST_F(PurchasesTest, ASecondPurchaseWhileOneIsOpenIsCancelled) {
    Purchases& store = Platform::Store();
    std::vector<PurchaseResult> answers;
    store.Buy(4110114, [&](const PurchaseResult& r) { answers.push_back(r); });
    store.Buy(4110116, [&](const PurchaseResult& r) { answers.push_back(r); });
    EXPECT_TRUE(answers.empty());
    StepFrames(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].productId, 4110116);
    EXPECT_EQ(answers[0].outcome, PurchaseOutcome::Cancelled);
    // The first purchase keeps its own half second, so the answers come in the reverse order of
    // the Buy calls.
    StepSeconds(0.6);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].productId, 4110114);
    EXPECT_EQ(answers[1].outcome, PurchaseOutcome::Completed);
}

}  // namespace
}  // namespace volix::platform
