/*
 * Declares the screen that shows one country's cities and the rows it shows them in. CitySelectCtr
 * holds the state of the current country and hands each group of stages to a row from a fixed
 * pool. Widgets are held through handles, which are tested before use. SetUp comes before the
 * first OpenCitySelect, which rebuilds the lists and buttons on each opening and arrow step.
 */
#pragma once

#include <array>
#include <memory>
#include <set>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefCollectionRows.h"
#include "core/RefStageRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/Vector.h"
#include "ui/Tween.h"

namespace volix::ui {
class Label;
class Sprite;
class ScrollView;
}  // namespace volix::ui

namespace volix {

class WorldLinks;
class DisplayCountryCtr;

// One city row of the city list, made from "PF_CityListItem".
class CityListItemCtr : public engine::Component {
public:
    std::shared_ptr<WorldLinks> links;
    engine::Handle<ui::Label> cityNameLabel;
    engine::Handle<ui::Sprite> landmarkSprite;
    engine::Handle<ui::Sprite> stempSprite;
    engine::Handle<ui::Sprite> getSprite;
    // Active while the city is locked.
    engine::Handle<engine::GameObject> goSealeObj;
    engine::Handle<ui::Label> starCountLabel;
    engine::Handle<ui::Sprite> rewardSprite;
    engine::Handle<engine::GameObject> infoButton;
    int rewardID = 0;
    std::vector<r_stage_info> stageList;
    // The player's rows for this city; empty means the city is locked.
    std::vector<p_stage_info> stageInfoList;

    const std::vector<r_stage_info>& GetStageList() const { return stageList; }

    void OnCreate() override;
    void Init(std::vector<r_stage_info> rows);
    void ChangeStage(bool locked);
    engine::Routine ListItemClick();
    engine::Routine ListRewardClick();
};

// The city screen: a country's ten cities, its cleared-city bar with three mailed rewards, the
// arrows through the reached countries.
class CitySelectCtr : public engine::Component {
public:
    // Cleared-city counts that earn the rewards. The position here is also the index into goStar,
    // rewardHalo, rewardSprite and rewardLabel.
    static constexpr std::array<int, 3> kThresholds = {4, 7, 10};
    // Marks star rewards both in the reference rows and in the player's claim rows.
    static constexpr int kStarRewardType = 6;

    std::shared_ptr<WorldLinks> links;
    engine::Handle<engine::GameObject> cityPanel;
    engine::Handle<engine::GameObject> gridRoot;
    // Markers of the reached countries in the order of the map strip; index points into this list.
    std::vector<engine::Handle<DisplayCountryCtr>> countryCtrList;
    int index = 0;
    // The country that claims are checked and paid for.
    int country_id = 0;
    std::array<engine::Handle<engine::GameObject>, 3> goStar;
    std::array<engine::Handle<ui::Sprite>, 3> rewardSprite;
    std::array<engine::Handle<engine::GameObject>, 3> rewardHalo;
    std::array<engine::Handle<ui::Label>, 3> rewardLabel;
    std::vector<engine::Vector3> countryPosList;
    engine::Handle<engine::GameObject> plateTrn;
    engine::Handle<ui::Sprite> playerCharacter;
    // Kept so that the running swing can be stopped before the next opening starts another.
    ui::TweenHandle CharacterTweener;
    engine::Handle<engine::GameObject> leftArrow;
    engine::Handle<engine::GameObject> rightArrow;
    engine::Handle<ui::Label> countryLabel1;
    engine::Handle<ui::Label> countryLabel2;
    engine::Handle<ui::Sprite> countrySprite;
    engine::Handle<ui::Sprite> getStarProgress;
    engine::Handle<ui::Label> getStarCountLabel;
    engine::Handle<ui::ScrollView> scrollView;
    engine::Handle<engine::GameObject> grid;
    engine::Handle<engine::GameObject> goCloseButton;
    std::vector<engine::Handle<CityListItemCtr>> cityItemList;
    // The shown country's stages by ascending stage id, from which UpdateCityItem makes the city
    // groups.
    std::vector<r_stage_info> cityStageInfoList;
    std::vector<p_stage_info> playerCityStageInfoList;
    std::vector<p_collection_info> playerCollectionInfoList;

    void OnCreate() override;
    void OnStart() override;
    // Builds the rows from the templates and registers the events; once, after creation.
    void SetUp(std::shared_ptr<WorldLinks> worldLinks);

    void OpenCitySelect(const std::vector<r_stage_info>& rows);
    void UpdateCityItem();
    engine::Routine ClickRoutine(engine::GameObject* button);
    void StarReward(int threshold);
    engine::Routine CoStarReward(int threshold);
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);
    static const char* GetCountrySpriteNameFromID(int countryId);

    // The country's three city-count rewards in reference order.
    static std::vector<r_collection_reward> StarRewardRows(int countryId);
    bool IsClaimed(int threshold) const;

private:
    void SetButton(int k, bool on);
    std::vector<r_collection_reward> rewardRows_;
    // Thresholds whose save or reload is still running. It holds no country, so a threshold is
    // blocked whichever country is on screen.
    std::set<int> claiming_;
    // Where the city panel comes to rest after sliding in; valid only once restKnown_ is true.
    engine::Vector3 rest_{};
    bool restKnown_ = false;
};

}  // namespace volix
