/*
 * Declares the city row, the landmark popup and the list that joins them. The list owns the choice
 * of country and refills its rows through Init; the popup copies its landmark from the row that
 * posted the event. Rows outlive the city they show, so a city's data should be read from the row
 * at the time of use and not remembered by row.
 */
#pragma once

#include <optional>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefCollectionRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace volix {

// One city: its landmark, its reward and its button.
class LandmarkCollectionItemCtr : public engine::Component {
public:
    // The same four values as HONGKONG_NO to CHINA_NO in LandmarkCollectionCtr.
    static constexpr int COUNTRY_ID_HONGKONG = 21001;
    static constexpr int COUNTRY_ID_KOREA = 21002;
    static constexpr int COUNTRY_ID_JAPAN = 21003;
    static constexpr int COUNTRY_ID_CHINA = 21004;

    void OnCreate() override;
    void Init(int aCountry_id, const r_collection_reward& aCollectionInfo,
              const std::vector<p_collection_info>& aPlayerCollectionInfo);
    void ItemUpdate();
    void ClickLandmarkInfo(engine::GameObject& control);

    // Empty when the city has no landmark entry, so test it before use.
    const std::optional<r_landmark_info>& GetlandmarkInfo() const { return landmarkInfo; }
    int GetIsReward() const { return isReward; }
    int GetIsCityComplete() const { return isCityComplete; }

    r_collection_reward collectionRewardInfo;
    std::optional<r_landmark_info> landmarkInfo;
    // Only the cleared stages of the city on show; its size is the progress toward the reward.
    std::vector<p_stage_info> playerStageInfo;
    std::vector<p_collection_info> playerCollectionInfo;
    popup_reward popupReward{0, 0};
    // Set to 1 when a claimed city is drawn and to 0 when an open one is.
    int isReward = 0;
    // 1 for an open or claimed city, 0 for a locked one or one without a landmark entry.
    int isCityComplete = 0;
    engine::Handle<engine::GameObject> goRewardGetButton;

private:
    engine::Routine ClickRewardButton(engine::Handle<engine::GameObject> button);
    engine::Routine CoClickLandmarkInfo(engine::Handle<engine::GameObject> control);
};

// The landmark info popup.
class LandmarkInfoCtr : public engine::Component {
public:
    // Called once by the list right after the component is added.
    void Init();
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);
    void ShowLandmarkInfo(const r_landmark_info& aTargetRLI, int aIsReward, int aIsCityComplete);

    std::optional<r_landmark_info> refLandmarkInfo;

private:
    engine::Routine ClickCloseButton(engine::Handle<engine::GameObject> button);
};

// The landmark collection of the stamp tab: a country's cities.
class LandmarkCollectionCtr : public engine::Component {
public:
    // These ids are matched against reward rows and, as text, against the names of the country
    // buttons.
    static constexpr int HONGKONG_NO = 21001;
    static constexpr int KOREA_NO = 21002;
    static constexpr int JAPAN_NO = 21003;
    static constexpr int CHINA_NO = 21004;

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnStart() override;
    void CheckLandmarkCollection();
    void UpdateLandmarkCollectionPanel(engine::GameObject* goButton);
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);
    void RewardFinish();
    void RefreshLandmarkCollection(engine::GameObject* goButton);

    engine::Handle<engine::GameObject> goButtonGrid, goLandmarkInfo;
    engine::Handle<LandmarkInfoCtr> landmarkInfoCtr;
    // Made once in OnCreate and reused for each country; entry i shows entry i of
    // refLandmarkCollectionRewardList.
    std::vector<engine::Handle<LandmarkCollectionItemCtr>> landmarkItemList;
    std::vector<r_collection_reward> refLandmarkCollectionRewardList;
    std::vector<p_collection_info> playerCollectionInfo;
    int country_id = HONGKONG_NO;
    // Set together with country_id; the refresh uses it to find the button to select again.
    int now_country_id = HONGKONG_NO;
    // True while a selection comes from code and not from a tap, which silences the press effect.
    bool isFirstTap = true;
    popup_reward popupReward{0, 0};

private:
    engine::Routine StartUp();
    engine::Routine CoRewardFinish();
    engine::Routine CoRefreshLandmarkCollection();
    void TakeClaims();
    engine::GameObject* CountryButton(int countryId) const;
};

}  // namespace volix
