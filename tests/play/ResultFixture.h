/*
 * Builds a small scene for testing the result panel and the continue offer without the full play
 * scene. A test calls Build first, which fills the shared game data, writes a matching save,
 * creates the board with its faked neighbours, starts recording events and then instantiates both
 * panels. After that the test steps frames and asks the helpers what was posted, shown or saved.
 * Memory and save start out equal but are separate copies, so a test can tell which of them a
 * panel changed.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "core/EventManager.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "play/ContinueCtr.h"
#include "play/PlayHooks.h"
#include "play/StageFinishCtr.h"
#include "server/GameDataManager.h"
#include "support/SaveFolder.h"
#include "support/SceneTest.h"
#include "support/WebSteps.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Prefab.h"
#include "ui/Widget.h"

namespace volix::test {

// The result panel and the continue offer under "UI Root/AnchorCenter", beside a board on
// "@TileManager" whose neighbours are faked, and a player whose save is a real player database.
class ResultTest : public SceneTest {
protected:
    static constexpr int kUid = 4242;
    static constexpr int kRevivalPrice = 30;

    FakeBoardServices services;
    TileManager* board = nullptr;
    StageFinishCtr* finish = nullptr;
    ContinueCtr* offer = nullptr;
    engine::GameObject* records = nullptr;
    struct Posted {
        EVENT_TYPE type;
        double at;  // real seconds since the test's start
    };
    // Holds the events in the order they arrived, repeats included; the three lookups below search
    // it from the front.
    std::vector<Posted> posted;
    int gemStoreOpens = 0, packageStoreOpens = 0;
    double start = 0;

    std::filesystem::path Save() const { return DataDir() / kPlayerDbName; }

    // The player, the play items and the stages the panels read; then the panels.
    void Build(int gem = kRevivalPrice) {
        GameDataManager& data = GameDataManager::Ins();
        p_info player = SaveFolder::Player(kUid, 500, gem, 3);
        SaveFolder::MakeSave(Save(), player);
        // A second copy of the player: changing it does not touch the save until something writes
        // it.
        data.PlayerInfo = std::make_shared<p_info>(player);
        data.RefPlayitem = NewRowList<r_playitem>();
        r_playitem revival;
        revival._item_id(ContinueCtr::kRevivalItemId);
        revival._item_name("시간 연장");
        revival._item_explanation("20초를 더 받아 계속해요");
        revival._item_price(kRevivalPrice);
        data.RefPlayitem->push_back(revival);
        data.PlayerStageInfoList = NewRowList<p_stage_info>();
        data.RefCurrency = NewRowList<r_currency>();
        r_currency gem4110102;
        gem4110102._currency_id(4110102);
        gem4110102._currency_name("보석");
        data.RefCurrency->push_back(gem4110102);
        data.RefCharacterNorm = NewRowList<r_character_norm>();
        data.PlayerCharacterInfoList = NewRowList<p_character_info>();
        data.playerStageReward = std::make_shared<p_stage_reward>();

        // The store hooks only count their calls. They capture this fixture, so they may be called
        // only while it exists.
        PlayHooks::Ins().openGemStore = [this] { ++gemStoreOpens; };
        PlayHooks::Ins().openPackageStore = [this] { ++packageStoreOpens; };

        engine::Engine& engine = GetEngine();
        engine::GameObject& root = engine.CreateObject("UI Root");
        root.Add<ui::UIRoot>();
        engine::GameObject& center = root.AddChild("AnchorCenter");
        engine::GameObject& revivalPanel = center.AddChild("GetRevival");
        revivalPanel.Add<ui::Panel>().SetAlpha(0.0f);
        engine::GameObject& boardObject = engine.CreateObject("@TileManager");
        board = &boardObject.Add<TileManager>();
        // The board receives the address of the fixture's member, which therefore has to stay
        // alive while the board uses it.
        board->SetServices(&services);
        services.stage = Stage(200110103);

        records = &engine.CreateObject("Records");
        // A bare component is enough here, since the recorder only has to be the receiver that the
        // listeners are tied to.
        auto& recorder = records->Add<engine::Component>();
        // Starts at 1 and so leaves out event value 0; each later type gets its own listener.
        for (int e = 1; e < kEventTypeCount; ++e)
            EventManager::Ins().AddListener(
                static_cast<EVENT_TYPE>(e),
                OnEvent(recorder, [this](EVENT_TYPE type, engine::Component*, const EventParams&) {
                    posted.push_back({type, Now() - start});
                }));
        engine::GameObject* resultObject = ui::Instantiate("PF_StageFinish", &center);
        engine::GameObject* offerObject = ui::Instantiate("PF_Continue", &center);
        ASSERT_NE(resultObject, nullptr);
        ASSERT_NE(offerObject, nullptr);
        // The controllers are added after both prefab trees exist, so the objects they look up are
        // already there.
        finish = &resultObject->Add<StageFinishCtr>();
        offer = &offerObject->Add<ContinueCtr>();
        // Taken last, so that the recorded times leave out the time spent on building.
        start = Now();
    }

    static r_stage_info Stage(int id) {
        r_stage_info stage;
        stage._stage_id(id);
        // The last two digits become the number in the name: 200110103 gives 3.
        stage._stage_name("서울 " + std::to_string(id % 100));
        stage._continent_id(20001);
        stage._reward3_id(4110102);
        return stage;
    }

    static double Now() { return engine::Time::RealtimeSinceStartup(); }

    int Count(EVENT_TYPE type) const {
        int n = 0;
        // The comparison counts as 1 when it is true, so the sum is the number of matches.
        for (const Posted& p : posted) n += p.type == type;
        return n;
    }
    // Returns -1 for an event that was not posted. That also compares as earlier than a recorded
    // time, so check Count before comparing two times.
    double FirstAt(EVENT_TYPE type) const {
        for (const Posted& p : posted)
            if (p.type == type) return p.at;
        return -1;
    }
    // Gives the order of two events even when both were posted in the same frame with nearly equal
    // times.
    int IndexOf(EVENT_TYPE type) const {
        for (std::size_t i = 0; i < posted.size(); ++i)
            if (posted[i].type == type) return static_cast<int>(i);
        return -1;
    }
    std::string Label(std::string_view path) { return LabelText(&finish->GetGameObject(), path); }
    std::string OfferLabel(std::string_view path) { return LabelText(&offer->GetGameObject(), path); }
    // A missing path and an inactive object both give false. An object also counts as hidden when
    // one of its parents is inactive.
    bool Shown(std::string_view path) {
        engine::GameObject* go = finish->GetGameObject().Find(path);
        return go != nullptr && go->ActiveInHierarchy();
    }
    // Returns -1 without a panel, a value that no visible or faded panel would have.
    float PanelAlpha() const { return finish->panel ? finish->panel->Alpha() : -1.0f; }
    std::string SavedGem() const { return SaveFolder::Scalar(Save(), "SELECT gem FROM p_info"); }
    // Every later update of p_info fails, as a full disk would.
    void BreakSaves() const {
        // The abort undoes the failing statement, so the row keeps its old values. The trigger is
        // stored in the database file and therefore also applies to connections opened later,
        // while reads still work.
        SaveFolder::Exec(
            Save(),
            "CREATE TRIGGER no_updates BEFORE UPDATE ON p_info BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    }
    // Steps frames until done() holds, letting web transfers arrive between frames.
    void StepUntil(const std::function<bool()>& done, double maxSeconds = 20) {
        // Turns seconds into frames at 60 a second, so the default of 20 allows 1200 frames.
        // Running out of frames is not reported here; the caller has to check the condition
        // afterwards.
        StepFramesUntil(GetEngine(), done, static_cast<int>(maxSeconds * 60));
    }
};

}  // namespace volix::test
