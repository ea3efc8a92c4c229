#pragma once

#include <filesystem>
#include <memory>

#include "engine/Engine.h"
#include "platform/Analytics.h"
#include "platform/LocalNotifications.h"
#include "platform/Purchases.h"
#include "platform/Push.h"
#include "platform/RewardedAds.h"
#include "platform/SignIn.h"
#include "platform/WebRequest.h"
#include "platform/WebView.h"

namespace volix::platform {

// Where the game gets the current implementation of each platform service. Until something else
// is installed, a service is its desktop stand-in, made on first use; tests install fakes.
// Install and Reset are not for use from inside a platform callback.
//
// Platform work is handed over in Poll, which runs as a frame hook of the running engine: the
// program attaches it at start, and any use of the registry attaches it to the current engine.
// Moving to another engine drops the stand-ins made for the last one (not what was installed).
class Platform {
public:
    static void AttachTo(engine::Engine& engine);

    static WebClient& Web();
    static GoogleSignIn& Google();
    static TwitterLogin& Twitter();
    static PushClient& Push();
    static LocalNotifications& Notifications();
    static RewardedAds& Ads();
    static Analytics& Attribution();
    static WebView& WebViews();
    static CommunityWidget& Community();
    static Purchases& Store();

    static void Install(std::unique_ptr<WebClient> service);
    static void Install(std::unique_ptr<GoogleSignIn> service);
    static void Install(std::unique_ptr<TwitterLogin> service);
    static void Install(std::unique_ptr<PushClient> service);
    static void Install(std::unique_ptr<LocalNotifications> service);
    static void Install(std::unique_ptr<RewardedAds> service);
    static void Install(std::unique_ptr<Analytics> service);
    static void Install(std::unique_ptr<WebView> service);
    static void Install(std::unique_ptr<CommunityWidget> service);
    static void Install(std::unique_ptr<Purchases> service);

    // Installs and returns the service as its own type, for tests that script it afterwards.
    template <class T>
    static T& Use(std::unique_ptr<T> service) {
        T& ref = *service;
        Install(std::move(service));
        return ref;
    }

    // The folder the desktop stand-ins made from now on keep their state in. Empty (the default):
    // the running engine's data folder.
    static void SetDataFolder(std::filesystem::path folder);
    static std::filesystem::path DataFolder();

    // Once per frame on the main thread: moves web transfers on, then hands every completed
    // platform notice to the game.
    static void Poll();

    // Drops every service and the data-folder setting; stand-ins are made again on next use.
    static void Reset();
};

}  // namespace volix::platform
