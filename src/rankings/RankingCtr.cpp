/*
 * Drives the leaderboard popup: finds its widgets, requests a ranking and fills a fixed pool of
 * rows from the reply. OnCreate builds the rows once and wires the buttons; Init opens the popup
 * with type 1, while later tab and continent clicks go through Load. Both paths take a new
 * requestSerial_ and end in LoadUserRanking, whose coroutine stores the reply in the member lists
 * and then calls back. The callback redraws through UpdateRankingPanel only if its serial is still
 * current. Loading and drawing share those lists, continent_id and pendingType_, so these must be
 * set before the redraw.
 */
#include "rankings/RankingCtr.h"

#include <algorithm>
#include <set>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "rankings/CountryRankingItemCtr.h"
#include "rankings/RankingItemCtr.h"
#include "rankings/RankingRules.h"
#include "rankings/RankingTopCtr.h"
#include "rankings/RankingsLinks.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"
#include "ui/Tweens.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

namespace {

using ui::WidgetSteps::SetActive;

void Post(EVENT_TYPE type, engine::Component* sender) {
    EventManager::Ins().PostNotification(type, sender);
}

void ClearChildren(GameObject* parent) {
    if (parent == nullptr) return;
    // Walking from the last index down keeps the remaining indexes valid, whether or not Destroy
    // takes the child out of its parent at once. Hiding the child first covers the case where it
    // lingers.
    for (std::size_t i = parent->ChildCount(); i-- > 0;) {
        GameObject* child = parent->Child(i);
        child->SetActive(false);
        engine::Destroy(child);
    }
}

// The tables of a LoadUserRanking reply, read whole before any is applied.
struct BoardReply {
    std::vector<b_player_ranking> top3, last3, nearby;
    std::vector<b_player_ranking_country> country;
    int totalStar = 0, totalClear = 0;
};

// Returns nothing on success and the error otherwise. The target is assigned only once the whole
// table has been read, so a failed table leaves it as it was.
template <class Row>
std::optional<RowError> ReadTable(const nlohmann::json& reply, const char* table, std::vector<Row>& into) {
    const auto found = reply.find(table);
    if (found == reply.end()) return RowError{table, -1, {}, "missing table"};
    auto rows = RowsFromJsonArray<Row>(*found, table);
    if (!rows) return rows.error();
    into = std::move(rows).value();
    return std::nullopt;
}

// Same contract as ReadTable: an empty result means success, and the target keeps its value when
// the total can't be read.
std::optional<RowError> ReadTotal(const nlohmann::json& reply, const char* table, int& into) {
    const auto code = ReplyCode(reply, "total_count", table);
    if (!code) return RowError{table, 0, "total_count", "no whole-number total"};
    into = *code;
    return std::nullopt;
}

}  // namespace

// Yields 0 when no player data is loaded, and that 0 is then sent as the uid of the request.
int RankingCtr::PlayerUid() const {
    const auto& player = GameDataManager::Ins().PlayerInfo;
    return player ? player->_player_uid() : 0;
}

