#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace volix {

// Every event of the scene bus, numbered without gaps. Names are kept as they are used
// across the game, misspellings included.
enum class EVENT_TYPE : int32_t {
    NONE = 0,
    LOADING_ACTIVE = 1,
    LOADING_INACTIVE = 2,
    LIGHT_LOADING_ACTIVE = 3,
    LIGHT_LOADING_INACTIVE = 4,
    PREVENT_TOUCH_ACTIVE = 5,
    STOP_CARRIER_COROUTINE = 6,
    LOADING_MAILBOX_NEW = 7,
    LOADING_CHARACTER_NEW = 8,
    LOADING_PLANNER_NEW = 9,
    OPEN_COUNTRY_SELECT = 10,
    CLOSE_COUNTRY_SELECT = 11,
    SELECT_COUNTRY = 12,
    CLOSE_CITY_SELECT = 13,
    SELECT_CITY = 14,
    CLOSE_STAGE_SELECT = 15,
    OPEN_READY_TO_PLAY = 16,
    OPEN_READY_ITEM_CHARACTER = 17,
    CLOSE_READY_TO_PLAY = 18,
    CLOSE_READY_ITEM_CHARACTER = 19,
    RETURN_TO_READY_TO_PLAY = 20,
    RETURN_TO_READY_ITEM_CHARACTER = 21,
    OPEN_PIECE_REWARD_INFO = 22,
    CLOSE_PIECE_REWARD_INFO = 23,
    OPEN_NOT_ENOUGH_CARRIER = 24,
    CLOSE_NOT_ENOUGH_CARRIER = 25,
    UPDATE_USER_INFO = 26,
    REFRESH_FREE_GEM = 27,
    REFRESH_FREE_CARRIER = 28,
    OPEN_ITEM_BUY = 29,
    CLOSE_ITEM_BUY = 30,
    CLOSE_COLLECTION = 31,
    OPEN_LANDMARK_INFO = 32,
    CLOSE_LANDMARK_INFO = 33,
    OPEN_MAILBOX = 34,
    OPEN_MAILBOX_NOEFFECT = 35,
    CLOSE_MAILBOX = 36,
    OPEN_CHARACTER_INFO = 37,
    CLOSE_CHARACTER_INFO = 38,
    OPEN_CHARACTER_INFO_POP = 39,
    CLOSE_STORE = 40,
    MAILBOX_ITEM_GET = 41,
    MAILBOX_ITEM_GET_FINISH = 42,
    OPEN_GACHA = 43,
    CLOSE_GACHA = 44,
    CLICK_CHARACTER_ITEM = 45,
    CLICK_CHARACTER_TOP = 46,
    CLICK_CHARACTER_CLEAR = 47,
    CLICK_CHARACTER_SELECT = 48,
    CLOSE_CHARACTER_DETAIL = 49,
    OPEN_ASSEMBLE_POPUP = 50,
    CLOSE_ASSEMBLE_POPUP = 51,
    OPEN_LEVELUP_POPUP = 52,
    OPEN_STAR_LEVELUP_POPUP = 53,
    CLOSE_LEVELUP_POPUP = 54,
    CLOSE_STAR_LEVELUP_POPUP = 55,
    CHARACTER_MAKE_BY_PIECE = 56,
    CHARACTER_ORDER_LEVEL = 57,
    CHARACTER_ORDER_LEVEL_ASCEND = 58,
    CHARACTER_ORDER_GRADE = 59,
    CHARACTER_ORDER_GRADE_ASCEND = 60,
    CHARACTER_ORDER_PIECE = 61,
    CHARACTER_ORDER_PIECE_ASCEND = 62,
    LEVEL_COLLECTION_ORDER_LEVEL = 63,
    LEVEL_COLLECTION_ORDER_LEVEL_ASCEND = 64,
    LEVEL_COLLECTION_ORDER_GRADE = 65,
    LEVEL_COLLECTION_ORDER_GRADE_ASCEND = 66,
    OPEN_RANKING = 67,
    CLOSE_RANKING = 68,
    CLOSE_SPECIAL_STORE = 69,
    OPEN_OPTION = 70,
    CLOSE_OPTION = 71,
    OPEN_CHANGE_ACCOUNT = 72,
    CLOSE_CHANGE_ACCOUNT = 73,
    OPEN_PRODUCE_TIMER = 74,
    CLOSE_PRODUCE_TIMER = 75,
    CLOSE_PRODUCE_POPUP = 76,
    CHANGE_CHARACTER = 77,
    CLICK_CARRIER_INGACHA = 78,
    OPEN_NORAML_GACHA_INFO = 79,
    OPEN_PREMIUM_GACHA_INFO = 80,
    CLOSE_GACHA_INFO = 81,
    OPEN_MISSION = 82,
    CLOSE_MISSION = 83,
    OPEN_PASSPORT = 84,
    CLOSE_PASSPORT = 85,
    RUNNING_GACHA = 86,
    RUNNING_GACHA_END = 87,
    GACHA_LACK_POPUP_OPEN = 88,
    GACHA_LACK_POPUP_CLOSE = 89,
    POPUP_MAN_OPEN = 90,
    POPUP_MAN_CLOSE = 91,
    BUTTON1_POPUP_OPEN = 92,
    BUTTON1_POPUP_CLOSE = 93,
    BUTTON2_POPUP_OPEN = 94,
    BUTTON2_POPUP_CLOSE = 95,
    BUTTON3_POPUP_OPEN = 96,
    BUTTON3_POPUP_CLOSE = 97,
    OPEN_TODAY_CHECK = 98,
    CLOSE_TODAY_CHECK = 99,
    COUPON_GACHA_POPUP_OPEN = 100,
    COUPON_GACHA_POPUP_CLOSE = 101,
    REWARD_CHARACTER_POPUP_OPEN = 102,
    REWARD_CHARACTER_POPUP_CLOSE = 103,
    WEBVIEW_OPEN = 104,
    WEBVIEW_CLOSE = 105,
    WORLDRANK_PLAY_OPEN = 106,
    WORLDRANK_PLAY_CLOSE = 107,
    WORLDRANK_POPUP_OPEN = 108,
    WORLDRANK_POPUP_CLOSE = 109,
    USER_PROFILE_OPEN = 110,
    USER_PROFILE_CLOSE = 111,
    OPEN_EVENT_OPEN = 112,
    OPEN_EVENT_CLOSE = 113,
    ATTENDANCE_EVENT_OPEN = 114,
    ATTENDANCE_EVENT_CLOSE = 115,
    PLANNER_EVENT_OPEN = 116,
    PLANNER_EVENT_CLOSE = 117,
    OPEN_VPOINT_STORE = 118,
    CLOSE_VPOINT_STORE = 119,
    OPEN_RETIRE_MESSAGE = 120,
    CLOSE_RETIRE_MESSAGE = 121,
    OPEN_HELP_POPUP = 122,
    CLOSE_HELP_POPUP = 123,
    CLICK_STAR_100 = 124,
    CLICK_STAR_200 = 125,
    CLICK_STAR_300 = 126,
    OPEN_PLAYITEM_POPUP = 127,
    CLOSE_PLAYITEM_POPUP = 128,
    START_CHARACTER_OPTION = 129,
    END_CHARACTER_OPTION = 130,
    RESULT_REPLAY_BUTTON = 131,
    RESULT_EXIT_BUTTON = 132,
    RESULT_NEXT_BUTTON = 133,
    USE_ITEM_HINT = 134,
    USE_ITEM_HINT_END = 135,
    USE_ITME_BEAK = 136,
    USE_ITEM_BEAK_BONUS = 137,
    USE_ITEM_BEAK_STUCK = 138,
    USE_ITEM_BEAK_CHARACTER = 139,
    USE_ITME_BEAK3 = 140,
    USE_ITME_SHUFFLE = 141,
    USE_ITEM_SHUFFLE_END = 142,
    USE_ITEM_BEAK_END = 143,
    USE_ITEM_BEAK3_END = 144,
    CLICK_PAUSE = 145,
    CLICK_CONTINUE = 146,
    OPEN_STORE = 147,
    OPEN_CARRIER_STORE = 148,
    OPEN_GEM_STORE = 149,
    OPEN_GOLD_STORE = 150,
    OPEN_PACKAGE_STORE = 151,
    OPEN_STORE_POPUP = 152,
    OPEN_STAR_STORE_POPUP = 153,
    OPEN_VPOINT_POPUP = 154,
    OPEN_GEM_ADS_POPUP = 155,
    OPEN_CARRIER_ADS_POPUP = 156,
    CLOSE_ADS_POPUP = 157,
    CLOSE_STORE_POPUP = 158,
    CLOSE_VPOINT_POPUP = 159,
    CLOSE_STAR_STORE_POPUP = 160,
    RESULT_FAILED_GEM = 161,
    RESULT_FAILED_STAR = 162,
    RESULT_FAILED_VPOINT = 163,
    CLOSE_RESULT_FAILED_GEM = 164,
    GET_NEW_CHARACTER = 165,
    CLICK_COUNTRY_COLLECTION_100 = 166,
    CLICK_COUNTRY_COLLECTION_200 = 167,
    CLICK_COUNTRY_COLLECTION_300 = 168,
    CLICK_NORMAL_COLLECTION = 169,
    CLICK_THEMA_COLLECTION = 170,
    CLICK_LEVEL_COLLECTION = 171,
    CLICK_LANDMARK_COLLECTION = 172,
    REFRESH_LEVEL_COLLECTION = 173,
    OPEN_COLLECTION = 174,
    OPEN_SPECIAL_STORE = 175,
    OPEN_STAR_STORE = 176,
    UPDATE_STAR_STORE = 177,
    OPEN_CHARACTER_DETAIL = 178,
    OPEN_GACHA_POPUP = 179,
    CLOSE_GACHA_POPUP = 180,
    OPEN_OPTION_LANG = 181,
    CLOSE_OPTION_LANG = 182,
    OPEN_POPUPMANAGER = 183,
    CLOSE_POPUPMANAGER = 184,
    UPDATE_GEM_INFO = 185,
    UPDATE_GOLD_INFO = 186,
    UPDATE_CARRIER_INFO = 187,
    UPDATE_PACKAGE_INFO = 188,
    GACHA_PIECE_OVER_CONFIRM = 189,
};

