#pragma once

#include <memory>
#include <optional>

#include "core/EventManager.h"
#include "core/RefEventRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix {

class p_info;

namespace ui {
class Label;
class Panel;
class Sprite;
class Grid;
class Table;
}  // namespace ui

// The carrier limits of a player record: the display cap decides "MAX" and the surplus, the
// regeneration total is what the bar refills to.
struct CarrierLimits {
    int displayCap = 0;
    int regenerationTotal = 0;
    static CarrierLimits Of(const p_info& info);
};

// The two carrier labels for a count: the count label, and the state label when the count
// decides it (at or above the cap); below the cap the countdown owns the state label.
struct CarrierLabels {
    std::string count;
    std::optional<std::string> state;
};
CarrierLabels CarrierLabelsFor(const p_info& info);

// "mm:ss" of a number of seconds, minutes not capped at 59.
std::string MinutesSeconds(long long seconds);
// Seconds to the next carrier: whole seconds from now to `carrier_time`, remainder 1200 with the
// dividend's sign. Zero or less means a carrier is due now or the full time has passed.
long long CarrierRemainder(double secondsToCarrierTime);

// The top bar "TopInfo": gems, gold and carriers, the carrier refill while the main scene is
// open, the two free-video buttons and the small table of event buttons.
class TopInfoCtr : public engine::Component {
public:
    static constexpr int OPEN_EVENT_ID = 6510100;
    static constexpr int ATTENDANCE_EVENT_ID = 6520100;
    static constexpr int kCarrierSeconds = 1200;

    void UpdateToInfoctr();
    void StartCarrierCoroutine();
    void StopCarrierCoroutine();
    void CheckGemAdsInfo();
    void CheckCarrierAdsInfo();
    void RepositionEventIcon();
    void EventTableState(engine::GameObject* button);
    void ClickOptionButton(engine::GameObject* button);
    void QuitGame();
    void ReturnAndResetPlayerData();
    engine::Routine CountEventTime();
    engine::Routine CountAttendanceEventTime();

    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);

    // Whether the regeneration routine runs now.
    bool IsCarrierCounting() const { return carrierRoutine_.IsRunning(); }
    bool IsEventTableOpen() const;

    void OnCreate() override;
    void OnStart() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;

private:
    engine::Routine CountCarrierRecovery();
    engine::Routine CheckGemAdsTime();
    engine::Routine CheckCarrierAdsTime();
    engine::Routine PlaySFX(engine::Handle<engine::GameObject> button);
    engine::Routine CountEvent(int eventId, engine::Handle<engine::GameObject> button);
    // Writes the carrier count to the save and waits for it; memory changes only once committed.
    engine::Routine SaveCarrier(int count);
    void ShowWidgetButtons(bool show);
    void RelayAdGrid();
    void CloseEventTable(engine::GameObject* toggle);
    void ScheduleFullCarrierNotice(bool quitting);

    engine::Handle<ui::Label> gemCount_, goldCount_, carrierCount_, carrierState_;
    engine::Handle<engine::GameObject> optionButton_, adGrid_;
    engine::Handle<engine::GameObject> freeGemButton_, freeCarrierButton_;
    engine::Handle<ui::Label> freeGemLabel_, freeGemTime_, freeCarrierLabel_, freeCarrierTime_;
    engine::Handle<engine::GameObject> noticeButton_, mailBoxButton_, missionButton_, attendanceButton_;
    engine::Handle<ui::Sprite> eventBackground_;
    engine::Handle<engine::GameObject> eventTable_;
    engine::Handle<engine::GameObject> openEventButton_, attendanceEventButton_, plannerEventButton_;
    engine::Handle<ui::Label> openEventLabel_, attendanceEventLabel_;
    engine::Handle<engine::GameObject> invisibleButton_, eventToggle_;

    engine::RoutineHandle carrierRoutine_, openEventRoutine_, attendanceEventRoutine_, gemAdsRoutine_,
        carrierAdsRoutine_;
    std::shared_ptr<r_event> eventInfo_;
};

}  // namespace volix
