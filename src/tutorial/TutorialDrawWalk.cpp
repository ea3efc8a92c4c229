// Tutorial 3: the first premium draw, then making and placing the drawn character; and its skip.
#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "services/PopupAsk.h"
#include "tutorial/TutorialDrawGrants.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialScreens.h"
#include "tutorial/TutorialStep.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Widget.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Routine;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr int kPremiumSingleDraw = 4240003;
// From the lit area's edge to the arrow's middle: half the arrow and a finger's gap.
constexpr float kArrowGap = 80;
constexpr const char* kCharacterList = "CharacterInfo/Panel/CharacterListPanel/ScrollView/Grid";
// Used as it stands to copy the slot in step 18, and behind "UI Root/" to reach the slot
// backgrounds in steps 18 and 20.
constexpr const char* kSlotGrid = "CharacterInfo/Panel/TopCharacterSlot/Grid";
constexpr const char* kTutorialRowName = "094219999";

// Null when the list is not loaded or lacks the row; steps 4 and 5 then leave out the popup
// filling or the draw show.
const r_gacha* DrawRow() {
    const auto& rows = GameDataManager::Ins().RefGacha;
    if (rows)
        for (const r_gacha& row : *rows)
            if (row._gacha_id() == kPremiumSingleDraw) return &row;
    engine::LogWarning("tutorial 3: no draw row " + std::to_string(kPremiumSingleDraw));
    return nullptr;
}

// Null for a missing parent or an index past the end, so lookups can be chained: with five
// children, index 4 is the last that gives an object.
GameObject* ChildAt(GameObject* parent, std::size_t index) {
    return parent != nullptr && parent->ChildCount() > index ? parent->Child(index) : nullptr;
}

void SetDepth(GameObject* go, int depth) {
    if (go == nullptr) return;
    if (auto* w = go->Get<ui::Widget>()) w->SetDepth(depth);
}

// The last owned row of the tutorial character: the list names rows not owned with a leading "2".
GameObject* TutorialCharacterRow(GameObject* grid) {
    GameObject* found = nullptr;
    if (grid == nullptr) return nullptr;
    for (std::size_t i = 0; i < grid->ChildCount(); ++i) {
        GameObject* row = grid->Child(i);
        if (row->Name().rfind('2', 0) == 0) continue;
        auto* sprite = ui::Find<ui::Sprite>(row, "CharacterSprite");
        if (sprite != nullptr && sprite->SpriteName() == std::to_string(kTutorialCharacterId)) found = row;
    }
    return found;
}

// The result points into the live list, so use it at once, before anything can add rows to that
// list or replace it.
const p_character_info* OwnedTutorialCharacter() {
    const auto& list = GameDataManager::Ins().PlayerCharacterInfoList;
    if (list)
        for (const p_character_info& c : *list)
            if (c._character_id() == kTutorialCharacterId) return &c;
    return nullptr;
}

}  // namespace

