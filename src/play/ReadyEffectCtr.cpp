/*
 * Runs the banner before play starts: a mission panel with time limit and mission text, then the
 * ready animation, then the caller's callback. PlayAnimation wakes the banner's object and starts
 * CoStartAnimation, which waits for the mission panel's Init to finish before it hands over to
 * CoStartAni. Init decides by its count of showings whether the panel is seen and the time limit
 * rolls up, and SetItemMissionPanel takes the chosen boosters from the player record and starts
 * the save. Widgets are held in handles and looked up again after a wait, so one that has gone is
 * skipped.
 */
#include "play/ReadyEffectCtr.h"

#include <string>
#include <utility>
#include <vector>

#include "core/Cipher.h"
#include "core/Define.h"
#include "core/LocalDatabaseAccess.h"
#include "core/SqlScript.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "play/GameManager.h"
#include "play/PlayOptionCtr.h"
#include "play/PlayRules.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/StandIns.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

void ReadyEffectCtr::OnCreate() {
    GameObject& self = GetGameObject();
    aniPanel = ui::FindObject(&self, "AniPanel");
    panel = ui::Find<ui::Panel>(self, "AniPanel");
    if (GameObject* ani = aniPanel.Get()) readyAnimator = ani->FindInChildren<ui::Animator>(true);
    _playerMissionCtr = self.FindInChildren<PlayMissionCtr>(true);
    // A layout without the component still works: it is added to the "Mission" object, and if that
    // is missing too, CoStartAnimation skips the mission panel.
    if (!_playerMissionCtr)
        if (GameObject* mission = ui::FindObject(&self, "Mission"))
            _playerMissionCtr = &mission->Add<PlayMissionCtr>();
    // The ready panel stays transparent until CoStartAni raises it, so switching "AniPanel" on
    // beforehand shows nothing.
    if (ui::Panel* p = panel.Get()) p->SetAlpha(0);
    self.SetActive(false);
}

void ReadyEffectCtr::PlayAnimation(std::function<void()> OnAnimationFinish) {
    GetGameObject().SetActive(true);
    StartRoutine(CoStartAnimation(std::move(OnAnimationFinish)));
}

Routine ReadyEffectCtr::CoStartAnimation(std::function<void()> OnAnimationFinish) {
    co_await engine::Seconds(1);
    if (PlayMissionCtr* mission = _playerMissionCtr.Get()) {
        Routine show = mission->Init();
        co_await std::move(show);
    }
    // Stored only now, after the mission panel is done; CoStartAni takes it from the member rather
    // than as an argument.
    FinshAction = std::move(OnAnimationFinish);
    if (GameObject* ani = aniPanel.Get()) ani->SetActive(true);
    StartRoutine(CoStartAni());
}

Routine ReadyEffectCtr::CoStartAni() {
    co_await engine::RealSeconds(0.1);
    if (ui::Panel* p = panel.Get()) p->SetAlpha(1);
    if (ui::Animator* animator = readyAnimator.Get()) {
        // "End" has to be lowered before the wait below tests it: a true left from an earlier
        // showing would end the wait at once. Without an animator the wait is skipped and the
        // callback still runs, so the start of the game does not hang on the art.
        animator->SetBool("End", false);
        animator->SetEnabled(true);
        animator->Play("Ready");
    }
    while (readyAnimator && !readyAnimator->GetBool("End")) co_await engine::NextFrame();
    // The callback belongs to this showing only.
    std::function<void()> finish = std::exchange(FinshAction, nullptr);
    // The callback runs while the panel is still visible; the panel goes 0.1 s later.
    if (finish) finish();
    co_await engine::RealSeconds(0.1);
    if (ui::Panel* p = panel.Get()) p->SetAlpha(0);
    GetGameObject().SetActive(false);
}

void PlayMissionCtr::OnCreate() {
    Bind("PanelBG");
    for (const char* layout : {"PanelBG", "ItemPanelBG"})
        if (GameObject* object = ui::FindObject(&GetGameObject(), layout)) {
            object->SetActive(false);
            if (GameObject* arrow = ui::FindObject(object, "Time/Sprite/Sprite")) arrow->SetActive(false);
        }
}

