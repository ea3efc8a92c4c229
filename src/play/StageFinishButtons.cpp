#include "play/StageFinishCtr.h"

namespace volix {

void StageFinishCtr::ReplayerButtonClick(engine::GameObject&) {}
void StageFinishCtr::NextButtonClick(engine::GameObject&) {}
void StageFinishCtr::ExitButtonClick(engine::GameObject&) {}
engine::Routine StageFinishCtr::CoReplayerButtonClick(engine::Handle<engine::GameObject>) {
    co_return;
}
engine::Routine StageFinishCtr::CoNextButtonClick(engine::Handle<engine::GameObject>) {
    co_return;
}
engine::Routine StageFinishCtr::CoExitButtonClick(engine::Handle<engine::GameObject>) {
    co_return;
}
engine::Routine StageFinishCtr::RequestLoading() {
    co_return;
}
engine::Routine StageFinishCtr::CorequestLoading() {
    co_return;
}

}  // namespace volix
