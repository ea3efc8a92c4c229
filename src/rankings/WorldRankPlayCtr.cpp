/*
 * Runs the world ranking window: it loads the week's board, shows the player's own row and
 * line-up, pages the list on scrolling, and starts a ranked play. Init makes the panel transparent
 * and starts LoadRankingData, which waits for the reply and then lets OpenWorldRank fill the
 * widgets and reveal the window. Replies go into members and GameDataManager first, and the
 * drawing reads them from there. Clicks mostly share one handler that chooses by object name.
 * Callbacks that may run later hold a handle to this component and test it first.
 */
#include "rankings/WorldRankPlayCtr.h"

#include <algorithm>

#include "board/TileInfo.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "rankings/RankingRules.h"
#include "rankings/RankingsLinks.h"
#include "rankings/WeeklyRewardCtr.h"
#include "rankings/WorldRankingItemCtr.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

namespace {

using ui::WidgetSteps::SetActive;
using ui::WidgetSteps::SetText;

constexpr const char* kPlayScene = "PlayScene";
constexpr const char* kInner = "PlayInfoPanel/CharacterInfoPanel/InnerPanel/";
// Indexed by the slot number given to DrawSlot: 0 is the main character, 1 and 2 are the subs.
const char* const kSlots[] = {"MainCharacter", "Sub1Character", "Sub2Character"};

void Post(EVENT_TYPE type, engine::Component* sender) {
    EventManager::Ins().PostNotification(type, sender);
}

void SetPanelAlpha(GameObject* go, float alpha) {
    if (go == nullptr) return;
    if (ui::Panel* panel = go->Get<ui::Panel>()) panel->SetAlpha(alpha);
}

void SetWidgetAlpha(GameObject* root, const std::string& path, float alpha) {
    if (ui::Widget* w = ui::Find<ui::Widget>(root, path)) w->SetAlpha(alpha);
}

Routine Nothing() {
    co_return;
}

// Runs its work when it goes out of scope, also when a routine's frame is destroyed mid-way.
struct AtExit {
    // Build it in place and don't copy it: each copy would run the work in its own destructor.
    std::function<void()> run;
    ~AtExit() {
        if (run) run();
    }
};

// The tables of a GetWorldRanking reply, read whole before any of it is applied.
struct WorldRankingReply {
    p_worldrank_info week;
    // Decides which tables the reply must carry: 0 needs the board and the player's own row, 1 the
    // board alone, anything higher neither.
    int rt = 0;
    std::vector<b_player_ranking_worldrank> board;
    // Stays empty unless rt is 0.
    std::optional<b_player_ranking_worldrank> own;
    r_world_rank_info info;
};

constexpr std::string_view kWeekKeys[] = {"player_uid", "playable_count", "max_score", "clear_time"};

// A stage the reference data does not hold cannot be shown or played: the reply is refused.
PartResult ReadWorldRanking(const nlohmann::json& reply, WorldRankingReply& out) {
    // Any failed read returns its error at once. The values land in `out` and not in the screen,
    // so a refused reply leaves the shown data as it was.
    auto week = FirstRowOf<p_worldrank_info>(reply, "p_worldrank_info", kWeekKeys);
    if (!week) return week.error();
    out.week = week.value();
    const auto rt = ReplyCode(reply);
    if (!rt) return RowError{"RT", 0, "rt", "no whole-number result code"};
    out.rt = *rt;
    // The tables are demanded by result code, so a reply with rt 2 and no board is still valid,
    // while the same reply with rt 1 is an error.
    if (out.rt <= 1) {
        const auto table = reply.find("b_player_ranking_worldrank");
        if (table == reply.end()) return RowError{"b_player_ranking_worldrank", -1, {}, "missing table"};
        auto rows = RowsFromJsonArray<b_player_ranking_worldrank>(*table, "b_player_ranking_worldrank");
        if (!rows) return rows.error();
        out.board = std::move(rows).value();
    }
    if (out.rt == 0) {
        auto own = FirstRowOf<b_player_ranking_worldrank>(reply, "player_ranking_worldrank");
        if (!own) return own.error();
        out.own = own.value();
    }
    auto info = FirstRowOf<r_world_rank_info>(reply, "r_world_rank_info");
    if (!info) return info.error();
    out.info = info.value();
    // If the stage table itself is absent, the stage counts as unknown too and the reply is
    // refused.
    const auto& stages = GameDataManager::Ins().RefStageInfoList;
    const bool known = stages && std::any_of(stages->begin(), stages->end(), [&](const r_stage_info& s) {
                           return s._stage_id() == out.info.stage_id;
                       });
    if (!known)
        return RowError{"r_world_rank_info", 0, "stage_id",
                        "stage " + std::to_string(out.info.stage_id) + " is not in the reference data"};
    // Success returns a step that does nothing, because the call's `done` in CoLoadUserRanking
    // copies the values out itself.
    return std::function<void()>([] {});
}

}  // namespace

// --- Creation ---

