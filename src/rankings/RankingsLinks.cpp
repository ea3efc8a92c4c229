/*
 * Holds the one replaceable RankingsLinks object and two helpers the ranking screens share: the
 * retry wiring of a server call and the tap that opens a profile.
 */
#include "rankings/RankingsLinks.h"

#include "server/GameDataManager.h"
#include "services/EffectManager.h"

namespace volix {

namespace {

std::shared_ptr<RankingsLinks>& Slot() {
    // Built on first use, so Get has an object to return before Install has run.
    static std::shared_ptr<RankingsLinks> links = std::make_shared<RankingsLinks>();
    return links;
}

// Restart is given a function that makes a routine, so this wraps the plain callback in one.
engine::Routine Then(std::function<void()> again) {
    if (again) again();
    co_return;
}

}  // namespace

RankingsLinks& RankingsLinks::Get() {
    return *Slot();
}

void RankingsLinks::Install(std::shared_ptr<RankingsLinks> links) {
    // A null argument puts the do-nothing links back, which keeps the slot filled.
    Slot() = links ? std::move(links) : std::make_shared<RankingsLinks>();
}

namespace rankings {

void FrameCall(ServerCall& call, std::function<void()> again) {
    call.gated = false;
    call.retry = [again = std::move(again)] {
        GameDataManager& data = GameDataManager::Ins();
        data.StartRoutine(data.Restart([again] { return Then(again); }));
    };
}

engine::Routine ProfileOpen(engine::GameObject* tapped, engine::Component& row) {
    // Both objects may be destroyed during the wait below, hence handles.
    engine::Handle<engine::GameObject> go(tapped);
    engine::Handle<engine::Component> sender(&row);
    engine::Routine feedback = EffectManager::Ins().ClickButton(go.Get(), false);
    co_await std::move(feedback);
    if (sender) EventManager::Ins().PostNotification(EVENT_TYPE::USER_PROFILE_OPEN, sender.Get());
}

}  // namespace rankings

}  // namespace volix
