/*
 * Draws with coupons held as mail through the Gacha/RunCouponGacha page and checks both sides of
 * the exchange. The first test follows the mailbox from draw to draw to see which coupons were
 * spent; the second makes one large draw and compares each amount with the reference rows of its
 * product. Both fix the clock, which decides what has expired, and the seed of the draws.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/ResultCodes.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"

namespace volix::localserver {
namespace {

using test::SaveFolder;

constexpr int kCoupon = 4110214;

// The result code of a refusal, which comes as a normal reply; 0 for any other reply.
int Refusal(const test::LocalServerFixture::Reply& reply) {
    // A refusal also arrives with status 200, so the status alone can't tell it from a draw.
    if (reply.status != 200 || !reply.plain) return 0;
    const auto body = nlohmann::json::parse(reply.plain.text);
    // The body must hold RT and nothing else; a reply that carries rewards beside its RT gives 0.
    return body.size() == 1 && body.contains("RT") ? body["RT"][0].value("rt", 0) : 0;
}

// A coupon draw spends expired coupons never, and an open mail only by what it draws: the rest
// of the mail stays for the next draw, and a mail spent whole is received.
TEST(GachaPages, CouponDrawsSpendOnlyOpenCouponsAndOnlyWhatTheyDraw) {
    SaveFolder folder;
    folder.MakeSave(folder.Active(), SaveFolder::Player(7));
    const auto mail = [&](int amount, const char* expires) {
        SaveFolder::Exec(folder.Active(),
                         "INSERT INTO p_mailbox_info(player_uid, item_id, item_name, amount, send_date,"
                         " item_get_date, expiration_date, is_receive, item_title, new_get) VALUES(7, " +
                             std::to_string(kCoupon) + ", 'c', " + std::to_string(amount) +
                             ", '2026-01-01 00:00:00', '2026-01-01 00:00:00', '" + expires + "', 0, 'c', 1)");
    };
    // The server's clock stands at 2026-12-27, so this mail ran out weeks before while the next
    // one has almost a year left. It comes first in the mailbox, so a draw that merely took the
    // oldest mail would be caught.
    mail(5, "2026-12-01 00:00:00");  // expired
    mail(3, "2027-12-01 00:00:00");
    test::LocalServerFixture server([&](ServerOptions& o) {
        o.savesDir = folder.Path();
        o.drawSeed = 5;
        o.now = [] { return DateTime{2026, 12, 27, 9, 8, 7}; };
    });
    const auto draw = [&](int count) {
        return server.Post("Gacha/RunCouponGacha",
                           {{"player_uid", "7"},
                            {"coupon_id", std::to_string(kCoupon)},
                            {"coupon_count", std::to_string(count)}},
                           test::FreshSendTime(9));
    };
    // Lists the mails in order as amount|is_receive: "5|0,2|0" is the expired mail with its five
    // coupons untouched, then the open mail with two left of three.
    const auto left = [&] {
        return SaveFolder::Scalar(folder.Active(),
                                  "SELECT group_concat(amount || '|' || is_receive, ',') FROM"
                                  " (SELECT amount, is_receive FROM p_mailbox_info ORDER BY mail_uid)");
    };

    const auto first = draw(1);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(nlohmann::json::parse(first.plain.text)["GachaRewardList"].size(), 1u);
    EXPECT_EQ(left(), "5|0,2|0");
    EXPECT_EQ(Refusal(draw(3)), kRT_NOT_POSSIBLE) << "two open coupons are left, not three";
    // The refused draw must not have spent the two coupons it could find: it takes the full count
    // or nothing.
    EXPECT_EQ(left(), "5|0,2|0");
    ASSERT_EQ(draw(2).status, 200);
    EXPECT_EQ(left(), "5|0,0|1");
    EXPECT_EQ(Refusal(draw(1)), kRT_NOT_POSSIBLE) << "only the expired mail is left";
}

// Piece amounts run from the row's least up to, not including, its most, as the game rolls them.
TEST(GachaPages, DrawnAmountsStayBelowTheRowsMost) {
    SaveFolder folder;
    folder.MakeSave(folder.Active(), SaveFolder::Player(7));
    // One mail with a hundred coupons allows a hundred rewards from a single request, enough to
    // give many amounts a chance to reach a bound.
    SaveFolder::Exec(
        folder.Active(),
        "INSERT INTO p_mailbox_info(player_uid, item_id, item_name, amount, send_date, item_get_date,"
        " expiration_date, is_receive, item_title, new_get) VALUES(7, 4110214, 'c', 100,"
        " '2026-01-01 00:00:00', '2026-01-01 00:00:00', '2027-12-01 00:00:00', 0, 'c', 1)");
    test::LocalServerFixture server([&](ServerOptions& o) {
        o.savesDir = folder.Path();
        o.drawSeed = 9;
        o.now = [] { return DateTime{2026, 12, 27, 9, 8, 7}; };
    });
    const auto reply = server.Post("Gacha/RunCouponGacha",
                                   {{"player_uid", "7"}, {"coupon_id", "4110214"}, {"coupon_count", "100"}},
                                   test::FreshSendTime(9));
    ASSERT_EQ(reply.status, 200);
    const auto rewards = nlohmann::json::parse(reply.plain.text)["GachaRewardList"];
    ASSERT_EQ(rewards.size(), 100u);
    const auto reference = nlohmann::json::parse(
        std::ifstream(std::filesystem::path(VOLIX_SOURCE_DIR) / "content/data/r_gacha_detail.json"));
    for (const auto& reward : rewards) {
        // A product may stand on several rows, so the bounds are the widest over all of them. With
        // no matching row least stays at 1 << 30 and the first check below fails, so an unknown
        // product does not slip through.
        int most = 0, least = 1 << 30;
        for (const auto& row : reference)
            if (row["product_id"] == reward["product_id"]) {
                most = std::max(most, row["gacha_max_amount"].get<int>());
                least = std::min(least, row["gacha_min_amount"].get<int>());
            }
        EXPECT_GE(reward["amount"].get<int>(), least) << reward.dump();
        // For a row of 10 to 20 the amount must be below 20. For a fixed amount, say 5 to 5, that
        // rule would allow nothing, so least + 1 raises the limit to 6 and 5 passes.
        EXPECT_LT(reward["amount"].get<int>(), std::max(most, least + 1)) << reward.dump();
    }
}

}  // namespace
}  // namespace volix::localserver
