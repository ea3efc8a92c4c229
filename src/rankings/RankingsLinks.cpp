#include "rankings/RankingsLinks.h"

#include "server/GameDataManager.h"

namespace volix {

namespace {

std::shared_ptr<RankingsLinks>& Slot() {
    static std::shared_ptr<RankingsLinks> links = std::make_shared<RankingsLinks>();
    return links;
}

engine::Routine Then(std::function<void()> again) {
    if (again) again();
    co_return;
}

}  // namespace

RankingsLinks& RankingsLinks::Get() {
    return *Slot();
}

void RankingsLinks::Install(std::shared_ptr<RankingsLinks> links) {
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

}  // namespace rankings

}  // namespace volix
