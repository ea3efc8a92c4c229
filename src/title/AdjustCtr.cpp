/*
 * Reports purchases to an analytics service and logs what the service answers. Starting the
 * component configures the service with its app token and callbacks. Each purchase id is then
 * looked up in fixed tables, turned into an event with a token from the build settings, and sent;
 * ids outside the tables are passed over silently, while a known id without a token leaves a
 * warning. Priced store items also carry a revenue in won or yen.
 */
#include "title/AdjustCtr.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/Platform.h"

namespace volix {

namespace {

// One priced item with its revenue in both currencies; StoreEvent picks one of them.
struct StorePrice {
    int currencyId;
    double krw;
    double jpy;
};

// The paid store items: their revenue by the device's currency.
constexpr StorePrice kPricedItems[] = {
    {4110114, 1200, 120},   {4110115, 3900, 360},   {4110116, 5900, 600},
    {4110117, 11000, 1190}, {4110130, 37000, 3580}, {4110131, 65000, 6000},
    {4320501, 3900, 360},   {4320502, 2500, 240},   {4320503, 1200, 120},
};
// Items reported by token alone, without revenue; each id is its own key in the settings.
constexpr int kPlayItems[] = {4310101, 4310102, 4310103, 4310104, 4310201, 4310202, 4310203, 4310204};

// The token of one catalogue entry, a build setting; empty while the settings lack it.
std::string Token(const std::string& key) {
    // No running engine means no settings, which gives the same empty token as a missing entry.
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) return {};
    const nlohmann::json& values = engine->GetSettings().Values();
    auto tokens = values.find("analytics_event_tokens");
    // The type is checked before the key lookup, so a malformed settings entry counts as having no
    // tokens.
    if (tokens == values.end() || !tokens->is_object()) return {};
    auto token = tokens->find(key);
    return token != tokens->end() && token->is_string() ? token->get<std::string>() : std::string();
}

// The catalogue key of a store item: its own id, or the group it shares a token with.
std::optional<std::string> StoreKey(int currencyId) {
    for (const StorePrice& item : kPricedItems) {
        if (item.currencyId == currencyId) return std::to_string(currencyId);
    }
    if (currencyId == 4110108 || currencyId == 4110110 || currencyId == 4110112) return "carrier";
    // Both bounds are exclusive: 4110124 to 4110128 share this key, while 4110123 and 4110129 do
    // not.
    if (currencyId > 4110123 && currencyId < 4110129) return "gold";
    if (currencyId == 4320401) return "4320401";
    return std::nullopt;
}

// The one place where events are sent. An event with an empty token is dropped here, so the
// builders need not check for it.
void Track(const platform::AnalyticsEvent& event) {
    if (event.token.empty()) {
        engine::LogWarning("analytics: no event token in the settings; purchase not tracked");
        return;
    }
    platform::Platform::Attribution().Track(event);
}

// Empty without an engine, which StoreEvent treats like any language other than Japanese.
std::string Language() {
    engine::Engine* engine = engine::Engine::Current();
    return engine != nullptr ? engine->GetDevice().SystemLanguage() : std::string();
}

void LogField(const char* label, const std::string& value) {
    if (!value.empty()) engine::LogInfo(std::string(label) + value);
}

void LogNotice(const char* title, const platform::AnalyticsNotice& notice, bool failure) {
    // The event token stays out of the log, like every other id of the service.
    engine::LogInfo(title);
    LogField("Message: ", notice.message);
    LogField("Timestamp: ", notice.timestamp);
    // Logged for failures alone, where it tells whether the service will send the report again.
    if (failure) engine::LogInfo(std::string("WillRetry: ") + (notice.willRetry ? "true" : "false"));
}

}  // namespace

void AdjustCtr::OnStart() {
    StartService();
}