// One call performs one step, chosen by mainIndex, and the walkthrough goes on when the routine is
// run again. What later steps need is kept in members such as goGacha, baseball and dialogueIndex,
// or found again by the name given to a copied control; a changed name must therefore be changed
// in the step that removes or hides the copy too.
Routine TutorialStep::CoTutorial_3() {
    // The step object can be destroyed while the routine waits, so members are used after a wait
    // only once this handle has been tested.
    engine::Handle<TutorialStep> self(this);
    engine::Engine& scene = GetEngine();
    GameObject* overlay = &GetGameObject();
    auto talk = [this] {
        ShowLine(dialogueIndex);
        ++dialogueIndex;
    };
    auto backdropOn = [this] {
        DialogueOnOFF(false);
        if (blackBG) blackBG->GetGameObject().SetActive(true);
    };
    auto whiteBG = [overlay](bool on) {
        if (GameObject* white = overlay->Find("WhiteBG")) white->SetActive(on);
    };
    // The catcher takes the lit copy's whole tap area, so it answers wherever the control is drawn
    // (the fixed size is for a copy without one); the arrow bobs just above that area.
    auto pointAt = [this](GameObject* copy, Vector2 size, float above, std::string_view sprite, float from,
                          float to) {
        if (copy == nullptr) return;
        Vector3 p = copy->LocalPosition();
        // When the area is measurable, the size and above arguments go unused, and from and to
        // count only for their direction and distance.
        const ui::LocalRect area = TapArea(*copy);
        if (area.Width() <= 0 || area.Height() <= 0) {
            p.y += above;
            PlaceCatcher(p, size);
            ShowArrow({p.x, p.y + from}, {p.x, p.y + to}, sprite);
            return;
        }
        const Vector2 c = area.Center();
        PlaceCatcher({p.x + c.x, p.y + c.y, p.z}, {area.Width(), area.Height()});
        // Offsets below zero point at the control from beneath it.
        const float edge = from < 0 ? area.y0 - kArrowGap : area.y1 + kArrowGap;
        // With a top edge at 60, offsets 150 and 200 give an edge of 140, so the arrow moves
        // between 140 and 190 above the copy's origin. With a bottom edge at -60, offsets -150 and
        // -200 give -140 and -190.
        ShowArrow({p.x + c.x, p.y + edge}, {p.x + c.x, p.y + edge + (to - from)}, sprite);
    };
    // Also true once the step object is gone; otherwise the wait could not end and the routine
    // would never reach its own check of self.
    auto waitOpen = [self]() -> bool { return !self || !self->isWaitOpen; };

    const int step = mainIndex;
    // Advanced before the work, because a step can be suspended for long: a call that comes in
    // meanwhile must find the next step, not run this one twice.
    ++mainIndex;
    switch (step) {
        case 0:
            HideArrow();
            talk();
            break;
        case 1: {
            backdropOn();
            // The menu's draw button; the fifth child where the menu has none of that name.
            GameObject* grid = UiFind("UI Root/BottomMenu/Menu/Grid");
            GameObject* button = grid != nullptr ? grid->Find("GachaButton") : nullptr;
            GameObject* copy = CopyControl(button != nullptr ? button : ChildAt(grid, 4), "GachaButton");
            SetDepth(copy, 0);
            const ui::Color white = ui::Color::Bytes(255, 255, 255, 255);
            if (auto* icon = ui::Find<ui::Widget>(copy, "Icon")) icon->SetColor(white);
            if (auto* label = ui::Find<ui::Widget>(copy, "Label")) label->SetColor(white);
            pointAt(copy, tutorial_6_collider[1], 0, "", 300, 350);
            break;
        }
        case 2:
            DestroyChild("GachaButton");
            HideArrow();
            EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_GACHA, this);
            // Started without waiting for it, so the line below appears at once; step 3 does the
            // waiting, through isWaitOpen.
            StartRoutine(WaitWindowOpen(kWindowOpenSeconds));
            InitSpriteClick();
            DialogueOnOFF(true);
            dialogueIndex = 1;
            talk();
            break;
        case 3: {
            DialogueOnOFF(false);
            if (blackBG) blackBG->GetGameObject().SetActive(false);
            whiteBG(true);
            // The catcher gets no size during the wait; pointAt gives it its place and size once
            // the button has been copied.
            PlaceCatcher({0, 0, 0}, {0, 0});
            co_await engine::Until(waitOpen);
            if (!self) co_return;
            // Looked up only after the wait, as the draw window may not be ready before it.
            GameObject* premium = scene.FindObject("PremiumGacha");
            GameObject* copy = CopyControl(
                ChildAt(premium != nullptr ? premium->Find("Buttons") : nullptr, 0), "GachaButton");
            SetDepth(copy, -10);
            if (copy != nullptr) {
                auto* w = copy->Get<ui::Widget>();
                // The widget's size matters only if the copy has no measurable tap area.
                pointAt(copy, w != nullptr ? w->Size() : Vector2{}, 0, "", 150, 200);
            }
            break;
        }
        case 4: {
            DestroyChild("GachaButton");
            // Kept in the member because step 7 hides this screen again.
            goGacha = UiFind("Gacha");
            // Filled before it is copied, so that the copy carries the content of this draw.
            if (const r_gacha* row = DrawRow()) Screens().SetGachaConfirmPopup(*row);
            GameObject* real = goGacha ? goGacha->Find("GachaConfirmPopup") : nullptr;
            GameObject* copy = CopyControl(real, "GachaConfirmPopup");
            if (copy == nullptr) break;
            // In the copy the cancel button takes no taps, which leaves the confirm button as the
            // way on.
            ui::WidgetSteps::SetCollider(copy->Find("Panel/Buttons/CancelButton"), false);
            if (auto* panel = copy->Get<ui::Panel>()) scene.Destroy(*panel);
            // The copy stands in for the real popup from here. If no copy was made, the break
            // above leaves the real one as it is.
            real->SetActive(false);
            GameObject* buttons = copy->Find("Panel/Buttons");
            GameObject* go = copy->Find("Panel/Buttons/GoButton");
            if (buttons == nullptr || go == nullptr) break;
            const Vector3 g = go->LocalPosition();
            // The arrow and the catcher move under the copy's button group because the position
            // taken above is local to that group. They must return to the overlay before the copy
            // is destroyed, or they would be destroyed with it; step 5 does this.
            if (arrowSprite) arrowSprite->GetGameObject().SetParent(buttons);
            ShowArrow({g.x, g.y - 150}, {g.x, g.y - 200}, "tutorial_arrow_2");
            if (spriteClick) spriteClick->GetGameObject().SetParent(buttons);
            PlaceCatcher(g, tutorial_6_collider[2]);
            break;
        }
        case 5: {
            SetSkipShown(false);
            HideArrow();
            // Both go back to the overlay before DestroyChild removes the popup copy that holds
            // them.
            if (arrowSprite) arrowSprite->GetGameObject().SetParent(overlay);
            if (spriteClick) spriteClick->GetGameObject().SetParent(overlay);
            DestroyChild("GachaConfirmPopup");
            if (spriteClick) spriteClick->SetAlpha(0);
            // Off until the draw screen's own click: a tap during the show would run step 6.
            SetCatcherCollider(false);
            whiteBG(false);
            EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
            // The backdrop's collider and the click sound stay off during the show; step 6 turns
            // both on again.
            if (blackBG) ui::WidgetSteps::SetCollider(&blackBG->GetGameObject(), false);
            isSound = false;
            // The progress is saved before the show starts, so leaving during the show does not
            // lose it. FinishDrawWalkthrough saves the same values again and also sets them in the
            // player record in memory.
            Routine save = RunSave("UPDATE p_info SET tutorial = 3, is_first_gacha = 1;");
            co_await std::move(save);
            if (!self) co_return;
            if (const r_gacha* row = DrawRow()) Screens().RunTutorialGacha(*row);
            break;
        }
        case 6:
            // Undoes what step 5 switched off: the sound, the backdrop's collider, and the
            // catcher's alpha and collider. A change to one of the two steps needs its counterpart
            // in the other.
            isSound = true;
            if (blackBG) ui::WidgetSteps::SetCollider(&blackBG->GetGameObject(), true);
            if (GameObject* skip = goSkip.Get()) {
                if (auto* w = skip->Get<ui::Widget>()) w->SetAlpha(0);
                skip->SetActive(false);
            }
            if (spriteClick) spriteClick->SetAlpha(1);
            SetCatcherCollider(true);
            InitSpriteClick();
            DialogueOnOFF(true);
            SetSkipShown(false);
            talk();
            break;
        case 7:
            // The handle is empty if step 4 did not find the screen; there is then nothing to hide
            // and the talk still goes on.
            if (goGacha) {
                if (GameObject* run = goGacha->Find("GachaRunPanel")) run->SetActive(false);
                goGacha->SetActive(false);
            }
            Screens().UpdateNewCharacter();
            talk();
            break;
        case 8: {
            backdropOn();
            GameObject* copy =
                CopyControl(ChildAt(UiFind("UI Root/BottomMenu/Menu/Grid"), 0), "CharacterButton");
            SetDepth(copy, 0);
            pointAt(copy, tutorial_6_collider[5], 100, "tutorial_arrow_1", 200, 250);
            break;
        }
        case 9:
            DestroyChild("CharacterButton");
            HideArrow();
            EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_CHARACTER_INFO, this);
            // As in step 2, the wait runs beside the talk; step 10 holds until it is over.
            StartRoutine(WaitWindowOpen(kWindowOpenSeconds));
            InitSpriteClick();
            DialogueOnOFF(true);
            SetSkipShown(false);
            talk();
            break;
        case 10: {
            backdropOn();
            co_await engine::Until(waitOpen);
            if (!self) co_return;
            // The real row, not its copy, is remembered: step 11 passes it to the click, and step
            // 16 copies it again if it still exists.
            baseball = TutorialCharacterRow(UiFind(kCharacterList));
            GameObject* copy = CopyControl(baseball.Get(), "BaseballPibble");
            pointAt(copy, tutorial_6_collider[6], 0, "tutorial_arrow_1", 250, 300);
            break;
        }
        case 11: {
            HideArrow();
            // Scaled to nothing rather than destroyed; step 19 removes it. The second copy, in
            // step 16, has a name of its own so that step 17 does not find this one instead.
            if (GameObject* copy = overlay->Find("BaseballPibble")) copy->SetLocalScale({0, 0, 1});
            if (GameObject* row = baseball.Get()) Screens().ClickCharacterItem(*row);
            // Awaited here, unlike in steps 2 and 9, because this same step goes on to copy a
            // button from the detail panel that the click opens.
            Routine wait = WaitWindowOpen(kWindowOpenSeconds);
            co_await std::move(wait);
            co_await engine::Until(waitOpen);
            if (!self) co_return;
            GameObject* copy =
                CopyControl(UiFind("CharacterInfo/Panel/CharacterDetailPanel/CreateButton"), "LevelupButton");
            // Only the copy's text is changed; the button it was taken from keeps its own label.
            if (auto* label = ui::Find<ui::Label>(copy, "Label"))
                label->SetText(Message::Ins().CHARACTER_LEVEL_UP);
            pointAt(copy, tutorial_6_collider[7], 0, "tutorial_arrow_1", 150, 200);
            break;
        }
        case 12:
            DestroyChild("LevelupButton");
            HideArrow();
            // Without an owned row the popup is not opened, but the line is still shown and the
            // walkthrough moves on.
            if (const p_character_info* info = OwnedTutorialCharacter()) Screens().OpenLevelUpPopup(*info);
            InitSpriteClick();
            DialogueOnOFF(true);
            SetSkipShown(false);
            talk();
            break;
        case 13: {
            backdropOn();
            GameObject* copy = CopyControl(UiFind("CharacterInfo/CharacterLevelUpPopup/ConfirmButton"),
                                           "CharacterLevelupButton");
            // From below: above the button lie the popup's options and its reward.
            pointAt(copy, tutorial_6_collider[7], 0, "tutorial_arrow_2", -150, -200);
            break;
        }
        case 14: {
            DestroyChild("CharacterLevelupButton");
            HideArrow();
            // The tap landed on the catcher over a copy, so the real button's action has to be
            // called from here.
            Screens().CharacterLevelupButton();
            Routine wait = WaitWindowOpen(kWindowOpenSeconds);
            co_await std::move(wait);
            co_await engine::Until(waitOpen);
            if (!self) co_return;
            // Taken by position, as the fifth child of "CharacterInfo": reordering those children
            // would make this step copy a button from another object, or none.
            GameObject* made = ChildAt(UiFind("CharacterInfo"), 4);
            GameObject* copy =
                CopyControl(made != nullptr ? made->Find("ConfirmButton") : nullptr, "LevelupConfirmButton");
            pointAt(copy, tutorial_6_collider[7], 0, "tutorial_arrow_2", -150, -200);
            break;
        }
        case 15:
            DestroyChild("LevelupConfirmButton");
            HideArrow();
            Screens().UpdateCharacterPanel(false);
            // The level-up screens are closed before the talk, so that step 16 can point at the
            // character list again.
            EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_CHARACTER_DETAIL, this);
            EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_LEVELUP_POPUP, this);
            InitSpriteClick();
            DialogueOnOFF(true);
            SetSkipShown(false);
            talk();
            break;
        case 16: {
            backdropOn();
            // A refreshed list may have rebuilt its rows.
            if (!baseball) baseball = TutorialCharacterRow(UiFind(kCharacterList));
            GameObject* copy = CopyControl(baseball.Get(), "BaseballPibble2");
            pointAt(copy, tutorial_6_collider[6], 0, "tutorial_arrow_1", 250, 300);
            break;
        }
        case 17: {
            HideArrow();
            if (GameObject* copy = overlay->Find("BaseballPibble2")) copy->SetLocalScale({0, 0, 1});
            GameObject* grid = UiFind(kCharacterList);
            // Found by the row's name this time, not through baseball. A missing row is logged and
            // the step still goes on to the wait.
            if (GameObject* row = grid != nullptr ? grid->Find(kTutorialRowName) : nullptr)
                Screens().ClickCharacterItem(*row);
            else
                engine::LogWarning("tutorial 3: no list row \"094219999\"");
            Routine wait = WaitWindowOpen(kWindowOpenSeconds);
            co_await std::move(wait);
            co_await engine::Until(waitOpen);
            if (!self) co_return;
            GameObject* copy = CopyControl(
                UiFind("CharacterInfo/Panel/CharacterDetailPanel/SetCharacterButton"), "EquipButton");
            pointAt(copy, tutorial_6_collider[7], 0, "tutorial_arrow_1", 150, 200);
            break;
        }
        case 18: {
            if (GameObject* copy = overlay->Find("EquipButton")) copy->SetLocalScale({0, 0, 1});
            if (blackBG) blackBG->GetGameObject().SetActive(false);
            // The black backdrop is off in this step, so the real slots lie open to taps; with
            // their colliders off, the catcher over the copy takes the tap. Step 20 turns the same
            // three on again, so both lists must name the same slots.
            for (const char* slot : {"Sub1CharacterInfo", "MainCharacterInfo", "Sub2CharacterInfo"})
                ui::WidgetSteps::SetCollider(
                    UiFind(std::string("UI Root/") + kSlotGrid + "/" + slot + "/Background"), false);
            EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_CHARACTER_SELECT, this);
            GameObject* copy =
                CopyControl(UiFind(std::string(kSlotGrid) + "/Sub1CharacterInfo"), "sub1Button");
            // Unlike the earlier pointing steps this one does not use pointAt, which moves the
            // arrow only up and down; here it moves sideways, 15 units towards the slot.
            if (copy != nullptr) {
                const Vector3 p = copy->LocalPosition();
                PlaceCatcher(p, tutorial_6_collider[6]);
                // From the side, pointing left: below the slot lie the bonus summary and the
                // main character's card, above it the title, and the next slot is close by.
                ShowArrow({p.x + 170, p.y}, {p.x + 155, p.y}, "tutorial_arrow_1");
                if (arrowSprite) {
                    arrowSprite->GetGameObject().SetLocalRotation(-90);
                    arrowSprite->GetGameObject().SetLocalScale({0.8f, 0.8f, 1});
                }
            }
            break;
        }
        case 19:
            // Both row copies were only scaled to nothing in steps 11 and 17, so they are still
            // children of the overlay and are removed here.
            DestroyChild("BaseballPibble");
            DestroyChild("BaseballPibble2");
            if (GameObject* copy = overlay->Find("sub1Button")) copy->SetLocalScale({0, 0, 1});
            // The slot is chosen directly, as the tap reached the catcher and not the slot itself;
            // the notification follows once the choice is made.
            Screens().SelectSub1Slot();
            EventManager::Ins().PostNotification(EVENT_TYPE::CLICK_CHARACTER_ITEM, this);
            InitSpriteClick();
            DialogueOnOFF(true);
            SetSkipShown(false);
            HideArrow();
            // The last line is shown without advancing the index, as no later step talks.
            ShowLine(dialogueIndex);
            break;
        case 20: {
            // Gives the slots back the colliders that step 18 took, before the character window is
            // closed.
            for (const char* slot : {"Sub1CharacterInfo", "MainCharacterInfo", "Sub2CharacterInfo"})
                ui::WidgetSteps::SetCollider(
                    scene.FindObject(std::string("UI Root/") + kSlotGrid + "/" + slot + "/Background"), true);
            EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_CHARACTER_INFO, this);
            Routine finish = FinishDrawWalkthrough();
            co_await std::move(finish);
            // Leaves without the closing frame wait, since the finish has already deactivated the
            // overlay.
            co_return;
        }
        default:
            // Takes back the advance made above: with no step 21, an index of 21 goes to 22 and
            // returns to 21 instead of growing with further calls.
            --mainIndex;
            break;
    }
    co_await engine::NextFrame();
}

