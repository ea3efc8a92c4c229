// The main scene's calls into the shell's own panels: the top bar, the options, the map display,
// the profile, the ticker, the badges and the web view.
#include "engine/Engine.h"
#include "engine/Log.h"
#include "shell/DisplayCtr.h"
#include "shell/MainSceneManager.h"
#include "shell/NewCtr.h"
#include "shell/OptionCtr.h"
#include "shell/ShowLandmarkCtr.h"
#include "shell/SystemMessageCtr.h"
#include "shell/TopInfoCtr.h"
#include "shell/UserProfileCtr.h"
#include "ui/Find.h"
#include "ui/Widget.h"

namespace volix {

using engine::GameObject;

// Adds the shell's own controller for a slot to its window and keeps it for the getters below. A
// slot without a case leaves the window untouched.
void MainSceneManager::AttachOwnPanel(MainPanel slot, GameObject& window) {
    switch (slot) {
        case MainPanel::TopInfo:
            topInfoCtr_ = &window.Add<TopInfoCtr>();
            break;
        case MainPanel::Option:
            optionCtr_ = &window.Add<OptionCtr>();
            break;
        case MainPanel::Display:
            displayCtr_ = &window.Add<DisplayCtr>();
            // Its count is set once per scene start, from the rows loaded by then.
            displayCtr_->UpdateLatestPlayButton();
            break;
        case MainPanel::UserProfile:
            userProfileCtr_ = &window.Add<UserProfileCtr>();
            break;
        case MainPanel::SystemMessage:
            systemMessageCtr_ = &window.Add<SystemMessageCtr>();
            break;
        default:
            break;  // a later panel whose row is not wired yet
    }
}

// Has nothing to give until `AttachOwnPanel` has handled the slot, so callers test the result for
// null, as `StartTopBar` does. The next four getters follow the same rule.
TopInfoCtr* MainSceneManager::GetTopInfoCtr() const {
    return topInfoCtr_.Get();
}
OptionCtr* MainSceneManager::GetOptionCtr() const {
    return optionCtr_.Get();
}
DisplayCtr* MainSceneManager::GetDisplayCtr() const {
    return displayCtr_.Get();
}
UserProfileCtr* MainSceneManager::GetUserProfile() const {
    return userProfileCtr_.Get();
}
SystemMessageCtr* MainSceneManager::GetSystemMessageCtr() const {
    return systemMessageCtr_.Get();
}
NewCtr* MainSceneManager::GetNewCtr() const {
    // The badge controller is not attached through `AttachOwnPanel`; it is looked up on the
    // manager's own object at first use and then cached. The cast lets this const getter fill the
    // cache. A failed lookup leaves the cache empty, so the next call tries again.
    if (!newCtr) const_cast<MainSceneManager*>(this)->newCtr = Get<NewCtr>();
    return newCtr.Get();
}

// Refreshes the badge asked for by passing the request to the matching method of `NewCtr`. The
// switch has no default, so a `Badge` value added later does nothing here until it gets its own
// case.
void MainSceneManager::UpdateBadge(Badge badge) {
    NewCtr* badges = GetNewCtr();
    if (badges == nullptr) {
        Missing("badge", "UpdateNewMark");
        return;
    }
    switch (badge) {
        case Badge::All:
            badges->UpdateNewMark();
            break;
        case Badge::Collection:
            badges->UpdateNewCollection();
            break;
        case Badge::Mission:
            badges->UpdateNewMission();
            break;
        case Badge::MailBox:
            badges->UpdateNewMailBox();
            break;
        case Badge::Character:
            badges->UpdateNewCharacter();
            break;
        case Badge::Planner:
            badges->UpdateNewPlanner();
            break;
        case Badge::EventReward:
            badges->CheckNewEventReward();
            break;
    }
}

// Needs the top bar attached first; without it none of these steps run and nothing retries them
// later. The two countdown routines are started on the top bar's controller, not on this manager,
// so they belong to that component.
void MainSceneManager::StartTopBar() {
    TopInfoCtr* top = GetTopInfoCtr();
    if (top == nullptr) {
        Missing("top bar", "StartCarrierCoroutine");
        return;
    }
    top->StartCarrierCoroutine();
    top->RepositionEventIcon();
    top->CheckGemAdsInfo();
    top->CheckCarrierAdsInfo();
    // The open and attendance events' buttons count down to their ends; otherwise they would read
    // "00D 00H 00M" while the events run, and stay after they end.
    top->StartRoutine(top->CountEventTime());
    top->StartRoutine(top->CountAttendanceEventTime());
}

void MainSceneManager::InitOption() {
    if (OptionCtr* option = GetOptionCtr())
        option->Init();
    else
        Missing("option", "Init");
}

void MainSceneManager::InitProfile(int playerUid) {
    if (UserProfileCtr* profile = GetUserProfile())
        profile->Init(playerUid, 0);
    else
        Missing("profile", "Init");
}

void MainSceneManager::ShowWebview(bool isTutorial, bool isButtonPush) {
    // The popup is searched for by name in the whole engine first, and under `UIRoot` only when
    // that finds nothing.
    GameObject* popup = GetEngine().FindObject("PF_ShowLandmark");
    if (popup == nullptr && UIRoot) popup = UIRoot->Find("PF_ShowLandmark");
    // A popup that lacks its controller is treated like a popup that was not found: both end in
    // the warning below.
    ShowLandmarkCtr* view = popup != nullptr ? popup->Get<ShowLandmarkCtr>() : nullptr;
    if (view == nullptr) {
        engine::LogWarning("main scene: no web-view popup for the notice board");
        return;
    }
    view->ShowWebview(isTutorial, isButtonPush);
}

void MainSceneManager::SetProduceTimerAlpha(float alpha) {
    // A missing timer, or one without a widget, is passed over without a log, unlike the panel
    // calls above.
    if (GameObject* timer = goProduceTimer.Get())
        if (ui::Widget* sprite = timer->Get<ui::Widget>()) sprite->SetAlpha(alpha);
}

void MainSceneManager::ShowFreeAdButtons(bool show) {
    SetActive(goFreeCarrierButton, show);
    SetActive(goFreeGemButton, show);
}

}  // namespace volix
