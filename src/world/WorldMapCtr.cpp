/*
 * Runs the world map: the country markers, the strip of country items and the arrow that moves
 * between the left and right halves. WorldMapCtr::OnCreate finds markers and items by name prefix
 * and adds their controllers, and InitMarkers then fills them from the player's data. A tap on a
 * country with player rows posts SELECT_COUNTRY with the tapped controller as sender; one without
 * rows shows a message. isRight records the half in view and is shared by the arrow button, the
 * scroll callbacks and the arrow's placing.
 */
#include "world/WorldMapCtr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/EventManager.h"
#include "core/Message.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "ui/Find.h"
#include "ui/ScrollView.h"
#include "ui/Sprite.h"
#include "ui/Widget.h"
#include "world/WorldData.h"
#include "world/WorldProgress.h"
#include "world/WorldUi.h"

namespace volix {

using engine::GameObject;

namespace {

void ShowClearPrevCountry() {
    PopUpManager::Instance().displayPopupMessage(Message::Ins().CLEAR_PREV_COUNTRY, nullptr);
}

// Both lists of a marker by the rules: NONE borrows the first country's stages and owns no rows.
void FillCountryLists(COUNTRY country, std::vector<r_stage_info>& ref, std::vector<p_stage_info>& player) {
    // The rules are built anew on every call and the results stored in the marker, so later
    // changes to the player's data show only after another Init.
    const WorldProgress progress = ProgressNow();
    const int id = static_cast<int>(country);
    ref = progress.CountryStages(country == COUNTRY::NONE ? WorldProgress::kFirstCountry : id);
    player = progress.CountryPlayerRows(id);
}

// For other countries the result is null, and Init leaves the sprite set in the scene.
const char* MarkerSpriteName(COUNTRY country) {
    switch (country) {
        case COUNTRY::KOREA:
            return "korea_map_icon";
        case COUNTRY::JAPAN:
            return "japan_map_icon";
        default:
            return nullptr;
    }
}

}  // namespace

// Reads the number after the last underscore: "PF_Country_21002" gives 21002. A name without an
// underscore, or with a tail that does not start with a number, gives NONE, since atoi returns 0
// for it. The number is not compared with the known countries.
COUNTRY CountryOfMarkerName(const std::string& name) {
    const std::size_t at = name.find_last_of('_');
    if (at == std::string::npos) return COUNTRY::NONE;
    const int id = std::atoi(name.c_str() + at + 1);
    return id > 0 ? static_cast<COUNTRY>(id) : COUNTRY::NONE;
}

// --- CountryCtr ---

void CountryCtr::OnCreate() {
    GameObject& self = GetGameObject();
    country = CountryOfMarkerName(self.Name());
    goBaseObj = ui::Find<GameObject>(&self, "Base");
    countrySprite = ui::Find<ui::Sprite>(&self, "Base");
    goTargetttingSprite = ui::Find<GameObject>(&self, "Base/TargettingSprite");
    lockSprite = ui::Find<ui::Sprite>(&self, "Base/Lock");
    flagSprite = ui::Find<ui::Sprite>(&self, "Base/FlagSprite");
    // The animated figure is optional; a marker with a single child is taken to have none, and the
    // handle stays empty.
    if (self.ChildCount() > 1) goCountrySpine = ui::Find<GameObject>(&self, "SpineObj");
}

// Chooses between the locked and the open look from the player's rows and binds the matching tap,
// so it must run before the marker can react and again when those rows change.
void CountryCtr::Init() {
    FillCountryLists(country, countryStageInfoList, countryPlayerStageInfo);
    engine::Handle<CountryCtr> me(this);
    if (const char* name = MarkerSpriteName(country); name != nullptr && countrySprite)
        countrySprite->SetSpriteName(name);
    world_ui::SetActive(goTargetttingSprite.Get(), false);
    // No player rows in this country means it is not open yet: gray, with the lock shown, and a
    // tap only brings up the message.
    if (countryPlayerStageInfo.empty()) {
        world_ui::SetTint(countrySprite.Get(), ui::Color::Bytes(128, 128, 128));
        if (lockSprite) lockSprite->SetAlpha(1);
        world_ui::SetActive(goCountrySpine.Get(), false);
        world_ui::BindTap(goBaseObj.Get(), [me](GameObject&) {
            if (me) me->NotOpenCountryClick();
        });
        return;
    }
    world_ui::SetTint(countrySprite.Get(), ui::Color::White());
    if (lockSprite) lockSprite->SetAlpha(0);
    world_ui::BindTap(goBaseObj.Get(), [me](GameObject&) {
        if (me) me->CountryClick();
    });
    // A row with clear time 0 is a stage still to be cleared, so this is the country the player is
    // in. It gets the target mark and the map scrolls to it.
    const bool holdsTarget = std::any_of(countryPlayerStageInfo.begin(), countryPlayerStageInfo.end(),
                                         [](const p_stage_info& row) { return row._clear_time() == 0; });
    if (holdsTarget) {
        world_ui::SetActive(goTargetttingSprite.Get(), true);
        GoCenter();
    }
}

void CountryCtr::CountryClick() {
    EventManager::Ins().PostNotification(EVENT_TYPE::SELECT_COUNTRY, this);
}

void CountryCtr::NotOpenCountryClick() {
    StartRoutine(SoundManager::Instance().PlaySFX(world_ui::kTouchSound));
    ShowClearPrevCountry();
}

// Springs the scroll panel to the position that brings the marker's base to the middle: a base at
// x = 300 in the panel asks for a panel x of -300. Does nothing without a base or a scroll view
// above the marker.
void CountryCtr::GoCenter() {
    GameObject* base = goBaseObj.Get();
    GameObject* parent = GetGameObject().Parent();
    ui::ScrollView* scroll = parent != nullptr ? parent->FindInParents<ui::ScrollView>() : nullptr;
    if (base == nullptr || scroll == nullptr) return;
    GameObject& panel = scroll->GetGameObject();
    const engine::Vector3 inPanel = panel.WorldToLocal(base->WorldPosition());
    // The panel's own transform is part of WorldToLocal's space, so this is where the base sits
    // in the panel's content, whatever the scroll offset.
    engine::Vector3 goal = panel.LocalPosition();
    // On an axis the scroll view does not move along, the goal keeps the panel's present
    // coordinate.
    const bool horizontal = scroll->movement != ui::ScrollView::Movement::Vertical;
    const bool vertical = scroll->movement != ui::ScrollView::Movement::Horizontal;
    if (horizontal) goal.x = -inPanel.x;
    if (vertical) goal.y = -inPanel.y;
    // Near the left or right end the limit wins over centering, so the panel is not pulled further
    // than kCenterLimit to either side.
    goal.x = std::clamp(goal.x, -kCenterLimit, kCenterLimit);
    scroll->SpringTo(goal, 6);
}

// --- DisplayCountryCtr ---

void DisplayCountryCtr::OnCreate() {
    country = CountryOfMarkerName(GetGameObject().Name());
    engine::Handle<DisplayCountryCtr> me(this);
    // Bound once, unlike the marker's tap, because LandCountry looks at the rows when the tap
    // comes. Before Init the rows are empty and a tap shows the message.
    world_ui::BindTap(&GetGameObject(), [me](GameObject&) {
        if (me) me->LandCountry();
    });
}

void DisplayCountryCtr::Init() {
    FillCountryLists(country, countryStageInfoList, countryPlayerStageInfo);
}

void DisplayCountryCtr::CountryClick() {
    StartRoutine(SoundManager::Instance().PlaySFX(world_ui::kTouchSound));
    EventManager::Ins().PostNotification(EVENT_TYPE::SELECT_COUNTRY, this);
}

void DisplayCountryCtr::NotOpenCountryClick() {
    StartRoutine(SoundManager::Instance().PlaySFX(world_ui::kTouchSound));
    ShowClearPrevCountry();
}

void DisplayCountryCtr::LandCountry() {
    if (countryPlayerStageInfo.empty()) {
        ShowClearPrevCountry();
        return;
    }
    EventManager::Ins().PostNotification(EVENT_TYPE::SELECT_COUNTRY, this);
}

// --- WorldMapCtr ---

void WorldMapCtr::OnCreate() {
    GameObject& self = GetGameObject();
    goScroll = ui::Find<ui::ScrollView>(&self, "ScrollView");
    trnLeft = ui::Find<GameObject>(&self, "ScrollView/Grid/Left");
    trnRight = ui::Find<GameObject>(&self, "ScrollView/Grid/Right");
    goArrowButton = ui::Find<GameObject>(&self, "ScrollView/Map/Arrow");
    arrowSprite = ui::Find<ui::Sprite>(&self, "ScrollView/Map/Arrow");
    // The arrow's first child carries a second sprite, which is flipped together with the arrow's
    // own.
    if (GameObject* arrow = goArrowButton.Get(); arrow != nullptr && arrow->ChildCount() > 0)
        arrowSpriteH = arrow->Child(0)->Get<ui::Sprite>();
    goPassportButton = self.Find("PassportButton");

    if (GameObject* map = ui::Find<GameObject>(&self, "ScrollView/Map")) {
        for (std::size_t i = 0; i < map->ChildCount(); ++i) {
            GameObject* child = map->Child(i);
            // rfind with position 0 tests just the start of the name, so other children of the map
            // are passed over.
            if (child->Name().rfind("PF_Country", 0) == 0)
                countryCtrList.emplace_back(&child->Add<CountryCtr>());
        }
    }
    if (GameObject* strip = ui::Find<GameObject>(&self, "ScrollView/Map/Display/ScrollView/Grid")) {
        for (std::size_t i = 0; i < strip->ChildCount(); ++i) {
            GameObject* child = strip->Child(i);
            if (child->Name().rfind("Country", 0) == 0)
                displayCtrList.emplace_back(&child->Add<DisplayCountryCtr>());
        }
    }
    engine::Handle<WorldMapCtr> me(this);
    world_ui::BindTap(goArrowButton.Get(), [me](GameObject&) {
        if (me) me->ArrowButton();
    });
    if (ui::ScrollView* scroll = goScroll.Get()) {
        // The map can glide on after the finger lifts, so the half in view is checked at the end
        // of the drag and again when the movement stops.
        scroll->onDragFinished = [me] {
            if (me) me->LeftCheck();
        };
        scroll->onStoppedMoving = [me] {
            if (me) me->LeftCheck();
        };
    }
}

// Needs OnCreate to have filled both lists, and the player's data to be loaded: without player
// rows every marker comes out locked.
void WorldMapCtr::InitMarkers() {
    for (auto& marker : countryCtrList)
        if (marker) marker->Init();
    for (auto& item : displayCtrList)
        if (item) item->Init();
}

void WorldMapCtr::ArrowButton() {
    StartRoutine(SoundManager::Instance().PlaySFX(world_ui::kTouchSound));
    ui::ScrollView* scroll = goScroll.Get();
    // isRight still names the half being left. From the left half the goal is the right one and
    // the arrow turns to its flipped look; from the right half it is the reverse.
    const ui::Flip flip = isRight ? ui::Flip::None : ui::Flip::Horizontally;
    if (GameObject* goal = (isRight ? trnLeft : trnRight).Get(); goal != nullptr && scroll != nullptr)
        scroll->CenterOn(*goal);
    if (arrowSprite) arrowSprite->SetFlip(flip);
    if (arrowSpriteH) arrowSpriteH->SetFlip(flip);
    // Has to change before PlaceArrow, which puts the arrow on the half that isRight names.
    isRight = !isRight;
    PlaceArrow();
}

void WorldMapCtr::PlaceArrow() {
    GameObject* arrow = goArrowButton.Get();
    if (arrow == nullptr) return;
    // On the half shown, at its edge toward the other half: the map's origin is the left
    // half's middle, so a mirror about it would put the arrow off screen on the right half.
    const GameObject* left = trnLeft.Get();
    const GameObject* right = trnRight.Get();
    // The distance between the middles of the two halves, or 1080 when either of them is not in
    // the scene.
    const float half = left != nullptr && right != nullptr ? right->LocalPosition().x - left->LocalPosition().x : 1080;
    engine::Vector3 p = arrow->LocalPosition();
    // A negative value means not measured yet. The distance is taken once, from the arrow's first
    // position, because the arrow moves afterwards: with an edge of 450 and halves 1080 apart it
    // stands at 450 on the left and 630 on the right, and measuring again there would give 630.
    if (arrowEdge_ < 0) arrowEdge_ = std::fabs(p.x);
    p.x = isRight ? half - arrowEdge_ : arrowEdge_;
    arrow->SetLocalPosition(p);
}

// Works out the half from where the panel really is, so a drag by hand corrects what ArrowButton
// last assumed. The panel moves toward negative x as the right half comes into view, hence the
// less-than test.
void WorldMapCtr::LeftCheck() {
    ui::ScrollView* scroll = goScroll.Get();
    if (scroll == nullptr) return;
    isRight = scroll->GetGameObject().LocalPosition().x < kHalfLine;
    const ui::Flip flip = isRight ? ui::Flip::Horizontally : ui::Flip::None;
    if (arrowSprite) arrowSprite->SetFlip(flip);
    if (arrowSpriteH) arrowSpriteH->SetFlip(flip);
    PlaceArrow();
}

// Finds the ground by its object name, keeps the matching sprite name in mapSprite and shows it if
// there is a sprite. The result 0 is not proof of failure: it stands for a null or unknown ground
// but also for Antarctica. With no match mapSprite keeps its earlier value.
int WorldMapCtr::GetGroundID(GameObject* ground) {
    if (ground == nullptr) return 0;
    ui::Sprite* sprite = ground->Get<ui::Sprite>();
    static constexpr std::pair<const char*, std::pair<const char*, int>> kGrounds[] = {
        {"Antarctica", {"antarctica_map", 0}}, {"Arctic", {"arctic_map", 1}},
        {"China", {"china_map", 2}},           {"Hongkong", {"hongkong_map", 21001}},
        {"Korea", {"korea_map", 21002}},       {"Japan", {"japan_map", 21003}},
    };
    for (const auto& [name, look] : kGrounds) {
        if (ground->Name() != name) continue;
        mapSprite = look.first;
        if (sprite != nullptr) sprite->SetSpriteName(look.first);
        return look.second;
    }
    return 0;
}

// Never ends by itself. Objects added under the map get layer 8 at the next pass, about half a
// second later at most.
engine::Routine WorldMapCtr::CoRefreshLayer() {
    for (;;) {
        co_await engine::Seconds(0.5);
        // Looked up again on each pass, so no pointer is kept across the wait and a missing map
        // just skips the pass.
        if (GameObject* map = GetGameObject().Find("ScrollView/Map")) {
            // A list of objects still to visit takes the place of recursion: each one taken from
            // the end adds its children, until the whole tree below the map is done.
            std::vector<GameObject*> todo{map};
            while (!todo.empty()) {
                GameObject* go = todo.back();
                todo.pop_back();
                go->SetLayer(8);
                for (std::size_t i = 0; i < go->ChildCount(); ++i) todo.push_back(go->Child(i));
            }
        }
    }
}

}  // namespace volix
