/*
 * Runs the stage map window of one city and the stage icons on it. The window's OnCreate finds its
 * scene objects and builds the icon list, SetUp shares the links with the icons, and
 * OpenStageSelect sorts the city's stages before UpdateStageItem hands them to the icons by index.
 * An icon then looks up the player's row for its stage and takes the locked, current or cleared
 * look from it. Taps run routines that wait for the button feedback; an icon tap and the close
 * button then report through EventManager, while a reward tap goes to the links.
 */
#include "world/StageSelectCtr.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"
#include "world/WorldData.h"
#include "world/WorldLinks.h"
#include "world/WorldUi.h"

namespace volix {

using engine::GameObject;

namespace {

const ui::Color kGray = ui::Color::Bytes(128, 128, 128);

}  // namespace

// Works by child index, not by name, so the nine icons must be the grid's first children. Every
// index from 9 on leads to the landmark's exhaust, so that one is reached only when the grid has
// more than nine children.
void StageIconsGasOff(GameObject* stageSelect) {
    if (stageSelect == nullptr) return;
    GameObject* grid = stageSelect->Find("Grid");
    GameObject* special = stageSelect->Find("SpecialStage");
    if (grid == nullptr) return;
    for (std::size_t i = 0; i < grid->ChildCount(); ++i) {
        GameObject* gas =
            i < 9
                ? grid->Child(i)->Find("BusSprite/ExhaustGas")
                : (special != nullptr ? special->Find("LeftPanel/StageIcon/BusSprite/ExhaustGas") : nullptr);
        // An exhaust under a hidden bus is not active in the hierarchy and is skipped, so its own
        // flag stays as it was.
        if (gas != nullptr && gas->ActiveInHierarchy()) gas->SetActive(false);
    }
}

// --- StageIconCtr ---

void StageIconCtr::OnCreate() {
    GameObject& self = GetGameObject();
    bottomSprite = ui::Find<ui::Sprite>(&self, "Bottom");
    landmarkSprite = ui::Find<ui::Sprite>(&self, "Landmark");
    stageRibbonSprite = ui::Find<ui::Sprite>(&self, "StageRibbon");
    stageRibbonLabel = ui::Find<ui::Label>(&self, "StageRibbon/StageName");
    goLockSprite = ui::Find<GameObject>(&self, "LockIcon");
    clearSprite = ui::Find<ui::Sprite>(&self, "ClearSprite");
    specialRewardIcon = ui::Find<ui::Sprite>(&self, "BonusBG/SpecialReward");
    busObj = ui::Find<GameObject>(&self, "BusSprite");
    goExhaustGas = ui::Find<GameObject>(&self, "BusSprite/ExhaustGas");
    for (int k = 0; k < 3; ++k)
        starSprite[k] = ui::Find<ui::Sprite>(&self, "Star/Star" + std::to_string(k + 1));
    // The bus stays hidden until SetDataUpdate finds the player's row with no clear time yet.
    world_ui::SetActive(busObj.Get(), false);
    EventManager::Ins().AddListener(EVENT_TYPE::CLOSE_READY_TO_PLAY, OnEvent::Of(*this));
}

// Keeps its own copy of the row, so the icon does not depend on the caller's list afterwards.
void StageIconCtr::Init(const r_stage_info& aStargeInfo) {
    stageInfo = std::make_shared<r_stage_info>(aStargeInfo);
    playerStageInfo.reset();
    SetDataUpdate();
}

// Puts stars, bus and spot back to their plain look first and then applies the player's row, so it
// can run again on an icon that already shows something. Does nothing before Init has given it a
// stage.
void StageIconCtr::SetDataUpdate() {
    if (!stageInfo) return;
    const r_stage_info& row = *stageInfo;
    WorldLinks& world = world_ui::LinksOr(links);
    // The last two digits of the stage id are the number within the city: an id ending in 07 shows
    // 7, and one ending in 10 is the landmark stage.
    const int s = row._stage_id() % 100;
    world_ui::SetText(stageRibbonLabel.Get(), std::to_string(s));
    if (s == 10 && landmarkSprite) {
        world_ui::SetSprite(landmarkSprite.Get(), world.LandmarkAtlas(row._country_id()),
                            std::to_string(row._city_id()));
        landmarkSprite->MakePixelPerfect();
    }
    if (stageIconType == STAGE_ICON_TYPE::SPECIAL) {
        // The name label is a child of the icon's parent, not of the icon, so OnCreate cannot find
        // it from here. It is looked up once and kept.
        if (!stageNameLabel && GetGameObject().Parent() != nullptr)
            stageNameLabel = ui::Find<ui::Label>(GetGameObject().Parent(), "Label");
        if (stageNameLabel) stageNameLabel->SetText(row._stage_name());
        if (ui::BoxCollider* collider = GetGameObject().Get<ui::BoxCollider>()) {
            collider->SetSize({700, 550});
            collider->SetCenter({0, 50});
        }
    }
    // The scan does not stop at a match, so with two rows for the same stage the later one is
    // used. Without a match the pointer stays null, which means locked below.
    playerStageInfo.reset();
    if (const auto& list = GameDataManager::Ins().PlayerStageInfoList)
        for (const p_stage_info& player : *list)
            if (player._stage_id() == row._stage_id())
                playerStageInfo = std::make_shared<p_stage_info>(player);

    for (auto& star : starSprite)
        if (star) star->SetSpriteName("stage_star_2");
    world_ui::SetActive(busObj.Get(), false);
    if (bottomSprite) bottomSprite->SetSpriteName("stage_spot_2");

    // No row means the player has not reached this stage: it is locked, gray and without a tap,
    // but its special reward is still shown.
    if (!playerStageInfo) {
        SetStageStage(false);
        if (clearSprite) clearSprite->SetAlpha(0);
        SpecialRewardSetting(true);
        return;
    }
    SetStageStage(true);
    // At most three stars light up: a value of 2 lights the first two, and a value above 3 still
    // lights three.
    for (int k = 0; k < 3 && k < playerStageInfo->_get_star(); ++k)
        if (starSprite[k]) starSprite[k]->SetSpriteName("stage_star_1");
    // A clear time of 0 marks a stage that is open but not cleared. It gets the bus and keeps
    // showing its reward; a cleared stage gets the clear mark and hides the reward.
    if (playerStageInfo->_clear_time() == 0) {
        world_ui::SetActive(busObj.Get(), true);
        if (bottomSprite) bottomSprite->SetSpriteName("stage_spot_1");
        if (clearSprite) clearSprite->SetAlpha(0);
        SpecialRewardSetting(true);
    } else {
        if (clearSprite) clearSprite->SetAlpha(1);
        SpecialRewardSetting(false);
    }
}

// Lock icon, tint, collider and tap change together, so a locked icon neither looks open nor
// reacts to a touch.
void StageIconCtr::SetStageStage(bool aIsActive) {
    world_ui::SetActive(goLockSprite.Get(), !aIsActive);
    const ui::Color tint = aIsActive ? ui::Color::White() : kGray;
    world_ui::SetTint(bottomSprite.Get(), tint);
    world_ui::SetTint(landmarkSprite.Get(), tint);
    world_ui::SetTint(stageRibbonSprite.Get(), tint);
    world_ui::SetCollider(&GetGameObject(), aIsActive);
    if (aIsActive) {
        // The tap holds a handle and tests it when it fires, instead of relying on a captured
        // this.
        engine::Handle<StageIconCtr> me(this);
        world_ui::BindTap(&GetGameObject(), [me](GameObject& button) {
            if (me) me->StartRoutine(me->ClickStageIcon(&button));
        });
    } else {
        world_ui::UnbindTap(&GetGameObject());
    }
}

// Switches the icon's parent, the frame around the reward, so that background and picture appear
// and vanish together. Init must have run for a picture to be chosen.
void StageIconCtr::SpecialRewardSetting(bool active) {
    GameObject* frame = specialRewardIcon ? specialRewardIcon->GetGameObject().Parent() : nullptr;
    world_ui::SetActive(frame, active);
    if (!active || !stageInfo) return;
    const int reward = stageInfo->_reward3_id();
    // Reward id 0 means the stage has no special reward, so the frame switched on above is hidden
    // again.
    if (reward == 0) {
        world_ui::SetActive(frame, false);
        return;
    }
    world_ui::SetSprite(specialRewardIcon.Get(), world_ui::LinksOr(links).CurrencyAtlas(),
                        std::to_string(reward));
    if (reward == 4110101) world_ui::SetScale(&specialRewardIcon->GetGameObject(), 0.4f);
}

void StageIconCtr::GasOFF() {
    GameObject* stageSelect = nullptr;
    // The walk goes on to the root, so the outermost ancestor named StageSelect is taken. With
    // none, null is passed on and nothing is switched off.
    for (GameObject* o = GetGameObject().Parent(); o != nullptr; o = o->Parent())
        if (o->Name() == "StageSelect") stageSelect = o;
    StageIconsGasOff(stageSelect);
}

// The touch event is posted before the wait, so its listeners act while the feedback still plays.
// The ready window is asked for only after the feedback has ended, with this icon as the sender.
engine::Routine StageIconCtr::ClickStageIcon(GameObject* goButton) {
    EventManager::Ins().PostNotification(EVENT_TYPE::PREVENT_TOUCH_ACTIVE, this);
    GasOFF();
    // GasOFF skips exhausts that are not active in the hierarchy and finds none without the
    // window, so the icon's own exhaust is switched off here as well.
    world_ui::SetActive(goExhaustGas.Get(), false);
    engine::Routine feedback = EffectManager::Ins().ClickButton(goButton, true);
    co_await std::move(feedback);
    EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_READY_TO_PLAY, this);
}

