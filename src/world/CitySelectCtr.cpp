/*
 * Runs the country screen: it lists a country's cities, shows how many are cleared and pays the
 * star rewards by mail. OnCreate finds the widgets and binds the taps, SetUp makes the reusable
 * city rows and adds the event listeners, and OpenCitySelect then fills everything for one
 * country. Taps run through ClickRoutine, which plays the button feedback first and then posts an
 * event or opens the neighbouring country. A star event comes back through OnEvent to
 * CoStarReward, which saves the claim. IsClaimed and claiming_ together keep a threshold from
 * being paid twice, and country_id ties the claim code to the country on screen.
 */
#include "world/CitySelectCtr.h"

#include <algorithm>
#include <string>

#include "core/LocalDatabaseAccess.h"
#include "core/MailRow.h"
#include "core/Message.h"
#include "core/SqlScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/ScrollView.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"
#include "world/WorldData.h"
#include "world/WorldLinks.h"
#include "world/WorldMapCtr.h"
#include "world/WorldProgress.h"
#include "world/WorldUi.h"

namespace volix {

using engine::GameObject;

namespace {

// Rows are made once in SetUp and refilled for each country, so this is also the most cities the
// list can show.
constexpr int kCityRows = 10;
// The same counts as kThresholds, as floats for placing the marks along the bar.
constexpr float kStarMarks[3] = {4, 7, 10};

}  // namespace

// --- CityListItemCtr ---

void CityListItemCtr::OnCreate() {
    GameObject& self = GetGameObject();
    cityNameLabel = ui::Find<ui::Label>(&self, "CityNameLabel");
    landmarkSprite = ui::Find<ui::Sprite>(&self, "LandmarkSprite");
    stempSprite = ui::Find<ui::Sprite>(&self, "StempSprite");
    getSprite = ui::Find<ui::Sprite>(&self, "GetSprite");
    goSealeObj = ui::Find<GameObject>(&self, "Seale");
    starCountLabel = ui::Find<ui::Label>(&self, "TargetStar/Count");
    rewardSprite = ui::Find<ui::Sprite>(&self, "FinalReward/RewardSprite");
    infoButton = ui::Find<GameObject>(&self, "FinalReward/InfoButton");
    // The callback holds a handle and tests it, so a tap that arrives after the row is gone does
    // nothing.
    engine::Handle<CityListItemCtr> me(this);
    world_ui::BindTap(infoButton.Get(), [me](GameObject&) {
        if (me) me->StartRoutine(me->ListRewardClick());
    });
}

// Fills the row for one city from its reference stages, which must all belong to that city because
// names and ids are read from the first one. The city counts as open as soon as the player has at
// least one row for it, whatever its stars. An empty list leaves the widgets as they were.
void CityListItemCtr::Init(std::vector<r_stage_info> rows) {
    stageList = std::move(rows);
    if (stageList.empty()) return;
    const r_stage_info& first = stageList.front();
    WorldLinks& world = world_ui::LinksOr(links);
    world_ui::SetText(cityNameLabel.Get(), first._city_name());
    if (ui::Sprite* landmark = landmarkSprite.Get()) {
        world_ui::SetSprite(landmark, world.LandmarkAtlas(first._country_id()),
                            std::to_string(first._city_id()));
        landmark->MakePixelPerfect();
        world_ui::SetScale(&landmark->GetGameObject(), 0.7f);
    }
    const WorldProgress progress(RefStages(), PlayerStages());
    stageInfoList = progress.CityPlayerRows(first._city_id());
    int stars = 0;
    for (const p_stage_info& row : stageInfoList) stars += row._get_star();
    // The lock stamp is hidden here because ChangeStage(false) does not touch the sprites; a row
    // that last showed a locked city would otherwise keep its lock.
    if (!stageInfoList.empty()) {
        if (stempSprite) stempSprite->SetAlpha(0);
        if (ui::Sprite* done = getSprite.Get()) {
            done->SetSpriteName(progress.CityShowsStamp(first._city_id()) ? "completed_stamp"
                                                                          : "completed_stamp_b");
            done->MakePixelPerfect();
            world_ui::SetScale(&done->GetGameObject(), 0.7f);
        }
        ChangeStage(false);
    } else {
        ChangeStage(true);
    }
    // The goal is three stars a stage: a city of 5 stages with 9 stars earned passes "9" and "15".
    world_ui::SetText(starCountLabel.Get(),
                      world_ui::StarText(std::to_string(stars), std::to_string(3 * stageList.size())));
}

// Switches the row between locked and open. Rows are reused across countries, so the locked branch
// has to remove the tap an earlier open city may have bound, and the seal object is set on both
// paths.
void CityListItemCtr::ChangeStage(bool locked) {
    if (locked) {
        if (ui::Sprite* stamp = stempSprite.Get()) {
            stamp->SetSpriteName("lock_icon");
            stamp->SetAlpha(1);
        }
        if (ui::Sprite* done = getSprite.Get()) {
            done->SetSpriteName("completed_stamp_b");
            world_ui::SetScale(&done->GetGameObject(), 0.7f);
        }
        world_ui::UnbindTap(&GetGameObject());
    } else {
        engine::Handle<CityListItemCtr> me(this);
        world_ui::BindTap(&GetGameObject(), [me](GameObject&) {
            if (me) me->StartRoutine(me->ListItemClick());
        });
    }
    world_ui::SetActive(goSealeObj.Get(), locked);
}

// Touches are held off before the feedback plays, so nothing else is pressed during the wait. The
// row itself is the sender of SELECT_CITY, which lets a listener read the chosen city's stages
// through GetStageList.
engine::Routine CityListItemCtr::ListItemClick() {
    EventManager::Ins().PostNotification(EVENT_TYPE::PREVENT_TOUCH_ACTIVE, this);
    engine::Routine feedback = EffectManager::Ins().ClickButton(&GetGameObject(), false);
    co_await std::move(feedback);
    EventManager::Ins().PostNotification(EVENT_TYPE::SELECT_CITY, this);
}

engine::Routine CityListItemCtr::ListRewardClick() {
    engine::Routine sound = SoundManager::Instance().PlaySFX(world_ui::kTouchSound);
    co_await std::move(sound);
    world_ui::LinksOr(links).ShowRewardCharacter(rewardID);
}

// --- CitySelectCtr ---

void CitySelectCtr::OnCreate() {
    GameObject& self = GetGameObject();
    cityPanel = ui::Find<GameObject>(&self, "CityPanel");
    // The country strip lives under a sibling of this object, so it is looked up from the parent.
    // Without it no markers are collected and the arrows have nothing to step through.
    if (GameObject* parent = self.Parent())
        gridRoot = ui::Find<GameObject>(parent, "WorldMap/ScrollView/Map/Display/ScrollView/Grid");
    for (int k = 0; k < 3; ++k) {
        const std::string star = "CityPanel/CurrentProgress/Star" + std::to_string(k + 1);
        goStar[k] = ui::Find<GameObject>(&self, star);
        rewardSprite[k] = ui::Find<ui::Sprite>(&self, star + "/Reward/Icon");
        rewardHalo[k] = ui::Find<GameObject>(&self, star + "/Reward/Halo");
        rewardLabel[k] = ui::Find<ui::Label>(&self, star + "/Reward/Count");
    }
    // Takes the positions of the first four children as the plate's stops, in child order;
    // OpenCitySelect picks one by the last two digits of the country id.
    if (GameObject* map = ui::Find<GameObject>(&self, "CityPanel/WorldMap"))
        for (std::size_t i = 0; i < map->ChildCount() && i < 4; ++i)
            countryPosList.push_back(map->Child(i)->LocalPosition());
    plateTrn = ui::Find<GameObject>(&self, "CityPanel/WorldMap/StagePos");
    playerCharacter = ui::Find<ui::Sprite>(&self, "CityPanel/WorldMap/StagePos/Character");
    leftArrow = ui::Find<GameObject>(&self, "CityPanel/LeftArrow");
    rightArrow = ui::Find<GameObject>(&self, "CityPanel/RightArrow");
    countryLabel1 = ui::Find<ui::Label>(&self, "CityPanel/Country/CountryLabel");
    countryLabel2 = ui::Find<ui::Label>(&self, "CityPanel/Country/Flag/FlagLabel");
    countrySprite = ui::Find<ui::Sprite>(&self, "CityPanel/Country/Flag");
    getStarProgress = ui::Find<ui::Sprite>(&self, "CityPanel/CurrentProgress/Foreground");
    getStarCountLabel = ui::Find<ui::Label>(&self, "CityPanel/CurrentProgress/GetStarCount/Label");
    scrollView = ui::Find<ui::ScrollView>(&self, "CityPanel/CityList/ScrollView");
    grid = ui::Find<GameObject>(&self, "CityPanel/CityList/ScrollView/Grid");
    goCloseButton = ui::Find<GameObject>(&self, "CityPanel/CloseButton");

    engine::Handle<CitySelectCtr> me(this);
    auto click = [me](GameObject& button) {
        if (me) me->StartRoutine(me->ClickRoutine(&button));
    };
    // Closing posts PREVENT_TOUCH_ACTIVE at the tap itself, ahead of the feedback that
    // ClickRoutine waits for; the stars and arrows go straight to the routine.
    world_ui::BindTap(goCloseButton.Get(), [me, click](GameObject& button) {
        if (!me) return;
        EventManager::Ins().PostNotification(EVENT_TYPE::PREVENT_TOUCH_ACTIVE, me.Get());
        click(button);
    });
    for (auto& star : goStar) world_ui::BindTap(star.Get(), click);
    world_ui::BindTap(leftArrow.Get(), click);
    world_ui::BindTap(rightArrow.Get(), click);
    // The panel stays invisible until OpenCitySelect has filled it and sets the alpha back to 1.
    world_ui::SetPanelAlpha(&self, 0);
}

// Must run once, before the first OpenCitySelect. Another call would append to cityItemList and
// add the listeners again.
void CitySelectCtr::SetUp(std::shared_ptr<WorldLinks> worldLinks) {
    links = std::move(worldLinks);
    WorldLinks& world = world_ui::LinksOr(links);
    // Icons not yet on the "Currency" atlas are moved to it under their present sprite name, so
    // that OpenCitySelect only has to change the name.
    for (auto& icon : rewardSprite)
        if (icon && icon->AtlasName() != "Currency")
            world_ui::SetSprite(icon.Get(), world.CurrencyAtlas(), icon->SpriteName());
    if (GameObject* list = grid.Get()) {
        ui::ClearRows(*list);
        // Without the template no rows are made, and UpdateCityItem then simply has none to fill.
        if (auto row = world.Template("PF_CityListItem")) {
            for (int k = 0; k < kCityRows; ++k) {
                GameObject& item = ui::Instantiate(*row, list);
                item.SetName(std::to_string(k + 1));
                CityListItemCtr& ctr = item.Add<CityListItemCtr>();
                ctr.links = links;
                cityItemList.emplace_back(&ctr);
            }
        }
    }
    EventManager& bus = EventManager::Ins();
    for (EVENT_TYPE type : {EVENT_TYPE::CLICK_STAR_100, EVENT_TYPE::CLICK_STAR_200,
                            EVENT_TYPE::CLICK_STAR_300, EVENT_TYPE::CLOSE_CITY_SELECT})
        bus.AddListener(type, OnEvent::Of(*this));
}

// The object starts inactive. OpenCitySelect raises the panel's alpha but does not activate this
// object, so whoever opens the screen does that.
void CitySelectCtr::OnStart() {
    GetGameObject().SetActive(false);
}

// Gives null for an id outside the four cases, so the result needs a test before it is used as a
// string.
const char* CitySelectCtr::GetCountrySpriteNameFromID(int countryId) {
    switch (countryId) {
        case 21001:
            return "hongkong_name";
        case 21002:
            return "korea_name";
        case 21003:
            return "japan_name";
        case 21004:
            return "china_name";
        default:
            return nullptr;
    }
}

// Keeps the order of the reference list, and gives an empty list when the reference data is not
// loaded.
std::vector<r_collection_reward> CitySelectCtr::StarRewardRows(int countryId) {
    std::vector<r_collection_reward> rows;
    if (const auto& list = GameDataManager::Ins().RefCollectionReward)
        for (const r_collection_reward& row : *list)
            if (row._collection_type() == kStarRewardType && row._country_id() == countryId)
                rows.push_back(row);
    return rows;
}

// Looks for the row CoStarReward writes: for this collection type _character_id holds the country
// and _reward1_id the star count. A claim of 7 in country 21002 is found as type 6, character
// 21002, reward1 7. The answer is for the country now in country_id.
bool CitySelectCtr::IsClaimed(int threshold) const {
    if (const auto& list = GameDataManager::Ins().PlayerCollectionInfoList)
        for (const p_collection_info& row : *list)
            if (row._collection_type() == kStarRewardType && row._character_id() == country_id &&
                row._reward1_id() == threshold)
                return true;
    return false;
}

// Collider and halo change together, so a lit halo means a star that can be tapped.
void CitySelectCtr::SetButton(int k, bool on) {
    world_ui::SetCollider(goStar[k].Get(), on);
    world_ui::SetActive(rewardHalo[k].Get(), on);
}

// Shows one country from its reference stages. All rows must be of the same country, since the id
// is read from a single row; an empty list leaves the screen unchanged. It is also the refresh
// used by the arrows, so it resets whatever the previous country left behind.
void CitySelectCtr::OpenCitySelect(const std::vector<r_stage_info>& rows) {
    if (rows.empty()) return;
    WorldLinks& world = world_ui::LinksOr(links);
    for (auto& item : cityItemList)
        if (item) item->GetGameObject().SetActive(true);

    // A country is reached when its id is not above the highest country id among the player's
    // stage rows: with 21002 as the highest, the markers 21001 and 21002 are kept and 21003 is
    // left out.
    countryCtrList.clear();
    int highest = 0;
    for (const p_stage_info& row : PlayerStages()) highest = std::max(highest, row._country_id());
    if (GameObject* strip = gridRoot.Get())
        for (std::size_t i = 0; i < strip->ChildCount(); ++i) {
            GameObject* child = strip->Child(i);
            // A prefix test: "Country3" passes, and children with other names are skipped.
            if (child->Name().rfind("Country", 0) != 0) continue;
            DisplayCountryCtr* marker = child->Get<DisplayCountryCtr>();
            if (marker != nullptr && highest >= static_cast<int>(marker->country))
                countryCtrList.emplace_back(marker);
        }
    // Points the arrows at the country being shown. If it has no marker in the list, index keeps
    // its old value, which ClickRoutine later clamps.
    const int shown = rows.front()._country_id();
    for (std::size_t i = 0; i < countryCtrList.size(); ++i)
        if (countryCtrList[i] && static_cast<int>(countryCtrList[i]->country) == shown)
            index = static_cast<int>(i);

    // With a single reached country the arrows are greyed and take no taps. An empty list leaves
    // them on, and ClickRoutine returns early for it.
    const bool one = countryCtrList.size() == 1;
    for (auto& arrow : {leftArrow, rightArrow}) {
        world_ui::SetTint(arrow ? arrow->Get<ui::Sprite>() : nullptr,
                          one ? ui::Color::Bytes(150, 150, 150, 255) : ui::Color::Bytes(255, 255, 255, 255));
        world_ui::SetCollider(arrow.Get(), !one);
    }

    if (ui::Sprite* character = playerCharacter.Get()) {
        if (const auto& characters = GameDataManager::Ins().PlayerCharacterInfoList)
            for (const p_character_info& row : *characters)
                if (row._is_select() == 1) {
                    world_ui::SetSprite(character, world.CharacterAtlas(row._character_id()),
                                        std::to_string(row._character_id()));
                    character->MakePixelPerfect();
                    world_ui::SetScale(&character->GetGameObject(), 0.5f);
                }
        // The old swing is stopped before the scale is read, so one tween at a time drives the
        // sprite. The new one stretches only the height by 5 percent, from 0.5 to 0.525 at a scale
        // of 0.5.
        CharacterTweener.Kill();
        const engine::Vector3 s = character->GetGameObject().LocalScale();
        CharacterTweener = ui::ScaleTo(character->GetGameObject(), {s.x, 1.05f * s.y, 0}, 0.5f);
        CharacterTweener.SetLoops(-1, ui::LoopType::PingPong);
    }
    // The last two digits of the id number the country from 1: 21003 gives 3 and takes
    // countryPosList[2]. A number outside the collected positions leaves the plate where it is.
    const int ordinal = shown % 100;
    if (GameObject* plate = plateTrn.Get();
        plate != nullptr && ordinal >= 1 && ordinal <= static_cast<int>(countryPosList.size()))
        plate->SetLocalPosition(countryPosList[static_cast<std::size_t>(ordinal - 1)]);

    // The reward marks sit at their share of the bar (4, 7 and 10 stars of 10), the last one at its end.
    if (getStarProgress)
        for (int k = 0; k < 3; ++k)
            if (goStar[k])
                goStar[k]->SetLocalPosition(
                    {getStarProgress->Width() * (kStarMarks[k] / 10.0f - 0.5f), 0, 0});
    // All three buttons are switched on first and the checks below only switch off, so nothing
    // carries over from the country shown before. With 7 cleared cities and the 4 already claimed,
    // only the middle star stays on.
    for (int k = 0; k < 3; ++k) SetButton(k, true);

    // Sorted on a copy, so the caller's rows keep their order; the stable sort keeps rows with
    // equal stage ids as they came.
    cityStageInfoList = rows;
    std::stable_sort(
        cityStageInfoList.begin(), cityStageInfoList.end(),
        [](const r_stage_info& a, const r_stage_info& b) { return a._stage_id() < b._stage_id(); });

    rewardRows_ = StarRewardRows(shown);
    // Stops at the shorter of three and the rows found; marks without a reward row keep their
    // former icon and text.
    for (std::size_t k = 0; k < 3 && k < rewardRows_.size(); ++k) {
        if (ui::Sprite* icon = rewardSprite[k].Get()) {
            icon->SetSpriteName(std::to_string(rewardRows_[k]._reward1_id()));
            icon->MakePixelPerfect();
            if (k == 1) world_ui::SetScale(&icon->GetGameObject(), 0.6f);
            if (k == 2) world_ui::SetScale(&icon->GetGameObject(), 0.8f);
        }
        world_ui::SetText(rewardLabel[k].Get(),
                          Message::Ins().COUNT + std::to_string(rewardRows_[k]._reward1_amount()));
    }

    const r_stage_info& first = cityStageInfoList.front();
    world_ui::SetText(countryLabel1.Get(), first._country_name());
    world_ui::SetText(countryLabel2.Get(), first._country_name());
    world_ui::SetSprite(countrySprite.Get(), world.CountryNameAtlas(first._country_id()),
                        std::to_string(first._country_id()));
    // Set before the claim checks below, which compare against it; CoStarReward reads it as well.
    country_id = first._country_id();

    const WorldProgress progress(RefStages(), PlayerStages());
    playerCityStageInfoList = progress.CountryPlayerRows(country_id);
    const int n = progress.ClearedCityCount(country_id);
    for (int k = 0; k < 3; ++k)
        if (n < kThresholds[k]) SetButton(k, false);

    // A claim turns off its own button only: a later threshold claimed first leaves the earlier
    // one to be claimed.
    playerCollectionInfoList.clear();
    if (const auto& list = GameDataManager::Ins().PlayerCollectionInfoList)
        for (const p_collection_info& row : *list)
            if (row._collection_type() == kStarRewardType && row._character_id() == country_id)
                playerCollectionInfoList.push_back(row);
    for (const p_collection_info& row : playerCollectionInfoList)
        for (int k = 0; k < 3; ++k)
            if (row._reward1_id() == kThresholds[k]) SetButton(k, false);
    // A claim still being saved may not be in the player's list yet, so its button is kept off
    // through claiming_.
    for (int k = 0; k < 3; ++k)
        if (claiming_.count(kThresholds[k]) != 0) SetButton(k, false);

    // The bar counts cleared cities out of ten, the same scale as the marks: 7 cities fill it to
    // 0.7, where the second star sits.
    if (getStarProgress) getStarProgress->SetFillAmount(static_cast<float>(n) / 10.0f);
    world_ui::SetText(getStarCountLabel.Get(), std::to_string(n));

    UpdateCityItem();

    if (GameObject* panel = cityPanel.Get()) {
        // The resting place is read on the first opening only. On a later one the panel may still
        // be sliding, and a position read then would become the new target.
        if (!restKnown_) {
            rest_ = panel->LocalPosition();
            restKnown_ = true;
        }
        ui::MoveFromTo(*panel, {-1000, 0, 0}, rest_, 0.3f);
    }
    world_ui::SetPanelAlpha(&GetGameObject(), 1);
}

// Gives the k-th city group to the k-th row and hides the rows left over: 8 groups fill rows 0 to
// 7 and hide 8 and 9. The grid is laid out again after the hiding, and the scroll is reset last so
// that it starts from the final layout.
void CitySelectCtr::UpdateCityItem() {
    if (GameObject* list = grid.Get())
        if (ui::Grid* layout = list->Get<ui::Grid>()) layout->Reposition();
    const auto groups = WorldProgress::GroupByCity(cityStageInfoList);
    for (std::size_t k = 0; k < cityItemList.size(); ++k) {
        CityListItemCtr* item = cityItemList[k].Get();
        if (item == nullptr) continue;
        if (k < groups.size()) {
            item->GetGameObject().SetActive(true);
            item->Init(groups[k]);
        } else {
            item->GetGameObject().SetActive(false);
        }
    }
    if (GameObject* list = grid.Get())
        if (ui::Grid* layout = list->Get<ui::Grid>()) layout->Reposition();
    if (ui::ScrollView* scroll = scrollView.Get()) scroll->ResetPosition();
}

// Shared by the close button, the stars and the arrows, which are told apart by object name, so
// renaming one in the layout breaks its branch.
engine::Routine CitySelectCtr::ClickRoutine(GameObject* button) {
    // The button may be destroyed while the feedback plays; the handle lets the routine notice
    // that and stop.
    engine::Handle<GameObject> pressed(button);
    engine::Routine feedback = EffectManager::Ins().ClickButton(button, true);
    co_await std::move(feedback);
    if (!pressed) co_return;
    const std::string& name = pressed->Name();
    EventManager& bus = EventManager::Ins();
    if (name == "CloseButton") {
        world_ui::SetPanelAlpha(&GetGameObject(), 0);
        bus.PostNotification(EVENT_TYPE::CLOSE_CITY_SELECT, this);
    } else if (name == "Star1") {
        bus.PostNotification(EVENT_TYPE::CLICK_STAR_100, this);
    } else if (name == "Star2") {
        bus.PostNotification(EVENT_TYPE::CLICK_STAR_200, this);
    } else if (name == "Star3") {
        bus.PostNotification(EVENT_TYPE::CLICK_STAR_300, this);
    } else if (name == "LeftArrow" || name == "RightArrow") {
        // Steps with wrap-around: with 3 countries, left from 0 goes to 2 and right from 2 goes to
        // 0. The clamp covers an index left from a longer list: left from 5 gives 4, which becomes
        // 2.
        const int count = static_cast<int>(countryCtrList.size());
        if (count == 0) co_return;
        if (name == "LeftArrow")
            index = index <= 0 ? count - 1 : index - 1;
        else
            index = index >= count - 1 ? 0 : index + 1;
        index = std::clamp(index, 0, count - 1);
        if (!countryCtrList[static_cast<std::size_t>(index)]) co_return;
        country_id = static_cast<int>(countryCtrList[static_cast<std::size_t>(index)]->country);
        // Progress is built anew from the player's current rows, so the next country opens with
        // up-to-date data.
        const WorldProgress progress(RefStages(), PlayerStages());
        OpenCitySelect(progress.CountryStages(country_id));
    }
}

// The numbers in the event names are not the counts: 100, 200 and 300 stand for 4, 7 and 10
// cleared cities, which must match kThresholds.
void CitySelectCtr::OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) {
    switch (type) {
        case EVENT_TYPE::CLICK_STAR_100:
            StarReward(4);
            break;
        case EVENT_TYPE::CLICK_STAR_200:
            StarReward(7);
            break;
        case EVENT_TYPE::CLICK_STAR_300:
            StarReward(10);
            break;
        default:
            break;
    }
}