void WorldRankPlayCtr::OnCreate() {
    GameObject& self = GetGameObject();
    auto at = [&self](const std::string& path) {
        return Handle<GameObject>(ui::Find<GameObject>(&self, path));
    };
    animation = at("AnimationAncor/Animation");
    periodLabel = ui::Find<ui::Label>(&self, "BlackPanel2/TimeSchedule");
    if (GameObject* own = ui::Find<GameObject>(&self, "PlayerRank/PlayerRank")) {
        // The object may already carry the row component, so one is added just when none is found.
        WorldRankingItemCtr* row = own->Get<WorldRankingItemCtr>();
        playerRanking = row != nullptr ? row : &own->Add<WorldRankingItemCtr>();
    }
    readyButton = at("PlayerRank/ReadyButton");
    playableBadge = at("PlayerRank/ReadyButton/PlayableCount");
    readyPlayableLabel = ui::Find<ui::Label>(&self, "PlayerRank/ReadyButton/PlayableCount/Count");
    priceBadge = at("PlayerRank/ReadyButton/NeedGold");
    readyPriceLabel = ui::Find<ui::Label>(&self, "PlayerRank/ReadyButton/NeedGold/Count");
    notOpenLabel = at("PlayerRank/NotOpenLabel");
    scrollViewObject = at("ScrollView");
    scrollView = ui::Find<ui::ScrollView>(&self, "ScrollView");
    gridObject = at("ScrollView/Grid");
    rewardPopup = at("RewardPopUp");
    rewardScroll = at("RewardPopUp/Panel/BG/ScrollView");
    rewardGrid = at("RewardPopUp/Panel/BG/ScrollView/Grid");
    oldRankingPopup = at("OldRankingPopUp");
    infoPopup = at("InfoPopUp");
    playInfoPanel = at("PlayInfoPanel");
    startButton = at("PlayInfoPanel/UpPanel/StartButton");
    startRemain = at("PlayInfoPanel/UpPanel/StartButton/Remain");
    startLack = at("PlayInfoPanel/UpPanel/StartButton/Lack");
    panelPriceLabel = ui::Find<ui::Label>(&self, "PlayInfoPanel/UpPanel/StartButton/Lack/Price");
    panelPlayableLabel = ui::Find<ui::Label>(&self, "PlayInfoPanel/UpPanel/PlayableCount/Count");
    miniMapFrameSprite = ui::Find<ui::Sprite>(&self, "PlayInfoPanel/UpPanel/MapAndStar");
    timeLabel = ui::Find<ui::Label>(&self, "PlayInfoPanel/UpPanel/Time/TimePanel/Label");
    missionLabel = ui::Find<ui::Label>(&self, "PlayInfoPanel/UpPanel/Mission/MissionText");

    Handle<WorldRankPlayCtr> me(this);
    // The handler stays with the buttons, so it holds a handle instead of a bare pointer to this
    // component.
    auto click = [me](GameObject& b) {
        if (me) me->ClickButton(&b);
    };
    // These buttons share one handler, and CoClickButton tells them apart by the last part of the
    // path. Renaming an object therefore breaks both the lookup here and the branch there. The
    // PopCloseButton entries have the same name on purpose of behaviour: they lead to the same
    // close event.
    const char* const buttons[] = {"CloseButton",
                                   "RewardButton",
                                   "OldRankingButton",
                                   "InfoButton",
                                   "PlayerRank/ReadyButton",
                                   "RewardPopUp/Panel/PopCloseButton",
                                   "OldRankingPopUp/Background/PopCloseButton",
                                   "InfoPopUp/InfoPopUp/PopCloseButton",
                                   "PlayInfoPanel/UpPanel/StartButton",
                                   "PlayInfoPanel/UpPanel/PopCloseButton"};
    for (const char* path : buttons)
        if (GameObject* b = ui::Find<GameObject>(&self, path)) ui::EventListener::Get(*b).onClick = click;
    if (GameObject* change = ui::Find<GameObject>(&self, std::string(kInner) + "ChangeButton"))
        ui::EventListener::Get(*change).onClick = [me](GameObject& b) {
            if (me) me->characterChangeButtonClick(&b);
        };
    // The need for another page is tested when a drag ends, not while the list is moving.
    if (scrollView)
        scrollView->onDragFinished.Add([me] {
            if (me) me->ScrollCheck();
        });

    RankingsLinks& links = RankingsLinks::Get();
    // The root and both templates are assigned before the pool is made; keep that order.
    miniMap.root = at("PlayInfoPanel/UpPanel/MapAndStar/Tile");
    miniMap.tileTemplate = links.Template("PF_Tile");
    miniMap.markerTemplate = links.Template("PF_TargetTile");
    miniMap.MakePool(kPoolSize);
}

void WorldRankPlayCtr::OnStart() {
    BuildRewards();
    EventManager::Ins().AddListener(EVENT_TYPE::WORLDRANK_POPUP_CLOSE, volix::OnEvent::Of(*this));
}