// Does nothing without an engine. The callbacks are part of the configuration, so they have to be
// filled in before Start receives it.
void AdjustCtr::StartService() {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) return;
    platform::AnalyticsConfig config;
    config.appToken = engine->GetSettings().GetString("analytics_app_token");
    config.environment = platform::AnalyticsEnvironment::Production;
    config.logLevel = platform::AnalyticsLogLevel::Info;
    platform::AnalyticsCallbacks& callbacks = config.callbacks;
    callbacks.log = [](const std::string& line) { engine::LogInfo("analytics: " + line); };
    // These handlers are static members, so the service holds no pointer to this component.
    callbacks.eventSucceeded = &EventSuccessCallback;
    callbacks.eventFailed = &EventFailureCallback;
    callbacks.sessionSucceeded = &SessionSuccessCallback;
    callbacks.sessionFailed = &SessionFailureCallback;
    callbacks.deferredDeeplink = &DeferredDeeplinkCallback;
    callbacks.attributionChanged = &AttributionChangedCallback;
    platform::Platform::Attribution().Start(config);
    engine::LogInfo("analytics: started in production");
}

// Builds the event without sending it. For 4110115 the token is the one stored under "4110115",
// with 360 JPY for "Japanese" and 3900 KRW for any other language. For 4110126 the token is the
// one under "gold" and no revenue is set, as the id is not in the price table. An unknown id gives
// nullopt.
std::optional<platform::AnalyticsEvent> AdjustCtr::StoreEvent(int currencyId, std::string_view language) {
    std::optional<std::string> key = StoreKey(currencyId);
    if (!key) return std::nullopt;
    platform::AnalyticsEvent event;
    event.token = Token(*key);
    for (const StorePrice& item : kPricedItems) {
        if (item.currencyId != currencyId) continue;
        const bool japanese = language == "Japanese";
        event.revenue = platform::AnalyticsRevenue{japanese ? item.jpy : item.krw, japanese ? "JPY" : "KRW"};
    }
    return event;
}

// Gives nullopt for an id outside the table; a listed id without a token still gives an event,
// which Track then drops.
std::optional<platform::AnalyticsEvent> AdjustCtr::PlayItemEvent(int itemId) {
    for (int item : kPlayItems) {
        if (item == itemId) return platform::AnalyticsEvent{Token(std::to_string(itemId)), std::nullopt};
    }
    return std::nullopt;
}

void AdjustCtr::TrackStorePurchase(int currencyId) {
    if (std::optional<platform::AnalyticsEvent> event = StoreEvent(currencyId, Language())) Track(*event);
}

void AdjustCtr::TrackPlayItemPurchase(int itemId, int units) {
    std::optional<platform::AnalyticsEvent> event = PlayItemEvent(itemId);
    if (!event) return;
    // One event per unit, as the event carries no quantity: 3 units send three equal events, and 0
    // or fewer send none.
    for (int i = 0; i < units; ++i) Track(*event);
}

// Only logs; fields the service left empty are skipped by LogField.
void AdjustCtr::AttributionChangedCallback(const platform::AnalyticsAttribution& attribution) {
    engine::LogInfo("Attribution changed!");
    LogField("Tracker name: ", attribution.trackerName);
    LogField("Network: ", attribution.network);
    LogField("Campaign: ", attribution.campaign);
    LogField("Adgroup: ", attribution.adgroup);
    LogField("Creative: ", attribution.creative);
    LogField("Click label: ", attribution.clickLabel);
}

void AdjustCtr::EventSuccessCallback(const platform::AnalyticsNotice& notice) {
    LogNotice("Event tracked successfully!", notice, false);
}

void AdjustCtr::EventFailureCallback(const platform::AnalyticsNotice& notice) {
    LogNotice("Event tracking failed!", notice, true);
}

void AdjustCtr::SessionSuccessCallback(const platform::AnalyticsNotice& notice) {
    LogNotice("Session tracked successfully!", notice, false);
}

void AdjustCtr::SessionFailureCallback(const platform::AnalyticsNotice& notice) {
    LogNotice("Session tracking failed!", notice, true);
}

void AdjustCtr::DeferredDeeplinkCallback(const std::optional<std::string>& deeplink) {
    engine::LogInfo("Deferred deeplink reported!");
    // The link is written to the log and not opened; an absent one gets its own text, so it
    // differs from an empty link.
    engine::LogInfo(deeplink ? "Deeplink URL: " + *deeplink : std::string("Deeplink URL is null!"));
}

}  // namespace volix
