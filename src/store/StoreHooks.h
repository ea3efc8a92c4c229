#pragma once

#include <functional>

namespace volix {

namespace engine {
class GameObject;
}

// What the store uses of other folders: the advert service, the attribution analytics, the play
// scene's continue offer and the shortage popup of the play-scene modes. The game installs them
// at start (app/StoreWiring.cpp); each may be empty, and the store then logs and goes on.
struct StoreHooks {
    // AdsScript.ShowReward with the advert product.
    std::function<void(int kind)> showRewardAd;
    // The analytics event of a completed purchase.
    std::function<void(int purchaseId)> trackPurchase;
    // ContinueCtr.ShowContinue of the play scene.
    std::function<void()> showContinue;
    // Attaches the shortage popup's controller to its object of a play-scene store; called once
    // per store object.
    std::function<void(engine::GameObject& popup)> attachFailPopup;
    // Shows the attached shortage popup with the gem look.
    std::function<void(engine::GameObject& popup)> showFailPopup;

    static StoreHooks& Installed();
};

}  // namespace volix
