#include "board/BoardShowcase.h"

#include <functional>
#include <memory>
#include <string>

#include "board/BoardServices.h"
#include "board/GameData.h"
#include "board/TileManager.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Prefab.h"

namespace volix {
namespace {

// Map text of the sample stage: ten by ten faces with the letter pairs V and O among them.
std::string SampleMap() {
    std::string text = "map";
    for (int r = 0; r < 13; ++r) {
        text += "\n";
        for (int c = 0; c < 12; ++c) {
            int code = -1;
            if (r >= 1 && r <= 10 && c >= 1 && c <= 10) code = 0;
            if (r == 1 && (c == 1 || c == 10)) code = 600;
            if (r == 10 && (c == 1 || c == 10)) code = 601;
            if (c > 0) text += ",";
            text += std::to_string(code);
        }
    }
    return text;
}

void Note(const std::string& what) {
    engine::LogInfo("board showcase: " + what);
}

// What the showcase's board asks of a play scene: the sample stage, no boosters, a stock of bombs
// and erasers, no characters, and every request answered at once with a log line. Nothing is saved.
class ShowcaseServices : public engine::Component, public BoardServices {
public:
    static constexpr int kSampleStock = 9;
    r_stage_info stage;
    // Once the clock runs START goes away; the play widgets show it again on the board's set-up.
    engine::Handle<engine::GameObject> startButton;
    bool started = false;

    void OnLateUpdate() override {
        if (engine::GameObject* button = startButton.Get();
            started && button != nullptr && button->ActiveSelf())
            button->SetActive(false);
    }

    void OnCreate() override {
        stage._stage_id(1);
        stage._stage_name("쇼케이스 스테이지");
        stage._map_info(SampleMap());
        stage._block_count(8);
        stage._stage_clear_time(90.0f);
        stage._stage_3To2_time(60.0f);
        stage._stage_2To1_time(30.0f);
    }

    const r_stage_info& GetSelectStageInfo() const override { return stage; }
    bool GetIsRankPlay() const override { return false; }
    std::string GetTileAtlas() const override { return "Tile_21001"; }
    bool IsEasyComboItemActive() const override { return false; }
    bool IsEasyModeItemActive() const override { return false; }
    bool IsPointAddItemActive() const override { return false; }
    bool IsTimeAddItemActive() const override { return false; }
    void SetPassiveItemInit() override {}
    void ClearRetry() override { retry_.reset(); }
    std::shared_ptr<g_IntoMainScene>& IntoMainScene() override { return mainScene_; }
    std::shared_ptr<g_IntoMainScene>& IntoRetry() override { return retry_; }
    const r_stage_info* FindRefStageInfo(int stageId) const override {
        return stageId == stage._stage_id() ? &stage : nullptr;
    }
    int TutorialState() const override { return 0; }

    // The sample stock never runs out, so the item buttons can be tried again and again.
    int PlayerItemCount(ITEM_TYPE) const override { return kSampleStock; }
    int MadeCharacterCount() const override { return 0; }
    const std::vector<Score::BuffRow>& RefBuff() const override { return buffs_; }

    void UsingItems(ITEM_TYPE) override {}
    void ButtonsColliderSetting(bool) override {}
    void RegistBackButton() override {}
    void SetItemButtonInactive(bool) override {}
    void BeakItemHintOff() override {}
    void StopFeverEffect() override {}
    int BombItemCount() const override { return kSampleStock; }
    bool BgmOnOff() const override { return false; }
    void SetCurrentStageName(const std::string&) override {}
    void PlayReadyBanner(std::function<void()> onAnimationFinish) override {
        if (onAnimationFinish) onAnimationFinish();
    }
    void HurryEff() override { Note("hurry"); }
    void ShowContinue() override { Note("time over"); }
    void InitForClear(int score, int bonusScore, int stars, float, const r_stage_info&) override {
        Note("clear: " + std::to_string(stars) + " stars, score " + std::to_string(score) + ", bonus " +
             std::to_string(bonusScore));
    }
    void InitForFaile(const r_stage_info&) override { Note("fail"); }
    void InitForWorldRank(int, int, float, int, const r_stage_info&) override {}
    void ClickMainButton() override {}

    void StageFinish(int, int, float, int, int, std::function<void()> onFinish) override {
        if (onFinish) onFinish();
    }
    void SetMissionProgress(int, int, std::function<void()> onSaved) override {
        if (onSaved) onSaved();
    }
    // World-rank play never starts here, so these are never asked.
    void WorldRankPlayCheck(std::function<void(int)>) override {}
    void WorldRankPlayFinish(int, float, int, std::function<void(int)>) override {}