void WorldRankPlayCtr::BuildRewards() {
    // Guards against adding the reward rows a second time.
    if (rewardsBuilt_) return;
    const auto& bands = GameDataManager::Ins().RefRankingReward;
    if (!bands || bands->size() < 2) {
        engine::LogWarning("world rank: the weekly reward table needs two bands at least");
        return;
    }
    // Set after the table has passed the check, so a call that came before the data was there can
    // be repeated later.
    rewardsBuilt_ = true;
    GameObject* popup = rewardPopup.Get();
    // The popup is active while its rows are built and gets its earlier state back at the end, so
    // an open popup stays open and a closed one closed.
    const bool wasShown = popup != nullptr && popup->ActiveSelf();
    SetActive(popup, true);
    if (GameObject* top = ui::Find<GameObject>(&GetGameObject(), "RewardPopUp/Panel/Rank1")) {
        WeeklyRewardCtr* ctr = top->Get<WeeklyRewardCtr>();
        if (ctr == nullptr) ctr = &top->Add<WeeklyRewardCtr>();
        topReward = ctr;
        ctr->Init((*bands)[0], 0);
    }
    const auto prefab = RankingsLinks::Get().Template("PF_WeeklyReward");
    for (std::size_t i = 1; i < bands->size() && rewardGrid && prefab; ++i) {
        GameObject& row = ui::Instantiate(*prefab, rewardGrid.Get());
        WeeklyRewardCtr* ctr = row.Get<WeeklyRewardCtr>();
        if (ctr == nullptr) ctr = &row.Add<WeeklyRewardCtr>();
        weeklyRewardList.emplace_back(ctr);
        // A band starts one rank after the end of the band before it: if that one ends at rank 10,
        // this one gets 11 as its first rank. The rows must therefore come in rising rank order.
        ctr->Init((*bands)[i], (*bands)[i - 1]._reward_rank() + 1);
    }
    // The list leaves out the top band, so its front is the second band. With just two bands in
    // the table, front and back are the same row and it gets both calls.
    if (!weeklyRewardList.empty()) {
        if (weeklyRewardList.front()) weeklyRewardList.front()->SecondRank();
        if (weeklyRewardList.back()) weeklyRewardList.back()->LastReward();
    }
    // The layout runs after the last row is added, so that the new rows are placed.
    if (GameObject* grid = rewardGrid.Get())
        if (ui::Grid* layout = grid->Get<ui::Grid>()) layout->Reposition();
    SetActive(popup, wasShown);
}

// --- Opening ---

void WorldRankPlayCtr::Init() {
    // The window is filled while its alpha is 0, and OpenWorldRank sets it back to 1 at the end.
    // After a failed load, the panel stays transparent and `loading_` stays true until a retry
    // succeeds.
    InitButtonSetting();
    SetPanelAlpha(&GetGameObject(), 0);
    SetActive(animation.Get(), false);
    Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
    loading_ = true;
    StartRoutine(LoadRankingData());
}

void WorldRankPlayCtr::InitButtonSetting() {
    GameObject& self = GetGameObject();
    readyButton = ui::Find<GameObject>(&self, "PlayerRank/ReadyButton");
    notOpenLabel = ui::Find<GameObject>(&self, "PlayerRank/NotOpenLabel");
    Handle<WorldRankPlayCtr> me(this);
    // The answer may come after the window is gone, hence the handle. An answer of 1 shows the
    // ready button; any other value shows the not-open label in its place.
    GameDataManager::Ins().WorldRankPlayCheck([me](int rt) {
        if (!me) return;
        SetActive(me->notOpenLabel.Get(), rt != 1);
        SetActive(me->readyButton.Get(), rt == 1);
    });
}

Routine WorldRankPlayCtr::LoadRankingData() {
    // The callback writes to this local by reference, so the load has to be awaited here; started
    // on its own, it could outlive the frame that holds the flag.
    bool replied = false;
    Routine load = CoLoadUserRanking([&replied] { replied = true; });
    co_await std::move(load);
    // A failed load waits in its retry popup, whose Retry loads and fills again.
    if (!replied) co_return;
    Routine fill = OpenWorldRank();
    co_await std::move(fill);
}

void WorldRankPlayCtr::LoadUserRanking(std::function<void()> callback) {
    StartRoutine(CoLoadUserRanking(std::move(callback)));
}

