#include "platform/Platform.h"

#include <optional>

#include "engine/Engine.h"

namespace volix::platform {

namespace {

// A service slot remembers whether it holds a stand-in made here or something installed.
template <class T>
struct Slot {
    std::unique_ptr<T> service;
    // Decides whether an engine change empties the slot; only OrMake sets it.
    bool standIn = false;
};

// Lives inside the engine's frame hook, so it expires with the engine.
struct Attachment {
    engine::Engine* engine = nullptr;
    engine::Engine::HookId hook = 0;
};

struct Services {
    std::optional<std::filesystem::path> dataFolder;
    std::unique_ptr<WebClient> web;
    Slot<GoogleSignIn> google;
    Slot<TwitterLogin> twitter;
    Slot<PushClient> push;
    Slot<LocalNotifications> notifications;
    Slot<RewardedAds> ads;
    Slot<Analytics> attribution;
    Slot<WebView> webViews;
    Slot<CommunityWidget> community;
    Slot<Purchases> purchases;
    // Weak because the frame hook's closure holds the owning reference. A strong one here would
    // outlive the engine, and AttachTo would then use a dangling engine pointer.
    std::weak_ptr<Attachment> attached;
};

Services& Current() {
    static Services services;
    return services;
}

template <class T>
void DropStandIn(Slot<T>& slot) {
    if (slot.standIn) slot = {};
}

// Polling follows the running engine. The stand-ins of an earlier engine kept their state in its
// data folder, so the next engine gets its own.
void FollowEngine() {
    if (engine::Engine* e = engine::Engine::Current()) Platform::AttachTo(*e);
}

template <class T, class Make>
T& OrMake(Slot<T>& slot, Make make) {
    FollowEngine();
    if (!slot.service) slot = {make(), true};
    return *slot.service;
}

template <class T>
void Put(Slot<T>& slot, std::unique_ptr<T> service) {
    FollowEngine();
    slot = {std::move(service), false};
}

}  // namespace

void Platform::AttachTo(engine::Engine& e) {
    Services& s = Current();
    std::shared_ptr<Attachment> live = s.attached.lock();
    // Accessors come through here on each call, so the usual case ends early. The lock matters as
    // well as the address: a new engine placed where a dead one was finds the old attachment
    // expired and is not mistaken for it.
    if (live && live->engine == &e) return;
    DropStandIn(s.google);
    DropStandIn(s.twitter);
    DropStandIn(s.push);
    DropStandIn(s.notifications);
    DropStandIn(s.ads);
    DropStandIn(s.attribution);
    DropStandIn(s.webViews);
    DropStandIn(s.community);
    DropStandIn(s.purchases);
    // An engine that still holds the hook is alive (the hook dies with it) and stops polling.
    if (live) live->engine->RemoveFrameHook(live->hook);
    // The closure needs the attachment before the hook has an id, so the id starts at 0 and is
    // filled in once AddFrameHook returns.
    auto attachment = std::make_shared<Attachment>(Attachment{&e, 0});
    s.attached = attachment;
    attachment->hook = e.AddFrameHook([attachment] {
        // After a Reset or a move to another engine this attachment is no longer the registered
        // one, so a hook that still runs does nothing and services are not polled twice a frame.
        if (Current().attached.lock() == attachment) Platform::Poll();
    });
}

std::filesystem::path Platform::DataFolder() {
    Services& s = Current();
    if (s.dataFolder) return *s.dataFolder;
    if (engine::Engine* e = engine::Engine::Current()) return e->GetDevice().DataDir();
    return engine::DefaultDataDir();
}

void Platform::SetDataFolder(std::filesystem::path folder) {
    if (folder.empty())
        Current().dataFolder.reset();
    else
        Current().dataFolder = std::move(folder);
}

WebClient& Platform::Web() {
    FollowEngine();
    Services& s = Current();
    if (!s.web) s.web = std::make_unique<WebClient>();
    return *s.web;
}
GoogleSignIn& Platform::Google() {
    return OrMake(Current().google, [] { return std::make_unique<DesktopGoogleSignIn>(DataFolder()); });
}
TwitterLogin& Platform::Twitter() {
    return OrMake(Current().twitter, [] { return std::make_unique<DesktopTwitterLogin>(DataFolder()); });
}
PushClient& Platform::Push() {
    return OrMake(Current().push, [] { return std::make_unique<DesktopPushClient>(DataFolder()); });
}
LocalNotifications& Platform::Notifications() {
    return OrMake(Current().notifications,
                  [] { return std::make_unique<DesktopLocalNotifications>(DataFolder()); });
}
RewardedAds& Platform::Ads() {
    return OrMake(Current().ads, [] { return std::make_unique<DesktopRewardedAds>(); });
}
Analytics& Platform::Attribution() {
    return OrMake(Current().attribution, [] { return std::make_unique<DesktopAnalytics>(DataFolder()); });
}
WebView& Platform::WebViews() {
    return OrMake(Current().webViews, [] { return std::make_unique<DesktopWebView>(); });
}
CommunityWidget& Platform::Community() {
    return OrMake(Current().community, [] { return std::make_unique<DesktopCommunityWidget>(); });
}

Purchases& Platform::Store() {
    return OrMake(Current().purchases, [] { return std::make_unique<DesktopPurchases>(); });
}

void Platform::Install(std::unique_ptr<WebClient> service) {
    FollowEngine();
    Current().web = std::move(service);
}
void Platform::Install(std::unique_ptr<GoogleSignIn> service) {
    Put(Current().google, std::move(service));
}
void Platform::Install(std::unique_ptr<TwitterLogin> service) {
    Put(Current().twitter, std::move(service));
}
void Platform::Install(std::unique_ptr<PushClient> service) {
    Put(Current().push, std::move(service));
}
void Platform::Install(std::unique_ptr<LocalNotifications> service) {
    Put(Current().notifications, std::move(service));
}
void Platform::Install(std::unique_ptr<RewardedAds> service) {
    Put(Current().ads, std::move(service));
}
void Platform::Install(std::unique_ptr<Analytics> service) {
    Put(Current().attribution, std::move(service));
}
void Platform::Install(std::unique_ptr<WebView> service) {
    Put(Current().webViews, std::move(service));
}
void Platform::Install(std::unique_ptr<CommunityWidget> service) {
    Put(Current().community, std::move(service));
}

void Platform::Install(std::unique_ptr<Purchases> service) {
    Put(Current().purchases, std::move(service));
}

// A callback run from here must not replace the service that is delivering it, since that would
// destroy the queue being drained. LocalNotifications has no Poll, so its slot is not visited.
void Platform::Poll() {
    // Only services in use are polled; one never asked for has nothing to deliver.
    Services& s = Current();
    if (s.web) s.web->Poll();
    if (s.google.service) s.google.service->Poll();
    if (s.twitter.service) s.twitter.service->Poll();
    if (s.push.service) s.push.service->Poll();
    if (s.ads.service) s.ads.service->Poll();
    if (s.attribution.service) s.attribution.service->Poll();
    if (s.webViews.service) s.webViews.service->Poll();
    if (s.purchases.service) s.purchases.service->Poll();
}

void Platform::Reset() {
    // This also forgets the attachment, so the old hook goes idle and the next accessor attaches
    // again if an engine is running. Answers still queued in the dropped services are lost.
    Current() = Services{};
}

}  // namespace volix::platform
