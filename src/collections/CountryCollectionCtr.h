/*
 * Declares a country's milestone row and the list that owns the claim flow for such rows. The list
 * fills a row through Init and later ItemUpdate, while a row answers only by posting an event with
 * itself as sender. The list then reads countryInfo and popupReward straight from that row, so
 * both must be current when the event goes out.
 */
#pragma once

#include <array>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefCollectionRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace volix {

// One country: its flag, name and three star milestones.
class CountryCollectionItemCtr : public engine::Component {
public:
    // Compared with the first theme character id of a reward row to choose the flag and name.
    static constexpr int HONGKONG_THEMA_CHARACTER_ID = 2001100;
    static constexpr int KOREA_THEMA_CHARACTER_ID = 2002100;
    static constexpr int JAPAN_THEMA_CHARACTER_ID = 2003100;
    static constexpr int CHINA_THEMA_CHARACTER_ID = 2004100;
    static constexpr const char* FLAG_HONGKONG = "hongkong_mini";
    static constexpr const char* FLAG_KOREA = "korea_mini";
    static constexpr const char* FLAG_JAPAN = "japan_mini";
    static constexpr const char* FLAG_CHINA = "china_mini";

    void OnCreate() override;
    void Init(const r_collection_reward& country);
    void ItemUpdate(const std::vector<p_collection_info>& claims);
    void ChangeButtonState(int slot);

    r_collection_reward countryInfo;
    popup_reward popupReward{0, 0};
    // This country's claims only, rebuilt by ItemUpdate.
    std::vector<p_collection_info> playerCollectionInfo;
    // Indexed from 0, so entry 0 is milestone 1; an entry is empty when its button was not found.
    std::array<engine::Handle<engine::GameObject>, 3> goRewardButtons;

private:
    engine::Routine ClickGetCollection(int slot, engine::Handle<engine::GameObject> button);
};

// The country star milestones of the stamp tab.
class CountryCollectionCtr : public engine::Component {
public:
    void OnCreate() override;
    void OnActivate() override;
    void OnStart() override;
    void UpdateCountryCollectionPanel();
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);
    // The country claim of one milestone (aStar 100, 200 or 300).
    void CollectionReward(int aCollection_id, int aStar, const popup_reward& aReward,
                          const r_collection_reward& aRefCollection);
    void RewardFinish();
    void RefreshCountryCollection(engine::GameObject* button);

    std::vector<r_collection_reward> refCountryCollectionRewardList;
    // Claims of the country type for the whole list; the rows filter them by collection id.
    std::vector<p_collection_info> playerCollectionInfo;
    // In the order of refCountryCollectionRewardList, but shorter if a row could not be made.
    std::vector<engine::Handle<CountryCollectionItemCtr>> countryItemList;
    // The reward of the latest claim request, kept for the popup at its end.
    popup_reward popupReward{0, 0};

private:
    engine::Routine StartUp();
    engine::Routine CoRewardFinish();
    engine::Routine CoRefreshCountryCollection();
    void TakeClaims();
};

}  // namespace volix
