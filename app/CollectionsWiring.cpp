/*
 * Joins the collection book to the main scene and runs a showcase that fills a sample book and
 * opens one of its panels. InstallCollectionsWiring sets the panel factory and the callbacks the
 * book uses. The showcase builds SQL text from the loaded reference tables, has it applied to the
 * player database, runs the login routine, loads the main scene and then presses the book's
 * controls. Each step waits for the one before: the scene is loaded only after the login has
 * ended, and nothing is pressed until the book is built.
 */
#include "CollectionsWiring.h"

#include <memory>
#include <set>

#include "CharactersWiring.h"
#include "collections/CollectionCtr.h"
#include "collections/CollectionRules.h"
#include "collections/CollectionWidgets.h"
#include "core/LocalDatabaseAccess.h"
#include "core/SqlScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "shell/MainSceneManager.h"
#include "shell/MainScenePanels.h"
#include "shell/NewCtr.h"
#include "title/AtlasManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Prefab.h"
#include "ui/ScrollView.h"

namespace volix {

namespace {

using engine::GameObject;

// Gives CheckNewmark a valid routine to return when its handle is empty, so callers can start or
// await the result without a test. The co_return is what makes this a coroutine; without it the
// function would end without returning a value.
engine::Routine NoRoutine() {
    co_return;
}

// With an empty handle the calls do nothing, and the theme check answers false.
class CollectionAdapter final : public CollectionPanel {
public:
    explicit CollectionAdapter(CollectionCtr& ctr) : ctr_(&ctr) {}
    engine::Routine CheckNewmark(int kind) override { return ctr_ ? ctr_->CheckNewmark(kind) : NoRoutine(); }
    void CollectionPanelOpenAnimation() override {
        if (ctr_) ctr_->CollectionPanelOpenAnimation();
    }
    void Close() override {
        if (ctr_) ctr_->Close();
    }
    bool ThemeCheckNew_charUid(int characterId) override {
        return ctr_ ? ctr_->ThemeCheckNew_charUid(characterId) : false;
    }

private:
    engine::Handle<CollectionCtr> ctr_;
};

// The links pass on atlas names, not pointers, so a null atlas has to become a name here.
std::string AtlasName(const ui::Atlas* atlas, const std::string& fallback) {
    return atlas != nullptr ? atlas->Name() : fallback;
}

// --- The showcase ---

constexpr int kShowcaseCountry = 21001;

// Cities 1 to 6 of the first country cleared with three stars, four stages of city 7.
std::string ShowcaseStages(int uid) {
    GameDataManager& data = GameDataManager::Ins();
    // The deletes lead the script and are returned even when no stage table is loaded, so the
    // stage and claim rows of an earlier run do not collide with the new ones. They name no
    // player: both tables are emptied entirely.
    std::string sql = "DELETE FROM p_stage_info;\nDELETE FROM p_collection_info;\n";
    if (!data.RefStageInfoList) return sql;
    for (const r_stage_info& stage : *data.RefStageInfoList) {
        if (stage._country_id() != kShowcaseCountry) continue;
        // Only the last two digits of an id count here: a city id ending in 07 gives 7, and a
        // stage id ending in 12 gives 12.
        const int city = stage._city_id() % 100;
        const int n = stage._stage_id() % 100;
        // Stage 4 of city 7 is kept, stage 5 of city 7 is skipped, and city 8 is skipped whole.
        if (city > 7 || (city == 7 && n > 4)) continue;
        sql += InsertLine("p_stage_info")
                   .Int("player_uid", uid)
                   .Int("stage_id", stage._stage_id())
                   .Text("stage_name", stage._stage_name())
                   .Real("clear_time", 30.0f)
                   .Int("score", 12000)
                   .Int("get_star", 3)
                   .Int("star1_rewarded", 1)
                   .Int("star2_rewarded", 1)
                   .Int("star3_rewarded", 1)
                   .Int("continent_id", stage._continent_id())
                   .Int("country_id", stage._country_id())
                   .Int("city_id", stage._city_id())
                   .Int("isClear", 1)
                   .Line();
    }
    return sql;
}

std::string ShowcaseClaim(int uid, const r_collection_reward& ref, int characterId, int slot) {
    // The request takes the slot before the character id, the reverse of this function's
    // parameters. Both are ints, so the compiler would not notice a swap.
    CollectionRules::ClaimRequest request{ref._collection_type(), ref, slot, characterId};
    CollectionRules::ClaimScriptInputs in;
    in.playerUid = uid;
    std::string script = CollectionRules::ClaimScript(request, in);
    // Only the claim row: the sample mailbox stays as it is.
    const auto start = script.find("INSERT INTO p_collection_info");
    // The insert is taken to be a single line, and the extra 1 keeps its newline so that claims
    // can be joined into one script. A row starting at 40 with its newline at 90 gives 51
    // characters. When no insert is found the result is empty, and appending it changes nothing.
    const auto end = script.find('\n', start);
    return start == std::string::npos ? std::string() : script.substr(start, end - start + 1);
}

// Sample characters and claims: a theme set complete, one claimed, level rows in every state, the
// first milestone and the first city claimed.
std::string ShowcaseBook(int uid) {
    GameDataManager& data = GameDataManager::Ins();
    // The stage part has to come first, because its deletes clear p_collection_info and would
    // otherwise wipe the claims added below.
    std::string sql = ShowcaseStages(uid);
    const int made[] = {1111001, 1111002, 1111003, 1112001, 1112002, 1115001};
    if (data.RefCharacterNorm) {
        for (const r_character_norm& ref : *data.RefCharacterNorm) {
            const int id = ref._character_id();
            // The list above only selects: an id that has no reference row is left out of the
            // sample.
            if (std::find(std::begin(made), std::end(made), id) == std::end(made)) continue;
            // Characters the player already has keep their own row and level; inserting them again
            // would duplicate them. The test uses the list in memory, as it was loaded before this
            // script runs.
            if (data.PlayerCharacterInfoList &&
                std::any_of(data.PlayerCharacterInfoList->begin(), data.PlayerCharacterInfoList->end(),
                            [id](const p_character_info& c) { return c._character_id() == id; }))
                continue;
            // Level is 1 for 1115001 and 2 for the other ids in the list. Type, grade, options and
            // theme are copied from the reference row, so the sample follows that data.
            sql += InsertLine("p_character_info")
                       .Int("player_uid", uid)
                       .Int("character_id", id)
                       .Int("piece_id", ref._piece_id())
                       .Int("need_piece", 10)
                       .Int("character_level", id == 1115001 ? 1 : 2)
                       .Text("character_name", ref._character_name())
                       .Int("character_type", ref._character_type())
                       .Int("character_grade", ref._character_grade())
                       .Int("character_variation", ref._character_variation())
                       .Int("character_option1", ref._character_option1())
                       .Int("character_option2", ref._character_option2())
                       .Int("character_option3", ref._character_option3())
                       .Int("character_option4", ref._character_option4())
                       .Int("character_option5", ref._character_option5())
                       .Int("sub_option1", ref._sub_option1())
                       .Int("sub_option2", ref._sub_option2())
                       .Int("sub_option3", ref._sub_option3())
                       .Text("character_image", std::to_string(id))
                       .Int("max_level_reward", ref._max_level_reward())
                       .Int("reward_amount", ref._reward_amount())
                       .Int("theme_id", ref._theme_id())
                       .Int("piece_count", 0)
                       .Int("new_get", 0)
                       .Line();
        }
    }
    // Without the reward table the script still carries the stages and characters, but neither the
    // claims nor the update of p_collection_newcheck at the end.
    if (!data.RefCollectionReward) return sql;
    const auto& refs = *data.RefCollectionReward;
    // Gives the first row of the type that passes the test, so table order decides between several
    // matches, and null when there is none. The pointer leads into the loaded table, which stays
    // unchanged while the script is built.
    auto find = [&refs](int type, auto pred) -> const r_collection_reward* {
        for (const r_collection_reward& r : refs)
            if (r._collection_type() == type && pred(r)) return &r;
        return nullptr;
    };
    if (auto* r = find(CollectionRules::kTheme,
                       [](const r_collection_reward& r) { return r._thema_character_id1() == 1115001; }))
        sql += ShowcaseClaim(uid, *r, 0, 0);
    // The country claim is made for slot 1, while the other claims here use slot 0.
    if (auto* r = find(CollectionRules::kCountry,
                       [](const r_collection_reward& r) { return r._country_id() == kShowcaseCountry; }))
        sql += ShowcaseClaim(uid, *r, 0, 1);
    if (auto* r = find(CollectionRules::kLandmark,
                       [](const r_collection_reward& r) { return r._thema_character_id1() == 2001101; }))
        sql += ShowcaseClaim(uid, *r, 0, 0);
    // 1111001 (grade 1, level 3 in the sample) has claimed levels 1 to 3: level 4 is locked.
    for (int level = 1; level <= 3; ++level)
        if (auto* r = find(CollectionRules::kLevel, [level](const r_collection_reward& r) {
                // The row is matched by a first count of 1 and a second count equal to the level,
                // so the second pass of the loop takes the row holding 1 and 2.
                return r._reward1_need_count() == 1 && r._reward2_need_count() == level;
            }))
            sql += ShowcaseClaim(uid, *r, 1111001, 0);
    // Added last, after the claims, as one more line of the same script.
    sql += UpdateLine("p_collection_newcheck").Int("normal_new", 1).Line();
    return sql;
}

// Clicks each kind of control the object carries, so one with both a toggle and a button gets two
// clicks and has to survive the first. Null is accepted, which turns a path that finds nothing
// into a press without effect.
void Press(GameObject* go) {
    if (go == nullptr) return;
    if (auto* toggle = go->Get<ui::Toggle>()) toggle->OnClick();
    if (auto* button = go->Get<ui::Button>()) button->OnClick();
    if (auto* listener = go->Get<ui::EventListener>()) listener->OnClick();
}

class CollectionShowcaseCtr : public engine::Component {
public:
    void OnStart() override {
        // Run loads another scene halfway through. Without this call the object would go with the
        // old scene and the steps after the load would not happen.
        GetGameObject().KeepAcrossScenes();
        StartRoutine(Run());
    }

private:
    engine::Routine Run() {
        GameDataManager& data = GameDataManager::Ins();
        engine::Engine& engine = GetEngine();
        // The player's uid goes into every inserted row, so the showcase cannot start without a
        // loaded player.
        if (!data.PlayerInfo) {
            engine.QuitWithError("collection showcase: no sample player");
            co_return;
        }
        // The whole script is built here, from the lists as they are before the login, and is
        // handed over in encrypted form. Awaiting it keeps the login from starting while the rows
        // are still being written.
        engine::Routine seed = LocalDatabaseAccess::Ins().ChangeDataPDB(
            Common::EncryptString_AES(ShowcaseBook(data.PlayerInfo->_player_uid())).text, nullptr);
        co_await std::move(seed);
        engine::Routine login = data.SQLitePlayerLogin();
        co_await std::move(login);
        // Set before LoadScene so that it is in place when the new scene starts up.
        data.G_IntoMainScene = std::make_shared<g_IntoMainScene>(OPEN_MAIN_SCENE_STAGE::NORMAL, std::nullopt);
        engine.LoadScene("MainScene");
        // The showcase can be started from the main scene itself. Without this frame's pause the
        // wait below could find the manager of the scene being left, already started up, and end
        // at once.
        co_await engine::NextFrame();
        co_await engine::Until([] {
            MainSceneManager* main = MainSceneManager::mainSceneManager();
            return main != nullptr && main->IsStartUpDone();
        });
        // The wait ended on a manager that was not null, so it can be dereferenced here.
        MainSceneManager& main = *MainSceneManager::mainSceneManager();
        GameObject* book = engine.FindObject("UI Root/Collection");
        CollectionCtr* ctr = book != nullptr ? book->Get<CollectionCtr>() : nullptr;
        if (ctr == nullptr) {
            engine.QuitWithError("collection showcase: the main scene has no collection book");
            co_return;
        }
        co_await engine::Until([ctr] { return ctr->Built(); });
        main.ClickCollectionButton(engine.FindObject("UI Root/BottomMenu/Menu/Grid/CollectionButton"));
        // Alpha above zero only shows that the opening has begun; the thirty frames after it give
        // the animation time before further controls are pressed.
        co_await engine::Until([ctr] { return ctr->panel && ctr->panel->Get<ui::Panel>()->Alpha() > 0; });
        for (int i = 0; i < 30; ++i) co_await engine::NextFrame();
        // "normal" matches none of the presses below, so the book stays as it opened.
        const std::string which = engine.GetSettings().GetString("collection_panel", "normal");
        static const std::set<std::string> kPanels = {
            "normal", "theme", "level", "country", "landmark", "landmark_locked", "buff", "landmark_info"};
        // An unknown name ends the run with an error instead of quietly showing the normal panel.
        // The names are written out a second time in the message, so a new panel has to be added
        // in both places.
        if (kPanels.count(which) == 0) {
            engine.QuitWithError(
                "collection showcase: unknown collection_panel \"" + which +
                "\" (normal, theme, level, country, landmark, landmark_locked, buff, landmark_info)");
            co_return;
        }
        auto at = [book](std::string_view path) { return ui::FindObject(book, path); };
        if (which == "theme") Press(at("Panel/CharactorTap/CollectionTapButton/ThemaCollectionButton"));
        if (which == "level") Press(at("Panel/CharactorTap/CollectionTapButton/LevelCollectionButton"));
        // The prefix covers landmark, landmark_locked and landmark_info; plain landmark needs no
        // step beyond this tab.
        if (which == "country" || which.starts_with("landmark")) Press(at("Panel/UpperTapButton/StempTap"));
        if (which == "country") {
            // The next button belongs to the tab that was just pressed, so the switch gets ten
            // frames first.
            for (int i = 0; i < 10; ++i) co_await engine::NextFrame();
            Press(at("Panel/StempTap/CollectionTapButton/NormalCollectionButton"));
        }
        if (which == "buff")
            Press(at("Panel/CharactorTap/NormalCollectionPanel/RewardInfo/BuffBox/NextBuff"));
        if (which == "landmark_locked") {
            // The list scrolled to the first city the player has not cleared.
            for (int i = 0; i < 10; ++i) co_await engine::NextFrame();
            const char* list = "Panel/StempTap/LandmarkCollectionPanel/ThemaListPanel/Scrollview";
            GameObject* grid = at(std::string(list) + "/Grid");
            auto* scroll = at(list) != nullptr ? at(list)->Get<ui::ScrollView>() : nullptr;
            // A missing grid or scroll view makes the loop end before its first pass. Children
            // without a NotClear object, or with a hidden one, are passed over, and the first
            // visible one is centred.
            for (std::size_t i = 0; grid != nullptr && scroll != nullptr && i < grid->ChildCount(); ++i) {
                GameObject* cover = ui::FindObject(grid->Child(i), "NotClear");
                if (cover == nullptr || !cover->ActiveSelf()) continue;
                scroll->CenterOn(*grid->Child(i), 1000);
                break;
            }
            for (int i = 0; i < 30; ++i) co_await engine::NextFrame();
        }
        if (which == "landmark_info") {
            for (int i = 0; i < 10; ++i) co_await engine::NextFrame();
            GameObject* grid = at("Panel/StempTap/LandmarkCollectionPanel/ThemaListPanel/Scrollview/Grid");
            // Index 1 is the second city in the list, so at least two children are needed.
            if (grid != nullptr && grid->ChildCount() > 1)
                Press(ui::FindObject(grid->Child(1), "LandmarkSprite"));
        }
        // The object was kept across the scene load, so it has to be removed by hand. This comes
        // last because the routine runs on that object.
        engine.Destroy(GetGameObject());
    }
};

}  // namespace

void RunCollectionShowcase(engine::Engine& engine) {
    // Returns at once; the work happens in the routine that the component starts in OnStart.
    engine.CreateObject("CollectionShowcase").Add<CollectionShowcaseCtr>();
}

void InstallCollectionsWiring(engine::Engine&) {
    // Has to be registered before a window's layout is built, because the factory below only looks
    // for the controller and does not add one.
    ui::RegisterPrefabKind<CollectionCtr>("collectionCtr");

    // The book comes with its window's layout; the row only looks it up.
    MainScenePanelTable::Installed().Wire<CollectionPanel>(
        [](GameObject& window) -> std::unique_ptr<CollectionPanel> {
            CollectionCtr* ctr = window.Get<CollectionCtr>();
            // The null returned here means the scene has no book, so users of GetcollectionCtr
            // have to test its result.
            if (ctr == nullptr) {
                engine::LogWarning("collection: the window \"" + window.Name() + "\" has no collection book");
                return nullptr;
            }
            return std::make_unique<CollectionAdapter>(*ctr);
        });

    CollectionLinks& links = CollectionLinksInstalled();
    links.characterAtlas = [](int characterId) {
        return AtlasName(AtlasManager::Ins().GetCharacterAtlas(characterId), "Character");
    };
    links.currencyAtlas = [] { return AtlasName(AtlasManager::Ins().GetCurrencyAtlas(), "Currency"); };
    // The fallback carries the country id: 21001 without an atlas gives "Landmark_21001".
    links.landmarkAtlas = [](int countryId) {
        return AtlasName(AtlasManager::Ins().GetLandmarkAtlas(countryId),
                         "Landmark_" + std::to_string(countryId));
    };
    links.openCharacterInfo = OpenCharacterInfo;
    // Does nothing outside the main scene or while the scene has no NewCtr.
    links.updateNewCollection = [] {
        MainSceneManager* manager = MainSceneManager::mainSceneManager();
        if (NewCtr* badges = manager != nullptr ? manager->GetNewCtr() : nullptr)
            badges->UpdateNewCollection();
    };
}

}  // namespace volix