    ItemOptionFlags& OptionFlags() override { return flags_; }
    const std::vector<optionClass>& GetOptionList() const override { return options_; }
    void RunItemOptionInit(std::function<void()> onDone) override {
        flags_ = ItemOptionFlags{};
        if (onDone) onDone();
    }
    void ItemEffectAnimation(ITEM_TYPE, std::function<void()> onDone) override {
        if (onDone) onDone();
    }

    void SoundInit() override {}
    void PlayBGM(int, bool) override {}
    void PlaySFX(int) override {}
    void StartSixSecondSound(int) override {}
    void StopSixSecondSound() override {}
    bool VibOnOff() const override { return false; }
    void Vibrate() override {}
    void ShowMessagePopup(const std::string& textKey, std::function<void()>) override {
        Note("popup " + textKey);
    }

    engine::GameObject* RootPopupInfo() const override {
        engine::GameObject* root = GetEngine().FindObject("UI Root");
        return root != nullptr ? root->Find("AnchorCenter/PopupInfo") : nullptr;
    }

private:
    std::vector<Score::BuffRow> buffs_;
    std::shared_ptr<g_IntoMainScene> mainScene_;
    std::shared_ptr<g_IntoMainScene> retry_;
    std::vector<optionClass> options_;
    ItemOptionFlags flags_;
};

void OnClick(engine::GameObject* object, std::function<void(engine::GameObject&)> onClick) {
    if (ui::Button* button = object != nullptr ? object->Get<ui::Button>() : nullptr)
        button->onClick.Add(std::move(onClick));
}

// START starts the clock (through the ready banner, as in play), the item buttons arm the bomb and
// the eraser, and close ends the showcase.
void WireControls(engine::Engine& e, TileManager& board, ShowcaseServices& services) {
    engine::Handle<TileManager> self(&board);
    engine::Handle<ShowcaseServices> stock(&services);
    engine::GameObject* root = e.FindObject("UI Root");
    auto start = [self, stock](engine::GameObject& button) {
        TileManager* manager = self.Get();
        ShowcaseServices* services = stock.Get();
        if (manager == nullptr || services == nullptr || services->started) return;
        services->started = true;
        services->startButton = &button;
        services->PlayReadyBanner([self] {
            if (TileManager* m = self.Get()) m->StartOn();
        });
    };
    engine::GameObject* startButton =
        ui::Find<engine::GameObject>(root, "AnchorCenter/StartEffect/ButtonStart");
    OnClick(startButton, start);
    // "--set showcase_started=1" presses START at once, for pictures of the board in play.
    if (startButton != nullptr && e.GetSettings().GetString("showcase_started") == "1") start(*startButton);
    OnClick(ui::Find<engine::GameObject>(root, "AnchorBottom/BombButton"), [self](engine::GameObject&) {
        if (TileManager* manager = self.Get(); manager != nullptr && manager->bStartAniEnd)
            manager->ItemBombButtonClick();
    });
    OnClick(ui::Find<engine::GameObject>(root, "AnchorBottom/DestroyButton"), [self](engine::GameObject&) {
        if (TileManager* manager = self.Get(); manager != nullptr && manager->bStartAniEnd)
            manager->ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::NORMAL);
    });
    OnClick(ui::Find<engine::GameObject>(root, "AnchorCenter/StartEffect/ButtonClose"),
            [&e](engine::GameObject&) { e.Quit(); });
}

}  // namespace

void RegisterBoardShowcaseScene(engine::Engine& engine) {
    engine.RegisterScene("BoardShowcase", [](engine::Engine& e) {
        std::string error;
        if (!ui::BuildSceneFile(e, "BoardShowcase", error)) {
            engine::LogWarning("board showcase: " + error);
            return;
        }
        engine::GameObject* center = e.FindObject("UI Root/AnchorCenter");
        if (center == nullptr) return;
        // The board sits in the widget tree so its tile views draw with the play widgets.
        engine::GameObject& host = center->AddChild("@TileManager");
        // The grid leans left of centre; the sample fills its inner ten columns.
        host.SetLocalPosition({50, 0, 0});
        auto& services = host.Add<ShowcaseServices>();
        auto& board = host.Add<TileManager>();
        board.SetServices(&services);
        // The play scene's stage start: the board set-up, then play; the clock waits for START.
        GameData::GetInstance().playState = GameState::PLAY_STATE::MAIN;
        board.Init();
        GameData::GetInstance().playState = GameState::PLAY_STATE::PLAY;
        WireControls(e, board, services);
    });
}

}  // namespace volix