// Each icon listens for this event and switches its exhaust back on. The exhaust is a child of the
// bus, so it becomes visible just where the bus is shown.
void StageIconCtr::OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) {
    if (type == EVENT_TYPE::CLOSE_READY_TO_PLAY) world_ui::SetActive(goExhaustGas.Get(), true);
}

// --- StageSelectCtr ---

void StageSelectCtr::OnCreate() {
    GameObject& self = GetGameObject();
    panel = &self;
    // The window starts transparent; OpenStageSelect makes it visible.
    world_ui::SetPanelAlpha(&self, 0);
    cityNameLabel = ui::Find<ui::Label>(&self, "Title/Label");
    countrySprite = ui::Find<ui::Sprite>(&self, "Title/Flag");
    static constexpr const char* kLines[] = {"Grid/Line_1To2", "Grid/Line_2To3", "Grid/Line_3To4",
                                             "Grid/Line_4To5", "Grid/Line_5To6", "Grid/Line_6To7",
                                             "Grid/Line_7To8", "Grid/Line_8To9", "Grid/Line_9To10"};
    for (int k = 0; k < 9; ++k) lineSprite[k] = ui::Find<ui::Sprite>(&self, kLines[k]);
    sealSpecialStage = ui::Find<GameObject>(&self, "SpecialStage/Seal");
    rewardSprite_1 = ui::Find<ui::Sprite>(&self, "SpecialStage/RightPanel/Reward_1");
    rewardSprite_2 = ui::Find<ui::Sprite>(&self, "SpecialStage/RightPanel/Reward_2");
    rewardSpriteBG_1 = ui::Find<ui::Sprite>(&self, "SpecialStage/RightPanel/Reward_1/Sprite");
    rewardSpriteBG_2 = ui::Find<ui::Sprite>(&self, "SpecialStage/RightPanel/Reward_2/Sprite");
    goInfo_1 = ui::Find<GameObject>(&self, "SpecialStage/RightPanel/Reward_1/InfoButton");
    goInfo_2 = ui::Find<GameObject>(&self, "SpecialStage/RightPanel/Reward_2/InfoButton");
    goCloseButton = ui::Find<GameObject>(&self, "CloseButton");
    // The order of this list matters: UpdateStageItem gives stage i to icon i. The nine path icons
    // come first and the landmark last, at index 9; a missing path icon would move the later ones
    // down by one.
    for (int i = 1; i <= 9; ++i)
        if (GameObject* icon = ui::Find<GameObject>(&self, "Grid/StageIcon_" + std::to_string(i)))
            stageIconCtrList.emplace_back(&icon->Add<StageIconCtr>());
    if (GameObject* landmark = ui::Find<GameObject>(&self, "SpecialStage/LeftPanel/StageIcon")) {
        StageIconCtr& icon = landmark->Add<StageIconCtr>();
        // Must be set before Init, because SetDataUpdate reads the type to choose the name label
        // and the larger tap area.
        icon.stageIconType = STAGE_ICON_TYPE::SPECIAL;
        stageIconCtrList.emplace_back(&icon);
    }
    engine::Handle<StageSelectCtr> me(this);
    world_ui::BindTap(goCloseButton.Get(), [me](GameObject& button) {
        if (me) me->StartRoutine(me->CloseButtonClick(&button));
    });
}

