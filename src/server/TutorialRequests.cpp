// A finished tutorial step reported to the server, which answers with the saved progress.

#include "server/GameDataManager.h"
#include "server/RequestFields.h"

namespace volix {

using engine::Routine;

namespace {

constexpr std::string_view kTutorialColumns[] = {"tutorial", "is_first_gacha"};

}  // namespace

Routine GameDataManager::SetTutorial(int aTutorial_id) {
    ServerCall call;
    call.page = "Tutorial/SetTutorial";
    call.fields = [this, aTutorial_id] {
        return UidFields(PlayerInfo, {{"tutorial_id", std::to_string(aTutorial_id)}});
    };
    call.retry = [this, aTutorial_id] { StartRoutine(ReSetTutorial(aTutorial_id)); };
    call.parts = {PlayerColumns(PlayerInfo, kTutorialColumns)};
    co_await Send(call);
}

Routine GameDataManager::ReSetTutorial(int aTutorial_id) {
    return Restart([this, aTutorial_id] { return SetTutorial(aTutorial_id); });
}

}  // namespace volix