Routine WorldRankPlayCtr::CoLoadUserRanking(std::function<void()> callback) {
    GameDataManager& data = GameDataManager::Ins();
    // Without player data the request is sent with uid 0.
    const int uid = data.PlayerInfo ? data.PlayerInfo->_player_uid() : 0;
    ServerCall call;
    call.page = "WorldRank/GetWorldRanking";
    call.fields = [uid] { return platform::FormFields{{"player_uid", std::to_string(uid)}}; };
    // Shared by the two lambdas below: the part reader fills it and `done` copies from it, so it
    // must not live in this frame alone.
    auto read = std::make_shared<WorldRankingReply>();
    call.parts = {{"", [read](const nlohmann::json& reply) { return ReadWorldRanking(reply, *read); }}};
    Handle<WorldRankPlayCtr> me(this);
    call.done = [me, read, callback] {
        if (!me) return;
        GameDataManager& d = GameDataManager::Ins();
        d.PlayerWorldRank = std::make_shared<p_worldrank_info>(read->week);
        if (read->rt > 1) {
            d.PlayerOldWeeklyRanking = nullptr;
            me->userRankingInfo = nullptr;
        } else {
            me->worldRankingList = read->board;
            // With rt 1 there is a board but no own row, so both places that hold the own row are
            // cleared and an older one can't be shown.
            if (read->rt != 0 || !read->own) {
                d.PlayerOldWeeklyRanking = nullptr;
                me->userRankingInfo = nullptr;
            } else {
                me->userRankingInfo = std::make_shared<b_player_ranking_worldrank>(*read->own);
                // Both pointers share one object, so the percentage written below is seen through
                // either of them.
                d.PlayerOldWeeklyRanking = me->userRankingInfo;
                // A rank beyond 100 is also shown as a percentage, which takes a second request.
                // Rank 100 itself does not ask for it.
                if (read->own->user_rank > 100) {
                    std::shared_ptr<b_player_ranking_worldrank> own = me->userRankingInfo;
                    d.GetPlayerRankPercent(2, [me, own](float percent) {
                        // An answer of -1 carries no percentage. The pointer comparison drops an
                        // answer that belongs to an earlier load, since each load with an own row
                        // makes a new object.
                        if (!me || percent == -1.0f || me->userRankingInfo != own) return;
                        own->user_rank_percent = percent;
                        if (me->playerRanking) me->playerRanking->UserRankPercent(percent);
                    });
                }
            }
        }
        me->worldRankInfo = read->info;
        // Called last, so that whatever the caller does next finds the new week, board and stage
        // in place.
        if (callback) callback();
    };
    // The retry starts LoadRankingData and not just this call, because the routine that would have
    // filled the window has already ended by then.
    rankings::FrameCall(call, [me] {
        if (me) me->StartRoutine(me->LoadRankingData());
    });
    Routine send = data.Send(call);
    co_await std::move(send);
}

Routine WorldRankPlayCtr::OpenWorldRank() {
    GameDataManager& data = GameDataManager::Ins();
    pWorldRankInfo = data.PlayerWorldRank ? *data.PlayerWorldRank : p_worldrank_info{};
    // Emptied before the search, so that the stage of an earlier load can't remain when no row
    // matches.
    lankStageInfo.reset();
    if (data.RefStageInfoList)
        for (const r_stage_info& row : *data.RefStageInfoList)
            if (row._stage_id() == worldRankInfo.stage_id) lankStageInfo = row;

    // The play count switches the start and ready buttons between two looks. With 3 plays left
    // they show the count; with 0 or fewer they show the price of a play.
    const int n = pWorldRankInfo._playable_count();
    const std::string plays = rankings::FreePlaysText(n);
    SetText(readyPlayableLabel.Get(), plays);
    SetText(panelPlayableLabel.Get(), plays);
    SetActive(startRemain.Get(), n >= 1);
    SetActive(playableBadge.Get(), n >= 1);
    SetActive(startLack.Get(), n < 1);
    SetActive(priceBadge.Get(), n < 1);
    if (n < 1) {
        // Stands in for a missing price table, so PaidPlayPrice is still given a list. Without a
        // price both labels show a dash.
        const std::vector<r_world_rank_price> none;
        const auto price =
            rankings::PaidPlayPrice(n, data.RefWorldRankPriceList ? *data.RefWorldRankPriceList : none);
        const std::string text = price ? rankings::GroupedNumber(*price) : std::string("-");
        SetText(panelPriceLabel.Get(), text);
        SetText(readyPriceLabel.Get(), text);
    }
    SetText(periodLabel.Get(), rankings::PeriodText(worldRankInfo.start_date, worldRankInfo.end_date));

    if (playerRanking) {
        std::optional<b_player_ranking_worldrank> own;
        if (userRankingInfo) own = *userRankingInfo;
        // A player without a ranking still goes through Init, with an empty optional, so the row
        // does not keep older content.
        playerRanking->Init(own, true);
        // The percentage may have arrived before the row was set up just now, so it is applied
        // again. A value of 0 is taken as not there yet; the callback of the request then brings
        // it.
        if (userRankingInfo && userRankingInfo->user_rank > 100 && userRankingInfo->user_rank_percent != 0)
            playerRanking->UserRankPercent(userRankingInfo->user_rank_percent);
    }
    RankingRefresh();
    SetMiniMap();
    if (lankStageInfo) SetText(timeLabel.Get(), rankings::TimeLimitText(lankStageInfo->_stage_clear_time()));
    SetCharacterInfo();
    // AddRows left the rows past the end of the board switched off. Here a row is switched on if
    // its name label holds text.
    for (auto& row : rankingItemList)
        if (row)
            if (ui::Label* name = ui::Find<ui::Label>(&row->GetGameObject(), "RightInfo/Name"))
                if (!name->Text().empty()) row->GetGameObject().SetActive(true);
    Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
    // The panel is revealed after all the filling above, so half-filled content is not seen.
    SetPanelAlpha(&GetGameObject(), 1);
    SetActive(scrollViewObject.Get(), true);
    SetActive(animation.Get(), true);
    loading_ = false;
    co_await engine::NextFrame();
}

