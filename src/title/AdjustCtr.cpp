#include "title/AdjustCtr.h"

namespace volix {

void AdjustCtr::OnStart() {
    StartService();
}
void AdjustCtr::StartService() {}
void AdjustCtr::TrackStorePurchase(int) {}
void AdjustCtr::TrackPlayItemPurchase(int, int) {}
std::optional<platform::AnalyticsEvent> AdjustCtr::StoreEvent(int, std::string_view) {
    return std::nullopt;
}
std::optional<platform::AnalyticsEvent> AdjustCtr::PlayItemEvent(int) {
    return std::nullopt;
}
void AdjustCtr::AttributionChangedCallback(const platform::AnalyticsAttribution&) {}
void AdjustCtr::EventSuccessCallback(const platform::AnalyticsNotice&) {}
void AdjustCtr::EventFailureCallback(const platform::AnalyticsNotice&) {}
void AdjustCtr::SessionSuccessCallback(const platform::AnalyticsNotice&) {}
void AdjustCtr::SessionFailureCallback(const platform::AnalyticsNotice&) {}
void AdjustCtr::DeferredDeeplinkCallback(const std::optional<std::string>&) {}

}  // namespace volix
