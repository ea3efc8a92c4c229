/*
 * Declares a list of level rewards and the row it is made of. The list owns the copies of the
 * player's data and the claim in progress, while each row keeps what it needs to draw, sort and
 * claim for one character. They refer to each other through handles, and rows are filled by Init
 * after the list has added them.
 */
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefCollectionRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace volix {

// Named ahead because the row holds a handle to the list, which is defined after it.
class LevelCollectionCtr;

// One made character: the reward of its next level.
class LevelCollectionItemCtr : public engine::Component {
public:
    // The grade is appended to form the sprite name, so grade 3 gives "level_list_panel_3".
    static constexpr const char* LEVEL_FRAME = "level_list_panel_";

    void OnCreate() override;
    void OnStart() override;
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);
    void Init(const p_character_info& aCharacterInfo, const std::vector<p_collection_info>& aCollectionInfo);
    int ReturnCharacterLevel(int aCharacter_id);
    void ItemUpdate();
    void SetObjNameToCharacterLevel();
    void SetObjNameToCharacterLevelAscend();
    void SetObjNameToCharacterGrade();
    void SetObjNameToCharacterGradeAscend();
    // The two numbers of the row's name, which the list orders by.
    std::pair<int, int> SortPair() const { return sortPair_; }

    p_character_info characterInfo;
    std::vector<p_collection_info> playerCollectionInfo;
    // The next level to claim, worked out from the claims; the level the character has reached is
    // in characterInfo.
    int characterLevel = 1;
    // Empty when no reward fits the character's grade and next level; the list then refuses the
    // click.
    std::optional<r_collection_reward> collectionReward;
    std::vector<r_collection_reward> rcr;
    popup_reward popupReward{0, 0};
    engine::Handle<LevelCollectionCtr> levelCollectionCtr;
    engine::Handle<engine::GameObject> goGetRewardButton;

private:
    engine::Routine ClickRewardButton(engine::Handle<engine::GameObject> button);
    // Takes a LevelOrder as an int and casts it back, so pass only values of that enum.
    void Rename(int order);
    std::pair<int, int> sortPair_{0, 0};
    bool setUp_ = false;
};

// The level rewards of the made characters.
class LevelCollectionCtr : public engine::Component {
public:
    void OnCreate() override;
    void OnActivate() override;
    void OnStart() override;
    void InitLevelCollection();
    void UpdateLevelCollectionPanel();
    void OrderListPopupChange();
    void OrderButtonSFX();
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);
    void CoRefreshLevelCollection();
    void RefreshLevelCollection(engine::GameObject* button);
    void RewardFinish();
    void LevelCollectionRewardButtonOnOff(bool on);
    // Orders the grid's rows by their two numbers (equal pairs keep their order) and lays it out.
    void ArrangeRows();

    // Has no value until StartUp has run, which is how UpdateLevelCollectionPanel knows that it is
    // too early.
    std::optional<std::vector<r_character_norm>> refCharacterNorm;
    std::vector<p_character_info> playerCharacterInfo;
    std::vector<p_collection_info> playerCollectionInfo;
    // Runs parallel to playerCharacterInfo: row i shows character i.
    std::vector<engine::Handle<LevelCollectionItemCtr>> levelItemList;
    std::vector<engine::Handle<engine::GameObject>> getLevelCollectionRewardButtonList;
    // True while the order is set by code and not by the player, which keeps the order sound off.
    bool isFirstOrder = true;
    // True from an accepted click until its claim has finished or failed.
    bool isReceiving = false;
    // The reward of the claim in progress, kept apart from the row because the row moves on to its
    // next level.
    popup_reward popupReward{0, 0};

private:
    engine::Routine StartUp();
    engine::Routine CoRewardFinish();
    void TakeRows();
    LevelCollectionItemCtr* AddRow();
};

}  // namespace volix
