#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardServices.h"
#include "board/TileManager.h"
#include "core/EventManager.h"
#include "support/SceneTest.h"
#include "ui/Prefab.h"

namespace volix::test {

// Records what the board asks of its neighbours; every callback runs at once.
class FakeBoardServices : public BoardServices {
public:
    r_stage_info stage;
    bool rankPlay = false;
    std::string tileAtlas;
    bool easyCombo = false, easyMode = false, pointAdd = false, timeAdd = false;
    int tutorialState = 0;
    std::map<ITEM_TYPE, int> itemCounts = {
        {ITEM_TYPE::HINT, 5}, {ITEM_TYPE::SHUFFLE, 5}, {ITEM_TYPE::BEAK, 5}, {ITEM_TYPE::BEAK3, 5}};
    int madeCharacters = 0;
    std::vector<Score::BuffRow> buffs;
    std::vector<optionClass> options;
    ItemOptionFlags flags;
    int bombItemCount = 10;
    // The data manager's hand-over records and reference stage list.
    std::shared_ptr<g_IntoMainScene> mainSceneRecord = std::make_shared<g_IntoMainScene>();
    std::shared_ptr<g_IntoMainScene> retryRecord;
    std::vector<r_stage_info> refStages;

    std::vector<int> sounds;
    std::vector<ITEM_TYPE> usedItems;
    std::vector<std::pair<int, int>> missions;
    std::vector<std::string> popups;
    std::function<void()> popupConfirm;
    int vibrations = 0, continues = 0, fails = 0, hurries = 0, boostersCleared = 0;
    int itemButtonsOff = 0, sixSecondStarts = 0, sixSecondSound = 0;
    std::vector<bool> itemButtonCalls;  // the argument of each SetItemButtonInactive
    struct Clear {
        int score, bonus, stars;
        float time;
    };
    std::vector<Clear> clears;
    struct Finish {
        int score, stars;
        float time;
        int stageId, revival;
    };
    std::vector<Finish> finishes;
    std::function<void()> readyBanner;
    int hintOffs = 0, feverStops = 0, mainButtons = 0;
    // World-rank server: the week's check answer and the rank a report gets back.
    int worldRankAnswer = 1, worldRank = 1;
    struct WorldRankReport {
        int score;
        float time;
        int stageId;
    };
    std::vector<WorldRankReport> worldRankReports;
    struct WorldRankResult {
        int score, bonus;
        float time;
        int rank;
    };
    std::vector<WorldRankResult> worldRankResults;
    // When set, mission saves wait in pendingSaves until the test runs them.
    bool holdMissionSaves = false;
    std::vector<std::function<void()>> pendingSaves;