// Runs before any request can be drawn: the row pools made here are what UpdateRankingPanel fills,
// and it never adds rows itself.
void RankingCtr::OnCreate() {
    GameObject& self = GetGameObject();
    auto at = [&self](const std::string& path) {
        return Handle<GameObject>(ui::Find<GameObject>(&self, path));
    };
    panel = at("Panel");
    flowerEffect = at("Panel/Effect");
    podium = at("Panel/TopRankingCharacter");
    rankingList = at("Panel/RankingList");
    countryList = at("Panel/CountryRankingList");
    countryButtons = at("Panel/CountryButtons");
    listScroll = ui::Find<ui::ScrollView>(&self, "Panel/RankingList/ScrollView");
    countryScroll = ui::Find<ui::ScrollView>(&self, "Panel/CountryRankingList/ScrollView");
    // The order of the names is the order of the podium slots: index 0 takes the first entry of
    // the top-three list. A place missing from the scene leaves its handle empty and is skipped
    // when drawing.
    const char* const places[] = {"1stRankCharacter", "2ndRankCharacter", "3rdRankCharacter"};
    for (std::size_t i = 0; i < 3; ++i)
        if (GameObject* slot =
                ui::Find<GameObject>(&self, std::string("Panel/TopRankingCharacter/") + places[i]))
            rankingTopCtr[i] = &slot->Add<RankingTopCtr>();

    // Every callback wired below captures this handle and tests it first, so a click or reposition
    // after the component is gone does nothing.
    Handle<RankingCtr> me(this);
    ui::Grid* listGrid = ui::Find<ui::Grid>(&self, "Panel/RankingList/ScrollView/Grid");
    if (listGrid != nullptr)
        listGrid->onReposition.Add([me] {
            if (me && me->listScroll) me->listScroll->ResetPosition();
        });
    if (GameObject* close = ui::Find<GameObject>(&self, "Panel/CloseButton"))
        ui::EventListener::Get(*close).onClick = [me](GameObject& b) {
            if (me) me->ClickCloseButton(&b);
        };
    for (const char* tab :
         {"Panel/Buttons/ClearButton", "Panel/Buttons/StarButton", "Panel/Buttons/CountryButton"})
        if (GameObject* b = ui::Find<GameObject>(&self, tab)) {
            ui::EventListener::Get(*b).onClick = [me](GameObject& button) {
                if (me) me->SetToggle(&button);
            };
            // Holds the three tabs and not the continent buttons, so ToggleChange, ButtonOff and
            // ButtonOn leave the continent buttons alone.
            ButtonList.emplace_back(b);
        }
    if (GameObject* strip = ui::Find<GameObject>(&self, "Panel/CountryButtons/ScrollView/Grid"))
        for (std::size_t i = 0; i < strip->ChildCount(); ++i)
            ui::EventListener::Get(*strip->Child(i)).onClick = [me](GameObject& b) {
                if (me) me->ClickCountryButton(&b);
            };

    RankingsLinks& links = RankingsLinks::Get();
    GameObject* listGridObject = ui::Find<GameObject>(&self, "Panel/RankingList/ScrollView/Grid");
    // Removes the children placed in the scene before the pool is built, so the grid holds nothing
    // but rows that rankingItemList knows.
    ClearChildren(listGridObject);
    const auto rowPrefab = links.Template("PF_RankingItem");
    for (int i = 0; i < kListRows && listGridObject != nullptr; ++i) {
        // Without the template a bare child takes its place, so the pool still has its full length
        // and the row indexes keep their meaning.
        GameObject& row = rowPrefab ? ui::Instantiate(*rowPrefab, listGridObject)
                                    : listGridObject->AddChild("PF_RankingItem");
        rankingItemList.emplace_back(&row.Add<RankingItemCtr>());
    }
    GameObject* countryGrid = ui::Find<GameObject>(&self, "Panel/CountryRankingList/ScrollView/Grid");
    ClearChildren(countryGrid);
    // A set, because many stages can share a country: stages with country ids 5, 5 and 8 give a
    // count of 2. Ids of zero or less are left out.
    std::set<int> countries;
    if (const auto& stages = GameDataManager::Ins().RefStageInfoList)
        for (const r_stage_info& s : *stages)
            if (s._country_id() > 0) countries.insert(s._country_id());
    countryCount = static_cast<int>(countries.size());
    const auto countryPrefab = links.Template("PF_CountryRankingItem");
    // One row per distinct country, fixed for the life of the popup. UpdateRankingPanel later
    // matches row index to country id.
    for (int i = 0; i < countryCount && countryGrid != nullptr; ++i) {
        GameObject& row = countryPrefab ? ui::Instantiate(*countryPrefab, countryGrid)
                                        : countryGrid->AddChild("PF_CountryRankingItem");
        countryItemList.emplace_back(&row.Add<CountryRankingItemCtr>());
    }
}

