/*
 * Drives the collection book with player taps, on top of a real save file and small hand-made
 * reference tables. The constructor makes the save and registers the scene; a test then adds its
 * character and stage rows, calls Start to copy them into GameDataManager and build the book, and
 * Open to show it. The SQL helpers read the file back, so a test can compare what the book shows
 * with what was stored. Rows inserted after Start reach the file but not the lists in memory.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "collections/CollectionCtr.h"
#include "collections/CollectionRules.h"
#include "core/SqlScript.h"
#include "core/SqliteRows.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "support/SaveFolder.h"
#include "support/SceneTest.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"
#include "ui/UISystem.h"

namespace volix::test {

// A small book: one country (needs 9, 18, 30 stars), one theme set (100 and 101), one city of
// the country, level rows for grade 1, and a save whose rows memory holds.
class CollectionSceneTest : public SceneTest {
protected:
    static constexpr int kUid = 7;
    static constexpr int kCountry = 21001;
    static constexpr int kCity = 2001101;
    static constexpr int kCountryRow = 4720001;
    static constexpr int kThemeRow = 4730001;
    static constexpr int kCityRow = 4740001;

    CollectionSceneTest() {
        ui::RegisterPrefabKind<CollectionCtr>("collectionCtr");
        SaveFolder::MakeSave(Save(), SaveFolder::Player(kUid));
        Exec(InsertLine("p_newcheck").Int("player_uid", kUid).Int("mail_new", 0).Line() +
             InsertLine("p_collection_newcheck")
                 .Int("player_uid", kUid)
                 .Int("normal_new", 0)
                 .Int("country_new", 0)
                 .Int("theme_new", 0)
                 .Int("landmark_new", 0)
                 .Int("level_new", 0)
                 .Line());
        GetEngine().RegisterScene("CollectionTest", [](engine::Engine& e) {
            std::string error;
            ASSERT_TRUE(ui::BuildSceneFile(e, "RewardsShowcase", error)) << error;
            engine::GameObject* book = ui::Instantiate("Collection", e.FindObject("UI Root"));
            ASSERT_NE(book, nullptr);
        });
    }

    std::filesystem::path Save() const { return DataDir() / kPlayerDbName; }
    void Exec(const std::string& sql) { SaveFolder::Exec(Save(), sql); }
    // The query has to yield a number: std::stoi throws on text that does not start with one.
    // COUNT(*) fits, as it gives 0 when no row matches.
    int Int(const std::string& sql) { return std::stoi(SaveFolder::Scalar(Save(), sql)); }
    std::string Text(const std::string& sql) { return SaveFolder::Scalar(Save(), sql); }

    // Opens its own connection for one read and closes it before returning. A failed read gives an
    // empty vector, the same as an empty table, so a caller that needs a row must insist on it, as
    // LoadPlayer does with at(0).
    template <class Row>
    std::vector<Row> Rows(const char* table) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(Save().c_str(), &db), SQLITE_OK);
        auto rows = ReadTableRows<Row>(db, table);
        sqlite3_close(db);
        return rows ? rows.value() : std::vector<Row>{};
    }

    void AddCharacter(int id, int level, int grade = 1) {
        Exec(InsertLine("p_character_info")
                 .Int("player_uid", kUid)
                 .Int("character_id", id)
                 .Int("character_level", level)
                 .Int("character_grade", grade)
                 .Line());
    }
    // `cleared` stages of the city, each with `stars`.
    void AddStages(int cleared, int stars = 3) {
        // All ten stages get a row, cleared or not. With cleared = 3 and stars = 3, stages
        // 200110101 to 200110103 hold 3 stars each, 9 in total, which equals the country's first
        // need; the other seven have 0 for time and stars.
        for (int n = 1; n <= 10; ++n)
            Exec(InsertLine("p_stage_info")
                     .Int("player_uid", kUid)
                     .Int("stage_id", kCity * 100 + n)
                     .Real("clear_time", n <= cleared ? 20.0f : 0.0f)
                     .Int("get_star", n <= cleared ? stars : 0)
                     .Int("country_id", kCountry)
                     .Int("city_id", kCity)
                     .Line());
    }

    // The first reward starts as 30 of 4110102; the level rows override it.
    static r_collection_reward Row(int id, int type) {
        r_collection_reward r;
        r._collection_id(id);
        r._collection_type(type);
        r._reward1_id(4110102);
        r._reward1_amount(30);
        return r;
    }

    void References() {
        GameDataManager& d = GameDataManager::Ins();
        d.RefCollectionReward = NewRowList<r_collection_reward>();
        r_collection_reward country = Row(kCountryRow, CollectionRules::kCountry);
        country._country_id(kCountry);
        country._thema_character_id1(2001100);
        // Ten stages at three stars give 30, so the last need takes the whole city cleared in
        // full, and 18 takes six such stages.
        country._reward1_need_count(9);
        country._reward2_need_count(18);
        country._reward3_need_count(30);
        country._reward2_id(4110202);
        country._reward2_amount(2);
        country._reward3_id(4110103);
        country._reward3_amount(300);
        d.RefCollectionReward->push_back(country);
        r_collection_reward theme = Row(kThemeRow, CollectionRules::kTheme);
        theme._reward_name("첫 여행 동료들");
        theme._thema_character_id1(100);
        theme._thema_character_id2(101);
        d.RefCollectionReward->push_back(theme);
        r_collection_reward city = Row(kCityRow, CollectionRules::kLandmark);
        city._country_id(kCountry);
        city._thema_character_id1(kCity);
        d.RefCollectionReward->push_back(city);
        // Row 4750007, for example, pays 700 of 4110103 and has needs 1 and 7: the first stays at
        // grade 1 while the second climbs with the level.
        for (int level = 1; level <= 15; ++level) {
            r_collection_reward r = Row(4750000 + level, CollectionRules::kLevel);
            r._reward1_id(4110103);
            r._reward1_amount(100 * level);
            r._reward1_need_count(1);
            r._reward2_need_count(level);
            d.RefCollectionReward->push_back(r);
        }
        d.RefCurrency = NewRowList<r_currency>();
        for (auto [id, name] : std::vector<std::pair<int, const char*>>{
                 {4110102, "보석"}, {4110103, "골드"}, {4110202, "고급 뽑기권"}}) {
            r_currency c;
            c._currency_id(id);
            c._currency_name(name);
            c._target_currency_max(999999);
            d.RefCurrency->push_back(c);
        }
        d.RefCharacterNorm = NewRowList<r_character_norm>();
        for (int id : {100, 101, 102}) {
            r_character_norm n;
            n._character_id(id);
            n._character_grade(1);
            d.RefCharacterNorm->push_back(n);
        }
        d.RefBuff = NewRowList<r_buff>();
        d.RefLandmarkInfo = NewRowList<r_landmark_info>();
        r_landmark_info info;
        info._city_id(kCity);
        info._country_id(kCountry);
        info._region_name("침사추이");
        info._landmark_name("시계탑");
        info._landmark_type("건축물");
        info._region_text("붉은 벽돌 시계탑이에요.");
        d.RefLandmarkInfo->push_back(info);
    }

    void LoadPlayer() {
        GameDataManager& d = GameDataManager::Ins();
        // at(0) throws when the save holds no p_info row, so a bad setup stops here.
        d.PlayerInfo = std::make_shared<p_info>(Rows<p_info>("p_info").at(0));
        d.PlayerCharacterInfoList = NewRowList<p_character_info>();
        *d.PlayerCharacterInfoList = Rows<p_character_info>("p_character_info");
        d.PlayerStageInfoList = NewRowList<p_stage_info>();
        *d.PlayerStageInfoList = Rows<p_stage_info>("p_stage_info");
        // The claim list and the marker row start blank whatever the file holds, unlike the three
        // reads above.
        d.PlayerCollectionInfoList = NewRowList<p_collection_info>();
        d.PlayerCollectionNewcheck = std::make_shared<p_collection_newcheck>();
    }

    // The scene with the book, built in the background as at main-scene start.
    void Start() {
        // Tables and player lists are filled before the scene loads, so the book finds them in
        // place while it is built.
        References();
        LoadPlayer();
        LoadScene("CollectionTest");
        book = GetEngine().FindObject("UI Root/Collection")->Get<CollectionCtr>();
        ASSERT_NE(book, nullptr);
        // Building is spread over frames, so it is polled: at most 30 frames, ending as soon as
        // Built() holds.
        for (int i = 0; i < 30 && !book->Built(); ++i) StepFrames(1);
        ASSERT_TRUE(book->Built());
    }

    // Opens the book as the main scene does.
    void Open() {
        book->GetGameObject().SetActive(true);
        book->CollectionPanelOpenAnimation();
        StepSeconds(0.5);
    }

    engine::GameObject* Book(std::string_view path) { return ui::FindObject(&book->GetGameObject(), path); }

    // A tap on the object as a player makes it, this frame: false when another widget lies on
    // top or its collider is off.
    bool Tap(engine::GameObject& object) { return ClickNow(object); }
    // Unlike the object overload, a tap that does not land is a failure here, and half a second
    // passes afterwards. The path is relative to the book object.
    void Tap(std::string_view bookPath) {
        engine::GameObject* go = Book(bookPath);
        ASSERT_NE(go, nullptr) << bookPath;
        ASSERT_TRUE(Click(*go)) << LastClickFailure();
        StepSeconds(0.5);
    }
    // Taps every frame for `frames` frames (the first must land), then lets the claim settle.
    void Burst(engine::GameObject& button, int frames) {
        EXPECT_TRUE(Tap(button)) << LastClickFailure();
        StepFrames(1);
        // Later taps may miss, for instance when something covers the button, so their results are
        // dropped. With frames = 5 there are five taps, one per frame.
        for (int i = 1; i < frames; ++i) {
            Tap(button);
            StepFrames(1);
        }
        StepSeconds(1.0);
    }

    void ClosePopup() {
        PopUpManager& popups = PopUpManager::Instance();
        if (engine::GameObject* popup = popups.GetPopupObject()) popups.DestroyPopUp(nullptr);
        StepSeconds(1.0);
    }

    int Mails() { return Int("SELECT COUNT(*) FROM p_mailbox_info"); }
    // Reads the file, not memory. It counts instead of answering yes or no, so a claim stored
    // twice shows as 2.
    int Claims(int collectionId) {
        return Int("SELECT COUNT(*) FROM p_collection_info WHERE collection_id = " +
                   std::to_string(collectionId));
    }

    // Null until Start sets it, so Open, Book and taps by path need Start first. The scene's
    // object holds the component; the test only points at it.
    CollectionCtr* book = nullptr;
};

}  // namespace volix::test
