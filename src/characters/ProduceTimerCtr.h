#pragma once

#include <vector>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix {

// The top bar's production button and the production popup it opens: up to six slots of
// running, locked and empty productions, and the Get buttons that collect finished ones.
class ProduceTimerCtr : public engine::Component {
public:
    engine::Handle<engine::GameObject> goProduceTimerPopup;
    engine::Handle<engine::GameObject> goGetButton;
    engine::Handle<engine::GameObject> goNew;
    engine::Handle<engine::GameObject> panel;
    engine::Handle<engine::GameObject> goGrid;
    std::vector<p_buff_item> buffList;

    void OnCreate() override;
    void OnStart() override;
    // Builds the popup from the rows held, asks the server for its rows, and builds again on the
    // reply (a claim-free request).
    void Init();
    // The build alone.
    void Build();
    void SetColliderEnable();
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);
    engine::Routine CheckNewMark();
    void CountProduceTimer();
    void ShowNew(bool shown);
    void Click(engine::GameObject& go);
    // A slot's Get: the server claims that production.
    void ClaimSlot(int buff_id);

private:
    engine::Routine CoClick(engine::GameObject* go);
    engine::Routine CoCountProduceTimer();
    engine::RoutineHandle countdown_;
    bool registered_ = false;
};

}  // namespace volix