// Points the four handles at one of the two layouts. Whatever fills or animates the panel works on
// the layout bound last, so a change of layout has to come before the labels are written.
void PlayMissionCtr::Bind(const char* layout) {
    GameObject& self = GetGameObject();
    const std::string root = layout;
    panel = ui::FindObject(&self, root);
    timeLabel = ui::Find<ui::Label>(self, root + "/Time/Label");
    missionLabel = ui::Find<ui::Label>(self, root + "/Mission/Label");
    timeArrowSprite = ui::FindObject(&self, root + "/Time/Sprite/Sprite");
}

Routine PlayMissionCtr::Init() {
    // The old count is tested, so this is true for the first showing alone.
    const bool first = showings_++ == 0;
    GameDataManager& data = GameDataManager::Ins();
    const std::shared_ptr<g_IntoPlayScene> into = data.G_IntoPlayScene;
    const bool timeAdd = into && into->isTimeAddItemActive;
    // Comes before the labels are filled because it binds the booster layout; later, the texts
    // would land in the plain one.
    if (into && (into->isEasyModeItemActive || into->isEasyComboItemActive || into->isPointAddItemActive ||
                 into->isTimeAddItemActive))
        SetItemMissionPanel(into->isEasyComboItemActive, into->isEasyModeItemActive,
                            into->isPointAddItemActive, into->isTimeAddItemActive);
    const r_stage_info* stage = into ? into->GetSelectStageInfo() : nullptr;
    // Without a stage the panel shows a limit of 0 and the text of mission type 0.
    const float limit = stage != nullptr ? stage->_stage_clear_time() : 0.0f;
    if (ui::Label* l = timeLabel.Get()) l->SetText(MissionTimeText(limit));
    if (ui::Label* l = missionLabel.Get())
        l->SetText(ConvertMissionText(stage != nullptr ? stage->_mission_type() : 0));

    GameObject* shown = panel.Get();
    // After a revival the panel stays hidden; its timeline still runs.
    if (!first) shown = nullptr;
    if (shown != nullptr) {
        shown->SetActive(true);
        GetGameObject().SetActive(true);
        shown->SetLocalPosition({0, 0, 0});
    }
    ui::Widget* sprite = shown != nullptr ? shown->Get<ui::Widget>() : nullptr;
    // Starts transparent so that the fade does not follow a frame at full opacity.
    if (sprite != nullptr) sprite->SetAlpha(0);
    if (shown != nullptr) {
        ui::TweenHandle in = ui::AlphaFromTo(*shown, 0, 1, 0.5f);
        while (!in.IsDone()) co_await engine::NextFrame();
    } else {
        // As long as the fade it replaces. Without a roll, both kinds of showing take about 0.5 +
        // 1.5 + 0.3 + 0.2 = 2.5 s.
        co_await engine::Seconds(0.5);
    }
    co_await engine::Seconds(1.5);

    std::vector<optionClass> options;
    if (GameManager* manager = GameManager::Existing())
        if (PlayOptionCtr* ctr = manager->m_ScriptItemOptionCtr.Get()) {
            ctr->CheckCharacterOption();
            options = ctr->GetOptionList();
        }
    // Points into the local option list, which must stay unchanged until the value is read. The
    // first option of type 209 counts; a second one adds nothing.
    const optionClass* timeOption = nullptr;
    for (const optionClass& option : options)
        if (option.option_type == 209) {
            timeOption = &option;
            break;
        }
    if (first && (timeOption != nullptr || timeAdd)) {
        engine::LogInfo("시간 추가 있음");
        if (GameObject* arrow = timeArrowSprite.Get()) arrow->SetActive(true);
        // The option and the booster add up: a limit of 60 with an option value of 5 and the time
        // booster becomes 75.
        float raised = limit;
        if (timeOption != nullptr) raised += timeOption->option_value;
        if (timeAdd) raised += 10;
        Routine roll = TimeEffect(limit, raised);
        co_await std::move(roll);
    }
    // The panel is looked up again, since it may have gone during the waits above.
    if ((shown = panel.Get()) != nullptr && first) {
        ui::TweenHandle out = ui::AlphaFromTo(*shown, 1, 0, 0.3f);
        while (!out.IsDone()) co_await engine::NextFrame();
    } else {
        co_await engine::Seconds(0.3);
    }
    co_await engine::Seconds(0.2);
    GetGameObject().SetActive(false);
}

