/*
 * Keeps the top bar matched to the player's record and turns its taps into events. OnCreate finds
 * the widgets, and OnStart subscribes and draws once; after that OnEvent redraws, shows or hides
 * buttons and restarts countdowns, while PlaySFX routes each tap by the tapped object's name. The
 * event toggle's name also stores whether the table is open, so renaming it elsewhere breaks both.
 * The countdowns are routines that wait in real seconds; those for carriers and ads are stopped
 * before a restart, so two do not run side by side.
 */
#include "shell/TopInfoCtr.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "core/LocalDatabaseAccess.h"
#include "core/Message.h"
#include "core/PlayerRecord.h"
#include "core/PopupTexts.h"
#include "core/SqlScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/Platform.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "shell/PanelClicks.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

namespace {

constexpr int kFreeAdsPerDay = 10;
const engine::Vector3 kTableClosedScale{0.3f, 0.3f, 0};
const engine::Vector3 kTableOpenFrom{0.7f, 0.7f, 0};

std::shared_ptr<p_info> Player() {
    // Returns a shared pointer, so a routine that keeps it has a live record through its waits
    // even if PlayerInfo is replaced meanwhile. It can be null, and callers test for that.
    return GameDataManager::Ins().PlayerInfo;
}

void SetActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

void SetText(const Handle<ui::Label>& label, const std::string& text) {
    if (ui::Label* l = label.Get()) l->SetText(text);
}

// An object's see-through level: its panel decides what it draws and whether it takes taps,
// its widget how it looks; both follow.
void SetAlpha(GameObject* object, float alpha) {
    if (object == nullptr) return;
    if (ui::Panel* panel = object->Get<ui::Panel>()) panel->SetAlpha(alpha);
    if (ui::Widget* widget = object->Get<ui::Widget>()) widget->SetAlpha(alpha);
}

// Seconds from the device's local clock now until a local date-time.
double SecondsUntilLocal(const DateTime& when) {
    using namespace std::chrono;
    const auto now = engine::CurrentClock().LocalNow().time_since_epoch();
    // Both terms count local wall-clock seconds, so the time zone drops out. The result is
    // negative once the moment has passed.
    return static_cast<double>(when.ToUnixSeconds()) - duration<double>(now).count();
}

// "{0:00}D {1:00}H {2:00}M" of a number of seconds.
std::string DaysHoursMinutes(long long seconds) {
    char text[48];
    // 93784 seconds give 01D 02H 03M; the 4 left over are dropped, so the last minute reads 00D
    // 00H 00M.
    std::snprintf(text, sizeof text, "%02lldD %02lldH %02lldM", seconds / 86400, (seconds % 86400) / 3600,
                  (seconds % 3600) / 60);
    return text;
}

}  // namespace

// Two limits apply: the top bar calls the count full at the first, but recovery runs on to the
// second. With 5 base, 2 from the store and 3 from the character they are 7 and 10.
CarrierLimits CarrierLimits::Of(const p_info& info) {
    CarrierLimits l;
    l.displayCap = info._max_carrier() + info._max_carrier_from_store();
    l.regenerationTotal = l.displayCap + info._max_carrier_from_character();
    return l;
}

// With a cap of 7, a count of 9 shows 7 and +2, 7 shows 7 and the full text, and 4 shows 4 with no
// state. The unset state tells UpdateToInfoctr to leave that label to the countdown.
CarrierLabels CarrierLabelsFor(const p_info& info) {
    const int cap = CarrierLimits::Of(info).displayCap;
    const int carrier = info._carrier();
    CarrierLabels labels;
    if (carrier > cap) {
        labels.count = std::to_string(info._max_carrier_from_store() >= 1 ? cap : info._max_carrier());
        labels.state = "+" + FormatThousands(carrier - cap);
    } else if (carrier == cap) {
        labels.count = FormatThousands(cap);
        labels.state = Message::Ins().CARRIER_MAX;
    } else {
        labels.count = FormatThousands(carrier);
    }
    return labels;
}

