/*
 * Puts the draw screen under test on real content tables and a player save in the data folder. The
 * constructor fills the reference tables and writes the save; a test then calls Start, which loads
 * the player's rows from the save and opens the scene, and only from then on can the window and
 * the event log be used. The helpers follow the path of a draw: buy, pick a carrier, confirm the
 * result. Game memory and the save are separate copies, which ExpectMemoryAsSaved compares at the
 * end of that path.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/JsonRows.h"
#include "core/LocalDatabase.h"
#include "core/SqliteRows.h"
#include "draws/CarrierListCtr.h"
#include "draws/GachaCtr.h"
#include "draws/GachaRunCtr.h"
#include "draws/GachaShowcase.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "support/SaveFolder.h"
#include "support/SceneTest.h"
#include "ui/Controls.h"
#include "ui/Prefab.h"

namespace volix::test {

// Rows that do not convert are skipped without a failure, so the result can be shorter than the
// table.
template <class Row>
std::vector<Row> ContentRows(const char* table) {
    std::ifstream in(std::string(VOLIX_SOURCE_DIR) + "/content/data/" + table + ".json");
    // The parser throws on empty or malformed input, so a table that cannot be read ends the test
    // in the fixture's constructor instead of giving an empty table.
    const nlohmann::json doc = nlohmann::json::parse(in);
    std::vector<Row> rows;
    for (const auto& j : doc) {
        auto row = RowFromJson<Row>(j);
        if (row) rows.push_back(std::move(row).value());
    }
    return rows;
}

// Opens its own connection on each call, so it sees what has reached the file and not what the
// game holds in memory. A failed read gives an empty vector; callers that take front() rely on the
// row being there.
template <class Row>
std::vector<Row> SavedRows(const std::filesystem::path& file, const char* table) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    auto rows = ReadTableRows<Row>(db, table);
    sqlite3_close(db);
    return rows ? std::move(rows).value() : std::vector<Row>{};
}

// The main scene's parts the draw screen talks to, recorded.
class RecordingHost final : public GachaHost {
public:
    std::vector<int> checks;
    std::vector<std::string> lessonClicks;
    engine::Routine CheckNewmark(int kind) override {
        // Recorded before the wait, so the call counts even if the routine is not resumed after
        // its frame.
        checks.push_back(kind);
        co_await engine::NextFrame();
    }
    void ClickTutorial(engine::GameObject& overlay, engine::GameObject& sender) override {
        // Kept as one string, overlay first: "PF_Tutorial_3<Gacha" is a click handed to that
        // overlay by the Gacha window.
        lessonClicks.push_back(overlay.Name() + "<" + sender.Name());
    }
};

// Every event the screen posts, in order.
class EventLog final : public engine::Component {
public:
    std::vector<EVENT_TYPE> posted;
    void OnCreate() override {
        // One listener for each type from 1 up to the count; type 0 is not listened to.
        for (int i = 1; i < kEventTypeCount; ++i) {
            const auto type = static_cast<EVENT_TYPE>(i);
            EventManager::Ins().AddListener(
                type, volix::OnEvent(*this, [this](EVENT_TYPE t, engine::Component*, const EventParams&) {
                    posted.push_back(t);
                }));
        }
    }
    // Counts over the whole life of the log, which is not cleared, so a test of a single tap
    // compares the count before and after it.
    int Count(EVENT_TYPE type) const {
        return static_cast<int>(std::count(posted.begin(), posted.end(), type));
    }
};

// The SQL inserts here and in the tests write this id as a plain 7, so they must change together
// with it.
constexpr int kUid = 7;

// The draw screen in a scene of its own, on the game's content, with the player's save in the
// data folder and memory loaded from it.
class GachaFixture : public SceneTest {
protected:
    GachaFixture() {
        // The callback runs when the scene is loaded, not here. Until then gacha stays null, and
        // the host in use is the one held at the moment of loading.
        ui::RegisterSceneFile(GetEngine(), "GachaShowcase", [this](engine::Engine& e) {
            if (engine::GameObject* window = e.FindObject("UI Root/Gacha")) {
                gacha = FillGachaWindow(*window);
                gacha->host = host;
            }
        });
        GameDataManager& m = GameDataManager::Ins();
        m.RefGacha = std::make_shared<std::vector<r_gacha>>(ContentRows<r_gacha>("r_gacha"));
        m.RefGachaDetailList =
            std::make_shared<std::vector<r_gacha_detail>>(ContentRows<r_gacha_detail>("r_gacha_detail"));
        m.RefGachaCouponList =
            std::make_shared<std::vector<r_gacha_coupon>>(ContentRows<r_gacha_coupon>("r_gacha_coupon"));
        m.RefCharacterNorm = std::make_shared<std::vector<r_character_norm>>(
            ContentRows<r_character_norm>("r_character_norm"));
        m.RefCurrency = std::make_shared<std::vector<r_currency>>(ContentRows<r_currency>("r_currency"));
        m.RefEventMissionList =
            std::make_shared<std::vector<r_event_mission>>(ContentRows<r_event_mission>("r_event_mission"));
        // The row type and the table name differ here: the piece costs are read from
        // r_level_up_cost.
        m.RefNeedPiece =
            std::make_shared<std::vector<r_need_piece>>(ContentRows<r_need_piece>("r_level_up_cost"));
        player = SaveFolder::Player(kUid, 20000, 1000);
        // Step 7 with the first draw done is a player past the tutorials. The lesson test
        // overrides both.
        player._tutorial(7);
        player._is_first_gacha(1);
        SaveFolder::MakeSave(Save(), player);
        // The mission starts at 0 of 5, so one draw shows as a progress of 1 without completing
        // it.
        SaveFolder::Exec(Save(),
                         "INSERT INTO p_newcheck(player_uid, character_new) VALUES(7, 0);"
                         "INSERT INTO p_mission_progress(idx, player_uid, mission_id, current_amount, "
                         "condition_amount, isRewarded) VALUES(0, 7, 6401016, 0, 5, 0);");
        // A fixed seed makes the draws repeatable from run to run.
        engine::SharedRandom().Seed(20261227);
    }

    std::filesystem::path Save() const { return DataDir() / kPlayerDbName; }

    // Writes the record to the save and loads memory from the save.
    void Start(const p_info& record) {
        // Kept so that a later Tickets call builds on this record.
        player = record;
        // Only these six fields reach the save; a change to another field of the record is lost
        // here, because memory is read back from the file below.
        SaveFolder::Exec(Save(), "UPDATE p_info SET gold = " + std::to_string(record._gold()) +
                                     ", gem = " + std::to_string(record._gem()) +
                                     ", normal_ticket = " + std::to_string(record._normal_ticket()) +
                                     ", premium_ticket = " + std::to_string(record._premium_ticket()) +
                                     ", tutorial = " + std::to_string(record._tutorial()) +
                                     ", is_first_gacha = " + std::to_string(record._is_first_gacha()));
        GameDataManager& m = GameDataManager::Ins();
        // Read back instead of copied from the record, so memory and save start out equal.
        m.PlayerInfo = std::make_shared<p_info>(SavedRows<p_info>(Save(), "p_info").front());
        m.PlayerCharacterInfoList = std::make_shared<std::vector<p_character_info>>(
            SavedRows<p_character_info>(Save(), "p_character_info"));
        m.PlayerMissionProgressList = std::make_shared<std::vector<p_mission_progress>>(
            SavedRows<p_mission_progress>(Save(), "p_mission_progress"));
        m.PlayerEventMissionList = std::make_shared<std::vector<p_event_mission>>(
            SavedRows<p_event_mission>(Save(), "p_event_mission"));
        m.PlayerMailBoxInfoList = std::make_shared<std::vector<p_mailbox_info>>(
            SavedRows<p_mailbox_info>(Save(), "p_mailbox_info"));
        // Loaded after the player's rows are in memory, since the load fills the draw window.
        LoadScene("GachaShowcase");
        // Events posted before this line are not in the log.
        log = &GetEngine().CreateObject("EventLog").Add<EventLog>();
        StepFrames(2);
    }
    // Builds a record from the current player and writes nothing; it takes effect through Start.
    // Tickets(0, 0) is a player without tickets who has to pay with 20000 gold or 1000 gems.
    p_info Tickets(int normal, int premium, int gold = 20000, int gem = 1000) const {
        p_info p = player;
        p._normal_ticket(normal);
        p._premium_ticket(premium);
        p._gold(gold);
        p._gem(gem);
        return p;
    }

    // The first two end in a slash and are prefixes; the other two are complete paths.
    static constexpr const char* kSelect = "UI Root/Gacha/GachaSelectPanel/Panel/";
    static constexpr const char* kRun = "UI Root/Gacha/GachaRunPanel/";
    static constexpr const char* kPanel = "UI Root/Gacha/GachaRunPanel";
    static constexpr const char* kBackground = "UI Root/Gacha/GachaRunPanel/Background";

    void Press(const std::string& path) {
        // A failed assertion leaves only this helper, so the caller goes on to its own checks.
        ASSERT_TRUE(Click(path)) << LastClickFailure();
        StepFrames(20);
    }
    // Buy the draw by its button and go.
    void Buy(const char* button) {
        Press(std::string(kSelect) + button);
        // A draw the player cannot pay for opens another popup, so it is stopped here with the
        // button's name.
        ASSERT_TRUE(IsActive("UI Root/Gacha/GachaConfirmPopup")) << button;
        Press("UI Root/Gacha/GachaConfirmPopup/Panel/Buttons/GoButton");
    }
    CarrierListCtr* Carousel() { return gacha->GetRunCtr()->Carousel(); }
    // Taps the first carrier of the row in use and waits for the reveal.
    void PickCarrier() {
        // Waits for the slide, at most 300 frames, because the row is not yet moving when the draw
        // has just been bought.
        for (int i = 0; i < 300 && !Carousel()->IsAnimationNow(); ++i) StepFrames(1);
        ASSERT_TRUE(Carousel()->IsAnimationNow());
        StepFrames(10);
        CarrierCtr* carrier = Carousel()->Carriers().front();
        ASSERT_TRUE(Click(carrier->GetGameObject())) << LastClickFailure();
        // Long enough for the flight and the reveal, so the confirm button can be pressed next.
        StepSeconds(1.2);
    }
    void ConfirmResult(bool ten) {
        Press(std::string(kRun) + (ten ? "ResultPopup_10" : "ResultPopup") + "/ConfirmButton");
    }
    // The whole show of `n` results, confirmed to its end.
    void WatchShow(int n) {
        // With n = 10 the counter must read 1/10 up to 10/10. Each confirm but the last brings a
        // new row, which the next PickCarrier waits for.
        for (int k = 1; k <= n; ++k) {
            PickCarrier();
            EXPECT_EQ(LabelText(std::string(kRun) + "GachaCount"),
                      std::to_string(k) + "/" + std::to_string(n));
            ConfirmResult(n > 1);
        }
    }
    // The lists must agree in order as well as in content. The tutorial step and the first-draw
    // flag are left out: the lesson test calls this while they still differ between memory and
    // save.
    void ExpectMemoryAsSaved() {
        const GameDataManager& m = GameDataManager::Ins();
        const p_info saved = SavedRows<p_info>(Save(), "p_info").front();
        EXPECT_EQ(m.PlayerInfo->_gold(), saved._gold());
        EXPECT_EQ(m.PlayerInfo->_gem(), saved._gem());
        EXPECT_EQ(m.PlayerInfo->_normal_ticket(), saved._normal_ticket());
        EXPECT_EQ(m.PlayerInfo->_premium_ticket(), saved._premium_ticket());
        EXPECT_EQ(*m.PlayerCharacterInfoList, SavedRows<p_character_info>(Save(), "p_character_info"));
        EXPECT_EQ(*m.PlayerMissionProgressList, SavedRows<p_mission_progress>(Save(), "p_mission_progress"));
        EXPECT_EQ(*m.PlayerEventMissionList, SavedRows<p_event_mission>(Save(), "p_event_mission"));
    }
    int Int(const std::string& sql) const { return std::stoi(SaveFolder::Scalar(Save(), sql)); }

    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    // Set by the scene callback and owned by the scene, so it is null before Start.
    GachaCtr* gacha = nullptr;
    EventLog* log = nullptr;
    p_info player;
};

}  // namespace volix::test
