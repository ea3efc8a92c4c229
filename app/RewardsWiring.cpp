/*
 * Connects the reward windows to the main scene in both directions. InstallRewardsWiring gives the
 * panel table one factory per window type; a factory attaches the real controller to the window it
 * receives and returns a thin adapter that forwards the shell's calls to it. The mailbox and the
 * check-in also receive a shared links object, through which they reach the badges, the draw
 * screen, the collection book and the attendance window. Those links look the main scene up on
 * each call and keep no pointer to it, so a missing scene shows up as a skipped call, false or
 * null.
 */
#include "RewardsWiring.h"

#include <memory>

#include "draws/GachaCtr.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "rewards/AttendanceEventCtr.h"
#include "rewards/DailyMissionCtr.h"
#include "rewards/MailBoxCtr.h"
#include "rewards/OpenEventCtr.h"
#include "rewards/PlannerEventCtr.h"
#include "rewards/RewardWindows.h"
#include "rewards/TodayCheckCtr.h"
#include "shell/MainSceneManager.h"
#include "shell/MainScenePanels.h"
#include "shell/NewCtr.h"

namespace volix {

namespace {

using engine::GameObject;
using engine::Handle;

// The reward screens' neighbours, found in the loaded main scene at each call.
class MainSceneRewardsLinks final : public RewardsLinks {
public:
    void UpdateNewMailBox() override {
        MainSceneManager* manager = MainSceneManager::mainSceneManager();
        // Without a main scene or its badges the update is dropped, and the caller is not told.
        if (NewCtr* badges = manager ? manager->GetNewCtr() : nullptr) badges->UpdateNewMailBox();
    }
    bool RunCouponGacha(const p_mailbox_info& coupon) override {
        // The draw window is hidden until then.
        MainSceneManager* manager = MainSceneManager::mainSceneManager();
        GameObject* window = manager ? manager->PanelWindow(MainPanel::Gacha) : nullptr;
        GachaCtr* gacha = window ? window->Get<GachaCtr>() : nullptr;
        if (gacha == nullptr) {
            engine::LogWarning("mailbox: no draw screen for the coupon draw");
            return false;
        }
        // The window is shown only once its controller has been found, so a false result leaves it
        // as it was. It is active before the draw begins on it.
        window->SetActive(true);
        gacha->RunCouponGacha(coupon);
        return true;
    }
    bool CheckCollectionNewmark(int kind) override {
        MainSceneManager* manager = MainSceneManager::mainSceneManager();
        CollectionPanel* collection = manager ? manager->GetcollectionCtr() : nullptr;
        if (collection == nullptr) {
            engine::LogInfo("mailbox: no collection book yet; new marks of kind " + std::to_string(kind) +
                            " not checked");
            return false;
        }
        // The check runs as a routine of the main scene manager and the mailbox does not wait for
        // it. True means that it was started, not that new marks were found.
        manager->StartRoutine(collection->CheckNewmark(kind));
        return true;
    }
    AttendanceEventCtr* AttendanceEvent() override {
        MainSceneManager* manager = MainSceneManager::mainSceneManager();
        GameObject* window = manager ? manager->PanelWindow(MainPanel::AttendanceEvent) : nullptr;
        return window ? window->Get<AttendanceEventCtr>() : nullptr;
    }
};

// An empty routine for callers that must get one even when there is no controller to supply it.
engine::Routine NoRoutine() {
    co_return;
}

// The adapters here share one pattern: a Handle to the controller is tested before each call, so a
// call without a controller does nothing.
class MailBoxAdapter final : public MailBoxPanel {
public:
    explicit MailBoxAdapter(MailBoxCtr* c) : ctr(c) {}
    void Init() override {
        if (ctr) ctr->Init();
    }
    Handle<MailBoxCtr> ctr;
};

class DailyMissionAdapter final : public DailyMissionPanel {
public:
    explicit DailyMissionAdapter(DailyMissionCtr* c) : ctr(c) {}
    void Init() override {
        if (ctr) ctr->Init();
    }
    // Returns a routine in both cases, so the caller needs no check of its own before running it.
    engine::Routine CoDailyMissionInit() override { return ctr ? ctr->CoDailyMissionInit() : NoRoutine(); }
    Handle<DailyMissionCtr> ctr;
};

class TodayCheckAdapter final : public TodayCheckPanel {
public:
    explicit TodayCheckAdapter(TodayCheckCtr* c) : ctr(c) {}
    void Init() override {
        if (ctr) ctr->Init();
    }
    void OpenPopup() override {
        if (ctr) ctr->OpenPopup();
    }
    void BackButtonReward() override {
        if (ctr) ctr->BackButtonReward();
    }
    Handle<TodayCheckCtr> ctr;
};

class OpenEventAdapter final : public OpenEventPanel {
public:
    explicit OpenEventAdapter(OpenEventCtr* c) : ctr(c) {}
    void Init() override {
        if (ctr) ctr->Init();
    }
    Handle<OpenEventCtr> ctr;
};

class AttendanceEventAdapter final : public AttendanceEventPanel {
public:
    explicit AttendanceEventAdapter(AttendanceEventCtr* c) : ctr(c) {}
    void Init() override {
        if (ctr) ctr->Init();
    }
    void BackButtonReward() override {
        if (ctr) ctr->BackButtonReward();
    }
    Handle<AttendanceEventCtr> ctr;
};

class PlannerEventAdapter final : public PlannerEventPanel {
public:
    explicit PlannerEventAdapter(PlannerEventCtr* c) : ctr(c) {}
    void Init() override {
        if (ctr) ctr->Init();
    }
    Handle<PlannerEventCtr> ctr;
};

}  // namespace

// The links object is held by the two lambdas that capture it, so it lives as long as either of
// those factories does. The other windows are attached without links.
void InstallRewardsWiring(engine::Engine& engine) {
    auto links = std::make_shared<MainSceneRewardsLinks>();
    MainScenePanelTable& table = MainScenePanelTable::Installed();
    table.Wire<MailBoxPanel>([links](GameObject& window) {
        return std::make_unique<MailBoxAdapter>(AttachMailBox(window, links));
    });
    table.Wire<DailyMissionPanel>(
        [](GameObject& window) { return std::make_unique<DailyMissionAdapter>(AttachDailyMission(window)); });
    table.Wire<TodayCheckPanel>([links](GameObject& window) {
        return std::make_unique<TodayCheckAdapter>(AttachTodayCheck(window, links));
    });
    table.Wire<OpenEventPanel>(
        [](GameObject& window) { return std::make_unique<OpenEventAdapter>(AttachOpenEvent(window)); });
    table.Wire<AttendanceEventPanel>([](GameObject& window) {
        return std::make_unique<AttendanceEventAdapter>(AttachAttendanceEvent(window));
    });
    table.Wire<PlannerEventPanel>(
        [](GameObject& window) { return std::make_unique<PlannerEventAdapter>(AttachPlannerEvent(window)); });
    RegisterRewardsShowcaseScene(engine);
}

}  // namespace volix
