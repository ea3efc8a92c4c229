/*
 * Declares one row of the theme list and the list that owns the claim flow. The list hands claims
 * down to its rows through Init and ItemUpdate, while presses come back up as events to OnEvent,
 * so a row needs no pointer to its list.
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

// One theme set: its members, its reward and its button.
class ThemeCollectionItemCtr : public engine::Component {
public:
    void OnCreate() override;
    void Init(const r_collection_reward& set, const std::vector<p_collection_info>& claims);
    void ItemUpdate(const std::vector<p_collection_info>& claims);

    r_collection_reward rewardInfo;
    popup_reward popupReward{0, 0};
    // Both vectors are copies made by ItemUpdate and stay as they were until it is called again.
    std::vector<p_character_info> playerCharacterInfo;
    std::vector<p_collection_info> playerCollectionInfo;
    engine::Handle<engine::GameObject> goRewardGetButton;

private:
    engine::Routine ClickRewardButton(engine::Handle<engine::GameObject> button);
};

// The theme sets of the character tab.
class ThemeCollectionCtr : public engine::Component {
public:
    void OnActivate() override;
    void OnStart() override;
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);
    void RewardFinish();

    std::vector<r_collection_reward> refThemaCollectionRewardList;
    std::vector<p_collection_info> playerCollectionInfo;
    std::vector<engine::Handle<ThemeCollectionItemCtr>> themeItemList;
    // Reward of the claim started last, shown by CoRewardFinish.
    popup_reward popupReward{0, 0};

private:
    engine::Routine StartUp();
    engine::Routine CoRewardFinish();
    void TakeClaims();
    void RefreshRows();
};

}  // namespace volix