// --- The list ---

void WorldRankPlayCtr::AddRows(int from) {
    // Adds ten row objects whatever the board holds. From row 20 with 23 entries, three are filled
    // and seven are switched off. ScrollCheck later reads whether the last one is active.
    const auto prefab = RankingsLinks::Get().Template("PF_WorldRankingItem");
    GameObject* grid = gridObject.Get();
    if (grid == nullptr) return;
    for (int i = 0; i < 10; ++i) {
        GameObject& object = prefab ? ui::Instantiate(*prefab, grid) : grid->AddChild("PF_WorldRankingItem");
        WorldRankingItemCtr& row = object.Add<WorldRankingItemCtr>();
        rankingItemList.emplace_back(&row);
        const std::size_t at = static_cast<std::size_t>(from + i);
        if (at < worldRankingList.size())
            row.Init(worldRankingList[at], false);
        else
            object.SetActive(false);
    }
    // Runs once after the whole page is added, not per row.
    if (ui::Grid* layout = grid->Get<ui::Grid>()) layout->Reposition();
}

void WorldRankPlayCtr::RankingRefresh() {
    // Counts down so that the remaining indexes stay valid even if a child leaves the list as it
    // is destroyed. Switching it off first hides the old row at once.
    if (GameObject* grid = gridObject.Get())
        for (std::size_t i = grid->ChildCount(); i-- > 0;) {
            GameObject* child = grid->Child(i);
            child->SetActive(false);
            engine::Destroy(child);
        }
    // The handles to the destroyed rows have to go before AddRows appends new ones, because
    // ScrollCheck and the paging use the size of this list.
    rankingItemList.clear();
    AddRows(0);
    if (scrollView) scrollView->ResetPosition();
}

void WorldRankPlayCtr::ScrollCheck() {
    // A page already loading blocks another one, so that the same rows are not requested twice.
    if (paging_ || !scrollViewObject || !gridObject) return;
    const ui::Grid* layout = gridObject->Get<ui::Grid>();
    const float h = layout != nullptr ? layout->cellHeight : 0;
    const float y = scrollViewObject->LocalPosition().y;
    // With no rows, or a last row that is gone, the rule below is given rank 0 and a hidden row.
    const WorldRankingItemCtr* last = rankingItemList.empty() ? nullptr : rankingItemList.back().Get();
    const bool shown = last != nullptr && last->GetGameObject().ActiveSelf();
    if (rankings::ShouldLoadPage(y, h, static_cast<int>(rankingItemList.size()), last ? last->m_Ranking : 0,
                                 shown))
        StartRoutine(RankingDownLoad());
}

Routine WorldRankPlayCtr::RankingDownLoad() {
    // Set before the first wait, so that a drag ending during the load finds it. EndPaging clears
    // it again.
    paging_ = true;
    if (ui::ScrollView* view = scrollView.Get()) {
        // The list is halted and locked so that it does not scroll while the page is on its way.
        view->Stop();
        view->SetEnabled(false);
    }
    Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
    // However the routine ends (done, failed, or stopped with the window's close), the list
    // scrolls again and pages again: a load cut off must not leave the next opening stuck.
    Handle<WorldRankPlayCtr> me(this);
    AtExit end{[me] {
        if (me) me->EndPaging();
    }};
    // The next page starts after the row objects made so far, hidden ones included: with 20 of
    // them the server is asked for index 20, and AddRows continues from the same place.
    const int from = static_cast<int>(rankingItemList.size());
    bool replied = false;
    Routine load = CoLoadUserRankingAdd(from, [&replied] { replied = true; });
    co_await std::move(load);
    // Leaving here still runs `end`, which unlocks the list. The retry popup starts a fresh run of
    // this routine.
    if (!replied) co_return;
    AddRows(from);
    // `end` runs after this pause, so paging and scrolling stay locked for another 0.2 seconds
    // once the rows are in.
    co_await engine::Seconds(0.2);
}

void WorldRankPlayCtr::EndPaging() {
    // Cleared ahead of the early return below, so the flag is released on both paths.
    paging_ = false;
    // The screen going away with its scene takes the list with it.
    if (GetGameObject().IsDestroying()) return;
    if (ui::ScrollView* view = scrollView.Get()) {
        view->SetEnabled(true);
        // Drags while the page loaded may have left the list past its end.
        view->RestrictWithinBounds();
    }
    Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
}

void WorldRankPlayCtr::LoadUserRankingAdd(int rankIdx, std::function<void()> callback) {
    StartRoutine(CoLoadUserRankingAdd(rankIdx, std::move(callback)));
}