void RankingCtr::OnStart() {
    // Built with the scene, hidden after its first frame.
    Handle<RankingCtr> me(this);
    // The handle is a parameter, not a capture, because a coroutine copies its parameters into its
    // own frame, while captures live in the lambda object, which is gone once OnStart returns.
    auto hide = [](Handle<RankingCtr> self) -> Routine {
        co_await engine::NextFrame();
        // Only a board nobody has opened yet: an opening in its first frames stays shown.
        if (self && self->PendingType() == 0) self->GetGameObject().SetActive(false);
    };
    StartRoutine(hide(me));
}

// Opens the popup with the clears ranking. The panel stays hidden until the reply has been drawn,
// so stale or empty rows aren't seen.
void RankingCtr::Init() {
    SetActive(panel.Get(), false);
    // Must be set before ClickButton starts: it makes that routine skip the click feedback and the
    // request, leaving just the tab visuals. Init sends the request itself because its callback
    // also has to reveal the panel.
    isFirst = true;
    if (GameObject* clear = ui::Find<GameObject>(&GetGameObject(), "Panel/Buttons/ClearButton"))
        StartRoutine(ClickButton(Handle<GameObject>(clear)));
    Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
    // Taking a new number makes the callbacks of all earlier requests stale, and this one compares
    // its captured copy on arrival.
    const unsigned serial = ++requestSerial_;
    pendingType_ = 1;
    Handle<RankingCtr> me(this);
    LoadUserRanking(PlayerUid(), 1, 0, [me, serial](int) {
        // A stale callback leaves the loading notice up on purpose: the newest request is still
        // pending, and its own callback takes the notice down.
        if (!me || serial != me->requestSerial_) return;
        // From here on a click on the clear tab plays its feedback and sends a request like the
        // other tabs.
        me->isFirst = false;
        me->UpdateRankingPanel(1);
        Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, me.Get());
        if (GameObject* p = me->panel.Get()) {
            p->SetActive(true);
            // The panel's own scale is read before the tween changes it and serves as the end
            // value. Width and height grow from 0.7 to it, while z starts at its final value.
            const engine::Vector3 own = p->LocalScale();
            ui::ScaleFromTo(*p, {0.7f, 0.7f, own.z}, own, 0.3f);
        }
    });
}

// Passes a handle because ClickButton suspends during the feedback, and the button could be
// destroyed in that time.
void RankingCtr::SetToggle(GameObject* button) {
    StartRoutine(ClickButton(Handle<GameObject>(button)));
}

// Switches every tab off before setting the chosen one, so at most one is on afterwards. With a
// null toggle all of them end up off.
void RankingCtr::ToggleChange(ui::Toggle* toggle) {
    for (auto& b : ButtonList)
        if (b)
            if (ui::Toggle* t = b->Get<ui::Toggle>()) t->Set(false);
    if (toggle != nullptr) toggle->Set(true);
}

// The common path for requests after the opening one. Type and serial are recorded before sending,
// so the callback can tell whether it is still the latest; WaitTime then blocks the tabs briefly.
void RankingCtr::Load(int type, int continent) {
    Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
    const unsigned serial = ++requestSerial_;
    pendingType_ = type;
    Handle<RankingCtr> me(this);
    LoadUserRanking(PlayerUid(), type, continent, [me, serial, type](int) {
        // A reply of an earlier tab that arrives late is not shown over the latest one.
        if (!me || serial != me->requestSerial_) return;
        me->UpdateRankingPanel(type);
        if (type == 3 && me->countryScroll) me->countryScroll->ResetPosition();
        Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE, me.Get());
    });
    StartRoutine(WaitTime());
}

