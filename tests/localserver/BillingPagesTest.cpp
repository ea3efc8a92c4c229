#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LocalServer.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"

namespace volix::localserver {
namespace {

using test::SaveFolder;

class BillingPages : public ::testing::Test {
protected:
    BillingPages() { saves.MakeSave(saves.Active(), SaveFolder::Player(7, 100, 10, 5)); }

    nlohmann::json Call(const std::string& page, std::map<std::string, std::string> fields) {
        const auto reply = server.Post(page, fields, test::UtcSendTime(10, 0, 0));
        EXPECT_EQ(reply.status, 200) << page;
        if (reply.status != 200) return nlohmann::json::object();
        return nlohmann::json::parse(reply.plain.text);
    }
    int Receipt(const std::string& uid, const std::string& product, const std::string& transaction) {
        return Call("Billing/Receipt",
                    {{"player_uid", uid}, {"product_id", product}, {"transaction", transaction}})
            .value("RT", nlohmann::json::array({{{"rt", -9}}}))[0]
            .value("rt", -9);
    }
    nlohmann::json Pending() { return Call("Billing/Pending", {{"player_uid", "7"}})["l_receipt"]; }

    SaveFolder saves;
    test::LocalServerFixture server{[this](ServerOptions& o) { o.savesDir = saves.Path(); }};
};

// A receipt counts only for a known player and a product the content sells for money; a repeat
// answers alike and records nothing, a transaction of another player or product is refused.
TEST_F(BillingPages, ReceiptsAreKeptOnceForKnownPlayersAndMoneyProducts) {
    struct Case {
        const char* uid;
        const char* product;
        const char* transaction;
        int rt;
    };
    const Case cases[] = {
        {"7", "4110114", "t-1", 1},  // a gem product sold for money
        {"7", "4110114", "t-1", 1},  // the same receipt again: a lost reply retried
        {"7", "4320501", "t-2", 1},  // a money package
        {"8", "4110114", "t-3", 0},  // no such player
        {"7", "4110124", "t-4", 0},  // gold sold for gems
        {"7", "4110113", "t-5", 0},  // the advert product
        {"7", "4110116", "t-1", 0},  // a known transaction for another product
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.uid) + " " + c.product + " " + c.transaction);
        EXPECT_EQ(Receipt(c.uid, c.product, c.transaction), c.rt);
    }
    const auto owed = Pending();
    ASSERT_EQ(owed.size(), 2u);
    EXPECT_EQ(owed[0].value("transaction", ""), "t-1");
    EXPECT_EQ(owed[0].value("product_id", 0), 4110114);
    EXPECT_EQ(owed[1].value("transaction", ""), "t-2");
}

TEST_F(BillingPages, MissingOrOversizedFieldsAreRefused) {
    const std::map<std::string, std::string> bad[] = {
        {{"player_uid", "7"}, {"product_id", "4110114"}},
        {{"player_uid", "7"}, {"product_id", "4110114"}, {"transaction", ""}},
        {{"player_uid", "7"}, {"product_id", "4110114"}, {"transaction", std::string(201, 'x')}},
        {{"player_uid", "x"}, {"product_id", "4110114"}, {"transaction", "t"}},
    };
    for (const auto& fields : bad)
        EXPECT_EQ(server.Post("Billing/Receipt", fields, test::UtcSendTime(10, 0, 0)).status, 400);
    EXPECT_EQ(server.Post("Billing/Consume", {{"player_uid", "7"}}, test::UtcSendTime(10, 0, 0)).status, 400);
    EXPECT_TRUE(Pending().empty());
}

// Consumed receipts leave the owed list but stay in the purchase log; the first receipt of a
// product is marked first, a later one of the same product is not.
TEST_F(BillingPages, ConsumeEndsTheDebtAndTheLogListsEveryReceipt) {
    ASSERT_EQ(Receipt("7", "4110114", "a"), 1);
    ASSERT_EQ(Receipt("7", "4110114", "b"), 1);
    ASSERT_EQ(Receipt("7", "4110116", "c"), 1);
    auto owed = Pending();
    ASSERT_EQ(owed.size(), 3u);
    EXPECT_EQ(owed[0].value("first", -1), 1);
    EXPECT_EQ(owed[1].value("first", -1), 0);
    EXPECT_EQ(owed[2].value("first", -1), 1);

    EXPECT_EQ(Call("Billing/Consume", {{"player_uid", "7"}, {"transaction", "a"}})["RT"][0].value("rt", -9),
              1);
    EXPECT_EQ(Call("Billing/Consume", {{"player_uid", "7"}, {"transaction", "a"}})["RT"][0].value("rt", -9),
              1);
    EXPECT_EQ(Call("Billing/Consume", {{"player_uid", "7"}, {"transaction", "zz"}})["RT"][0].value("rt", -9),
              0);
    owed = Pending();
    ASSERT_EQ(owed.size(), 2u);
    EXPECT_EQ(owed[0].value("transaction", ""), "b");

    const auto log = Call("Store/GetLogIAP", {{"player_uid", "7"}})["l_iap"];
    std::vector<int> products;
    for (const auto& row : log) products.push_back(row.value("package_id", 0));
    EXPECT_EQ(products, (std::vector<int>{4110114, 4110114, 4110116}));
}

}  // namespace
}  // namespace volix::localserver