// Has to come after OnCreate, which fills the icon list; icons added later would not get the
// links.
void StageSelectCtr::SetUp(std::shared_ptr<WorldLinks> worldLinks) {
    links = std::move(worldLinks);
    for (auto& icon : stageIconCtrList)
        if (icon) icon->links = links;
}

// Reads the first row alone, so the list is expected to hold stages of a single country. Gives 0
// before a city has been opened.
int StageSelectCtr::GetCountryID() const {
    return stageInfoList.empty() ? 0 : stageInfoList.front()._country_id();
}

// Any id outside the four cases gives null, which the caller must check before using it as a name.
const char* StageSelectCtr::GetCountrySpriteNameForStageFromID(int aTargetID) {
    switch (aTargetID) {
        case 21001:
            return "hongkong_mini";
        case 21002:
            return "korea_mini";
        case 21003:
            return "japan_mini";
        case 21004:
            return "china_mini";
        default:
            return nullptr;
    }
}

void StageSelectCtr::OpenStageSelect(std::vector<r_stage_info> aStageInfoList) {
    stageInfoList = std::move(aStageInfoList);
    // Sorting by stage id makes the position in the list match the icon order and puts the
    // landmark's stage at index 9.
    std::stable_sort(
        stageInfoList.begin(), stageInfoList.end(),
        [](const r_stage_info& a, const r_stage_info& b) { return a._stage_id() < b._stage_id(); });
    if (!stageInfoList.empty()) world_ui::SetText(cityNameLabel.Get(), stageInfoList.front()._city_name());
    GameObject& self = GetGameObject();
    // The present scale is the end of the animation, so a window at scale 1 grows from 0.7 to 1,
    // while z does not change.
    const engine::Vector3 scale = self.LocalScale();
    ui::ScaleFromTo(self, {scale.x * 0.7f, scale.y * 0.7f, scale.z}, scale, 0.3f);
    world_ui::SetPanelAlpha(&self, 1);
    UpdateStageItem();
}

