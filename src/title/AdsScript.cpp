/*
 * Runs the free-reward videos: it loads a video, shows it for a gem or a carrier, and books the
 * reward once the video is over. ShowReward records the kind and its currency row; the service's
 * rewarded notice then sets isAdsCompleted, and the closed notice starts CoAdFinished, which reads
 * that flag, opens the reward popup and loads the next video. Closing the popup leads through
 * StartGrant to CoGrant, which changes the player record and saves it. sceneIndex, refCurrency and
 * isAdsCompleted carry the state between these steps.
 */
#include "title/AdsScript.h"

#include <utility>

#include "core/EventManager.h"
#include "core/LocalDatabaseAccess.h"
#include "core/Message.h"
#include "core/SqlText.h"
#include "engine/Log.h"
#include "engine/Singleton.h"
#include "platform/Platform.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "services/PopUpManager.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

// Entries follow the field order of Grant, with the views column before the time column. Each
// getter and setter share one name; the type of the member pointer picks the overload.
const AdsScript::Grant AdsScript::kGemGrant = {
    &p_info::_gem,      &p_info::_gem, &p_info::_ads, &p_info::_ads, &p_info::_ads_time,
    &p_info::_ads_time, "gem",         "ads",         "ads_time",    true};
const AdsScript::Grant AdsScript::kCarrierGrant = {&p_info::_carrier,
                                                   &p_info::_carrier,
                                                   &p_info::_carrier_ads,
                                                   &p_info::_carrier_ads,
                                                   &p_info::_carrier_ads_time,
                                                   &p_info::_carrier_ads_time,
                                                   "carrier",
                                                   "carrier_ads",
                                                   "carrier_ads_time",
                                                   false};

AdsScript& AdsScript::Ins() {
    return engine::FindOrCreate<AdsScript>("Singleton_AdsManager", true);
}

void AdsScript::Init() {
    if (isAdsBannerSet) return;
    // Ids are build settings; they go to the service and nowhere else.
    platform::RewardedAds& ads = platform::Platform::Ads();
    ads.Initialize(GetEngine().GetSettings().GetString("ads_app_id"));
    RewardAdsLoading();
    // The service outlives scenes and components: each notice holds a handle and goes quiet
    // once the component is gone.
    Handle<AdsScript> self = this;
    ads.OnRewarded([self](const platform::AdReward&) {
        if (AdsScript* ads = self.Get()) ads->HandleRewardBasedVideoRewarded();
    });
    ads.OnClosed([self] {
        if (AdsScript* ads = self.Get()) ads->HandleRewardBasedVideoClosed();
    });
    ads.OnFailedToLoad([self](const std::string& message) {
        if (AdsScript* ads = self.Get()) ads->HandleOnAdFailedToLoad(message);
    });
    GetGameObject().KeepAcrossScenes();
    isAdsBannerSet = true;
}

void AdsScript::RewardAdsLoading() {
    const engine::Settings& settings = GetEngine().GetSettings();
    platform::AdRequest request;
    const nlohmann::json& values = settings.Values();
    if (auto devices = values.find("ads_test_devices"); devices != values.end() && devices->is_array()) {
        for (const nlohmann::json& device : *devices) {
            if (device.is_string()) request.testDevices.push_back(device.get<std::string>());
        }
    }
    platform::Platform::Ads().Load(request, settings.GetString("ads_unit_id"));
}

void AdsScript::ShowReward(int kind) {
    platform::RewardedAds& ads = platform::Platform::Ads();
    // Checked before sceneIndex changes, so a request made with no video loaded leaves the kind of
    // an earlier showing untouched.
    if (!ads.IsLoaded()) return;
    sceneIndex = kind;
    // There is no revival by video: the kind is recorded and nothing is shown.
    if (kind != kFreeGem && kind != kFreeCarrier) return;
    refCurrency = nullptr;
    if (const RowList<r_currency>& rows = GameDataManager::Ins().RefCurrency) {
        for (const r_currency& row : *rows) {
            if (row._currency_id() == kind) {
                // The row is copied, so the popup can still read it if the reference data is
                // replaced while the video plays.
                refCurrency = std::make_shared<r_currency>(row);
                break;
            }
        }
    }
    if (!refCurrency) {
        // Without the offer's row there is nothing to show in the reward popup, so no video.
        engine::LogWarning("ads: no currency row " + std::to_string(kind) + "; video not shown");
        return;
    }
    ads.Show();
}

void AdsScript::HandleRewardBasedVideoRewarded() {
    if (sceneIndex == kFreeGem || sceneIndex == kFreeCarrier) isAdsCompleted = true;
}

void AdsScript::HandleRewardBasedVideoClosed() {
    StartRoutine(CoAdFinished());
}

void AdsScript::HandleOnAdFailedToLoad(const std::string& message) {
    engine::LogInfo("AD Load Fail     " + message);
    RewardAdsLoading();
}

Routine AdsScript::CoAdFinished() {
    // isAdsCompleted is read after this pause, so a rewarded notice that comes up to 0.2 s after
    // the closed one still counts.
    co_await engine::Seconds(0.2);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_STORE_POPUP, this);
    if (sceneIndex == kFreeGem || sceneIndex == kFreeCarrier) {
        if (isAdsCompleted) {
            // Cleared before the popup opens, so one watched video gives one reward and the next
            // showing starts from false.
            isAdsCompleted = false;
            EventManager::Ins().PostNotification(EVENT_TYPE::UPDATE_USER_INFO, this);
            // Kind and row are handed over by value: the popup may have to wait, and another
            // ShowReward could change both members meanwhile.
            StartRoutine(CoShowRewardPopup(sceneIndex, refCurrency));
        } else {
            engine::LogInfo("failed(canceled)");
        }
    }
    RewardAdsLoading();
}

