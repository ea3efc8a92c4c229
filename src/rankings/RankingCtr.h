/*
 * Declares the component behind the leaderboard popup and the state its requests and redraws
 * share. A reply replaces the lists, the totals and userRankingInfo, and UpdateRankingPanel then
 * reads them together with continent_id to fill the row handles created in OnCreate. Init must
 * come after OnCreate, since it relies on the widgets found there. The private serial and pending
 * type tie a callback to the request that started it.
 */
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/ServerRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class ScrollView;
class Toggle;
}  // namespace volix::ui

namespace volix {

class RankingItemCtr;
class RankingTopCtr;
class CountryRankingItemCtr;

// The leaderboard popup: stage clears (type 1), stars (2) and countries (3).
class RankingCtr : public engine::Component {
public:
    // These ids are both sent with a request and compared with the continent id of each country
    // row, so they must match the server's.
    static constexpr int ASIA_CONTINENT_ID = 20001;
    static constexpr int AMERICA_CONTINENT_ID = 20002;
    static constexpr int EUROPE_CONTINENT_ID = 20003;
    static constexpr int SOUTH_AMERICA_CONTINENT_ID = 20004;
    static constexpr int OSEANIA_CONTINENT_ID = 20005;
    // The own row plus the six of kLeaderboardOtherRows; change the two together, or picked rows
    // find no widget.
    static constexpr int kListRows = 7;

    // Types 1 and 2 share these lists, each reply overwriting the last. A type 3 reply leaves them
    // untouched.
    std::vector<b_player_ranking> top3RankingInfoList, last3RankingInfoList, nearbyPlayerRankInfoList;
    std::vector<b_player_ranking_country> countryRankingInfoList;
    // The player's row copied out of the nearby list; empty when that list doesn't contain the
    // player.
    std::optional<b_player_ranking> userRankingInfo;
    int total_count_clear = 0;
    int total_count_star = 0;
    std::array<engine::Handle<RankingTopCtr>, 3> rankingTopCtr;
    std::vector<engine::Handle<RankingItemCtr>> rankingItemList;
    std::vector<engine::Handle<CountryRankingItemCtr>> countryItemList;
    // Number of distinct countries among the stages, counted once in OnCreate.
    int countryCount = 0;
    int continent_id = ASIA_CONTINENT_ID;
    // True from Init until its reply arrives.
    bool isFirst = false;
    std::vector<engine::Handle<engine::GameObject>> ButtonList;
    engine::Handle<engine::GameObject> flowerEffect;

    void OnCreate() override;
    void OnStart() override;

    void Init();
    void SetToggle(engine::GameObject* button);
    void ClickCountryButton(engine::GameObject* button);
    void ClickCloseButton(engine::GameObject* button);
    void LoadUserRanking(int aPlayerUID, int aRankingType, int aContinent_id,
                         std::function<void(int)> onFinish);
    engine::Routine CoLoadUserRanking(int aPlayerUID, int aRankingType, int aContinent_id,
                                      std::function<void(int)> onFinish);
    void UpdateRankingPanel(int aRankingType);
    void ToggleChange(ui::Toggle* toggle);
    void ListOff();
    void ButtonOff();
    void ButtonOn();
    engine::Routine WaitTime();

    // The type of the last tab or continent request sent; only its reply is shown.
    int PendingType() const { return pendingType_; }

private:
    engine::Routine ClickButton(engine::Handle<engine::GameObject> button);
    engine::Routine PlaySFX(engine::Handle<engine::GameObject> button);
    void Load(int type, int continent);
    void ShowLocalRow();
    int PlayerUid() const;

    engine::Handle<engine::GameObject> panel, podium, rankingList, countryList, countryButtons;
    engine::Handle<ui::ScrollView> listScroll, countryScroll;
    // Each request gets the next number; a reply applies only while its number is the latest.
    unsigned requestSerial_ = 0;
    // 0 means nothing has been requested yet, which OnStart takes as the sign that it may hide the
    // popup.
    int pendingType_ = 0;
};

}  // namespace volix