Routine WorldRankPlayCtr::CoLoadUserRankingAdd(int rankIdx, std::function<void()> callback) {
    ServerCall call;
    call.page = "WorldRank/LoadWorldRanking";
    call.fields = [rankIdx] { return platform::FormFields{{"rank_idx", std::to_string(rankIdx)}}; };
    // Collects the rows first; they join the board in `done`, so a failed reply does not leave
    // half a page behind.
    auto rows = std::make_shared<std::vector<b_player_ranking_worldrank>>();
    call.parts = {TableRows<b_player_ranking_worldrank>(
        "b_player_ranking_worldrank",
        [rows](std::vector<b_player_ranking_worldrank> got) { *rows = std::move(got); })};
    Handle<WorldRankPlayCtr> me(this);
    call.done = [me, rows, callback] {
        if (!me) return;
        // The board has to grow before the callback runs, because RankingDownLoad then calls
        // AddRows, which reads the new entries from it.
        me->worldRankingList.insert(me->worldRankingList.end(), rows->begin(), rows->end());
        if (callback) callback();
    };
    // A retry loads the same page again and ends the paging as a first try would.
    rankings::FrameCall(call, [me] {
        if (me) me->StartRoutine(me->RankingDownLoad());
    });
    Routine send = GameDataManager::Ins().Send(call);
    co_await std::move(send);
}

// --- Minimap and line-up ---

std::string WorldRankPlayCtr::ConvertMissionTypeToText(int type) {
    // The qualifier is needed: without it the name would find this method and call itself without
    // end.
    return volix::ConvertMissionTypeToText(type);
}

void WorldRankPlayCtr::SetMiniMap() {
    // When no stage matched, the minimap and the mission text stay as they are.
    if (!lankStageInfo) return;
    const ui::Atlas* atlas = RankingsLinks::Get().TileAtlas(kStageCountry);
    const MiniMapBuilder::Built built =
        miniMap.Build(*lankStageInfo, atlas != nullptr ? atlas->Name() : std::string(),
                      {"card_map_view2", "card_map_view2_2"});
    miniMapFrame = built.frame;
    if (miniMapFrameSprite) miniMapFrameSprite->SetSpriteName(built.frame);
    SetText(missionLabel.Get(), ConvertMissionTypeToText(built.read.mission));
    // The mission read from the map is written back to the shared stage table. The rows are
    // compared by id because `lankStageInfo` is a copy and not a row of that table.
    if (auto& list = GameDataManager::Ins().RefStageInfoList)
        for (r_stage_info& row : *list)
            if (row._stage_id() == lankStageInfo->_stage_id()) row._mission_type(built.read.mission);
}

void WorldRankPlayCtr::DrawSlot(int slot, const p_character_info* character) {
    GameObject* frame = ui::Find<GameObject>(&GetGameObject(), std::string(kInner) + kSlots[slot]);
    if (frame == nullptr) return;
    ui::Sprite* frameSprite = frame->Get<ui::Sprite>();
    // The filled and the empty look are switched by alpha, and a call sets the widgets for the
    // look it draws, so a slot can go from one to the other on a later refresh.
    if (character == nullptr) {
        SetWidgetAlpha(frame, "Empty", 1);
        SetWidgetAlpha(frame, "Sprite", 0);
        SetWidgetAlpha(frame, "CharacterGrade", 0);
        SetWidgetAlpha(frame, "Sprite/LevelLabel", 0);
        if (frameSprite != nullptr) frameSprite->SetSpriteName("character_frame_slot");
        return;
    }
    // The main slot is skipped because SetCharacterInfo gives it at least a default row, so its
    // empty look is not drawn.
    if (slot > 0) SetWidgetAlpha(frame, "Empty", 0);
    SetWidgetAlpha(frame, "Sprite", 1);
    SetWidgetAlpha(frame, "CharacterGrade", 1);
    SetWidgetAlpha(frame, "Sprite/LevelLabel", 1);
    // The grade names two sprites: grade 4 gives "4" for the grade mark and "character_frame_4"
    // for the frame.
    const std::string grade = std::to_string(character->_character_grade());
    SetText(ui::Find<ui::Label>(frame, "Sprite/LevelLabel"),
            Message::Ins().CHARACTER_LEVEL + std::to_string(character->_character_level()));
    if (ui::Sprite* g = ui::Find<ui::Sprite>(frame, "CharacterGrade")) g->SetSpriteName(grade);
    if (frameSprite != nullptr) frameSprite->SetSpriteName("character_frame_" + grade);
    if (ui::Sprite* picture = ui::Find<ui::Sprite>(frame, "Sprite")) {
        picture->SetAtlas(RankingsLinks::Get().CharacterAtlas(character->_character_id()));
        picture->SetSpriteName(std::to_string(character->_character_id()));
        picture->MakePixelPerfect();
    }
}

void WorldRankPlayCtr::SetCharacterInfo() {
    const auto& list = GameDataManager::Ins().PlayerCharacterInfoList;
    // These point into the shared list and are used within this call. If several characters carry
    // the same flag, the last one in the list is taken.
    const p_character_info *main = nullptr, *sub1 = nullptr, *sub2 = nullptr;
    if (list)
        for (const p_character_info& c : *list) {
            if (c._is_select() == 1) main = &c;
            if (c._is_select_sub1() == 1) sub1 = &c;
            if (c._is_select_sub2() == 1) sub2 = &c;
        }
    // Stored as copies, so they stay valid when the shared list changes. A role without a
    // character gets a default row.
    mainCharacterInfo = main ? *main : p_character_info{};
    sub1CharacterInfo = sub1 ? *sub1 : p_character_info{};
    sub2CharacterInfo = sub2 ? *sub2 : p_character_info{};
    // Without a main character the slot shows character 0.
    const p_character_info none;
    DrawSlot(0, main != nullptr ? main : &none);
    DrawSlot(1, sub1);
    DrawSlot(2, sub2);
}