// Shows the widgets that belong to the clicked tab, then loads its ranking. The branch is picked
// by the object's name, so renaming a tab in the scene breaks it, and an unknown name changes
// nothing.
Routine RankingCtr::ClickButton(Handle<GameObject> button) {
    if (!isFirst) {
        Routine feedback = EffectManager::Ins().ClickButton(button.Get(), true);
        co_await std::move(feedback);
    }
    // Checked after the wait, since the button may have gone while the feedback was playing.
    if (!button) co_return;
    const std::string name = button->Name();
    ui::Toggle* toggle = button->Get<ui::Toggle>();
    // Clears and stars share the podium and the list; they differ in the type requested and in
    // what each row displays.
    if (name == "ClearButton" || name == "StarButton") {
        SetActive(flowerEffect.Get(), true);
        ToggleChange(toggle);
        SetActive(podium.Get(), true);
        SetActive(rankingList.Get(), true);
        SetActive(countryButtons.Get(), false);
        SetActive(countryList.Get(), false);
        // On opening, Init has its own request for type 1, so loading here as well would send a
        // second one.
        if (name == "ClearButton" && isFirst) co_return;
        Load(name == "ClearButton" ? 1 : 2, 0);
    } else if (name == "CountryButton") {
        SetActive(flowerEffect.Get(), false);
        ToggleChange(toggle);
        SetActive(podium.Get(), false);
        SetActive(rankingList.Get(), false);
        SetActive(countryButtons.Get(), false);
        SetActive(countryList.Get(), true);
        // Each visit to the country tab starts from this continent, whatever was picked last time.
        // It is set before Load because the redraw filters by continent_id.
        continent_id = ASIA_CONTINENT_ID;
        Load(3, ASIA_CONTINENT_ID);
    }
}

void RankingCtr::ClickCountryButton(GameObject* button) {
    if (countryScroll) countryScroll->ResetPosition();
    if (button == nullptr) return;
    const std::string name = button->Name();
    const std::pair<const char*, int> kContinents[] = {{"Asia", ASIA_CONTINENT_ID},
                                                       {"America", AMERICA_CONTINENT_ID},
                                                       {"Europe", EUROPE_CONTINENT_ID},
                                                       {"SouthAmerica", SOUTH_AMERICA_CONTINENT_ID},
                                                       {"Oseania", OSEANIA_CONTINENT_ID}};
    // Matches the button's name against the labels. A name not in the table leaves continent_id as
    // it was, and the country ranking is still requested.
    for (const auto& [label, id] : kContinents)
        if (name == label) {
            continent_id = id;
            if (ui::Toggle* t = button->Get<ui::Toggle>()) t->Set(true);
        }
    Load(3, ASIA_CONTINENT_ID);
}

void RankingCtr::ClickCloseButton(GameObject* button) {
    StartRoutine(PlaySFX(Handle<GameObject>(button)));
}

// The order matters: touches are blocked first, then the feedback plays to its end, and only then
// is the close event posted, so no second tap can come in between.
Routine RankingCtr::PlaySFX(Handle<GameObject> button) {
    Post(EVENT_TYPE::PREVENT_TOUCH_ACTIVE, this);
    Routine feedback = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(feedback);
    Post(EVENT_TYPE::CLOSE_RANKING, this);
}

void RankingCtr::LoadUserRanking(int aPlayerUID, int aRankingType, int aContinent_id,
                                 std::function<void(int)> onFinish) {
    StartRoutine(CoLoadUserRanking(aPlayerUID, aRankingType, aContinent_id, std::move(onFinish)));
}

