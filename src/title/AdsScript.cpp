#include "title/AdsScript.h"

#include "engine/Singleton.h"

namespace volix {

struct AdsScript::Grant {};

AdsScript& AdsScript::Ins() {
    return engine::FindOrCreate<AdsScript>("Singleton_AdsManager", true);
}
void AdsScript::Init() {}
void AdsScript::RewardAdsLoading() {}
void AdsScript::ShowReward(int) {}
void AdsScript::HandleRewardBasedVideoRewarded() {}
void AdsScript::HandleRewardBasedVideoClosed() {}
void AdsScript::HandleOnAdFailedToLoad(const std::string&) {}
engine::Routine AdsScript::CoAdFinished() {
    co_return;
}
void AdsScript::RefreshGemInfo(engine::GameObject&) {}
void AdsScript::RefreshCarrierInfo(engine::GameObject&) {}
engine::Routine AdsScript::ResetGemInfo() {
    co_return;
}
engine::Routine AdsScript::ResetCarrierInfo() {
    co_return;
}
engine::Routine AdsScript::CoGrant(const Grant&) {
    co_return;
}
engine::Routine AdsScript::CoShowRewardPopup(int, std::shared_ptr<const r_currency>) {
    co_return;
}
void AdsScript::OnDestroy() {}

}  // namespace volix