// --- Clicks ---

void WorldRankPlayCtr::ClickButton(GameObject* button) {
    if (button == nullptr) return;
    // A start already under way takes no second press.
    if (button->Name() == "StartButton" && starting_) return;
    // Taken before the press feedback is awaited, so a quick second tap is turned away above. A
    // path that gives up the start has to clear it again, or the button stays dead.
    if (button->Name() == "StartButton") starting_ = true;
    StartRoutine(CoClickButton(Handle<GameObject>(button)));
}

void WorldRankPlayCtr::PopupOpen(GameObject* popup) {
    if (popup == nullptr) return;
    popup->SetActive(true);
    if (popup->ChildCount() > 0) {
        GameObject* first = popup->Child(0);
        // Read before the tween changes it, because it is the size the popup grows back to. A
        // first child at scale 1 grows from 0.7 to 1 in 0.3 seconds, with its depth unchanged.
        const engine::Vector3 own = first->LocalScale();
        ui::ScaleFromTo(*first, {0.7f, 0.7f, own.z}, own, 0.3f);
    }
    Post(EVENT_TYPE::WORLDRANK_POPUP_OPEN, this);
}

Routine WorldRankPlayCtr::CoClickButton(Handle<GameObject> button) {
    Routine feedback = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(feedback);
    // The button may be destroyed during the feedback. Its name can't be read then, so the start
    // is released in case this was the start button.
    if (!button) {
        starting_ = false;
        co_return;
    }
    const std::string name = button->Name();
    if (name == "InfoButton") {
        PopupOpen(infoPopup.Get());
    } else if (name == "RewardButton") {
        PopupOpen(rewardPopup.Get());
        if (GameObject* scroll = rewardScroll.Get())
            if (ui::ScrollView* view = scroll->Get<ui::ScrollView>()) view->ResetPosition();
    } else if (name == "OldRankingButton") {
        PopupOpen(oldRankingPopup.Get());
    } else if (name == "CloseButton") {
        Post(EVENT_TYPE::WORLDRANK_PLAY_CLOSE, this);
    } else if (name == "PopCloseButton") {
        // Goes out as an event instead of closing a popup directly. OnEvent hears it and closes
        // whichever windows are open, so the handler need not know which popup the button sits in.
        Post(EVENT_TYPE::WORLDRANK_POPUP_CLOSE, this);
    } else if (name == "ReadyButton") {
        ReadyToRankPlay();
    } else if (name == "StartButton") {
        StartButton();
    }
}

void WorldRankPlayCtr::characterChangeButtonClick(GameObject* button) {
    StartRoutine(CoCharacterChange(Handle<GameObject>(button)));
}

Routine WorldRankPlayCtr::CoCharacterChange(Handle<GameObject> button) {
    Routine feedback = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(feedback);
    Post(EVENT_TYPE::OPEN_CHARACTER_INFO_POP, this);
}

void WorldRankPlayCtr::CloseWorldRank(GameObject*) {
    Post(EVENT_TYPE::WORLDRANK_PLAY_CLOSE, this);
}

void WorldRankPlayCtr::ReadyToRankPlay() {
    // The animation is off while the play panel is up; OnEvent turns it on again when the popups
    // close.
    SetActive(animation.Get(), false);
    GameObject* panel = playInfoPanel.Get();
    if (panel == nullptr) return;
    panel->SetActive(true);
    // The first child slides in from above and the second from below. Further children keep their
    // place.
    const engine::Vector3 from[] = {{0, 1100, 0}, {0, -1100, 0}};
    for (std::size_t i = 0; i < 2 && i < panel->ChildCount(); ++i) {
        GameObject* child = panel->Child(i);
        // The resting place is read before the tween moves the child, since it is where the slide
        // ends.
        const engine::Vector3 place = child->LocalPosition();
        ui::MoveFromTo(*child, from[i], place, 0.4f).SetEase(ui::Ease::BackOut);
    }
    Post(EVENT_TYPE::WORLDRANK_POPUP_OPEN, this);
}

void WorldRankPlayCtr::StartButton() {
    // A count of exactly 5 asks the player to confirm the first play. Any other count, such as 4
    // or 0, starts at once.
    if (pWorldRankInfo._playable_count() == 5) {
        Handle<WorldRankPlayCtr> me(this);
        const bool shown = PopUpManager::Instance().PopUp_YesORNo(
            Message::Ins().WORLDRANK_FIRSTPLAY,
            [me](GameObject&) {
                if (me) me->StartWorldRank();
            },
            [me](GameObject&) {
                if (me) me->starting_ = false;
            },
            1);
        // A popup that was not shown brings neither answer, so the start is released here and the
        // button works again.
        if (!shown) starting_ = false;
        return;
    }
    StartWorldRank();
}

