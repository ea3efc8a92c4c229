/*
 * Shows the passport panel: stages left before the next country, star and character totals with
 * their ranks, and a shortcut to the target stage. SetUp comes first, as it gives the links and
 * listens for CLOSE_PASSPORT. Init then copies the game data and starts Opening, which slides the
 * panel in, waits for the ranking request and only afterwards calls FillLines. Two flags follow
 * this path: open_ separates the close of an open passport from posts that reach a closed one, and
 * filling_ covers the time until the lines are written.
 */
#include "world/PassportCtr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Message.h"
#include "core/PopupTexts.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"
#include "world/WorldLinks.h"
#include "world/WorldProgress.h"
#include "world/WorldUi.h"

namespace volix {

using engine::GameObject;

// Rounding to whole hundredths comes before the split, so a carry reaches the integer part. Rank 2
// of 3 is 66.666, which becomes 6667 and then "(66.67%)"; 99.996 becomes 10000 and then
// "(100.00%)". A total of zero is not divided by: the rank alone is taken times 100, so rank 1
// gives "(100.00%)".
std::string PassportCtr::PercentText(const b_passport_ranking& row) {
    const double p = row.total_count > 0 ? static_cast<double>(row.user_rank) / row.total_count * 100.0
                                         : static_cast<double>(row.user_rank) * 100.0;
    const double cents = std::round(p * 100.0);
    const long long whole = static_cast<long long>(cents) / 100;
    char decimals[8];
    // The zero padding keeps small remainders right: 1205 hundredths must read 12.05, not 12.5.
    std::snprintf(decimals, sizeof decimals, "%02lld",
                  static_cast<long long>(std::llabs(static_cast<long long>(cents)) % 100));
    return "(" + FormatThousands(whole) + "." + decimals + "%)";
}

void PassportCtr::OnCreate() {
    GameObject& self = GetGameObject();
    goPassport = &self;
    goCloseButton = ui::Find<GameObject>(&self, "CloseButton");
    // The three lines are found by their position in the grid, so their order in the layout
    // matters: stage, star, character. With fewer than three children none of the handles is set.
    if (GameObject* list = ui::Find<GameObject>(&self, "Panel/List/ListBG/ScrollView/Grid");
        list && list->ChildCount() >= 3) {
        goNextStage = list->Child(0);
        goGetStar = list->Child(1);
        goGetCharacter = list->Child(2);
    }
    goNextStageButton = goNextStage;
    nextStageLabel = ui::Find<ui::Label>(goNextStage.Get(), "Contents/Ongoing/Count");
    countryNameLabel = ui::Find<ui::Label>(goNextStage.Get(), "Ranking/CountryName");
    getStarLabel = ui::Find<ui::Label>(goGetStar.Get(), "Contents/Ongoing/Count");
    starRankLabel = ui::Find<ui::Label>(goGetStar.Get(), "Ranking/Rank");
    starPerLabel = ui::Find<ui::Label>(goGetStar.Get(), "Ranking/Percentage");
    getCharacterLabel = ui::Find<ui::Label>(goGetCharacter.Get(), "Contents/Ongoing/Count");
    characterRankLabel = ui::Find<ui::Label>(goGetCharacter.Get(), "Ranking/Rank");
    characterPerLabel = ui::Find<ui::Label>(goGetCharacter.Get(), "Ranking/Percentage");
    toggle = ui::Find<ui::Toggle>(&self, "ShowCheck/Toggle");
    blackBG = ui::Find<GameObject>(&self, "BlackBG");
    engine::Handle<PassportCtr> me(this);
    world_ui::BindTap(goCloseButton.Get(), [me](GameObject& button) {
        if (me) me->StartRoutine(me->ClickCloseButton(&button));
    });
    if (ui::Toggle* box = toggle.Get())
        ui::EventListener::Get(box->GetGameObject()).onClick = [me](GameObject& object) {
            if (me) me->OnChangeToggle(&object);
        };
    // The line takes no taps until FillLines has found a next country to go to.
    world_ui::SetCollider(goNextStageButton.Get(), false);
}

void PassportCtr::SetUp(std::shared_ptr<WorldLinks> worldLinks) {
    links = std::move(worldLinks);
    EventManager::Ins().AddListener(EVENT_TYPE::CLOSE_PASSPORT, OnEvent::Of(*this));
}

void PassportCtr::OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) {
    if (type != EVENT_TYPE::CLOSE_PASSPORT) return;
    // This stands before the open_ test, so every CLOSE_PASSPORT drops the target stage, even one
    // that arrives after ClickNextStage has cleared open_.
    world_ui::LinksOr(links).SetTargetStage(nullptr);
    if (!open_) return;
    open_ = false;
    // The back key's close: the panel goes away with it (and so leaves the stack).
    if (goPassport) goPassport->SetActive(false);
}