// Sends the request and splits the handling of its reply in two: a reader that fills a temporary
// BoardReply, and a done step that moves the result into the members and calls onFinish.
Routine RankingCtr::CoLoadUserRanking(int aPlayerUID, int aRankingType, int aContinent_id,
                                      std::function<void(int)> onFinish) {
    ServerCall call;
    call.page = "Ranking/LoadUserRanking";
    call.fields = [aPlayerUID, aRankingType, aContinent_id] {
        return platform::FormFields{{"player_uid", std::to_string(aPlayerUID)},
                                    {"ranking_type", std::to_string(aRankingType)},
                                    {"continent_id", std::to_string(aContinent_id)}};
    };
    // Shared because the reader and the done step are separate closures that outlive neither a
    // common scope nor each other's order of destruction; both hold the same buffer.
    auto read = std::make_shared<BoardReply>();
    // Stops at the first error and writes only into the buffer, never into the component. Types 1
    // and 2 need three player tables, type 3 needs the country table, and each type needs both
    // totals.
    call.parts = {{"", [read, aRankingType](const nlohmann::json& reply) -> PartResult {
                       std::optional<RowError> error;
                       if (aRankingType == 3) {
                           error = ReadTable(reply, "b_player_ranking_country", read->country);
                       } else {
                           error = ReadTable(reply, "b_player_ranking_top3", read->top3);
                           if (!error) error = ReadTable(reply, "b_player_ranking_last3", read->last3);
                           if (!error)
                               error = ReadTable(reply, "b_player_ranking_nearby_player_rank", read->nearby);
                       }
                       if (!error) error = ReadTotal(reply, "b_passport_star", read->totalStar);
                       if (!error) error = ReadTotal(reply, "b_passport_character", read->totalClear);
                       if (error) return *error;
                       // Nothing to apply for this part, because the done step below copies the
                       // buffer.
                       return std::function<void()>([] {});
                   }}};
    Handle<RankingCtr> me(this);
    call.done = [me, read, aRankingType, aPlayerUID, onFinish] {
        if (!me) return;
        if (aRankingType == 3) {
            me->countryRankingInfoList = read->country;
        } else {
            me->top3RankingInfoList = read->top3;
            me->last3RankingInfoList = read->last3;
            // Puts the lowest rank number first. Rows with an equal rank keep the order of the
            // reply.
            std::stable_sort(me->last3RankingInfoList.begin(), me->last3RankingInfoList.end(),
                             [](const b_player_ranking& a, const b_player_ranking& b) {
                                 return a._user_rank() < b._user_rank();
                             });
            me->nearbyPlayerRankInfoList = read->nearby;
        }
        me->total_count_star = read->totalStar;
        me->total_count_clear = read->totalClear;
        // Cleared first, so a player absent from the nearby list has no own row and the panel
        // falls back to ShowLocalRow. After a type 3 reply the nearby list is still that of the
        // last type 1 or 2 reply.
        me->userRankingInfo.reset();
        for (const b_player_ranking& row : me->nearbyPlayerRankInfoList)
            if (row._player_uid() == aPlayerUID) me->userRankingInfo = row;
        if (onFinish) onFinish(0);
    };
    // The repeat goes through LoadUserRanking rather than Load, so onFinish keeps its old serial:
    // if another tab was requested meanwhile, the repeated reply doesn't redraw the panel.
    rankings::FrameCall(call, [me, aPlayerUID, aRankingType, aContinent_id, onFinish] {
        if (me) me->LoadUserRanking(aPlayerUID, aRankingType, aContinent_id, onFinish);
    });
    Routine send = GameDataManager::Ins().Send(call);
    co_await std::move(send);
}

// Builds row 0 from the local save when the reply had no row for the player. The rank is not
// filled in here.
void RankingCtr::ShowLocalRow() {
    GameDataManager& data = GameDataManager::Ins();
    b_player_ranking local;
    // Without a main character the row shows character 0.
    if (data.PlayerCharacterInfoList)
        for (const p_character_info& c : *data.PlayerCharacterInfoList)
            if (c._is_select() == 1) {
                local._character_id(c._character_id());
                local._character_level(c._character_level());
                local._character_grade(c._character_grade());
            }
    int cleared = 0;
    // The comparison adds 1 for each stage with a positive clear time: times 0, 42 and 17 give 2.
    if (data.PlayerStageInfoList)
        for (const p_stage_info& s : *data.PlayerStageInfoList) cleared += s._clear_time() > 0;
    local._clear_stage_count(cleared);
    if (data.PlayerInfo) {
        local._nickname(data.PlayerInfo->_nickname());
        local._player_uid(data.PlayerInfo->_player_uid());
    }
    local._last_stage_name("-");
    // The row knows just two layouts, so a pending type other than 2 is drawn as clears.
    if (!rankingItemList.empty() && rankingItemList[0])
        rankingItemList[0]->Init(local, true, pendingType_ == 2 ? 2 : 1);
}