inline constexpr int kEventTypeCount = 190;

// The name of an event value, or "" for a number outside the enumeration.
std::string_view EventTypeName(EVENT_TYPE type);

// The loosely typed values that travel with a post; empty for every post but one.
using EventParams = std::vector<std::any>;
// The one shared empty parameter array.
const EventParams& NoEventParams();

// A listener: a call bound to one component. Once that component is destroyed the listener
// is never called again.
class OnEvent {
public:
    using Call =
        std::function<void(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam)>;

    OnEvent(engine::Component& owner, Call call) : owner_(&owner), call_(std::move(call)) {}

    // Binds the component's own OnEvent method.
    template <class C>
    static OnEvent Of(C& component) {
        C* self = &component;  // only called while the handle says it is alive
        return OnEvent(component, [self](EVENT_TYPE type, engine::Component* sender,
                                         const EventParams& params) { self->OnEvent(type, sender, params); });
    }

    bool Alive() const { return static_cast<bool>(owner_); }
    engine::Component* Owner() const { return owner_.Get(); }
    void operator()(EVENT_TYPE type, engine::Component* sender, const EventParams& params) const {
        call_(type, sender, params);
    }

private:
    engine::Handle<engine::Component> owner_;
    Call call_;
};

// The event bus of one scene, on the scene object "@EventManager". Posts are synchronous, in
// registration order, and may re-enter the bus (post, add, remove) from a listener.
class EventManager : public engine::Component {
public:
    static EventManager& Ins();

    void AddListener(EVENT_TYPE aEventType, OnEvent aListener);
    void PostNotification(EVENT_TYPE aEventType, engine::Component* aSender,
                          const EventParams& aParam = NoEventParams());
    void RemoveEvent(EVENT_TYPE aEventType);

    // Listeners on a value, the dead ones included (they are skipped, never called).
    size_t ListenerCount(EVENT_TYPE aEventType) const;

private:
    // A deque keeps every listener in place while a post appends to the list it walks; the
    // shared list lives on for a post that is walking it when RemoveEvent drops it.
    using List = std::deque<OnEvent>;
    std::array<std::shared_ptr<List>, kEventTypeCount> listeners;
};

}  // namespace volix
