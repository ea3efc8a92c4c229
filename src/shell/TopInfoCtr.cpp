#include "shell/TopInfoCtr.h"

#include "core/PlayerRecord.h"

namespace volix {

CarrierLimits CarrierLimits::Of(const p_info& info) {
    CarrierLimits l;
    l.displayCap = info._max_carrier() + info._max_carrier_from_store();
    l.regenerationTotal = l.displayCap + info._max_carrier_from_character();
    return l;
}
CarrierLabels CarrierLabelsFor(const p_info&) {
    return {};
}
std::string MinutesSeconds(long long) {
    return {};
}
long long CarrierRemainder(double) {
    return 0;
}
void TopInfoCtr::UpdateToInfoctr() {}
void TopInfoCtr::StartCarrierCoroutine() {}
void TopInfoCtr::StopCarrierCoroutine() {}
void TopInfoCtr::CheckGemAdsInfo() {}
void TopInfoCtr::CheckCarrierAdsInfo() {}
void TopInfoCtr::RepositionEventIcon() {}
void TopInfoCtr::EventTableState(engine::GameObject*) {}
void TopInfoCtr::ClickOptionButton(engine::GameObject*) {}
void TopInfoCtr::QuitGame() {}
void TopInfoCtr::ReturnAndResetPlayerData() {}
engine::Routine TopInfoCtr::CountEventTime() {
    co_return;
}
engine::Routine TopInfoCtr::CountAttendanceEventTime() {
    co_return;
}
void TopInfoCtr::OnEvent(EVENT_TYPE, engine::Component*, const EventParams&) {}
bool TopInfoCtr::IsEventTableOpen() const {
    return false;
}
void TopInfoCtr::OnCreate() {}
void TopInfoCtr::OnStart() {}
void TopInfoCtr::OnAppPause(bool) {}
void TopInfoCtr::OnAppQuit() {}

}  // namespace volix
