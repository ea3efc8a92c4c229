/*
 * Runs SaveGrant over a table of cases, each on a fresh save, using the reference data built from
 * the game's content. A case prepares the save with SQL, gives one item inside a PlayerSaves
 * write, then compares the returned kind of grant, the amount held and the mailbox with what the
 * table expects. The same overflow is tried both ways: OverCap::Wait must leave everything as it
 * was, and OverCap::Mail must send a mail.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Grants.h"
#include "LocalServer.h"
#include "PlayerSaves.h"
#include "support/SaveFolder.h"

namespace volix::localserver {
namespace {

using test::SaveFolder;

constexpr int kHint = 4310101;     // held in the record, cap 99
constexpr int kCarrier = 4110101;  // cap 999
constexpr int kStar = 4110104;     // cap 9999
constexpr int kPiece = 1211001;    // the first character's pieces, cap 999
constexpr int kCharacter = 1111001;
constexpr int kBox = 4310501;     // held only as mail
constexpr int kCoupon = 4110245;  // no reference row: held only as mail

// Loads the grant references from the built content. A failure is recorded here but does not stop
// the test, since a function that returns a value can't use ASSERT; it returns empty references
// instead, and the caller's ASSERT_TRUE on their parts ends the test.
GrantRefs ContentRefs() {
    ServerOptions options;
    std::string error;
    EXPECT_TRUE(OptionsFromSettingsFile(std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/config/volix.json",
                                        options, &error))
        << error;
    // Set after the settings file is read, so that the file can't replace the build's content
    // folder.
    options.contentDir = VOLIX_CONTENT_BUILD_DIR;
    const auto reference = ReferenceDocument(options);
    EXPECT_TRUE(reference);
    auto refs = reference ? GrantRefs::From(*reference) : std::nullopt;
    EXPECT_TRUE(refs);
    return refs.value_or(GrantRefs{});
}

// Every kind of goods at, just under and past its cap, claimed from a mail (it waits) and
// granted as a prize (it is mailed): what the record, the characters and the mailbox hold after.
TEST(Grants, EveryKindKeepsItsCapAndWhatDoesNotFitWaitsOrIsMailed) {
    struct Case {
        const char* what;
        int item;
        const char* before;  // SQL run on the save first
        int amount;
        OverCap over;
        Granted granted;
        // What this counts depends on the item, as the query chosen further down shows; it is 0
        // for goods held only as mail.
        int held;  // record amount, piece count or character level after
        int mails;
    };
    const char* none = "";
    // One below the cap of 99, so an amount of 1 just fits and an amount of 2 does not.
    const char* hints98 = "UPDATE p_info SET hint_item_count = 98";
    const char* carriers999 = "UPDATE p_info SET carrier = 999";
    // Nine below the cap of 999: 9 pieces fill it exactly and 10 go past it.
    const char* pieces990 =
        "INSERT INTO p_character_info(player_uid, character_id, piece_id, character_level, character_grade,"
        " piece_count) VALUES(7, 1111001, 1211001, 1, 1, 990)";
    const char* level15 =
        "INSERT INTO p_character_info(player_uid, character_id, piece_id, character_level, character_grade,"
        " piece_count) VALUES(7, 1111001, 1211001, 15, 1, 0)";
    const char* level3 =
        "INSERT INTO p_character_info(player_uid, character_id, piece_id, character_level, character_grade,"
        " piece_count) VALUES(7, 1111001, 1211001, 3, 1, 0)";
    // Where no SQL prepares the save, the expected totals build on the 5 carriers and 5 stars the
    // player starts with: 5 + 994 = 999 and 5 + 100 = 105. For a character the held value is its
    // level, so giving one more to a character at level 3 makes it 4.
    const Case cases[] = {
        {"hint to its cap", kHint, hints98, 1, OverCap::Wait, Granted::Wallet, 99, 0},
        {"hint past its cap, claimed", kHint, hints98, 2, OverCap::Wait, Granted::Nothing, 98, 0},
        {"hint past its cap, a prize", kHint, hints98, 2, OverCap::Mail, Granted::Mailed, 98, 1},
        {"carrier at its cap", kCarrier, carriers999, 1, OverCap::Mail, Granted::Mailed, 999, 1},
        {"carriers up to the cap at once", kCarrier, none, 994, OverCap::Wait, Granted::Wallet, 999, 0},
        {"stars", kStar, none, 100, OverCap::Wait, Granted::Wallet, 105, 0},
        {"pieces to their cap", kPiece, pieces990, 9, OverCap::Wait, Granted::Character, 999, 0},
        {"pieces past their cap, claimed", kPiece, pieces990, 10, OverCap::Wait, Granted::Nothing, 990, 0},
        {"pieces past their cap, a prize", kPiece, pieces990, 10, OverCap::Mail, Granted::Mailed, 990, 1},
        {"pieces of a character not held", kPiece, none, 5, OverCap::Wait, Granted::Character, 5, 0},
        {"a character not held", kCharacter, none, 1, OverCap::Wait, Granted::Character, 1, 0},
        {"a character levelled", kCharacter, level3, 1, OverCap::Wait, Granted::Character, 4, 0},
        {"a character at the level cap, claimed", kCharacter, level15, 1, OverCap::Wait, Granted::Nothing, 15,
         0},
        {"a character at the level cap, a prize", kCharacter, level15, 1, OverCap::Mail, Granted::Mailed, 15,
         1},
        {"a box, claimed", kBox, none, 1, OverCap::Wait, Granted::Unknown, 0, 0},
        {"a box, a prize", kBox, none, 1, OverCap::Mail, Granted::Mailed, 0, 1},
        {"a coupon, a prize", kCoupon, none, 3, OverCap::Mail, Granted::Mailed, 0, 1},
        {"nothing", kHint, none, 0, OverCap::Mail, Granted::Nothing, 0, 0},
    };
    const GrantRefs refs = ContentRefs();
    ASSERT_TRUE(refs.currencies && refs.norms && refs.needs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new save for each case, so no case sees the mails or amounts of the one before.
        SaveFolder folder;
        folder.MakeSave(folder.Active(), SaveFolder::Player(7));
        if (*c.before) SaveFolder::Exec(folder.Active(), c.before);
        const auto result = PlayerSaves(folder.Path()).Write(7, [&](sqlite3* save) {
            auto player = SavePlayer(save, 7);
            if (!player) return false;
            SaveGrant grant(save, *player, refs, {2026, 12, 27, 9, 0, 0});
            const auto granted = grant.Give(c.item, c.amount, c.over, "a title");
            EXPECT_EQ(granted, c.granted);
            // The grant works on the player record in memory, so its wallet changes reach the save
            // only through this write, after Give has run.
            return granted && WriteSavePlayer(save, *player, grant.Columns());
        });
        ASSERT_TRUE(result.ok()) << result.error;
        // Picks the query that reads the item's own store. COALESCE turns the null of an aggregate
        // over no rows into 0, so a character that is not held reads as 0 rather than as no value.
        const std::string held =
            c.item == kPiece       ? "SELECT COALESCE(SUM(piece_count), 0) FROM p_character_info"
            : c.item == kCharacter ? "SELECT COALESCE(MAX(character_level), 0) FROM p_character_info"
            : c.item == kHint      ? "SELECT hint_item_count FROM p_info"
            : c.item == kCarrier   ? "SELECT carrier FROM p_info"
            : c.item == kStar      ? "SELECT star FROM p_info"
                                   : "SELECT 0";
        EXPECT_EQ(SaveFolder::Scalar(folder.Active(), held), std::to_string(c.held));
        EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT COUNT(*) FROM p_mailbox_info"),
                  std::to_string(c.mails));
        if (c.mails > 0) {
            // The mail names the item by its own name, under the grant's title.
            const std::string name = refs.ItemName(c.item);
            // The coupon has no reference row and so no name of its own; its mail then carries the
            // title as the item name too.
            EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT item_name FROM p_mailbox_info"),
                      name.empty() ? "a title" : name);
            EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT item_title FROM p_mailbox_info"),
                      "a title");
            // The mail holds the whole amount, not just the part over the cap: 2 hints given at 98
            // leave the record at 98 and mail 2, rather than filling it to 99 and mailing 1.
            EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT amount FROM p_mailbox_info"),
                      std::to_string(c.amount));
        }
    }
}

}  // namespace
}  // namespace volix::localserver