std::string MinutesSeconds(long long seconds) {
    char text[32];
    // Minutes are not split into hours: 3725 seconds read 62:05.
    std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

// The sign steers CountCarrierRecovery: negative means the carrier time has passed. Two and a half
// periods ahead leaves half a period, the wait for the next carrier alone, and -0.4 seconds
// becomes 0, which still takes the counting branch.
long long CarrierRemainder(double secondsToCarrierTime) {
    // Truncated toward zero, and C++'s remainder keeps the dividend's sign.
    return static_cast<long long>(secondsToCarrierTime) % TopInfoCtr::kCarrierSeconds;
}

void TopInfoCtr::OnCreate() {
    GameObject& self = GetGameObject();
    gemCount_ = ui::Find<ui::Label>(self, "Info/GemInfo/Count");
    goldCount_ = ui::Find<ui::Label>(self, "Info/GoldInfo/Count");
    carrierCount_ = ui::Find<ui::Label>(self, "Info/CarrierInfo/TimeLabel");
    carrierState_ = ui::Find<ui::Label>(self, "Info/CarrierInfo/CarrierState");
    optionButton_ = ui::FindObject(&self, "Info/OptionButton");
    adGrid_ = ui::FindObject(&self, "RightWidget/Grid");
    freeGemButton_ = ui::FindObject(&self, "RightWidget/Grid/FreeGemButton");
    freeGemLabel_ = ui::Find<ui::Label>(self, "RightWidget/Grid/FreeGemButton/Label");
    freeGemTime_ = ui::Find<ui::Label>(self, "RightWidget/Grid/FreeGemButton/Time");
    freeCarrierButton_ = ui::FindObject(&self, "RightWidget/Grid/FreeCarrierButton");
    freeCarrierLabel_ = ui::Find<ui::Label>(self, "RightWidget/Grid/FreeCarrierButton/Label");
    freeCarrierTime_ = ui::Find<ui::Label>(self, "RightWidget/Grid/FreeCarrierButton/Time");
    noticeButton_ = ui::FindObject(&self, "Widget/NoticeButton");
    mailBoxButton_ = ui::FindObject(&self, "Widget/MailBoxButton");
    missionButton_ = ui::FindObject(&self, "Widget/MissionButton");
    attendanceButton_ = ui::FindObject(&self, "Widget/AttendanceButton");
    eventBackground_ = ui::Find<ui::Sprite>(self, "Widget/Background");
    eventTable_ = ui::FindObject(&self, "Widget/Background/Table");
    openEventButton_ = ui::FindObject(&self, "Widget/Background/Table/OpenEventButton");
    attendanceEventButton_ = ui::FindObject(&self, "Widget/Background/Table/AttendanceEventButton");
    plannerEventButton_ = ui::FindObject(&self, "Widget/Background/Table/PlannerEventButton");
    openEventLabel_ = ui::Find<ui::Label>(self, "Widget/Background/Table/OpenEventButton/Label");
    attendanceEventLabel_ = ui::Find<ui::Label>(self, "Widget/Background/Table/AttendanceEventButton/Label");
    invisibleButton_ = ui::FindObject(&self, "InvisibleButton");
    eventToggle_ = ui::FindObject(&self, "Widget/EventButton");

    Handle<TopInfoCtr> me(this);
    // One handler serves five objects; PlaySFX tells them apart by name.
    auto onClick = [me](GameObject& button) {
        if (me) me->ClickOptionButton(&button);
    };
    for (const Handle<GameObject>* b :
         {&optionButton_, &freeGemButton_, &freeCarrierButton_, &invisibleButton_, &eventToggle_})
        BindPanelClick(b->Get(), onClick);
    // The table starts closed, so the button that dismisses it must take no taps yet.
    SetAlpha(invisibleButton_.Get(), 0);
}

void TopInfoCtr::OnStart() {
    EventManager& bus = EventManager::Ins();
    for (EVENT_TYPE e :
         {EVENT_TYPE::REFRESH_FREE_GEM, EVENT_TYPE::REFRESH_FREE_CARRIER, EVENT_TYPE::UPDATE_USER_INFO,
          EVENT_TYPE::CLOSE_MAILBOX,
          EVENT_TYPE::CLOSE_STORE, EVENT_TYPE::CLOSE_STORE_POPUP, EVENT_TYPE::CLOSE_STAR_STORE_POPUP,
          EVENT_TYPE::CLOSE_SPECIAL_STORE, EVENT_TYPE::OPEN_STORE, EVENT_TYPE::OPEN_GEM_STORE,
          EVENT_TYPE::OPEN_CARRIER_STORE, EVENT_TYPE::OPEN_GOLD_STORE, EVENT_TYPE::STOP_CARRIER_COROUTINE})
        bus.AddListener(e, OnEvent::Of(*this));
    UpdateToInfoctr();
}

void TopInfoCtr::UpdateToInfoctr() {
    std::shared_ptr<p_info> info = Player();
    if (!info) return;
    SetText(gemCount_, FormatThousands(info->_gem()));
    SetText(goldCount_, FormatThousands(info->_gold()));
    const CarrierLabels labels = CarrierLabelsFor(*info);
    SetText(carrierCount_, labels.count);
    // An unset state keeps the text already there, so a redraw does not wipe the running
    // countdown.
    if (labels.state) SetText(carrierState_, *labels.state);
}

void TopInfoCtr::StartCarrierCoroutine() {
    // Without this stop, two countdowns would run and each would add a carrier per period.
    StopCarrierCoroutine();
    carrierRoutine_ = StartRoutine(CountCarrierRecovery());
}

void TopInfoCtr::StopCarrierCoroutine() {
    StopRoutine(carrierRoutine_);
    carrierRoutine_ = {};
}

Routine TopInfoCtr::SaveCarrier(int count) {
    std::shared_ptr<p_info> info = Player();
    if (!info) co_return;
    // The flag is shared, not a plain local, because the save's callback could fire after this
    // routine was stopped and its frame gone.
    auto saved = std::make_shared<bool>(false);
    std::string script =
        Common::EncryptString_AES(UpdateLine("p_info").Int("carrier", count).Line() + "\n").text;
    Routine save = LocalDatabaseAccess::Ins().ChangeDataPDB(
        std::move(script), [saved] { *saved = true; },
        [](const DbResult&) {
            engine::LogError("top bar: the carrier count was not saved; kept as it was");
        });
    co_await std::move(save);
    // The record follows the database: a failed save leaves the count in memory unchanged, so the
    // two do not drift apart.
    if (*saved) info->_carrier(count);
}

Routine TopInfoCtr::CountCarrierRecovery() {
    std::shared_ptr<p_info> info = Player();
    if (!info) co_return;
    // The limit is read once, so a change to it takes effect at the next restart.
    const int total = CarrierLimits::Of(*info).regenerationTotal;
    long long remain = CarrierRemainder(SecondsUntilLocal(info->_carrier_time()));
    if (remain < 0) {
        co_await engine::NextFrame();
        // The whole recovery time has passed, so the count goes straight to the limit. With a
        // limit of 10, 6 becomes 10, while 12, held above it, stays.
        if (info->_carrier() <= total) {
            Routine save = SaveCarrier(total);
            co_await std::move(save);
        }
        UpdateToInfoctr();
        co_return;
    }
    while (true) {
        while (remain > 0) {
            --remain;
            // The second is taken off before drawing, so 3 shows 00:02, 00:01, 00:00. At or above
            // the limit the label is left alone, since it then holds the full or surplus text.
            if (info->_carrier() < total) SetText(carrierState_, MinutesSeconds(remain));
            co_await engine::RealSeconds(1);
        }
        co_await engine::NextFrame();
        // Checked again because the count may have risen during the wait.
        if (info->_carrier() >= total) {
            UpdateToInfoctr();
            co_return;
        }
        Routine save = SaveCarrier(info->_carrier() + 1);
        co_await std::move(save);
        UpdateToInfoctr();
        if (info->_carrier() >= total) co_return;
        // A failed save also arrives here with the count unchanged and tries again after a full
        // period.
        remain = kCarrierSeconds;
    }
}

void TopInfoCtr::CheckGemAdsInfo() {
    std::shared_ptr<p_info> info = Player();
    if (info && info->_ads() > 0) {
        SetActive(freeGemButton_, true);
        // The previous countdown is stopped before its handle is overwritten; otherwise it would
        // keep writing to the same labels with no way to stop it.
        StopRoutine(gemAdsRoutine_);
        gemAdsRoutine_ = StartRoutine(CheckGemAdsTime());
    } else {
        SetActive(freeGemButton_, false);
    }
    // Showing or hiding the button changes the row, so the grid is laid out again in both cases.
    RelayAdGrid();
}

void TopInfoCtr::CheckCarrierAdsInfo() {
    std::shared_ptr<p_info> info = Player();
    if (info && info->_carrier_ads() > 0) {
        SetActive(freeCarrierButton_, true);
        StopRoutine(carrierAdsRoutine_);
        carrierAdsRoutine_ = StartRoutine(CheckCarrierAdsTime());
    } else {
        SetActive(freeCarrierButton_, false);
    }
    RelayAdGrid();
}

namespace {

// One side of the free-video countdown: which fields and widgets it reads.
struct AdSide {
    int (p_info::*views)() const;
    const DateTime& (p_info::*next)() const;
    const std::string Message::*freeText;
};

}  // namespace

// The twin countdowns differ only in their fields and widgets.
static Routine CountAds(std::shared_ptr<p_info> info, AdSide side, Handle<ui::Label> title,
                        Handle<ui::Label> time) {
    // Capturing by reference holds across the waits, since the parameters live in this coroutine's
    // frame.
    auto freeTitle = [&] {
        SetText(title, Message::Ins().*side.freeText);
        if (ui::Label* t = time.Get()) t->GetGameObject().SetActive(false);
    };
    Routine fetch = GameDataManager::Ins().CoGetServerTime();
    co_await std::move(fetch);
    // The server's time sets the gap, and local one-second waits then run it down.
    const DateTime now = GameDataManager::Ins().serverTime;
    const DateTime next = ((*info).*side.next)();
    if (now < next) {
        // With 7 views and 125 seconds to go, the title reads 7/10 and the timer starts at 02:04,
        // as a second is taken off before the first draw.
        SetText(title, std::to_string(((*info).*side.views)()) + "/" + std::to_string(kFreeAdsPerDay));
        if (ui::Label* t = time.Get()) t->GetGameObject().SetActive(true);
    } else {
        freeTitle();
    }
    long long left = next.ToSeconds() - now.ToSeconds();
    if (left <= 0) {
        freeTitle();
        co_await engine::NextFrame();
        co_return;
    }
    while (left > 0) {
        --left;
        SetText(time, MinutesSeconds(left));
        co_await engine::RealSeconds(1);
    }
    co_await engine::NextFrame();
    freeTitle();
}

Routine TopInfoCtr::CheckGemAdsTime() {
    std::shared_ptr<p_info> info = Player();
    if (!info) co_return;
    Routine count =
        CountAds(info, {&p_info::_ads, &p_info::_ads_time, &Message::FREE_GEM}, freeGemLabel_, freeGemTime_);
    co_await std::move(count);
}

Routine TopInfoCtr::CheckCarrierAdsTime() {
    std::shared_ptr<p_info> info = Player();
    if (!info) co_return;
    Routine count =
        CountAds(info, {&p_info::_carrier_ads, &p_info::_carrier_ads_time, &Message::FREE_CARRIER},
                 freeCarrierLabel_, freeCarrierTime_);
    co_await std::move(count);
}

void TopInfoCtr::RelayAdGrid() {
    if (GameObject* grid = adGrid_.Get())
        if (ui::Grid* g = grid->Get<ui::Grid>()) g->Reposition();
}

void TopInfoCtr::RepositionEventIcon() {
    if (GameObject* table = eventTable_.Get())
        if (ui::Table* t = table->Get<ui::Table>()) t->Reposition();
}

// The toggle's name is the only record of the state: EventCloseButton means open, and a missing
// toggle counts as closed.
bool TopInfoCtr::IsEventTableOpen() const {
    GameObject* toggle = eventToggle_.Get();
    return toggle != nullptr && toggle->Name() == "EventCloseButton";
}

// Only events whose button is active count. None leaves the table closed with a message; one, two
// or three pick a height of 240, 450 or 640.
void TopInfoCtr::EventTableState(GameObject* button) {
    int active = 0;
    for (const Handle<GameObject>* b : {&openEventButton_, &attendanceEventButton_, &plannerEventButton_})
        if (b->Get() != nullptr && b->Get()->ActiveSelf()) ++active;
    if (active == 0) {
        PopUpManager::Instance().displayPopupMessage(Message::Ins().EVENT_EMPTY_MESSAGE, nullptr);
        return;
    }
    ui::Sprite* background = eventBackground_.Get();
    if (background != nullptr) background->SetHeight(active == 3 ? 640.0f : active == 2 ? 450.0f : 240.0f);
    if (GameObject* table = eventTable_.Get()) {
        // Set to full size first: closing shrinks the table to 0.3, and the next line reads the
        // current scale as its target.
        table->SetLocalScale({1, 1, 1});
        ui::ScaleFromTo(*table, kTableOpenFrom, table->LocalScale(), 0.1f);
    }
    if (background != nullptr) SetAlpha(&background->GetGameObject(), 1);
    SetAlpha(invisibleButton_.Get(), 1);
    RepositionEventIcon();
    // From here a tap on the same object reaches CloseEventTable instead.
    if (button != nullptr) button->SetName("EventCloseButton");
}

void TopInfoCtr::CloseEventTable(GameObject* toggle) {
    if (toggle != nullptr) toggle->SetName("EventButton");
    if (GameObject* table = eventTable_.Get()) ui::ScaleTo(*table, kTableClosedScale, 0.1f);
    if (ui::Sprite* background = eventBackground_.Get()) SetAlpha(&background->GetGameObject(), 0);
    SetAlpha(invisibleButton_.Get(), 0);
}

void TopInfoCtr::ClickOptionButton(GameObject* button) {
    StartRoutine(PlaySFX(Handle<GameObject>(button)));
}

Routine TopInfoCtr::PlaySFX(Handle<GameObject> button) {
    Routine feedback = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(feedback);
    // Looked up again because the button can vanish during the feedback. Reading the name only now
    // also picks up a rename made by an earlier tap in the meantime.
    GameObject* pressed = button.Get();
    if (pressed == nullptr) co_return;
    const std::string name = pressed->Name();
    EventManager& bus = EventManager::Ins();
    if (name == "OptionButton") {
        bus.PostNotification(EVENT_TYPE::OPEN_OPTION, this);
    } else if (name == "EventButton") {
        EventTableState(pressed);
    } else if (name == "EventCloseButton") {
        CloseEventTable(pressed);
    } else if (name == "InvisibleButton") {
        // The toggle answers to this path only while the table is open, so the state is tested
        // before the search.
        if (IsEventTableOpen()) CloseEventTable(ui::FindObject(pressed->Parent(), "Widget/EventCloseButton"));
    } else if (name == "FreeGemButton" || name == "FreeCarrierButton") {
        const bool gem = name == "FreeGemButton";
        // The label's countdown is not relied on; fresh server time and the record decide. Equal
        // times pass, as only an earlier server time blocks.
        Routine fetch = GameDataManager::Ins().CoGetServerTime();
        co_await std::move(fetch);
        std::shared_ptr<p_info> info = Player();
        if (!info) co_return;
        const int views = gem ? info->_ads() : info->_carrier_ads();
        const DateTime& next = gem ? info->_ads_time() : info->_carrier_ads_time();
        if (views > 0 && !(GameDataManager::Ins().serverTime < next))
            EventManager::Ins().PostNotification(
                gem ? EVENT_TYPE::OPEN_GEM_ADS_POPUP : EVENT_TYPE::OPEN_CARRIER_ADS_POPUP, this);
    }
}

// The free-video buttons are left out because their own checks decide whether they show.
void TopInfoCtr::ShowWidgetButtons(bool show) {
    for (const Handle<GameObject>* b : {&mailBoxButton_, &missionButton_, &noticeButton_, &attendanceButton_})
        SetActive(*b, show);
}

void TopInfoCtr::OnEvent(EVENT_TYPE aEventType, engine::Component*, const EventParams&) {
    switch (aEventType) {
        case EVENT_TYPE::STOP_CARRIER_COROUTINE:
            StopCarrierCoroutine();
            break;
        case EVENT_TYPE::UPDATE_USER_INFO:
            // Starts recovery only below the cap shown on the bar; a countdown already running
            // above it goes on undisturbed toward the higher limit.
            if (std::shared_ptr<p_info> info = Player();
                info && info->_carrier() < CarrierLimits::Of(*info).displayCap)
                StartCarrierCoroutine();
            UpdateToInfoctr();
            break;
        case EVENT_TYPE::REFRESH_FREE_GEM:
            CheckGemAdsInfo();
            break;
        case EVENT_TYPE::REFRESH_FREE_CARRIER:
            CheckCarrierAdsInfo();
            break;
        case EVENT_TYPE::CLOSE_MAILBOX:
            ShowWidgetButtons(true);
            // Brings the free-video buttons back only if views remain, and restarts their
            // countdowns.
            CheckGemAdsInfo();
            CheckCarrierAdsInfo();
            RelayAdGrid();
            break;
        case EVENT_TYPE::CLOSE_STORE:
        case EVENT_TYPE::CLOSE_SPECIAL_STORE:
        case EVENT_TYPE::CLOSE_STORE_POPUP:
        case EVENT_TYPE::CLOSE_STAR_STORE_POPUP:
            ShowWidgetButtons(true);
            CheckGemAdsInfo();
            CheckCarrierAdsInfo();
            RelayAdGrid();
            // Undoes the collider switch made when a store opened, so the option button takes taps
            // again.
            if (GameObject* option = optionButton_.Get())
                if (ui::BoxCollider* collider = option->Get<ui::BoxCollider>()) collider->SetEnabled(true);
            EventManager::Ins().PostNotification(EVENT_TYPE::CHANGE_CHARACTER, this);
            break;
        case EVENT_TYPE::OPEN_STORE:
        case EVENT_TYPE::OPEN_CARRIER_STORE:
        case EVENT_TYPE::OPEN_GEM_STORE:
        case EVENT_TYPE::OPEN_GOLD_STORE:
            ShowWidgetButtons(false);
            SetActive(freeCarrierButton_, false);
            SetActive(freeGemButton_, false);
            if (GameObject* option = optionButton_.Get())
                if (ui::BoxCollider* collider = option->Get<ui::BoxCollider>()) collider->SetEnabled(false);
            break;
        default:
            break;
    }
}

Routine TopInfoCtr::CountEvent(int eventId, Handle<GameObject> button) {
    std::shared_ptr<r_event> row;
    if (auto events = GameDataManager::Ins().RefEventList)
        for (const r_event& e : *events)
            if (e._event_id() == eventId) {
                // Copied out of the list, so the row stays valid through the waits even if the
                // list is replaced.
                row = std::make_shared<r_event>(e);
                break;
            }
    // Both events write this field, so it holds the row of whichever ran this line last.
    eventInfo_ = row;
    auto hide = [&] {
        if (GameObject* b = button.Get()) b->SetActive(false);
    };
    if (!row) {
        hide();
        co_return;
    }
    Routine fetch = GameDataManager::Ins().CoGetServerTime();
    co_await std::move(fetch);
    long long left = row->_event_finishTime().ToSeconds() - GameDataManager::Ins().serverTime.ToSeconds();
    if (left <= 0) {
        hide();
        co_await engine::NextFrame();
        co_return;
    }
    ui::Label* label = ui::Find<ui::Label>(button.Get(), "Label");
    // A handle, because the label may be destroyed during the one-second waits.
    Handle<ui::Label> text(label);
    while (left > 0) {
        --left;
        SetText(text, DaysHoursMinutes(left));
        co_await engine::RealSeconds(1);
    }
    co_await engine::NextFrame();
    hide();
}

Routine TopInfoCtr::CountEventTime() {
    return CountEvent(OPEN_EVENT_ID, openEventButton_);
}

Routine TopInfoCtr::CountAttendanceEventTime() {
    return CountEvent(ATTENDANCE_EVENT_ID, attendanceEventButton_);
}

void TopInfoCtr::QuitGame() {
    GetEngine().Quit();
}

void TopInfoCtr::ScheduleFullCarrierNotice(bool quitting) {
    std::shared_ptr<p_info> info = Player();
    if (!info) return;
    // With a limit of 10 and a count of 7, the delay is 3 recovery periods. A count at or over the
    // limit needs no notice.
    const int missing = CarrierLimits::Of(*info).regenerationTotal - info->_carrier();
    if (missing <= 0) return;
    platform::LocalNotification notice;
    // The random id is not kept, so canceling goes through CancelAll.
    notice.id = GetEngine().GetRandom().Range(0, 2147483647);
    // Widened before multiplying, so a large count cannot overflow int.
    notice.delaySeconds = static_cast<long long>(missing) * kCarrierSeconds;
    notice.title = Message::Ins().FULL_CARRIER_TITLE;
    notice.text = Message::Ins().FULL_CARRIER_CONTENTS;
    notice.vibration = true;
    notice.light = true;
    if (quitting) {
        notice.sound = false;
        notice.smallIcon = "icon_small";
    } else {
        notice.sound = true;
        notice.color = platform::NotificationColor{1, 0.3f, 0.15f, 1};
    }
    platform::Platform::Notifications().Schedule(notice);
}

void TopInfoCtr::OnAppPause(bool paused) {
    // Leaving the game outside StartScene schedules the notice; coming back drops it, since the
    // player can see the count, and refreshes the bar.
    if (paused && GetEngine().ActiveScene() != "StartScene") {
        ScheduleFullCarrierNotice(false);
        return;
    }
    platform::Platform::Notifications().CancelAll();
    ReturnAndResetPlayerData();
}

void TopInfoCtr::OnAppQuit() {
    if (GetEngine().ActiveScene() != "StartScene") ScheduleFullCarrierNotice(true);
}

void TopInfoCtr::ReturnAndResetPlayerData() {
    EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
    Handle<TopInfoCtr> me(this);
    // The reply is checked, not kept: the record in memory is the one to show.
    GameDataManager::Ins().GetPlayerData([me] {
        if (!me) return;
        me->UpdateToInfoctr();
        platform::Platform::Notifications().CancelAll();
        EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_INACTIVE, me.Get());
    });
}

}  // namespace volix