// Redraws from the member lists without a request. It expects them to be filled for this type
// already.
void RankingCtr::UpdateRankingPanel(int aRankingType) {
    // Hides every list row first; RankingItemCtr::Init turns a row on again, so rows without data
    // in this ranking stay hidden.
    ListOff();
    if (aRankingType == 3) {
        std::vector<b_player_ranking_country> taken;
        // Keeps the rows of the chosen continent; rows of other continents in the reply are not
        // drawn.
        for (const b_player_ranking_country& row : countryRankingInfoList)
            if (row._continent_id() == continent_id) taken.push_back(row);
        for (int i = 0; i < countryCount && i < static_cast<int>(countryItemList.size()); ++i) {
            // The position decides the country: row 0 stands for 21001, row 2 for 21003. A country
            // without entries still gets Init, with an empty list, which replaces what the row
            // held before.
            const int country = 21001 + i;
            std::vector<b_player_ranking_country> rows;
            for (const b_player_ranking_country& row : taken)
                if (row._country_id() == country) rows.push_back(row);
            if (countryItemList[static_cast<std::size_t>(i)])
                countryItemList[static_cast<std::size_t>(i)]->Init(rows, country);
        }
        return;
    }
    for (std::size_t i = 0; i < top3RankingInfoList.size() && i < 3; ++i)
        if (rankingTopCtr[i]) rankingTopCtr[i]->UpdateTopRankingInfo(top3RankingInfoList[i], aRankingType);
    // The number of ranked players for this type, needed to turn a low own rank into a percentage.
    const int total = aRankingType == 2 ? total_count_star : total_count_clear;
    const rankings::LeaderboardRows rows = rankings::PickLeaderboardRows(
        userRankingInfo, last3RankingInfoList, nearbyPlayerRankInfoList, total, PlayerUid());
    if (rows.own) {
        if (rankingItemList[0]) {
            rankingItemList[0]->Init(*rows.own, true, aRankingType);
            // Has to follow Init, which writes the plain rank into the same label.
            if (rows.ownRankText) rankingItemList[0]->SetRankText(*rows.ownRankText);
        }
    } else {
        ShowLocalRow();
    }
    // Shifted by one because row 0 is the player's own. Writing the bound as i + 1 avoids
    // subtracting from an unsigned size, which would wrap for an empty pool.
    for (std::size_t i = 0; i < rows.others.size() && i + 1 < rankingItemList.size(); ++i)
        if (rankingItemList[i + 1]) rankingItemList[i + 1]->Init(rows.others[i], false, aRankingType);
    // Laid out after the rows are switched on or off, so the grid works with the final set.
    if (GameObject* grid = ui::Find<GameObject>(&GetGameObject(), "Panel/RankingList/ScrollView/Grid"))
        if (ui::Grid* layout = grid->Get<ui::Grid>()) layout->Reposition();
    if (listScroll) listScroll->ResetPosition();
}

void RankingCtr::ListOff() {
    for (auto& row : rankingItemList)
        if (row) row->GetGameObject().SetActive(false);
}

// Disables the colliders rather than the objects, so the tabs stay visible but take no clicks.
void RankingCtr::ButtonOff() {
    for (auto& b : ButtonList)
        if (b)
            if (ui::BoxCollider* c = b->Get<ui::BoxCollider>()) c->SetEnabled(false);
}

void RankingCtr::ButtonOn() {
    for (auto& b : ButtonList)
        if (b)
            if (ui::BoxCollider* c = b->Get<ui::BoxCollider>()) c->SetEnabled(true);
}

// Keeps the tabs locked for half a second after each Load, which limits how fast requests can be
// sent. It doesn't wait for the reply; a slower one is handled by the serial check.
Routine RankingCtr::WaitTime() {
    ButtonOff();
    co_await engine::Seconds(0.5);
    ButtonOn();
}

}  // namespace volix
