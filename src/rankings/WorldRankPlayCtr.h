#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "board/MiniMap.h"
#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefStageRows.h"
#include "core/ServerRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Label;
class Sprite;
class Grid;
class ScrollView;
}  // namespace volix::ui

namespace volix {

class WorldRankingItemCtr;
class WeeklyRewardCtr;

// The weekly world-rank screen: the week's period, free plays and price, the board and the
// player's row, the weekly rewards, and the ready panel that starts a ranked play.
class WorldRankPlayCtr : public engine::Component {
public:
    static constexpr int kStageCountry = 21003;
    static constexpr int kPlayMusic = 8100002;
    static constexpr int kPoolSize = 20;

    std::vector<b_player_ranking_worldrank> worldRankingList;
    std::shared_ptr<b_player_ranking_worldrank> userRankingInfo;
    r_world_rank_info worldRankInfo;
    p_worldrank_info pWorldRankInfo;
    std::optional<r_stage_info> lankStageInfo;
    std::vector<engine::Handle<WeeklyRewardCtr>> weeklyRewardList;
    engine::Handle<WeeklyRewardCtr> topReward;
    std::vector<engine::Handle<WorldRankingItemCtr>> rankingItemList;
    engine::Handle<WorldRankingItemCtr> playerRanking;
    p_character_info mainCharacterInfo, sub1CharacterInfo, sub2CharacterInfo;
    MiniMapBuilder miniMap;
    // The frame sprite the last minimap build chose.
    std::string miniMapFrame;

    void OnCreate() override;
    void OnStart() override;

    void Init();
    void SetCharacterInfo();
    void InitButtonSetting();
    void CloseWorldRank(engine::GameObject* button);
    void ClickButton(engine::GameObject* button);
    void characterChangeButtonClick(engine::GameObject* button);
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);
    void StartWorldRank(engine::GameObject* button = nullptr);
    void GoldStoreOpen(engine::GameObject* button = nullptr);
    static std::string ConvertMissionTypeToText(int type);

    // The requests; each starter runs its routine on this component.
    void LoadUserRanking(std::function<void()> callback = {});
    engine::Routine CoLoadUserRanking(std::function<void()> callback = {});
    void LoadUserRankingAdd(int rankIdx, std::function<void()> callback);
    engine::Routine CoLoadUserRankingAdd(int rankIdx, std::function<void()> callback);
    void PlayWorldRank(std::function<void(int)> callback);
    engine::Routine CoPlayWorldRank(std::function<void(int)> callback);

    // The list.
    void RankingRefresh();
    void ScrollCheck();
    engine::Routine RankingDownLoad();

    // True from a start press until the play is refused (a tap meanwhile buys nothing more).
    bool IsStarting() const { return starting_; }
    // True from Init until the screen has filled.
    bool IsLoading() const { return loading_; }

private:
    engine::Routine LoadRankingData();
    engine::Routine OpenWorldRank();
    engine::Routine CoClickButton(engine::Handle<engine::GameObject> button);
    engine::Routine CoCharacterChange(engine::Handle<engine::GameObject> button);
    engine::Routine CoStartWorldRank();
    void SetMiniMap();
    void ReadyToRankPlay();
    void StartButton();
    void BuildRewards();
    void AddRows(int from);
    // Ends a page load: the list scrolls again and the next page may load.
    void EndPaging();
    void DrawSlot(int slot, const p_character_info* character);
    void PopupOpen(engine::GameObject* popup);

    engine::Handle<engine::GameObject> animation, readyButton, notOpenLabel, playableBadge, priceBadge;
    engine::Handle<ui::Label> periodLabel, readyPlayableLabel, panelPlayableLabel, readyPriceLabel,
        panelPriceLabel;
    engine::Handle<ui::Label> timeLabel, missionLabel;
    engine::Handle<engine::GameObject> scrollViewObject, gridObject, rewardPopup, rewardGrid, rewardScroll;
    engine::Handle<engine::GameObject> oldRankingPopup, infoPopup, playInfoPanel, startButton, startRemain,
        startLack;
    engine::Handle<ui::Sprite> miniMapFrameSprite;
    engine::Handle<ui::ScrollView> scrollView;
    bool starting_ = false;
    bool loading_ = false;
    bool paging_ = false;
    bool rewardsBuilt_ = false;
};

}  // namespace volix