    const r_stage_info& GetSelectStageInfo() const override { return stage; }
    bool GetIsRankPlay() const override { return rankPlay; }
    std::string GetTileAtlas() const override { return tileAtlas; }
    bool IsEasyComboItemActive() const override { return easyCombo; }
    bool IsEasyModeItemActive() const override { return easyMode; }
    bool IsPointAddItemActive() const override { return pointAdd; }
    bool IsTimeAddItemActive() const override { return timeAdd; }
    void SetPassiveItemInit() override {
        ++boostersCleared;
        easyCombo = easyMode = pointAdd = timeAdd = false;
    }
    void ClearRetry() override { retryRecord.reset(); }
    std::shared_ptr<g_IntoMainScene>& IntoMainScene() override { return mainSceneRecord; }
    std::shared_ptr<g_IntoMainScene>& IntoRetry() override { return retryRecord; }
    const r_stage_info* FindRefStageInfo(int stageId) const override {
        for (const r_stage_info& row : refStages)
            if (row._stage_id() == stageId) return &row;
        return nullptr;
    }
    int TutorialState() const override { return tutorialState; }
    int PlayerItemCount(ITEM_TYPE type) const override { return itemCounts.at(type); }
    int MadeCharacterCount() const override { return madeCharacters; }
    const std::vector<Score::BuffRow>& RefBuff() const override { return buffs; }
    void UsingItems(ITEM_TYPE type) override {
        usedItems.push_back(type);
        itemCounts[type] -= 1;
    }
    void ButtonsColliderSetting(bool) override {}
    void RegistBackButton() override {}
    void SetItemButtonInactive(bool breakable) override {
        ++itemButtonsOff;
        itemButtonCalls.push_back(breakable);
    }
    void BeakItemHintOff() override { ++hintOffs; }
    void StopFeverEffect() override { ++feverStops; }
    int BombItemCount() const override { return bombItemCount; }
    bool BgmOnOff() const override { return true; }
    void SetCurrentStageName(const std::string&) override {}
    void PlayReadyBanner(std::function<void()> onFinish) override { readyBanner = std::move(onFinish); }
    void HurryEff() override { ++hurries; }
    void ShowContinue() override { ++continues; }
    void InitForClear(int score, int bonus, int stars, float time, const r_stage_info&) override {
        clears.push_back({score, bonus, stars, time});
    }
    void InitForFaile(const r_stage_info&) override { ++fails; }
    void InitForWorldRank(int score, int bonus, float time, int rank, const r_stage_info&) override {
        worldRankResults.push_back({score, bonus, time, rank});
    }
    void ClickMainButton() override { ++mainButtons; }
    void StageFinish(int score, int stars, float time, int stageId, int revival,
                     std::function<void()> onFinish) override {
        finishes.push_back({score, stars, time, stageId, revival});
        onFinish();
    }
    void SetMissionProgress(int missionId, int count, std::function<void()> onSaved) override {
        missions.emplace_back(missionId, count);
        if (holdMissionSaves && onSaved) {
            pendingSaves.push_back(std::move(onSaved));
        } else if (onSaved) {
            onSaved();
        }
    }
    void WorldRankPlayCheck(std::function<void(int)> onAnswer) override { onAnswer(worldRankAnswer); }
    void WorldRankPlayFinish(int score, float time, int stageId, std::function<void(int)> onRank) override {
        worldRankReports.push_back({score, time, stageId});
        onRank(worldRank);
    }
    ItemOptionFlags& OptionFlags() override { return flags; }
    const std::vector<optionClass>& GetOptionList() const override { return options; }
    void RunItemOptionInit(std::function<void()> onDone) override {
        flags = ItemOptionFlags{};
        onDone();
    }
    void ItemEffectAnimation(ITEM_TYPE, std::function<void()> onDone) override { onDone(); }
    void SoundInit() override {}
    void PlayBGM(int, bool) override {}
    void PlaySFX(int id) override { sounds.push_back(id); }
    void StartSixSecondSound(int id) override {
        ++sixSecondStarts;
        sixSecondSound = id;
    }
    void StopSixSecondSound() override {}
    bool VibOnOff() const override { return true; }
    void Vibrate() override { ++vibrations; }
    void ShowMessagePopup(const std::string& textKey, std::function<void()> onConfirm) override {
        popups.push_back(textKey);
        popupConfirm = std::move(onConfirm);
    }
};

// A play scene with the board controller on "@TileManager", driven by fixed frames.
class BoardTest : public SceneTest {
protected:
    FakeBoardServices services;
    TileManager* board = nullptr;
    std::vector<EVENT_TYPE> events;
    std::shared_ptr<const ui::Prefab> tilePrefab;  // given to the board before it builds
    // When cleared, BuildStage leaves the ready banner playing: the deal waits and no clock starts
    // until the test calls board->StartOn().
    bool bannerEndsAtOnce = true;

    // Map text from 13 rows of 12 codes each.
    static std::string Map(const std::vector<std::vector<int>>& rows);

    // Builds the stage and steps until the clock has started (the ready banner ends at once).
    void StartStage(const std::string& mapText, int blockCount = 3, float clearTime = 60.0f, float t3 = 30.0f,
                    float t2 = 15.0f);
    // The same up to the start of the deal, without stepping a frame.
    void BuildStage(const std::string& mapText, int blockCount = 3, float clearTime = 60.0f, float t3 = 30.0f,
                    float t2 = 15.0f);
    // Stops the clock, as the stage-info popup does, so the time left stays at the limit.
    void HoldClock();
    // Presses and releases a cell.
    void Tap(int row, int col);
    // Takes pairs from the move listing and taps them, one pair every `gap` seconds, until the stage
    // ends; an armed eraser is used on the first breakable tile. Returns the pairs taken.
    int PlayToEnd(double gap = 2.0, int maxSteps = 2000);
    int CountEvents(EVENT_TYPE type) const;
    bool Over() const;
};

}  // namespace volix::test