// Runs the claim as its own routine, so the event handler returns without waiting for the save.
void CitySelectCtr::StarReward(int threshold) {
    StartRoutine(CoStarReward(threshold));
}

// Pays one star reward: checks the claim, saves mail and claim row in one script, reloads the
// player's collection, then shows the notice and turns the button off. The checks are repeated
// here rather than left to the button state, because the button stays on until the end.
engine::Routine CitySelectCtr::CoStarReward(int threshold) {
    // The buttons go off only at the claim's end, so a second tap would pay twice.
    if (claiming_.count(threshold) != 0 || IsClaimed(threshold)) co_return;
    // The place of the threshold is also the place of its reward: 7 gives 1, while a count not in
    // the list, such as 5, gives 3 and ends the claim.
    const int k =
        static_cast<int>(std::find(kThresholds.begin(), kThresholds.end(), threshold) - kThresholds.begin());
    if (k >= 3) co_return;
    const WorldProgress progress(RefStages(), PlayerStages());
    const int n = progress.ClearedCityCount(country_id);
    std::vector<r_collection_reward> rows = StarRewardRows(country_id);
    // The rewards are matched to thresholds by ascending collection id, so the first id pays for 4
    // cities, the second for 7 and the third for 10.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const r_collection_reward& a, const r_collection_reward& b) {
                         return a._collection_id() < b._collection_id();
                     });
    if (n < threshold || static_cast<std::size_t>(k) >= rows.size()) co_return;
    const r_collection_reward reward = rows[static_cast<std::size_t>(k)];

    GameDataManager& data = GameDataManager::Ins();
    // Stays empty when the currency list is not loaded or has no row of that id; the mail is still
    // written.
    std::string itemName;
    if (data.RefCurrency)
        for (const r_currency& currency : *data.RefCurrency)
            if (currency._currency_id() == reward._reward1_id()) itemName = currency._currency_name();
    const int uid = data.PlayerInfo ? data.PlayerInfo->_player_uid() : 0;
    const DateTime now = DateTime::FromLocalTime(GetEngine().GetClock().LocalNow());
    // Three statements, one per line: the mail with the reward, the claim row, and the new-mail
    // mark. In the claim row character_id carries the country and reward1_id the needed count, the
    // two fields IsClaimed compares, while the reward itself goes in the reward2 fields. A change
    // here has to be made there and in OpenCitySelect too.
    const std::string script = MailInsertLine({uid, reward._reward1_id(), itemName, reward._reward1_amount(),
                                               now, MailExpiry(now), Message::Ins().MAIL_COLLECTION_REWARD}) +
                               "\n" +
                               InsertLine("p_collection_info")
                                   .Int("player_uid", uid)
                                   .Int("collection_id", reward._collection_id())
                                   .Int("collection_type", reward._collection_type())
                                   .Int("character_id", reward._country_id())
                                   .Int("reward1_id", reward._reward1_need_count())
                                   .Int("reward1_amount", 0)
                                   .Int("reward2_id", reward._reward1_id())
                                   .Int("reward2_amount", reward._reward1_amount())
                                   .Int("reward3_id", 0)
                                   .Int("reward3_amount", 0)
                                   .Date("rewardedTime", now)
                                   .Line() +
                               "\n" + UpdateLine("p_newcheck").Int("mail_new", 1).Line();

    // Marked after the last check and before the first wait, so a second tap cannot slip in
    // between.
    claiming_.insert(threshold);
    // Shared with the failure callback, so the flag stays valid for as long as either side holds
    // it.
    auto failed = std::make_shared<bool>(false);
    std::string wrapped = Common::EncryptString_AES(script).text;
    engine::Routine save = LocalDatabaseAccess::Ins().ChangeDataPDB(
        std::move(wrapped), nullptr, [failed](const DbResult&) { *failed = true; });
    co_await std::move(save);
    // Releasing the threshold lets the player tap the star again after a failed save.
    if (*failed) {
        claiming_.erase(threshold);
        engine::LogError("city reward " + std::to_string(threshold) + " not saved");
        co_return;
    }
    // The list is reloaded before the mark is dropped, so that IsClaimed can take over from
    // claiming_; the other order would leave a gap in which a tap passes both checks.
    engine::Routine reload = data.CoGet_Player_Collection(nullptr);
    co_await std::move(reload);
    claiming_.erase(threshold);
    // A notice that cannot show now (another popup is open) is asked again once that one closes.
    while (!PopUpManager::Instance().displayPopupMessage(Message::Ins().GET_ACHIEVEMENT_REWARD, nullptr)) {
        // A notice refused with no popup open would be refused again at once, so the loop gives up
        // instead of spinning.
        if (PopUpManager::Instance().GetPopupObject() == nullptr) break;
        co_await engine::Until([] { return PopUpManager::Instance().GetPopupObject() == nullptr; });
    }
    EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_MAILBOX_NEW, this);
    SetButton(k, false);
}

}  // namespace volix