// With an empty list it returns at once and the window keeps its previous look. Otherwise rewards,
// icons, lines and seal are set anew from the current data.
void StageSelectCtr::UpdateStageItem() {
    if (stageInfoList.empty()) return;
    WorldLinks& world = world_ui::LinksOr(links);
    refCharacter_1 = refCharacter_2 = nullptr;
    // The landmark's row carries the pieces of both reward characters and exists only in a city
    // with at least ten stages. With fewer, both pointers stay null and no reward can be opened.
    if (stageInfoList.size() > 9) {
        const r_stage_info& landmark = stageInfoList[9];
        refCharacter_1 = CharacterOfPiece(landmark._reward2_piece1_id());
        refCharacter_2 = CharacterOfPiece(landmark._reward2_piece2_id());
    }
    auto showReward = [&](const r_character_norm* character, ui::Sprite* portrait, ui::Sprite* background,
                          int& rewardId) {
        // Cleared before the null check, so a missing character leaves 0, which ListRewardClick
        // ignores.
        rewardId = 0;
        if (character == nullptr) return;
        if (background != nullptr) {
            background->SetSpriteName("piece_" + std::to_string(character->_character_grade()));
            background->GetGameObject().SetActive(false);
            background->GetGameObject().SetActive(true);
        }
        if (portrait != nullptr) {
            world_ui::SetSprite(portrait, world.CharacterAtlas(character->_character_id()),
                                std::to_string(character->_character_id()));
            portrait->MakePixelPerfect();
        }
        rewardId = character->_character_id();
    };
    showReward(refCharacter_1, rewardSprite_1.Get(), rewardSpriteBG_1.Get(), rewardID_1);
    showReward(refCharacter_2, rewardSprite_2.Get(), rewardSpriteBG_2.Get(), rewardID_2);

    engine::Handle<StageSelectCtr> me(this);
    for (auto& info : {goInfo_1, goInfo_2}) {
        world_ui::BindTap(info.Get(), [me](GameObject& button) {
            if (me) me->StartRoutine(me->ListRewardClick(&button));
        });
        // The info buttons get their tap here but stay closed to touches until the seal is lifted
        // below.
        world_ui::SetCollider(info.Get(), false);
    }
    // Stops at the shorter list: a city with seven stages updates seven icons and leaves the other
    // three alone.
    for (std::size_t i = 0; i < stageInfoList.size() && i < stageIconCtrList.size(); ++i)
        if (stageIconCtrList[i]) stageIconCtrList[i]->Init(stageInfoList[i]);
    if (countrySprite) {
        const char* flag = GetCountrySpriteNameForStageFromID(stageInfoList.front()._country_id());
        countrySprite->SetSpriteName(flag != nullptr ? flag : "");
    }
    // Starts from the sealed state with plain lines; the loop below then opens what the player has
    // reached.
    world_ui::SetActive(sealSpecialStage.Get(), true);
    for (auto& line : lineSprite)
        if (line) line->SetSpriteName("stage_line_1_b");
    const int city = stageInfoList.front()._city_id();
    int n = 0;
    if (const auto& list = GameDataManager::Ins().PlayerStageInfoList)
        n = static_cast<int>(std::count_if(
            list->begin(), list->end(), [city](const p_stage_info& row) { return row._city_id() == city; }));
    for (int k = 0; k < n; ++k) {
        if (k < 9) {
            if (lineSprite[k]) lineSprite[k]->SetSpriteName("stage_line_1");
        } else if (k == 9) {
            world_ui::SetActive(sealSpecialStage.Get(), false);
            world_ui::SetCollider(goInfo_1.Get(), true);
            world_ui::SetCollider(goInfo_2.Get(), true);
        }
    }
}