// Works on copies, so FillLines can sort its rows without touching the shared lists; a list that
// is not loaded becomes an empty one. Characters at level 0 are left out, which makes the size of
// playerCharacterInfo the number shown on the character line.
void PassportCtr::Init() {
    GameDataManager& data = GameDataManager::Ins();
    playerCharacterInfo.clear();
    if (data.PlayerCharacterInfoList)
        for (const p_character_info& row : *data.PlayerCharacterInfoList)
            if (row._character_level() > 0) playerCharacterInfo.push_back(row);
    playerStageInfo = data.PlayerStageInfoList ? *data.PlayerStageInfoList : std::vector<p_stage_info>{};
    refStageInfo = data.RefStageInfoList ? *data.RefStageInfoList : std::vector<r_stage_info>{};
    refLandmarkInfo = data.RefLandmarkInfo ? *data.RefLandmarkInfo : std::vector<r_landmark_info>{};
    world_ui::SetActive(blackBG.Get(), false);
    // The box follows the stored preference; with nothing stored, the default 0 leaves it
    // unticked.
    if (ui::Toggle* box = toggle.Get())
        box->Set(GetEngine().GetPreferences().GetInt(kHidePassport, 0) == 1, false);
    world_ui::SetPanelAlpha(&GetGameObject(), 1);
    GetGameObject().SetActive(true);
    // Both flags are set before the routine starts, so IsFilling is already true for a caller that
    // asks right after Init.
    open_ = true;
    filling_ = true;
    StartRoutine(Opening());
}

// The backdrop starts to fade in about 0.1 seconds after the first frame, while the 0.3 second
// slide is still under way. A failed ranking request only returns early from CoLoadUserRanking, so
// the lines are filled and filling_ is cleared in that case too.
engine::Routine PassportCtr::Opening() {
    ui::MoveTo(GetGameObject(), {0, 0, 0}, 0.3f);
    co_await engine::NextFrame();
    co_await engine::Seconds(0.1);
    if (GameObject* backdrop = blackBG.Get()) {
        backdrop->SetActive(true);
        ui::AlphaFromTo(*backdrop, 0, 1, 0.3f);
    }
    const int uid = GameDataManager::Ins().PlayerInfo ? GameDataManager::Ins().PlayerInfo->_player_uid() : 0;
    engine::Routine ranking = CoLoadUserRanking(uid);
    co_await std::move(ranking);
    FillLines();
    filling_ = false;
}

// Asks for both rankings in one request. The rows are read into temporary objects and reach the
// member lists only in call.done, so a failed request leaves the ranks of an earlier opening in
// place. The done callback runs only after a reply.
engine::Routine PassportCtr::CoLoadUserRanking(int playerUid, std::function<void()> done) {
    ServerCall call;
    call.page = kPage;
    call.gated = false;
    call.fields = [playerUid] {
        return platform::FormFields{
            {"player_uid", std::to_string(playerUid)}, {"ranking_type", "1"}, {"continent_id", "0"}};
    };
    // Shared pointers, because the part readers and call.done each hold a copy of them and must
    // see the same two rows.
    auto star = std::make_shared<b_passport_ranking>();
    auto character = std::make_shared<b_passport_ranking>();
    auto firstRow = [](std::string table, std::shared_ptr<b_passport_ranking> into) {
        return ReplyPart{table, [table, into](const nlohmann::json& value) -> PartResult {
                             // FirstRowOf looks the table up by name in a whole reply, while this
                             // reader gets only the table's value, so the value is wrapped under
                             // its name again. The row is stored right here, which leaves the
                             // returned function nothing to do.
                             nlohmann::json reply = nlohmann::json::object();
                             reply[table] = value;
                             auto row = FirstRowOf<b_passport_ranking>(reply, table);
                             if (!row) return row.error();
                             *into = row.value();
                             return std::function<void()>([] {});
                         }};
    };
    call.parts = {firstRow("b_passport_star", star), firstRow("b_passport_character", character)};
    engine::Handle<PassportCtr> me(this);
    call.done = [me, star, character] {
        // The passport can be gone by the time the reply comes.
        if (!me) return;
        me->playerStarRankingList = {*star};
        me->playerCharacterRankingList = {*character};
    };
    engine::Routine send = GameDataManager::Ins().Send(call);
    co_await std::move(send);
    if (!call.Replied()) {
        engine::LogWarning("passport ranking: " + call.failure);
        co_return;
    }
    if (done) done();
}

