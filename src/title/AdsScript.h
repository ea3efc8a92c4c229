#pragma once

#include <memory>
#include <string>

#include "core/PlayerRecord.h"
#include "core/RefStoreRows.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"

namespace volix {

// The glue between the game and the rewarded-video service: a watched video grants one free gem
// or one free carrier. Process-wide, on "Singleton_AdsManager".
class AdsScript : public engine::Component {
public:
    static constexpr int kFreeGem = 4110113;
    static constexpr int kFreeCarrier = 4110105;
    static constexpr int kRevival = 1;
    // Seconds until the next free view of a kind may start.
    static constexpr int kViewPauseSeconds = 10;

    static AdsScript& Ins();

    // The offer being shown; fills the reward popup.
    std::shared_ptr<const r_currency> refCurrency;
    bool isAdsBannerSet = false;
    bool isAdsCompleted = false;
    int sceneIndex = 0;

    // Starts the service and loads the first video; only the first call in a process does
    // anything.
    void Init();
    void RewardAdsLoading();
    // Shows the loaded video for a kind (4110113 or 4110105). Nothing while no video is loaded,
    // or when the reference data lacks the kind's currency row.
    void ShowReward(int kind);

    void HandleRewardBasedVideoRewarded();
    void HandleRewardBasedVideoClosed();
    void HandleOnAdFailedToLoad(const std::string& message);

    engine::Routine CoAdFinished();
    // The reward popup's close callbacks; each starts its grant.
    void RefreshGemInfo(engine::GameObject& button);
    void RefreshCarrierInfo(engine::GameObject& button);
    // One gem (carrier) more, one view fewer, the next view 10 s after the server's clock; a
    // save that fails takes the change back out of memory and tells no one.
    engine::Routine ResetGemInfo();
    engine::Routine ResetCarrierInfo();

private:
    // The player-record fields one kind's grant writes.
    struct Grant {
        int (p_info::*getCount)() const;
        void (p_info::*setCount)(int);
        int (p_info::*getViews)() const;
        void (p_info::*setViews)(int);
        const DateTime& (p_info::*getNext)() const;
        void (p_info::*setNext)(const DateTime&);
        const char* countColumn;
        const char* viewsColumn;
        const char* nextColumn;
        bool gem;
    };
    static const Grant kGemGrant;
    static const Grant kCarrierGrant;

    engine::Routine CoGrant(const Grant& grant);
    // Opens the reward popup; while another popup is up, asks again once it has closed.
    engine::Routine CoShowRewardPopup(int kind, std::shared_ptr<const r_currency> currency);
    void StartGrant(int kind);
};

}  // namespace volix
