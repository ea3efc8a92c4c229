// The attendance event's state and claim, and the daily check-in's state and claim.

#include "server/GameDataManager.h"
#include "server/RequestFields.h"

namespace volix {

using engine::Routine;

// Starts the request and returns at once; PlayerEventAttendance holds the new row only by the time
// the callback runs.
void GameDataManager::CheckEventAttendance(std::function<void()> CheckAttendanceFinish) {
    StartRoutine(CoCheckEventAttendance(std::move(CheckAttendanceFinish)));
}

Routine GameDataManager::CoCheckEventAttendance(std::function<void()> CheckAttendanceFinish) {
    ServerCall call;
    call.page = "TodayCheck/CheckEventAttendance";
    call.fields = [this] { return UidFields(PlayerInfo); };
    call.retry = [this, CheckAttendanceFinish] {
        StartRoutine(ReCheckEventAttendance(CheckAttendanceFinish));
    };
    // A new record each time: a board holding the old one keeps seeing it.
    call.parts = {FirstRowPart<p_event_attendance>("p_event_attendance", [this](p_event_attendance row) {
        PlayerEventAttendance = std::make_shared<p_event_attendance>(std::move(row));
    })};
    // The callback may be empty, as it is when the claim below uses this request as its refresh.
    call.done = [&] {
        if (CheckAttendanceFinish) CheckAttendanceFinish();
    };
    co_await Send(call);
}

Routine GameDataManager::ReCheckEventAttendance(std::function<void()> CheckAttendanceFinish) {
    return Restart([this, CheckAttendanceFinish] { return CoCheckEventAttendance(CheckAttendanceFinish); });
}

void GameDataManager::EventAttendance(std::function<void()> EventAttendanceFinish) {
    StartRoutine(CoEventAttendance(std::move(EventAttendanceFinish)));
}

// Claims the event's reward. The reply brings the character rows, which refill
// PlayerCharacterInfoList, but no event row, so PlayerEventAttendance is not changed by the claim
// itself.
Routine GameDataManager::CoEventAttendance(std::function<void()> EventAttendanceFinish) {
    ServerCall call;
    call.page = "TodayCheck/EventAttendance";
    call.fields = [this] { return UidFields(PlayerInfo); };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, EventAttendanceFinish] { StartRoutine(ReEventAttendance(EventAttendanceFinish)); };
    // Rereads the event row from the server, with nobody waiting for the result.
    call.refresh = [this] { CheckEventAttendance(nullptr); };
    call.parts = {TableRows<p_character_info>(
        "p_character_info", [this](auto rows) { RefillList(PlayerCharacterInfoList, std::move(rows)); })};
    call.done = [&] {
        if (EventAttendanceFinish) EventAttendanceFinish();
    };
    co_await Send(call);
}

Routine GameDataManager::ReEventAttendance(std::function<void()> EventAttendanceFinish) {
    return Restart([this, EventAttendanceFinish] { return CoEventAttendance(EventAttendanceFinish); });
}

void GameDataManager::GetPlayerDayCheck(std::function<void(int)> GetDayCheckFinish) {
    StartRoutine(CoGetPlayerDayCheck(std::move(GetDayCheckFinish)));
}

// Loads the daily check-in row. The callback's argument is a fixed 0 and says nothing about the
// reply; the result is in PlayerTodayCheck.
Routine GameDataManager::CoGetPlayerDayCheck(std::function<void(int)> GetDayCheckFinish) {
    ServerCall call;
    call.page = "TodayCheck/PlayerDayCheck";
    call.fields = [this] { return UidFields(PlayerInfo); };
    call.retry = [this, GetDayCheckFinish] { StartRoutine(ReGetPlayerDayCheck(GetDayCheckFinish)); };
    call.parts = {FirstRowPart<p_today_check>("p_today_check", [this](p_today_check row) {
        // The row goes into a new object, so code that kept the earlier pointer still sees the old
        // day count and must fetch PlayerTodayCheck again.
        PlayerTodayCheck = std::make_shared<p_today_check>(std::move(row));
    })};
    call.done = [&] {
        if (GetDayCheckFinish) GetDayCheckFinish(0);
    };
    co_await Send(call);
}

Routine GameDataManager::ReGetPlayerDayCheck(std::function<void(int)> GetDayCheckFinish) {
    return Restart([this, GetDayCheckFinish] { return CoGetPlayerDayCheck(GetDayCheckFinish); });
}

void GameDataManager::TodayCheckReward(std::function<void(int)> DayCheckFinish) {
    StartRoutine(CoTodayCheckReward(std::move(DayCheckFinish)));
}

// Takes the daily check-in on the server. With no parts to apply, PlayerTodayCheck stays as it was
// even on success, so a caller that needs the new day count has to load the row again.
Routine GameDataManager::CoTodayCheckReward(std::function<void(int)> DayCheckFinish) {
    ServerCall call;
    call.page = "TodayCheck/TodayCheck";
    call.fields = [this] { return UidFields(PlayerInfo); };
    // The reply is not read for parts; a check-in already taken comes back as a refusal.
    call.replyKind = CallReply::NotRead;
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, DayCheckFinish] { StartRoutine(ReTodayCheckReward(DayCheckFinish)); };
    // Brings the local row back in line with the server, for instance when the day was already
    // taken elsewhere.
    call.refresh = [this] { GetPlayerDayCheck(nullptr); };
    call.done = [&] {
        // A fixed 0, as in CoGetPlayerDayCheck; it is not a code from the server.
        if (DayCheckFinish) DayCheckFinish(0);
    };
    co_await Send(call);
}

// The callback is copied into the function given to Restart, so it survives the first attempt's
// frame and is still there for the repeated one.
Routine GameDataManager::ReTodayCheckReward(std::function<void(int)> DayCheckFinish) {
    return Restart([this, DayCheckFinish] { return CoTodayCheckReward(DayCheckFinish); });
}

}  // namespace volix
