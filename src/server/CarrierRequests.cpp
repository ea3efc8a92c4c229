/*
 * Spends and refreshes the player's carrier through two requests whose replies write selected
 * columns into PlayerInfo. Using one sends the stage and the chosen item flags, and offers a retry
 * on failure. Updating runs ungated with plain fields and an inflated reply, and checks the values
 * before any of them reach memory. Both build their fields from PlayerInfo, so a player must be
 * loaded first.
 */
#include "core/JsonRows.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;
using platform::FormFields;

void GameDataManager::UseCarrier(int aStage_id, std::function<void(int)> OnCarrierUseFinish) {
    StartRoutine(CoUseCarrier(aStage_id, std::move(OnCarrierUseFinish)));
}

// The reply refreshes the carrier and item columns and also carries a result code, which goes to
// the callback as it is.
Routine GameDataManager::CoUseCarrier(int aStage_id, std::function<void(int)> OnCarrierUseFinish) {
    ServerCall call;
    call.page = "Carrier/UseCarrier";
    call.fields = [this, aStage_id] {
        const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
        // The flags are read when the fields are built, so G_IntoPlayScene must be set and still
        // hold the player's choice at that point. An active item goes as "1", an inactive one as
        // "0".
        const g_IntoPlayScene& into = *G_IntoPlayScene;
        return FormFields{{"player_uid", std::to_string(PlayerInfo->_player_uid())},
                          {"stage_id", std::to_string(aStage_id)},
                          {"use_time_add", flag(into.isTimeAddItemActive)},
                          {"use_easy_mode", flag(into.isEasyModeItemActive)},
                          {"use_point_add", flag(into.isPointAddItemActive)},
                          {"use_easy_combo", flag(into.isEasyComboItemActive)}};
    };
    // Only these columns of PlayerInfo are taken from the reply. The array is static, so views of
    // it stay valid however long the part keeps them.
    static constexpr std::string_view kKeys[] = {"carrier",
                                                 "carrier_time",
                                                 "time_add_item_count",
                                                 "easymode_item_count",
                                                 "point_add_item_count",
                                                 "easy_combo_item_count"};
    int rt = 0;
    call.parts = {PlayerColumns(PlayerInfo, kKeys), ResultCode("rt", rt)};
    call.done = [&] {
        if (OnCarrierUseFinish) OnCarrierUseFinish(rt);
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, aStage_id, OnCarrierUseFinish] {
        StartRoutine(ReUseCarrier(aStage_id, OnCarrierUseFinish));
    };
    co_await Send(call);
}

Routine GameDataManager::ReUseCarrier(int aStage_id, std::function<void(int)> OnCarrierUseFinish) {
    return Restart(
        [this, aStage_id, OnCarrierUseFinish] { return CoUseCarrier(aStage_id, OnCarrierUseFinish); });
}

void GameDataManager::UpdateCarrier(std::function<void()> OnUpdateCarrier) {
    StartRoutine(CoUpdateCarrier(std::move(OnUpdateCarrier)));
}

// Works in two steps: the part first reads the reply into a throwaway row, and only if that
// succeeds returns the function that writes to PlayerInfo. A malformed reply therefore cannot
// leave the carrier count changed and its time old.
Routine GameDataManager::CoUpdateCarrier(std::function<void()> OnUpdateCarrier) {
    ServerCall call;
    call.page = "Carrier/UpdateCarrier";
    call.gated = false;
    call.form = CallForm::PlainFields;
    call.replyKind = CallReply::Inflated;
    call.layout = ReplyLayout::TopLevel;
    call.fields = [this] { return FormFields{{"player_uid", std::to_string(PlayerInfo->_player_uid())}}; };
    // Two values at the top level, not tables.
    call.parts = {{"", [this](const nlohmann::json& reply) -> PartResult {
                       static constexpr std::string_view kKeys[] = {"carrier", "carrier_time"};
                       p_info probe;
                       if (auto error = FillRowFromJson(reply, probe, JsonRead::AllKeys, kKeys))
                           return *error;
                       // The reply is captured by value because this function runs after the part
                       // has returned, when the reference it was given may no longer be valid.
                       return std::function<void()>([this, reply] {
                           // Covers a record dropped while the request was under way, since
                           // building the fields already needed one. The new record then gets just
                           // the two carrier values.
                           if (!PlayerInfo) PlayerInfo = std::make_shared<p_info>();
                           FillRowFromJson(reply, *PlayerInfo, JsonRead::AllKeys, kKeys);
                       });
                   }}};
    call.done = [&] {
        if (OnUpdateCarrier) OnUpdateCarrier();
    };
    // A failed update ends quietly: no popup, no retry, memory as it was.
    co_await Send(call);
}

}  // namespace volix
