/*
 * Tests the planning of a stage finish as plain computation, without an engine or a data manager.
 * A Book holds the input lists; its Finish runs PlanStageFinish and then PlanStageFinishEnd with a
 * seeded random source and returns the plan. Tests check the plan's fields and, where the SQL
 * matters, run its script on a Save, a fresh database filled from the same Book. The Save must be
 * filled from the Book that made the plan, because the script updates rows it expects to find.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <vector>

#include "core/LocalDatabase.h"
#include "core/SqliteRows.h"
#include "core/StageOrder.h"
#include "server/StageFinish.h"
#include "support/TempDir.h"

namespace volix {
namespace {

constexpr int kStage = 200110103;
constexpr int kPiece1 = 4410001;
// The Book has no rows for this second piece; a test that drops it first points the character at
// it.
constexpr int kPiece2 = 4410002;

// The city id is the stage id without its last two digits: 200110103 gives 2001101.
r_stage_info RefStage(int id, int continent = 20001) {
    r_stage_info r;
    r._stage_id(id);
    r._stage_name("stage " + std::to_string(id));
    r._continent_id(continent);
    r._country_id(21001);
    r._city_id(id / 100);
    return r;
}

// The defaults describe a stage that is open but not yet cleared: clear time 0, no stars and no
// star gold paid.
p_stage_info Row(int id, float clearTime = 0, int stars = 0, int score = 0, int f1 = 0, int f2 = 0,
                 int f3 = 0) {
    p_stage_info s;
    s._player_uid(7);
    s._stage_id(id);
    s._clear_time(clearTime);
    s._get_star(stars);
    s._score(score);
    s._star1_rewarded(f1);
    s._star2_rewarded(f2);
    s._star3_rewarded(f3);
    return s;
}

p_mission_progress Mission(int id, int current, int condition, int rewarded = 0) {
    p_mission_progress m;
    m._player_uid(7);
    m._mission_id(id);
    m._current_amount(current);
    m._condition_amount(condition);
    m._isRewarded(rewarded);
    return m;
}

// The lists of one finish, with a stage whose star gold is 10, 20 and 30 and no drop.
struct Book {
    p_info player;
    std::vector<p_stage_info> stages{Row(kStage)};
    // The second stage has no player row, so a clear of the first one opens it.
    std::vector<r_stage_info> refs{RefStage(kStage), RefStage(kStage + 1)};
    std::vector<p_mission_progress> missions{Mission(kMissionClearGold, 0, 100),
                                             Mission(kMissionStageGem, 0, 5),
                                             Mission(kMissionStageClear, 0, 3)};
    std::vector<p_character_info> characters;
    std::vector<r_currency> currencies;
    std::vector<r_character_norm> norms;
    std::vector<r_need_piece> needs;
    std::vector<r_gacha> gachas;
    // Extras from the play scene: goldBonus is added to the star gold before rounding, and
    // pieceProb is added to the stage's drop chance.
    float goldBonus = 0, pieceProb = 0;

    Book() {
        player._player_uid(7);
        player._gold(1000);
        player._gem(50);
        r_stage_info& r = refs[0];
        r._reward1_star1_amount(10);
        r._reward1_star2_amount(20);
        r._reward1_star3_amount(30);
        // Pieces of this currency are capped at 100, the limit that decides between the character
        // and the mailbox.
        r_currency c;
        c._currency_id(kPiece1);
        c._currency_name("piece one");
        c._target_currency_max(100);
        currencies.push_back(c);
        r_character_norm n;
        n._character_id(3100001);
        n._piece_id(kPiece1);
        n._character_name("hero");
        n._character_grade(2);
        n._character_option1(102);
        norms.push_back(n);
        // Grade 2 matches the character above, so a new row for that character gets 30 as its
        // piece need.
        r_need_piece need;
        need._character_grade(2);
        need._character_level(1);
        need._need_piece(30);
        needs.push_back(need);
        // No character here has grade 3; its level 1 cost of 700 is the gold given by the grant
        // stage.
        r_need_piece grade3;
        grade3._character_grade(3);
        grade3._character_level(1);
        grade3._currency_amount(700);
        needs.push_back(grade3);
        r_gacha g;
        g._gacha_id(kFirstGrantGachaId);
        g._gacha_cost_value(300);
        gachas.push_back(g);
    }
    // prob decides whether a piece drops at all, and piece1Prob whether it is the first piece; at
    // 0 the second one drops. The count bounds are both included.
    void Drops(float prob, float piece1Prob, int low, int high) {
        refs[0]._reward2_prob(prob);
        refs[0]._reward2_piece1_id(kPiece1);
        refs[0]._reward2_piece2_id(kPiece2);
        refs[0]._reward2_piece1_prob(piece1Prob);
        refs[0]._reward2_min_count(low);
        refs[0]._reward2_max_count(high);
    }
    // The values are matched to the fields of StageFinishData by position, so their order must
    // follow its declaration. The fixed date keeps plans the same from run to run.
    StageFinishData Data() const {
        return {player,     stages,    refs,     missions, characters,
                currencies, norms,     needs,    gachas,   DateTime{2026, 1, 1, 9, 0, 0},
                "over",     goldBonus, pieceProb};
    }
    // The end step works on the plan filled by the first step, so it must come second. With the
    // default seed, equal input gives an equal plan.
    StageFinishPlan Finish(StageFinishArgs args, std::uint32_t seed = 1) const {
        engine::Random random(seed);
        StageFinishPlan plan = PlanStageFinish(args, Data(), random);
        PlanStageFinishEnd(plan, args, Data(), missions);
        return plan;
    }
};

StageFinishArgs Clear(int stars, float time = 30, int score = 500, int id = kStage) {
    return {score, stars, time, id, 0};
}

// A copy of the player template holding the book's rows, to run a plan's script on.
class Save {
public:
    // The insert helpers return a value that is true on an error, hence EXPECT_FALSE. The
    // p_newcheck row is needed because the script marks a new character on an existing row.
    explicit Save(const Book& book) {
        std::filesystem::copy_file(std::filesystem::path(VOLIX_CONTENT_BUILD_DIR) / kPlayerDbName, File());
        sqlite3_open(File().c_str(), &db_);
        EXPECT_FALSE(InsertRow(db_, "p_info", book.player));
        EXPECT_FALSE(InsertRows<p_stage_info>(db_, "p_stage_info", book.stages));
        EXPECT_FALSE(InsertRows<p_mission_progress>(db_, "p_mission_progress", book.missions));
        EXPECT_FALSE(InsertRows<p_character_info>(db_, "p_character_info", book.characters));
        sqlite3_exec(db_, "INSERT INTO p_newcheck(player_uid, character_new) VALUES(7, 0)", nullptr, nullptr,
                     nullptr);
    }
    // The destructor body runs before the members are destroyed, so the connection is closed while
    // the temporary folder still exists.
    ~Save() { sqlite3_close(db_); }
    std::filesystem::path File() const { return dir_.Path() / "save.sqlite"; }
    // sqlite3_exec runs the statements in order and stops at the first error. A failed ASSERT
    // leaves only this function, so the calling test goes on.
    void Run(const std::string& script) {
        char* message = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "") << "\n"
            << script;
    }
    // Gives -999 when the query fails or finds no row, which keeps a missing row apart from a
    // stored 0.
    long long Int(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        long long value = -999;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return value;
    }

private:
    test::TempDir dir_;
    sqlite3* db_ = nullptr;
};

TEST(StageFinishTest, FirstThreeStarClearPaysEveryStarAndSavesWhatMemoryGets) {
    Book book;
    const StageFinishPlan plan = book.Finish(Clear(3));
    ASSERT_TRUE(plan.Ok());
    EXPECT_EQ(plan.reward._reward1_id(), kGoldCurrencyId);
    // All three stars are new: 10 + 20 + 30 is 60, which takes the gold from 1000 to 1060.
    EXPECT_EQ(plan.reward._reward1_amount(), 60);
    EXPECT_EQ(plan.gold, 1060);
    EXPECT_EQ(plan.stageRow, Row(kStage, 30, 3, 500, 1, 1, 1));
    ASSERT_TRUE(plan.nextStage);
    EXPECT_EQ(plan.nextStage->_stage_id(), kStage + 1);
    EXPECT_EQ(plan.clearMissionAmount, 1);

    Save save(book);
    save.Run(plan.script);
    EXPECT_EQ(save.Int("SELECT gold FROM p_info"), 1060);
    EXPECT_EQ(
        save.Int(
            "SELECT star1_rewarded + star2_rewarded + star3_rewarded FROM p_stage_info WHERE stage_id = " +
            std::to_string(kStage)),
        3);
    EXPECT_EQ(save.Int("SELECT get_star FROM p_stage_info WHERE stage_id = " + std::to_string(kStage)), 3);
    // The stamp flag belongs to the main scene: the finish leaves it alone.
    EXPECT_EQ(save.Int("SELECT isClear FROM p_stage_info WHERE stage_id = " + std::to_string(kStage)), 0);
    EXPECT_EQ(save.Int("SELECT COUNT(*) FROM p_stage_info WHERE stage_id = " + std::to_string(kStage + 1)),
              1);
    // The gold mission advances by the gold paid, here 60 of 100, while the clear mission advances
    // by one.
    EXPECT_EQ(save.Int("SELECT current_amount FROM p_mission_progress WHERE mission_id = 6401012"), 60);
    EXPECT_EQ(save.Int("SELECT current_amount FROM p_mission_progress WHERE mission_id = 6401015"), 1);
}

// Star gold is paid for each star reached whose flag is still 0, also on a later clear.
TEST(StageFinishTest, StarGoldTable) {
    // Each flag counts by itself. With only star 1 paid, a three-star clear gives 20 + 30 = 50;
    // with only star 2 paid, a two-star clear gives the 10 of star 1.
    struct Case {
        int f1, f2, f3, stars;
        int gold;
    } cases[] = {
        {0, 0, 0, 1, 10}, {0, 0, 0, 2, 30}, {1, 0, 0, 3, 50}, {1, 1, 0, 3, 30},
        {1, 1, 1, 3, 0},  {1, 1, 0, 1, 0},  {0, 1, 0, 2, 10}, {1, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Book book;
        book.stages[0] = Row(kStage, c.f1 ? 20.f : 0.f, c.f1 + c.f2 + c.f3, 100, c.f1, c.f2, c.f3);
        const StageFinishPlan plan = book.Finish(Clear(c.stars));
        SCOPED_TRACE(std::to_string(c.f1) + std::to_string(c.f2) + std::to_string(c.f3) +
                     " s=" + std::to_string(c.stars));
        EXPECT_EQ(plan.reward._reward1_amount(), c.gold);
        // A flag is never taken back: a star not reached this time keeps the flag it had.
        EXPECT_EQ(plan.stageRow._star1_rewarded(), c.stars >= 1 ? 1 : c.f1);
        EXPECT_EQ(plan.stageRow._star2_rewarded(), c.stars >= 2 ? 1 : c.f2);
        EXPECT_EQ(plan.stageRow._star3_rewarded(), c.stars >= 3 ? 1 : c.f3);
    }
}

TEST(StageFinishTest, OnlyBetterValuesReplaceTheStoredOnes) {
    Book book;
    book.stages[0] = Row(kStage, 40, 3, 900, 1, 1, 1);
    // Two stars and 800 points are below the stored 3 and 900, and the time is equal, so the row
    // stays whole.
    StageFinishPlan plan = book.Finish(Clear(2, 40, 800));
    EXPECT_EQ(plan.stageRow, Row(kStage, 40, 3, 900, 1, 1, 1));
    // An equal time is not written.
    EXPECT_EQ(plan.script.find("UPDATE p_stage_info SET clear_time"), std::string::npos);
    // Each value is judged alone: time 41 replaces 40 and score 901 replaces 900, while the 2
    // stars leave the stored 3.
    plan = book.Finish(Clear(2, 41, 901));
    EXPECT_EQ(plan.stageRow._clear_time(), 41);
    EXPECT_EQ(plan.stageRow._score(), 901);
    EXPECT_EQ(plan.stageRow._get_star(), 3);
}

TEST(StageFinishTest, GoldBonusRoundsHalvesToEvenAndZeroGoldIsStillWritten) {
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4; other values go to the
    // nearest whole number.
    EXPECT_EQ(RoundHalfEven(2.5f), 2);
    EXPECT_EQ(RoundHalfEven(3.5f), 4);
    EXPECT_EQ(RoundHalfEven(2.4f), 2);
    EXPECT_EQ(RoundHalfEven(2.6f), 3);
    Book book;
    // All star gold is already paid, so the bonus is the whole sum: 0.5 rounds to 0 and, further
    // down, 3.5 to 4.
    book.stages[0] = Row(kStage, 20, 3, 100, 1, 1, 1);
    book.goldBonus = 0.5f;
    const StageFinishPlan plan = book.Finish(Clear(3));
    EXPECT_EQ(plan.reward._reward1_amount(), 0);
    EXPECT_EQ(plan.reward._gold_bonus(), 0);
    EXPECT_NE(plan.script.find("UPDATE p_info SET gold = 1000;"), std::string::npos);
    // With no gold earned the script leaves the gold mission out, although it still writes the
    // unchanged 1000.
    EXPECT_EQ(plan.script.find("6401012"), std::string::npos);
    book.goldBonus = 3.5f;
    EXPECT_EQ(book.Finish(Clear(3)).reward._reward1_amount(), 4);
}

// Seeded draws: a chance of 100 always drops, pieces run from min to max with both included.
TEST(StageFinishTest, PieceDrawsReachBothBoundsAndMinAboveMaxGivesMin) {
    Book book;
    book.Drops(100, 100, 1, 3);
    std::set<int> counts;
    // The seeds are fixed, so the set of counts is the same on every run; 200 of them are enough
    // to meet 1, 2 and 3.
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        const StageFinishPlan plan = book.Finish(Clear(1), seed);
        EXPECT_EQ(plan.reward._reward2_id(), kPiece1);
        counts.insert(plan.reward._reward2_amount());
    }
    EXPECT_EQ(counts, (std::set<int>{1, 2, 3}));
    book.Drops(100, 100, 4, 2);
    EXPECT_EQ(book.Finish(Clear(1)).reward._reward2_amount(), 4);
    // The play scene's chance adds to the stage's.
    book.Drops(0.0001f, 0, 2, 2);
    // The stage's own chance is almost nothing, so the drop comes from the added 100. The first
    // piece has chance 0, which leaves the second.
    book.pieceProb = 100;
    book.norms[0]._piece_id(kPiece2);
    EXPECT_EQ(book.Finish(Clear(1)).reward._reward2_id(), kPiece2);
}

TEST(StageFinishTest, AHeldCharacterTakesPiecesUpToItsCapAndTheRestGoesToTheMailbox) {
    // A drop is not split. 95 + 10 would pass the cap of 100, so all 10 go to the mailbox and the
    // character stays at 95; 90 + 10 reaches exactly 100 and is kept.
    struct Case {
        int held, drawn;
        bool mailed;
    } cases[] = {{95, 10, true}, {90, 10, false}, {0, 1, false}};
    for (const Case& c : cases) {
        Book book;
        book.Drops(100, 100, c.drawn, c.drawn);
        p_character_info held;
        held._character_uid(11);
        held._player_uid(7);
        held._piece_id(kPiece1);
        held._piece_count(c.held);
        book.characters.push_back(held);
        const StageFinishPlan plan = book.Finish(Clear(1));
        Save save(book);
        save.Run(plan.script);
        // The reward shows the full draw even when the pieces were mailed.
        EXPECT_EQ(plan.reward._reward2_amount(), c.drawn);
        EXPECT_EQ(save.Int("SELECT COUNT(*) FROM p_mailbox_info WHERE amount = " + std::to_string(c.drawn)),
                  c.mailed ? 1 : 0);
        const int kept = c.mailed ? c.held : c.held + c.drawn;
        EXPECT_EQ(save.Int("SELECT piece_count FROM p_character_info"), kept);
        // The plan carries a new piece count only when the character's row changes, so a mailed
        // drop leaves it empty.
        EXPECT_EQ(plan.pieceCount.has_value(), !c.mailed);
        if (plan.pieceCount) EXPECT_EQ(plan.pieceCount->second, kept);
    }
}

TEST(StageFinishTest, ADropForANewCharacterAddsALevelZeroRowAndItsNewMark) {
    Book book;
    book.Drops(100, 100, 2, 2);
    const StageFinishPlan plan = book.Finish(Clear(1));
    // No character is held, so the drop creates one: level 0, the 2 dropped pieces, and a need of
    // 30 from the grade 2, level 1 row.
    ASSERT_TRUE(plan.newCharacter);
    EXPECT_EQ(plan.newCharacter->_character_level(), 0);
    EXPECT_EQ(plan.newCharacter->_need_piece(), 30);
    EXPECT_EQ(plan.newCharacter->_piece_count(), 2);
    Save save(book);
    save.Run(plan.script);
    EXPECT_EQ(
        save.Int("SELECT character_id FROM p_character_info WHERE piece_id = " + std::to_string(kPiece1)),
        3100001);
    EXPECT_EQ(save.Int("SELECT character_new FROM p_newcheck"), 1);
}

TEST(StageFinishTest, GemRewardAndMissionsStopAtTheirConditionOrWhenClaimed) {
    Book book;
    book.refs[0]._reward3_id(4110102);
    book.refs[0]._reward3_count(4);
    // Three ways to stop: the gold mission is claimed and stays at 90 despite 10 new gold, the gem
    // mission goes from 3 + 4 to its limit of 5, and the clear mission is already at 3 of 3.
    book.missions = {Mission(kMissionClearGold, 90, 100, 1), Mission(kMissionStageGem, 3, 5),
                     Mission(kMissionStageClear, 3, 3)};
    const StageFinishPlan plan = book.Finish(Clear(1));
    EXPECT_EQ(plan.gem, 54);
    EXPECT_EQ(plan.clearMissionAmount, 3);
    Save save(book);
    save.Run(plan.script);
    EXPECT_EQ(save.Int("SELECT gem FROM p_info"), 54);
    EXPECT_EQ(save.Int("SELECT current_amount FROM p_mission_progress WHERE mission_id = 6401012"), 90);
    EXPECT_EQ(save.Int("SELECT current_amount FROM p_mission_progress WHERE mission_id = 6401013"), 5);

    Book none;
    // Without a reward id the amount of 6 still appears in the reward, but no gem is written.
    none.refs[0]._reward3_count(6);
    const StageFinishPlan plain = none.Finish(Clear(1));
    EXPECT_EQ(plain.script.find("gem"), std::string::npos);
    EXPECT_EQ(plain.reward._reward3_id(), 0);
    EXPECT_EQ(plain.reward._reward3_amount(), 6);
}

// The stage grant comes at the first clear, told by the clear time found, whatever the stamp flag.
TEST(StageFinishTest, FirstClearOfTheGrantStageAddsTheDrawPriceAndTheGrade3Cost) {
    Book book;
    book.stages = {Row(kFirstGrantStageId)};
    // The flag is set against the clear time on purpose: a time of 0 still brings the grant, and
    // below, a time of 12 with the flag at 0 does not.
    book.stages[0]._isClear(1);
    book.refs = {RefStage(kFirstGrantStageId)};
    StageFinishPlan plan = book.Finish(Clear(1, 30, 500, kFirstGrantStageId));
    // 50 gems plus the draw price of 300, and 1000 gold plus the grade 3 cost of 700. This stage's
    // reference row sets no star gold, so nothing else is added.
    EXPECT_EQ(plan.gem, 350);
    EXPECT_EQ(plan.gold, 1700);
    book.stages[0]._clear_time(12);
    book.stages[0]._isClear(0);
    plan = book.Finish(Clear(1, 30, 500, kFirstGrantStageId));
    EXPECT_EQ(plan.gem, 50);
    EXPECT_EQ(plan.gold, 1000);
}

TEST(StageFinishTest, UnlockSkipsWorldRankStagesAndRowsAlreadyHeld) {
    Book book;
    // The only later stage lies on the world-rank continent, so there is nothing to open until an
    // ordinary one is added.
    book.refs = {RefStage(kStage), RefStage(200900101, kWorldRankContinentId)};
    EXPECT_FALSE(book.Finish(Clear(1)).nextStage);
    book.refs.push_back(RefStage(200210101));
    EXPECT_EQ(book.Finish(Clear(1)).nextStage->_stage_id(), 200210101);
    book.stages.push_back(Row(200210101));
    // Once the next stage is held, the plan opens nothing, even though the stage just cleared was
    // the one before it.
    EXPECT_FALSE(book.Finish(Clear(1)).nextStage);
    // The last stage in the list has no successor, which NextStage reports as null.
    EXPECT_EQ(NextStage(book.refs, 200210101), nullptr);
}

TEST(StageFinishTest, AStageWithoutItsRowsPlansNothing) {
    Book book;
    // This id is in neither the player's rows nor the reference list.
    EXPECT_FALSE(book.Finish(Clear(1, 30, 1, kStage + 5)).Ok());
    // Now only the reference row is gone while the player's row remains; that alone is enough to
    // leave the script empty.
    book.refs.erase(book.refs.begin());
    const StageFinishPlan plan = book.Finish(Clear(1));
    EXPECT_FALSE(plan.Ok());
    EXPECT_TRUE(plan.script.empty());
}

}  // namespace
}  // namespace volix