void WorldRankPlayCtr::StartWorldRank(GameObject*) {
    // Set here too, for callers that do not come through ClickButton.
    starting_ = true;
    Handle<WorldRankPlayCtr> me(this);
    PlayWorldRank([me](int rt) {
        if (!me) return;
        // On 1 the play is granted. `starting_` stays set on this path, so no second start can be
        // made while the scene change is under way.
        if (rt == 1) {
            me->StartRoutine(me->CoStartWorldRank());
            return;
        }
        me->starting_ = false;
        // On 2 the player lacks gold and is offered the store. The start is already released, so
        // declining needs no handler.
        if (rt == 2) {
            PopUpManager::Instance().PopUp_YesORNo(
                Message::Ins().SHORTAGE_OF_GOLDS_MOVE_STORE,
                [me](GameObject&) {
                    if (me) me->GoldStoreOpen();
                },
                nullptr, 0);
            return;
        }
        // The week closed meanwhile: no play to buy; the screen shows it.
        Post(EVENT_TYPE::WORLDRANK_POPUP_CLOSE, me.Get());
        me->InitButtonSetting();
    });
}

void WorldRankPlayCtr::PlayWorldRank(std::function<void(int)> callback) {
    StartRoutine(CoPlayWorldRank(std::move(callback)));
}

Routine WorldRankPlayCtr::CoPlayWorldRank(std::function<void(int)> callback) {
    GameDataManager& data = GameDataManager::Ins();
    const int uid = data.PlayerInfo ? data.PlayerInfo->_player_uid() : 0;
    ServerCall call;
    call.page = "WorldRank/PlayWorldRank";
    call.fields = [uid] { return platform::FormFields{{"player_uid", std::to_string(uid)}}; };
    // Read by `done` through the shared pointer. The starting value 0 is neither of the two codes
    // StartWorldRank tests for.
    auto rt = std::make_shared<int>(0);
    call.parts = {ResultCode("rt", *rt)};
    // Static, so the array outlives this frame however the part holds on to it.
    static constexpr std::string_view kGold[] = {"gold"};
    call.parts.push_back(PlayerColumns(data.PlayerInfo, kGold));
    Handle<WorldRankPlayCtr> me(this);
    call.done = [me, rt, callback] {
        if (me && callback) callback(*rt);
    };
    // The retry passes the same callback on, so StartWorldRank gets its answer from whichever try
    // succeeds.
    rankings::FrameCall(call, [me, callback] {
        if (me) me->PlayWorldRank(callback);
    });
    Routine send = data.Send(call);
    co_await std::move(send);
    // A failed play waits in its popup; the start stays taken until its retry answers.
}

Routine WorldRankPlayCtr::CoStartWorldRank() {
    GameDataManager& data = GameDataManager::Ins();
    // The stage and tile set are handed over before the scene loads. Without a stage or a receiver
    // this step is left out and the scene still loads.
    if (lankStageInfo && data.G_IntoPlayScene) {
        const ui::Atlas* atlas = RankingsLinks::Get().TileAtlas(kStageCountry);
        data.G_IntoPlayScene->g_IntoPlaySceneSet(atlas != nullptr ? atlas->Name() : std::string(),
                                                 *lankStageInfo);
    }
    // Started as a routine of its own, so the music call runs beside the wait below instead of
    // delaying it.
    StartRoutine(SoundManager::Instance().PlayBGM(kPlayMusic, false));
    Post(EVENT_TYPE::LOADING_ACTIVE, this);
    // Leaves the loading screen up for two seconds before the scene is changed.
    co_await engine::Seconds(2);
    GetEngine().LoadScene(kPlayScene);
}

void WorldRankPlayCtr::GoldStoreOpen(GameObject*) {
    // Hidden at once, without the closing effect OnEvent uses, before the store is asked for.
    SetActive(playInfoPanel.Get(), false);
    Post(EVENT_TYPE::OPEN_GOLD_STORE, this);
}

void WorldRankPlayCtr::OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) {
    if (type != EVENT_TYPE::WORLDRANK_POPUP_CLOSE) return;
    SetActive(animation.Get(), true);
    EffectManager& effects = EffectManager::Ins();
    auto close = [&](GameObject* go) {
        // Windows that are missing or already hidden are left alone, so one event can serve
        // whichever popup is open.
        if (go != nullptr && go->ActiveSelf()) StartRoutine(effects.CloseWindow(go, nullptr));
    };
    close(playInfoPanel.Get());
    // The reward list is put back to its top while the popup is still active, before the closing
    // effect starts.
    if (rewardPopup && rewardPopup->ActiveSelf()) {
        if (GameObject* scroll = rewardScroll.Get())
            if (ui::ScrollView* view = scroll->Get<ui::ScrollView>()) view->ResetPosition();
        close(rewardPopup.Get());
    }
    close(oldRankingPopup.Get());
    close(infoPopup.Get());
}

}  // namespace volix
