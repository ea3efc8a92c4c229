/*
 * Turns the scene's new-mark objects on and off from flags held by GameDataManager. FindBadges
 * must fill the handles first; until then the updates have nothing to show. Except for the
 * collection, an update asks the manager for a check, and the callback takes over its row in
 * newCheck_ before reading a flag. The collection update reads the row already there without a
 * request. A missing row leaves the badge as it was.
 */
#include "shell/NewCtr.h"

#include "core/PlayerRows.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "ui/Find.h"

namespace volix {

using engine::GameObject;
using engine::Handle;

namespace {
constexpr int kConfirmEventMission = 4;
constexpr int kConfirmPlanner = 5;
}  // namespace

// Can be run again, since each handle is simply looked up anew. With no "UI Root" it returns early
// and the handles keep what they had.
void NewCtr::FindBadges() {
    GameObject* root = GetEngine().FindObject("UI Root");
    if (root == nullptr) return;
    mailboxNew_ = ui::FindObject(root, "TopInfo/Widget/MailBoxButton/New");
    characterNew_ = ui::FindObject(root, "BottomMenu/Menu/Grid/CharacterButton/New");
    missionNew_ = ui::FindObject(root, "TopInfo/Widget/MissionButton/New");
    collectionNew_ = ui::FindObject(root, "BottomMenu/Menu/Grid/CollectionButton/New");
    eventMissionNew_ = ui::FindObject(root, "TopInfo/Widget/Background/Table/OpenEventButton/New");
    plannerNew_ = ui::FindObject(root, "TopInfo/Widget/Background/Table/PlannerEventButton/New");
    eventTableNew_ = ui::FindObject(root, "TopInfo/Widget/EventButton/New");
}

// An empty handle is skipped, so callers need no test for a badge the scene lacks.
void NewCtr::Show(const Handle<GameObject>& badge, bool on) {
    if (GameObject* b = badge.Get()) b->SetActive(on);
}

bool NewCtr::CollectionIsNew(const p_collection_newcheck& row) {
    return row._normal_new() != 0 || row._country_new() != 0 || row._theme_new() != 0 ||
           row._landmark_new() != 0 || row._level_new() != 0;
}

// Counts only the value 1: flags 0 and 1 give true, 2 and 0 give false. The collection rule
// accepts nonzero values instead.
bool NewCtr::EventTableIsNew(const p_newcheck& row) {
    return row._event_mission_new() == 1 || row._planner_new() == 1;
}

void NewCtr::UpdateNewMark() {
    UpdateNewMailBox();
    UpdateNewCharacter();
    UpdateNewMission();
}

// The reply may come after this component is gone, so the callback holds a Handle and stops when
// it is empty. UpdateNewMark sends three requests through here, one for each badge.
void NewCtr::ReadNewCheck(Badge badge) {
    Handle<NewCtr> me(this);
    GameDataManager::Ins().Get_Player_NewCheck([me, badge] {
        if (!me) return;
        me->newCheck_ = GameDataManager::Ins().PlayerNewCheck;
        const p_newcheck* row = me->newCheck_.get();
        if (row == nullptr) return;
        switch (badge) {
            case Badge::Mail:
                Show(me->mailboxNew_, row->_mail_new() != 0);
                break;
            case Badge::Character:
                Show(me->characterNew_, row->_character_new() != 0);
                break;
            case Badge::Mission:
                Show(me->missionNew_, row->_mission_new() != 0);
                break;
        }
    });
}

void NewCtr::UpdateNewMailBox() {
    ReadNewCheck(Badge::Mail);
}

void NewCtr::UpdateNewCharacter() {
    ReadNewCheck(Badge::Character);
}

void NewCtr::UpdateNewMission() {
    ReadNewCheck(Badge::Mission);
}

void NewCtr::UpdateNewCollection() {
    collectionNewcheck_ = GameDataManager::Ins().PlayerCollectionNewcheck;
    if (collectionNewcheck_) Show(collectionNew_, CollectionIsNew(*collectionNewcheck_));
}

void NewCtr::UpdateNewPlanner() {
    Handle<NewCtr> me(this);
    GameDataManager::Ins().NewCheck(kConfirmPlanner, [me](int value) {
        // A value of -1 leaves the badge untouched; otherwise the flag is read from the manager's
        // row, not from the value itself.
        if (!me || value == -1) return;
        me->newCheck_ = GameDataManager::Ins().PlayerNewCheck;
        if (me->newCheck_) Show(me->plannerNew_, me->newCheck_->_planner_new() != 0);
    });
}

void NewCtr::UpdateNewEventMission() {
    Handle<NewCtr> me(this);
    GameDataManager::Ins().NewCheck(kConfirmEventMission, [me](int value) {
        if (!me || value == -1) return;
        me->newCheck_ = GameDataManager::Ins().PlayerNewCheck;
        if (me->newCheck_) Show(me->eventMissionNew_, me->newCheck_->_event_mission_new() != 0);
    });
}

void NewCtr::CheckNewEventReward() {
    Handle<NewCtr> me(this);
    GameDataManager::Ins().NewCheck(kConfirmEventMission, [me](int value) {
        if (!me || value == -1) return;
        me->newCheck_ = GameDataManager::Ins().PlayerNewCheck;
        if (me->newCheck_) Show(me->eventTableNew_, EventTableIsNew(*me->newCheck_));
    });
}

}  // namespace volix
