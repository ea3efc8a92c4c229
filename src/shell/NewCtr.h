#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace volix {

class p_newcheck;
class p_collection_newcheck;

// The "New" badges of the main scene: mailbox, mission and event buttons of the top bar,
// character and collection buttons of the bottom menu. Each badge follows one flag of the
// new-mark rows; nothing here decides what is new.
class NewCtr : public engine::Component {
public:
    void UpdateNewMark();
    void UpdateNewMailBox();
    void UpdateNewCharacter();
    void UpdateNewMission();
    void UpdateNewCollection();
    void UpdateNewPlanner();
    void UpdateNewEventMission();
    void CheckNewEventReward();

    // The badge rules, by the flags.
    static bool CollectionIsNew(const p_collection_newcheck& row);
    static bool EventTableIsNew(const p_newcheck& row);

    // Looks the badges up under "UI Root" (at creation, or again when the scene was not built yet).
    void FindBadges();
    void OnCreate() override { FindBadges(); }

private:
    enum class Badge { Mail, Character, Mission };
    void ReadNewCheck(Badge badge);
    static void Show(const engine::Handle<engine::GameObject>& badge, bool on);

    engine::Handle<engine::GameObject> mailboxNew_, characterNew_, missionNew_, collectionNew_,
        eventMissionNew_, plannerNew_, eventTableNew_;
    std::shared_ptr<p_newcheck> newCheck_;
    std::shared_ptr<p_collection_newcheck> collectionNewcheck_;
};

}  // namespace volix
