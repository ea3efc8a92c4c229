// The new-mark flags from the server: a badge confirmed, or the flags asked for.

#include "server/GameDataManager.h"
#include "server/RequestFields.h"

namespace volix {

using engine::Routine;

namespace {

// All five flags are replaced at once, not only the confirmed one.
ReplyPart NewCheckPart(std::shared_ptr<p_newcheck>& target) {
    // Installs a new p_newcheck object rather than changing the old one, so code still holding the
    // old pointer keeps the old flags. target is a reference and must outlive the part; both
    // callers pass the PlayerNewCheck member.
    return FirstRowPart<p_newcheck>(
        "p_newcheck", [&target](p_newcheck row) { target = std::make_shared<p_newcheck>(std::move(row)); });
}

}  // namespace

void GameDataManager::ConfirmNewMark(int aConfirmType, std::function<void()> OnConfirmFinish) {
    StartRoutine(CoConfirmNewMark(aConfirmType, std::move(OnConfirmFinish)));
}

// Sends the confirmed type and takes the flags from the same reply, so PlayerNewCheck needs no
// second request.
Routine GameDataManager::CoConfirmNewMark(int aConfirmType, std::function<void()> OnConfirmFinish) {
    ServerCall call;
    call.page = "Common/ConfirmNewMark";
    call.fields = [this, aConfirmType] {
        return UidFields(PlayerInfo, {{"confirm_type", std::to_string(aConfirmType)}});
    };
    // The type and callback are copied because this routine may have ended when the retry runs.
    call.retry = [this, aConfirmType, OnConfirmFinish] {
        StartRoutine(ReConfirmNewMark(aConfirmType, OnConfirmFinish));
    };
    call.parts = {NewCheckPart(PlayerNewCheck)};
    call.done = [&] {
        if (OnConfirmFinish) OnConfirmFinish();
    };
    co_await Send(call);
}

Routine GameDataManager::ReConfirmNewMark(int aConfirmType, std::function<void()> OnConfirmFinish) {
    return Restart(
        [this, aConfirmType, OnConfirmFinish] { return CoConfirmNewMark(aConfirmType, OnConfirmFinish); });
}

void GameDataManager::NewCheck(int aConfirmType, std::function<void(int)> OnConfirmFinish) {
    StartRoutine(CoNewCheck(aConfirmType, std::move(OnConfirmFinish)));
}

// Shares the form fields and reply part with CoConfirmNewMark but asks another page, so it too
// replaces PlayerNewCheck.
Routine GameDataManager::CoNewCheck(int aConfirmType, std::function<void(int)> OnConfirmFinish) {
    ServerCall call;
    call.page = "Common/GetNewMark";
    call.fields = [this, aConfirmType] {
        return UidFields(PlayerInfo, {{"confirm_type", std::to_string(aConfirmType)}});
    };
    call.retry = [this, aConfirmType, OnConfirmFinish] {
        StartRoutine(ReNewCheck(aConfirmType, OnConfirmFinish));
    };
    call.parts = {NewCheckPart(PlayerNewCheck)};
    call.done = [&] {
        // The callback's argument is a constant 0 and carries nothing from the reply; a caller
        // reads the flags from PlayerNewCheck.
        if (OnConfirmFinish) OnConfirmFinish(0);
    };
    co_await Send(call);
}

Routine GameDataManager::ReNewCheck(int aConfirmType, std::function<void(int)> OnConfirmFinish) {
    return Restart(
        [this, aConfirmType, OnConfirmFinish] { return CoNewCheck(aConfirmType, OnConfirmFinish); });
}

}  // namespace volix
