/*
 * Delivers events synchronously to the listeners registered for their type, in the order they were
 * added. Each type has its own slot holding a shared list, which is created by the first
 * registration and dropped as a whole by RemoveEvent. A post walks that list in place, so
 * listeners may add, remove or post events while it runs. Nothing is locked, so calls from several
 * threads must not overlap.
 */
#include "core/EventManager.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/Singleton.h"

namespace volix {

namespace {

// The position in this table is the numeric value of the EVENT_TYPE, so a new event needs its name
// at the matching place. Too many names fail to compile, but too few leave empty names at the end,
// and a swapped pair only shows up as a wrong name in the log.
constexpr std::array<std::string_view, kEventTypeCount> kEventNames = {
    "NONE",
    "LOADING_ACTIVE",
    "LOADING_INACTIVE",
    "LIGHT_LOADING_ACTIVE",
    "LIGHT_LOADING_INACTIVE",
    "PREVENT_TOUCH_ACTIVE",
    "STOP_CARRIER_COROUTINE",
    "LOADING_MAILBOX_NEW",
    "LOADING_CHARACTER_NEW",
    "LOADING_PLANNER_NEW",
    "OPEN_COUNTRY_SELECT",
    "CLOSE_COUNTRY_SELECT",
    "SELECT_COUNTRY",
    "CLOSE_CITY_SELECT",
    "SELECT_CITY",
    "CLOSE_STAGE_SELECT",
    "OPEN_READY_TO_PLAY",
    "OPEN_READY_ITEM_CHARACTER",
    "CLOSE_READY_TO_PLAY",
    "CLOSE_READY_ITEM_CHARACTER",
    "RETURN_TO_READY_TO_PLAY",
    "RETURN_TO_READY_ITEM_CHARACTER",
    "OPEN_PIECE_REWARD_INFO",
    "CLOSE_PIECE_REWARD_INFO",
    "OPEN_NOT_ENOUGH_CARRIER",
    "CLOSE_NOT_ENOUGH_CARRIER",
    "UPDATE_USER_INFO",
    "REFRESH_FREE_GEM",
    "REFRESH_FREE_CARRIER",
    "OPEN_ITEM_BUY",
    "CLOSE_ITEM_BUY",
    "CLOSE_COLLECTION",
    "OPEN_LANDMARK_INFO",
    "CLOSE_LANDMARK_INFO",
    "OPEN_MAILBOX",
    "OPEN_MAILBOX_NOEFFECT",
    "CLOSE_MAILBOX",
    "OPEN_CHARACTER_INFO",
    "CLOSE_CHARACTER_INFO",
    "OPEN_CHARACTER_INFO_POP",
    "CLOSE_STORE",
    "MAILBOX_ITEM_GET",
    "MAILBOX_ITEM_GET_FINISH",
    "OPEN_GACHA",
    "CLOSE_GACHA",
    "CLICK_CHARACTER_ITEM",
    "CLICK_CHARACTER_TOP",
    "CLICK_CHARACTER_CLEAR",
    "CLICK_CHARACTER_SELECT",
    "CLOSE_CHARACTER_DETAIL",
    "OPEN_ASSEMBLE_POPUP",
    "CLOSE_ASSEMBLE_POPUP",
    "OPEN_LEVELUP_POPUP",
    "OPEN_STAR_LEVELUP_POPUP",
    "CLOSE_LEVELUP_POPUP",
    "CLOSE_STAR_LEVELUP_POPUP",
    "CHARACTER_MAKE_BY_PIECE",
    "CHARACTER_ORDER_LEVEL",
    "CHARACTER_ORDER_LEVEL_ASCEND",
    "CHARACTER_ORDER_GRADE",
    "CHARACTER_ORDER_GRADE_ASCEND",
    "CHARACTER_ORDER_PIECE",
    "CHARACTER_ORDER_PIECE_ASCEND",
    "LEVEL_COLLECTION_ORDER_LEVEL",
    "LEVEL_COLLECTION_ORDER_LEVEL_ASCEND",
    "LEVEL_COLLECTION_ORDER_GRADE",
    "LEVEL_COLLECTION_ORDER_GRADE_ASCEND",
    "OPEN_RANKING",
    "CLOSE_RANKING",
    "CLOSE_SPECIAL_STORE",
    "OPEN_OPTION",
    "CLOSE_OPTION",
    "OPEN_CHANGE_ACCOUNT",
    "CLOSE_CHANGE_ACCOUNT",
    "OPEN_PRODUCE_TIMER",
    "CLOSE_PRODUCE_TIMER",
    "CLOSE_PRODUCE_POPUP",
    "CHANGE_CHARACTER",
    "CLICK_CARRIER_INGACHA",
    "OPEN_NORAML_GACHA_INFO",
    "OPEN_PREMIUM_GACHA_INFO",
    "CLOSE_GACHA_INFO",
    "OPEN_MISSION",
    "CLOSE_MISSION",
    "OPEN_PASSPORT",
    "CLOSE_PASSPORT",
    "RUNNING_GACHA",
    "RUNNING_GACHA_END",
    "GACHA_LACK_POPUP_OPEN",
    "GACHA_LACK_POPUP_CLOSE",
    "POPUP_MAN_OPEN",
    "POPUP_MAN_CLOSE",
    "BUTTON1_POPUP_OPEN",
    "BUTTON1_POPUP_CLOSE",
    "BUTTON2_POPUP_OPEN",
    "BUTTON2_POPUP_CLOSE",
    "BUTTON3_POPUP_OPEN",
    "BUTTON3_POPUP_CLOSE",
    "OPEN_TODAY_CHECK",
    "CLOSE_TODAY_CHECK",
    "COUPON_GACHA_POPUP_OPEN",
    "COUPON_GACHA_POPUP_CLOSE",
    "REWARD_CHARACTER_POPUP_OPEN",
    "REWARD_CHARACTER_POPUP_CLOSE",
    "WEBVIEW_OPEN",
    "WEBVIEW_CLOSE",
    "WORLDRANK_PLAY_OPEN",
    "WORLDRANK_PLAY_CLOSE",
    "WORLDRANK_POPUP_OPEN",
    "WORLDRANK_POPUP_CLOSE",
    "USER_PROFILE_OPEN",
    "USER_PROFILE_CLOSE",
    "OPEN_EVENT_OPEN",
    "OPEN_EVENT_CLOSE",
    "ATTENDANCE_EVENT_OPEN",
    "ATTENDANCE_EVENT_CLOSE",
    "PLANNER_EVENT_OPEN",
    "PLANNER_EVENT_CLOSE",
    "OPEN_VPOINT_STORE",
    "CLOSE_VPOINT_STORE",
    "OPEN_RETIRE_MESSAGE",
    "CLOSE_RETIRE_MESSAGE",
    "OPEN_HELP_POPUP",
    "CLOSE_HELP_POPUP",
    "CLICK_STAR_100",
    "CLICK_STAR_200",
    "CLICK_STAR_300",
    "OPEN_PLAYITEM_POPUP",
    "CLOSE_PLAYITEM_POPUP",
    "START_CHARACTER_OPTION",
    "END_CHARACTER_OPTION",
    "RESULT_REPLAY_BUTTON",
    "RESULT_EXIT_BUTTON",
    "RESULT_NEXT_BUTTON",
    "USE_ITEM_HINT",
    "USE_ITEM_HINT_END",
    "USE_ITME_BEAK",
    "USE_ITEM_BEAK_BONUS",
    "USE_ITEM_BEAK_STUCK",
    "USE_ITEM_BEAK_CHARACTER",
    "USE_ITME_BEAK3",
    "USE_ITME_SHUFFLE",
    "USE_ITEM_SHUFFLE_END",
    "USE_ITEM_BEAK_END",
    "USE_ITEM_BEAK3_END",
    "CLICK_PAUSE",
    "CLICK_CONTINUE",
    "OPEN_STORE",
    "OPEN_CARRIER_STORE",
    "OPEN_GEM_STORE",
    "OPEN_GOLD_STORE",
    "OPEN_PACKAGE_STORE",
    "OPEN_STORE_POPUP",
    "OPEN_STAR_STORE_POPUP",
    "OPEN_VPOINT_POPUP",
    "OPEN_GEM_ADS_POPUP",
    "OPEN_CARRIER_ADS_POPUP",
    "CLOSE_ADS_POPUP",
    "CLOSE_STORE_POPUP",
    "CLOSE_VPOINT_POPUP",
    "CLOSE_STAR_STORE_POPUP",
    "RESULT_FAILED_GEM",
    "RESULT_FAILED_STAR",
    "RESULT_FAILED_VPOINT",
    "CLOSE_RESULT_FAILED_GEM",
    "GET_NEW_CHARACTER",
    "CLICK_COUNTRY_COLLECTION_100",
    "CLICK_COUNTRY_COLLECTION_200",
    "CLICK_COUNTRY_COLLECTION_300",
    "CLICK_NORMAL_COLLECTION",
    "CLICK_THEMA_COLLECTION",
    "CLICK_LEVEL_COLLECTION",
    "CLICK_LANDMARK_COLLECTION",
    "REFRESH_LEVEL_COLLECTION",
    "OPEN_COLLECTION",
    "OPEN_SPECIAL_STORE",
    "OPEN_STAR_STORE",
    "UPDATE_STAR_STORE",
    "OPEN_CHARACTER_DETAIL",
    "OPEN_GACHA_POPUP",
    "CLOSE_GACHA_POPUP",
    "OPEN_OPTION_LANG",
    "CLOSE_OPTION_LANG",
    "OPEN_POPUPMANAGER",
    "CLOSE_POPUPMANAGER",
    "UPDATE_GEM_INFO",
    "UPDATE_GOLD_INFO",
    "UPDATE_CARRIER_INFO",
    "UPDATE_PACKAGE_INFO",
    "GACHA_PIECE_OVER_CONFIRM",
};

// Gives null for a value outside the enum's range, which a cast from a plain number can produce;
// the callers treat that as an event without listeners.
std::shared_ptr<std::deque<OnEvent>>* Slot(
    std::array<std::shared_ptr<std::deque<OnEvent>>, kEventTypeCount>& a, EVENT_TYPE type) {
    const auto i = static_cast<int32_t>(type);
    return i >= 0 && i < kEventTypeCount ? &a[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

std::string_view EventTypeName(EVENT_TYPE type) {
    // An unknown type gives an empty name, so error messages can be built from it without a check.
    const auto i = static_cast<int32_t>(type);
    return i >= 0 && i < kEventTypeCount ? kEventNames[static_cast<size_t>(i)] : std::string_view();
}

const EventParams& NoEventParams() {
    // One shared object, built on first use, so the returned reference stays valid after the call.
    static const EventParams empty;
    return empty;
}

EventManager& EventManager::Ins() {
    return engine::FindOrCreate<EventManager>("@EventManager", false);
}

void EventManager::AddListener(EVENT_TYPE aEventType, OnEvent aListener) {
    // A type out of range is ignored without a message. Duplicates are not looked for: a listener
    // added twice is called twice for each post.
    auto* slot = Slot(listeners, aEventType);
    if (!slot) return;
    // After RemoveEvent the slot is empty again, so the next registration starts a new list that a
    // post still running over the old one does not see.
    if (!*slot) *slot = std::make_shared<List>();
    (*slot)->push_back(std::move(aListener));
}

void EventManager::PostNotification(EVENT_TYPE aEventType, engine::Component* aSender,
                                    const EventParams& aParam) {
    auto* slot = Slot(listeners, aEventType);
    if (!slot || !*slot) return;
    // Without this second owner, a listener that removes its own event type would free the list,
    // and itself, in the middle of its call.
    const std::shared_ptr<List> list = *slot;  // the list this post walks, even if removed meanwhile
    // The index and the size read afresh on each pass allow for listeners added during the walk,
    // which are called in this same post. Appending to a deque invalidates iterators but not
    // references, so the listener reference below also holds while its call adds more; a vector
    // could move the elements away.
    for (size_t i = 0; i < list->size(); ++i) {
        const OnEvent& listener = (*list)[i];
        // Dead listeners are skipped but stay in the list, since erasing one would shift the
        // indexes of an outer post walking the same list. They go when the whole type is removed.
        if (!listener.Alive()) continue;
        try {
            listener(aEventType, aSender, aParam);
        } catch (const std::exception& e) {
            // A failing listener ends this post, as it would end the caller's step.
            engine::LogError(std::string("listener of ") + std::string(EventTypeName(aEventType)) +
                             " failed: " + e.what());
            // Listeners that already ran keep their effects and those after this one are not
            // called. The exception goes no further, so the poster continues as after a normal
            // post.
            return;
        } catch (...) {
            // Something thrown that is not a std::exception carries no text to log, so only the
            // event's name is given.
            engine::LogError(std::string("listener of ") + std::string(EventTypeName(aEventType)) +
                             " failed");
            return;
        }
    }
}

void EventManager::RemoveEvent(EVENT_TYPE aEventType) {
    // Drops every listener of the type at once; there is no removal of a single one. Only the
    // manager's share is released, so a post in progress still calls the rest of its list.
    if (auto* slot = Slot(listeners, aEventType)) slot->reset();
}

size_t EventManager::ListenerCount(EVENT_TYPE aEventType) const {
    // Repeats the range test because Slot takes a non-const array and this method is const. The
    // count includes listeners that are no longer alive, so it can exceed the number of calls a
    // post makes.
    const auto i = static_cast<int32_t>(aEventType);
    if (i < 0 || i >= kEventTypeCount || !listeners[static_cast<size_t>(i)]) return 0;
    return listeners[static_cast<size_t>(i)]->size();
}

}  // namespace volix