Routine AdsScript::CoShowRewardPopup(int kind, std::shared_ptr<const r_currency> currency) {
    if (!currency) co_return;
    Handle<AdsScript> self = this;
    const Message& text = Message::Ins();
    const popup_reward reward(currency->_currency_id(), currency->_amount());
    auto onClose = [self, kind](GameObject& button) {
        AdsScript* ads = self.Get();
        if (ads == nullptr) return;
        if (kind == kFreeGem) {
            ads->RefreshGemInfo(button);
        } else {
            ads->RefreshCarrierInfo(button);
        }
    };
    // A false result has two readings, told apart by whether a popup is up: if one is, the loop
    // waits and asks again; if none is, the grant starts at once. After a true result the grant
    // waits for onClose.
    while (!PopUpManager::Instance().PopUp_RewarConfirm(text.POPUP_TITLE_GET_REWARD, text.BUY_ADS_GEM, reward,
                                                        PopUpManager::POPUP_STATE::NORMAL, onClose)) {
        if (PopUpManager::Instance().GetPopupObject() == nullptr) {
            // Not for want of room (no template): the video was watched, so grant without the popup.
            engine::LogError("ads: reward popup cannot be shown; granting without it");
            StartGrant(kind);
            co_return;
        }
        // Another popup is up: ask again once it has gone.
        co_await engine::Until([] { return PopUpManager::Instance().GetPopupObject() == nullptr; });
    }
}

void AdsScript::StartGrant(int kind) {
    StartRoutine(kind == kFreeGem ? ResetGemInfo() : ResetCarrierInfo());
}

void AdsScript::RefreshGemInfo(GameObject&) {
    StartGrant(kFreeGem);
}

void AdsScript::RefreshCarrierInfo(GameObject&) {
    StartGrant(kFreeCarrier);
}

Routine AdsScript::ResetGemInfo() {
    return CoGrant(kGemGrant);
}

Routine AdsScript::ResetCarrierInfo() {
    return CoGrant(kCarrierGrant);
}

// The grant is kept by reference across the awaits, which works because both Grant constants are
// static; a temporary would be gone after the first suspension.
Routine AdsScript::CoGrant(const Grant& grant) {
    GameDataManager& data = GameDataManager::Ins();
    co_await data.CoGetServerTime();
    // Held by its own pointer, so the record stays alive through the save even if PlayerInfo is
    // replaced.
    std::shared_ptr<p_info> player = data.PlayerInfo;
    if (!player) {
        engine::LogError("ads: no player record; reward not granted");
        co_return;
    }
    const DateTime next = data.serverTime.AddSeconds(kViewPauseSeconds);
    // Read after the server time has arrived, so changes made during that wait are included. With
    // 5 gems, 3 views and a server clock of 12:00:00, the script and the record get 6 gems, 2
    // views and 12:00:10.
    const int count = ((*player).*grant.getCount)() + 1;
    const int views = ((*player).*grant.getViews)() - 1;
    const DateTime before = ((*player).*grant.getNext)();
    const std::string script = std::string("UPDATE p_info SET ") + grant.countColumn + " = " +
                               std::to_string(count) + ", " + grant.nextColumn + " = " +
                               SqlText(next.ToString()) + ", " + grant.viewsColumn + " = " +
                               std::to_string(views) + ";\n";
    ((*player).*grant.setCount)(count);
    ((*player).*grant.setViews)(views);
    ((*player).*grant.setNext)(next);

    auto failed = std::make_shared<bool>(false);
    // Made before it is awaited: temporaries that own something do not belong in a co_await.
    std::string wrapped = Common::EncryptString_AES(script).text;
    engine::Routine save = LocalDatabaseAccess::Ins().ChangeDataPDB(
        std::move(wrapped), nullptr, [failed](const DbResult&) { *failed = true; });
    co_await std::move(save);
    // Count and views are undone by one step and not set back to their old values, because other
    // code may have changed them during the save: 5 gems made 6, plus 3 earned meanwhile, is 9 and
    // goes back to 8. The time has no such step, so its earlier value is restored.
    if (*failed) {
        // The save kept nothing, so memory must not either: take the one view back out.
        ((*player).*grant.setCount)(((*player).*grant.getCount)() - 1);
        ((*player).*grant.setViews)(((*player).*grant.getViews)() + 1);
        ((*player).*grant.setNext)(before);
        engine::LogError(std::string("ads: ") + (grant.gem ? "gem" : "carrier") +
                         " reward not saved; taken back");
        co_return;
    }
    // Posted only after a save that did not fail, so listeners that read the record now see values
    // that will not be taken back.
    EventManager& bus = EventManager::Ins();
    bus.PostNotification(EVENT_TYPE::UPDATE_USER_INFO, this);
    if (grant.gem) {
        bus.PostNotification(EVENT_TYPE::REFRESH_FREE_GEM, this);
        bus.PostNotification(EVENT_TYPE::UPDATE_GEM_INFO, this);
    } else {
        bus.PostNotification(EVENT_TYPE::REFRESH_FREE_CARRIER, this);
        bus.PostNotification(EVENT_TYPE::UPDATE_CARRIER_INFO, this);
    }
}

}  // namespace volix