engine::Routine StageSelectCtr::CloseButtonClick(GameObject* goButton) {
    EventManager::Ins().PostNotification(EVENT_TYPE::PREVENT_TOUCH_ACTIVE, this);
    engine::Routine feedback = EffectManager::Ins().ClickButton(goButton, false);
    co_await std::move(feedback);
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_STAGE_SELECT, this);
    // The window is made transparent here, not destroyed, so OpenStageSelect can show it again.
    world_ui::SetPanelAlpha(&GetGameObject(), 0);
}

// Both info buttons share this routine; the name of the button's parent tells which reward was
// pressed.
engine::Routine StageSelectCtr::ListRewardClick(GameObject* goButton) {
    // The button may be gone once the feedback has ended, so it is held by a handle and tested
    // after the wait.
    engine::Handle<GameObject> pressed(goButton);
    engine::Routine feedback = EffectManager::Ins().ClickButton(goButton, true);
    co_await std::move(feedback);
    if (!pressed || pressed->Parent() == nullptr) co_return;
    const std::string& parent = pressed->Parent()->Name();
    int id = -1;
    if (parent == "Reward_1") id = rewardID_1;
    if (parent == "Reward_2") id = rewardID_2;
    // Skips both -1, an unknown parent name, and 0, a reward without a character.
    if (id > 0) world_ui::LinksOr(links).ShowRewardCharacter(id);
}

}  // namespace volix
