#include "services/PopupAsk.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Routine.h"
#include "services/PopUpManager.h"

namespace volix {

namespace {

engine::Routine AskWhenFree(std::function<bool()> ask) {
    while (true) {
        co_await engine::Until([] { return PopUpManager::Instance().GetPopupObject() == nullptr; });
        if (ask()) co_return;
        // Refused while free: let a frame pass so a popup that cannot be built does not spin.
        co_await engine::NextFrame();
    }
}

}  // namespace

void AskPopupUntilShown(std::function<bool()> ask) {
    if (!ask) return;
    if (ask()) return;
    engine::LogInfo("popup asked again once the open one has closed");
    PopUpManager::Instance().StartRoutine(AskWhenFree(std::move(ask)));
}

}  // namespace volix