// Ends the walkthrough when it was played through. The save comes first, then the record in
// memory, then the shared tutorial state and the screens, so that what runs after the state is
// cleared already sees a finished tutorial.
Routine TutorialStep::FinishDrawWalkthrough() {
    engine::Handle<TutorialStep> self(this);
    Routine save = RunSave("UPDATE p_info SET tutorial = 3, is_first_gacha = 1;");
    co_await std::move(save);
    if (!self) co_return;
    // If no player record is loaded, only this update is left out; the cleanup below still runs.
    if (p_info* player = GameDataManager::Ins().PlayerInfo.get()) {
        player->_tutorial(3);
        player->_is_first_gacha(1);
    }
    RestoreGachaButton();
    TutorialManager::Ins().tutorialState = TutorialManager::TUTORIAL_STATE::NONE;
    Screens().CheckGachaTutorialEnd();
    Screens().LoadNaverWidget(true, false);
    // Last: deactivating the overlay ends this routine.
    GetGameObject().SetActive(false);
}

// Ends the walkthrough when it is skipped: mission rows are reloaded, the grants applied in
// memory, the script saved, and only then are the screens refreshed and the overlay destroyed.
Routine TutorialStep::SkipGrants() {
    engine::Handle<TutorialStep> self(this);
    GameDataManager& data = GameDataManager::Ins();
    // ApplySkipGrants adds one to the mission amount in memory and saves the result as a finished
    // number, so an outdated amount here would overwrite a newer one.
    Routine reload = data.CoGet_Player_Mission_Progress(nullptr);
    co_await std::move(reload);
    if (!self) co_return;
    if (!data.PlayerInfo) {
        engine::LogWarning("tutorial 3: no player record to grant the skip to");
        co_return;
    }
    // The grants take both lists by reference, so a missing list is replaced by an empty one. An
    // empty character list leads to the character being made; an empty mission list simply counts
    // nothing.
    if (!data.PlayerCharacterInfoList) data.PlayerCharacterInfoList = NewRowList<p_character_info>();
    if (!data.PlayerMissionProgressList) data.PlayerMissionProgressList = NewRowList<p_mission_progress>();
    // These pointers are borrowed for the call below and may be null: the lookups then find
    // nothing, and without a norm row no character is made.
    SkipGrantRefs refs{data.RefCharacterNorm.get(), data.RefNeedPiece.get()};
    const std::string script = ApplySkipGrants({*data.PlayerInfo, *data.PlayerCharacterInfoList,
                                                *data.PlayerMissionProgressList, data.PlayerNewCheck.get()},
                                               refs);
    // The rows in memory have already changed at this point; the wait keeps the screens from being
    // refreshed before the save has run.
    Routine save = RunSave(script);
    co_await std::move(save);
    if (!self) co_return;
    Screens().UpdateNewMark();
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_GACHA, this);
    Screens().CheckGachaTutorialEnd();
    // Neither callback captures anything, because the overlay is destroyed right after this call
    // and the popup may be shown or answered later.
    AskPopupUntilShown([] {
        return PopUpManager::Instance().displayPopupMessage(
            Message::Ins().GET_NEW_CHARACTER, [](GameObject&) { Screens().LoadNaverWidget(false, false); });
    });
    // Kept last: the overlay owns this step, so nothing after this line could rely on it.
    GetEngine().Destroy(GetGameObject());
}

}  // namespace volix