void PassportCtr::FillLines() {
    const WorldProgress progress(refStageInfo, playerStageInfo);
    const std::string rank = Message::Ins().RANK;
    world_ui::SetText(getStarLabel.Get(), std::to_string(progress.PassportStars()));
    // Without a ranking row yet (the first request failed) the rank shows a dash.
    auto showRank = [&](const std::vector<b_passport_ranking>& list, ui::Label* rankLabel,
                        ui::Label* perLabel) {
        if (list.empty()) {
            world_ui::SetText(rankLabel, "-");
            world_ui::SetText(perLabel, "-");
            return;
        }
        world_ui::SetText(rankLabel, std::to_string(list.front().user_rank) + rank);
        world_ui::SetText(perLabel, PercentText(list.front()));
    };
    showRank(playerStarRankingList, starRankLabel.Get(), starPerLabel.Get());
    world_ui::SetText(getCharacterLabel.Get(), std::to_string(playerCharacterInfo.size()));
    showRank(playerCharacterRankingList, characterRankLabel.Get(), characterPerLabel.Get());

    // The rows are sorted only when there is no target; moving them while target is in use could
    // leave it on another stage's row.
    const p_stage_info* target = progress.TargetStage();
    if (target == nullptr)
        std::stable_sort(
            playerStageInfo.begin(), playerStageInfo.end(),
            [](const p_stage_info& a, const p_stage_info& b) { return a._stage_id() < b._stage_id(); });
    // Made anew after the sort, so that the next country is worked out from the rows in their
    // final order.
    const WorldProgress sorted(refStageInfo, playerStageInfo);
    const int next = sorted.NextCountry();
    // A next country of 0 means there is none. That, or a country without reference rows, shows
    // "0" stages and switches the button off.
    if (next != 0 && sorted.CountryExists(next)) {
        const r_stage_info* row = target != nullptr ? sorted.RefRow(target->_stage_id()) : nullptr;
        world_ui::LinksOr(links).SetTargetStage(row != nullptr ? std::make_shared<r_stage_info>(*row)
                                                               : nullptr);
        world_ui::SetCollider(goNextStageButton.Get(), true);
        // FillLines runs on every opening, but the tap is bound just once.
        if (!nextBound_) {
            engine::Handle<PassportCtr> me(this);
            world_ui::BindTap(goNextStageButton.Get(), [me](GameObject& button) {
                if (me) me->StartRoutine(me->ClickNextStage(&button));
            });
            nextBound_ = true;
        }
        world_ui::SetText(nextStageLabel.Get(), std::to_string(sorted.StagesLeftBefore(next)));
        // The first landmark row of that country with text type 0 gives the name, and the search
        // ends there.
        for (const r_landmark_info& landmark : refLandmarkInfo)
            if (landmark._country_id() == next && landmark._text_type() == 0) {
                world_ui::SetText(countryNameLabel.Get(), landmark._region_name());
                break;
            }
    } else {
        world_ui::SetCollider(goNextStageButton.Get(), false);
        world_ui::SetText(nextStageLabel.Get(), "0");
    }
}

engine::Routine PassportCtr::ClickNextStage(GameObject* button) {
    engine::Routine feedback = EffectManager::Ins().ClickButton(button, false);
    co_await std::move(feedback);
    // The object is made transparent and moved aside but stays active. The next Init brings the
    // alpha back, and Opening slides it in from the left.
    world_ui::SetPanelAlpha(&GetGameObject(), 0);
    GetGameObject().SetLocalPosition({-1200, 0, 0});
    world_ui::SetActive(blackBG.Get(), false);
    open_ = false;  // the main scene takes the passport's entry off for the ready screen
    EventManager::Ins().PostNotification(EVENT_TYPE::RETURN_TO_READY_TO_PLAY, this);
}

engine::Routine PassportCtr::ClickCloseButton(GameObject* button) {
    engine::Routine feedback = EffectManager::Ins().ClickButton(button, false);
    co_await std::move(feedback);
    // open_ is left true here: OnEvent needs it to take the post below as the close of an open
    // passport, and clears it itself.
    GetGameObject().SetActive(false);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_PASSPORT, this);
}

// Ticking the box stores 1 together with the start of the next local day: at 15:30 the time of day
// is replaced by 00:00:00 and one day is added. Unticking resets only the flag and leaves the
// stored time alone.
void PassportCtr::OnChangeToggle(GameObject*) {
    ui::Toggle* box = toggle.Get();
    if (box == nullptr) return;
    engine::Preferences& prefs = GetEngine().GetPreferences();
    if (box->Value()) {
        prefs.SetInt(kHidePassport, 1);
        const DateTime now = DateTime::FromLocalTime(GetEngine().GetClock().LocalNow());
        const DateTime midnight = *DateTime::Parse(now.ToDateString() + " 00:00:00");
        prefs.SetString(kHidePassportTime, midnight.AddDays(1).ToString());
    } else {
        prefs.SetInt(kHidePassport, 0);
    }
}

}  // namespace volix
