#include "platform/Platform.h"

#include <optional>

#include "platform/Seams.h"

namespace volix::platform {

namespace {

struct Services {
    std::optional<std::filesystem::path> dataFolder;
    std::unique_ptr<WebClient> web;
    std::unique_ptr<GoogleSignIn> google;
    std::unique_ptr<TwitterLogin> twitter;
    std::unique_ptr<PushClient> push;
    std::unique_ptr<LocalNotifications> notifications;
    std::unique_ptr<RewardedAds> ads;
    std::unique_ptr<Analytics> attribution;
    std::unique_ptr<WebView> webViews;
    std::unique_ptr<CommunityWidget> community;
};

Services& Current() {
    static Services services;
    return services;
}

template <class Slot, class Make>
auto& OrMake(Slot& slot, Make make) {
    if (!slot) slot = make();
    return *slot;
}

}  // namespace

std::filesystem::path Platform::DataFolder() {
    Services& s = Current();
    return s.dataFolder ? *s.dataFolder : seam::DataFolder();
}

void Platform::SetDataFolder(std::filesystem::path folder) {
    if (folder.empty())
        Current().dataFolder.reset();
    else
        Current().dataFolder = std::move(folder);
}

WebClient& Platform::Web() {
    return OrMake(Current().web, [] { return std::make_unique<WebClient>(); });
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

void Platform::Install(std::unique_ptr<WebClient> service) {
    Current().web = std::move(service);
}
void Platform::Install(std::unique_ptr<GoogleSignIn> service) {
    Current().google = std::move(service);
}
void Platform::Install(std::unique_ptr<TwitterLogin> service) {
    Current().twitter = std::move(service);
}
void Platform::Install(std::unique_ptr<PushClient> service) {
    Current().push = std::move(service);
}
void Platform::Install(std::unique_ptr<LocalNotifications> service) {
    Current().notifications = std::move(service);
}
void Platform::Install(std::unique_ptr<RewardedAds> service) {
    Current().ads = std::move(service);
}
void Platform::Install(std::unique_ptr<Analytics> service) {
    Current().attribution = std::move(service);
}
void Platform::Install(std::unique_ptr<WebView> service) {
    Current().webViews = std::move(service);
}
void Platform::Install(std::unique_ptr<CommunityWidget> service) {
    Current().community = std::move(service);
}

void Platform::Poll() {
    // Only services in use are polled; one never asked for has nothing to deliver.
    Services& s = Current();
    if (s.web) s.web->Poll();
    if (s.google) s.google->Poll();
    if (s.twitter) s.twitter->Poll();
    if (s.push) s.push->Poll();
    if (s.ads) s.ads->Poll();
    if (s.attribution) s.attribution->Poll();
    if (s.webViews) s.webViews->Poll();
}

void Platform::Reset() {
    Services& s = Current();
    s = Services{};
}

}  // namespace volix::platform