// Switches the booster icons and lowers each chosen booster's count by one, in memory first and
// then in the save. Without a player record it returns before the charge is marked, so a later
// call can still charge.
void PlayMissionCtr::SetItemMissionPanel(bool isEasyCombo, bool isEasyMode, bool isPointAdd, bool isTimeAdd) {
    Bind("ItemPanelBG");
    GameObject* grid = ui::FindObject(&GetGameObject(), "ItemPanelBG/Items");
    // A revival shows the banner again; the boosters were paid for this stage once.
    if (boostersCharged_) return;
    p_info* player = GameDataManager::Ins().PlayerInfo.get();
    if (player == nullptr) return;
    boostersCharged_ = true;
    // One row per booster: whether it was chosen, its column in the save, the accessors of its
    // count and the index of its icon under "Items".
    struct Booster {
        bool on;
        const char* column;
        int (p_info::*get)() const;
        void (p_info::*set)(int);
        int icon;
    };
    // Getter and setter share a name; the type of the member pointer picks the overload.
    const Booster boosters[] = {
        {isEasyMode, "easymode_item_count", &p_info::_easymode_item_count, &p_info::_easymode_item_count, 0},
        {isEasyCombo, "easy_combo_item_count", &p_info::_easy_combo_item_count,
         &p_info::_easy_combo_item_count, 1},
        {isPointAdd, "point_add_item_count", &p_info::_point_add_item_count, &p_info::_point_add_item_count,
         2},
        {isTimeAdd, "time_add_item_count", &p_info::_time_add_item_count, &p_info::_time_add_item_count, 3},
    };
    std::string sql;
    std::vector<std::pair<void (p_info::*)(int), int>> before;
    for (const Booster& b : boosters) {
        if (grid != nullptr && b.icon < int(grid->ChildCount()))
            if (GameObject* icon = grid->Child(b.icon)) icon->SetActive(b.on);
        if (!b.on) continue;
        // With 3 held, both the save line and the memory get 2, while `before` keeps the 3 for a
        // failed save.
        const int held = ((*player).*b.get)();
        sql += UpdateLine("p_info").Int(b.column, held - 1).Line();
        before.emplace_back(b.set, held);
        ((*player).*b.set)(held - 1);
    }
    if (sql.empty()) return;
    // Memory is lowered at once; when the save fails it goes back to what the save holds.
    std::shared_ptr<p_info> owner = GameDataManager::Ins().PlayerInfo;
    std::string wrapped = Common::EncryptString_AES(sql).text;
    // Holds the player record itself, so the counts go back into the record they were taken from
    // even if the data manager has since been given another.
    failedRestore_ = [owner, before] {
        for (auto [set, held] : before) ((*owner).*set)(held);
    };
    // Not awaited: the banner goes on while the save runs.
    query_ = StartRoutine(ExcuteQuery(grid, std::move(wrapped)));
}

Routine PlayMissionCtr::ExcuteQuery(Handle<GameObject> grid, std::string sql) {
    // Shared with the failure callback, so the flag stays valid for whichever of the two lives
    // longer.
    auto failed = std::make_shared<bool>(false);
    Routine save = LocalDatabaseAccess::Ins().ChangeDataPDB(std::move(sql), nullptr,
                                                            [failed](const DbResult&) { *failed = true; });
    co_await std::move(save);
    if (*failed) {
        engine::LogError("boosters not charged in the save; counts put back");
        if (failedRestore_) failedRestore_();
    }
    // Also lets go of the player record that the closure holds.
    failedRestore_ = nullptr;
    if (GameObject* g = grid.Get())
        if (auto* layout = g->Get<ui::Grid>()) layout->Reposition();
}

// The second argument is the whole raised limit, not the amount added; the roll runs towards it.
Routine PlayMissionCtr::TimeEffect(float, float aBonus) {
    engine::LogInfo("시간 표시 돌려보자");
    co_await engine::RealSeconds(0.5);
    TimeRoll roll(aBonus);
    engine::Random& random = engine::SharedRandom();
    while (roll.Running()) {
        // One roll step per fixed step, with the matching time, so the frame rate does not change
        // its pace.
        co_await engine::FixedStep();
        auto [minutes, seconds] = roll.Step(float(engine::Time::FixedDeltaTime()),
                                            [&random](int lo, int hi) { return random.Range(lo, hi); });
        if (ui::Label* l = timeLabel.Get()) l->SetText(MissionTimeText(minutes, seconds));
    }
    // Ends on the exact target, whatever numbers the last step showed.
    if (ui::Label* l = timeLabel.Get())
        l->SetText(MissionTimeText(roll.TargetMinutes(), roll.TargetSeconds()));
    co_await engine::RealSeconds(1);
}

}  // namespace volix
