#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "platform/Analytics.h"

namespace volix {

// Starts the attribution-analytics service when its scene starts and writes the service's
// notices to the log. The tracking catalogue is static so that the store and the play-item
// purchase can report without a component.
class AdjustCtr : public engine::Component {
public:
    void OnStart() override;

    // Builds the configuration from the settings and launches the service.
    static void StartService();

    // One confirmed store purchase, keyed by the bought item's currency id; other ids track nothing.
    static void TrackStorePurchase(int currencyId);
    // One confirmed play-item purchase: the item's event once per unit; other items track nothing.
    static void TrackPlayItemPurchase(int itemId, int units);

    // What a store purchase would track on a device of that language (none for an id outside the
    // catalogue); the token empty while the settings lack it.
    static std::optional<platform::AnalyticsEvent> StoreEvent(int currencyId, std::string_view language);
    static std::optional<platform::AnalyticsEvent> PlayItemEvent(int itemId);

    static void AttributionChangedCallback(const platform::AnalyticsAttribution& attribution);
    static void EventSuccessCallback(const platform::AnalyticsNotice& notice);
    static void EventFailureCallback(const platform::AnalyticsNotice& notice);
    static void SessionSuccessCallback(const platform::AnalyticsNotice& notice);
    static void SessionFailureCallback(const platform::AnalyticsNotice& notice);
    static void DeferredDeeplinkCallback(const std::optional<std::string>& deeplink);
};

}  // namespace volix
