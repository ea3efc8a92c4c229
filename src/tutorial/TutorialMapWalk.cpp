// Tutorial 1: from the world map's country button to the first stage's start.
#include "core/EventManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "tutorial/TutorialScreens.h"
#include "tutorial/TutorialStep.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/UISystem.h"

namespace volix {

using engine::GameObject;
using engine::Routine;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr int kFirstCountry = 21001;

// A missing list and an empty one both give null, so callers need a single check.
GameObject* FirstChild(GameObject* list) {
    return list != nullptr && list->ChildCount() > 0 ? list->Child(0) : nullptr;
}

GameObject* Under(GameObject* root, std::string_view path) {
    return root != nullptr ? root->Find(path) : nullptr;
}

// A copy shown as the real control is when lit, and deaf: the catcher takes its taps.
void Opaque(GameObject* copy) {
    if (copy == nullptr) return;
    if (auto* w = copy->Get<ui::Widget>()) w->SetAlpha(1);
    if (auto* c = copy->Get<ui::BoxCollider>()) c->SetEnabled(false);
}

// The catcher takes the control's whole tap area: a row whose root draws nothing still has one.
Vector2 TapSize(GameObject* go) {
    if (go == nullptr) return {0, 0};
    const ui::LocalRect r = TutorialStep::TapArea(*go);
    return {r.Width(), r.Height()};
}

}  // namespace

// Each run plays the one step that mainIndex names and moves the index on, so the next run
// continues from there. Steps alternate between speech and a copied control with an arrow and a
// catcher over it. Since the copy is only a picture, the step after it performs what the real
// control's tap would have done.
Routine TutorialStep::CoTutorial_1() {
    // The component can be destroyed while the coroutine is suspended, so this handle is tested
    // after the timed waits and the save before any member is touched.
    engine::Handle<TutorialStep> self(this);
    dialogueLabel = ui::Find<ui::Label>(&GetGameObject(), "CharacterAnchor/SpeechBubble/Label");
    engine::Engine& scene = GetEngine();
    GameObject* copy = nullptr;
    auto talk = [this](bool on) {
        ShowLine(dialogueIndex);
        if (on) DialogueOnOFF(true);
        InitSpriteClick();
        ++dialogueIndex;
    };
    // The catcher over the copy, taking the real control's collider.
    auto catchOn = [this](GameObject* copy, GameObject* real) {
        if (copy == nullptr) return;
        // Position comes from the copy, since that is what the player sees, and size from the real
        // control. The collider's center is then copied too, because a tap area need not be
        // centered on its object.
        PlaceCatcher(copy->LocalPosition(), TapSize(real));
        auto* from = real != nullptr ? real->Get<ui::BoxCollider>() : nullptr;
        auto* to = spriteClick ? spriteClick->GetGameObject().Get<ui::BoxCollider>() : nullptr;
        if (from != nullptr && to != nullptr) {
            to->SetCenter(from->Center());
            to->SetSize(from->Size());
        }
    };

    switch (mainIndex) {
        case 0:
            talk(true);
            ++mainIndex;
            break;
        case 1:
        case 2:
            talk(false);
            ++mainIndex;
            break;
        case 3: {
            DialogueOnOFF(false);
            GameObject* real = Under(scene.FindObject("WorldMap"), "ScrollView/Map/Display/CountryButton");
            copy = CopyControl(real, "CountryButton");
            Opaque(copy);
            if (copy != nullptr) {
                const Vector3 p = copy->LocalPosition();
                // The arrow's two points are offsets from the copy: at y 100 they are -50 and
                // -100. In this walkthrough tutorial_arrow_2 goes with arrows below a control and
                // tutorial_arrow_1 with those above.
                ShowArrow({p.x, p.y - 150}, {p.x, p.y - 200}, "tutorial_arrow_2");
            }
            catchOn(copy, real);
            ++mainIndex;
            break;
        }
        case 4:
            DestroyChild("CountryButton");
            HideArrow();
            // Opens the country list by event, standing in for the country button, whose copy took
            // no tap itself.
            EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_COUNTRY_SELECT, this);
            talk(true);
            ++mainIndex;
            break;
        case 5: {
            DialogueOnOFF(false);
            GameObject* real = FirstChild(scene.FindObject("CountrySelect/Panel/InnerPanel/ScrollView/Grid"));
            // If the full path finds nothing, the lookup is repeated from the root object
            // downwards.
            if (real == nullptr)
                real =
                    FirstChild(Under(scene.FindObject("CountrySelect"), "Panel/InnerPanel/ScrollView/Grid"));
            copy = CopyControl(real, "HongkongButton");
            Opaque(copy);
            if (copy != nullptr) {
                const Vector3 p = copy->LocalPosition();
                ShowArrow({p.x, p.y - 250}, {p.x, p.y - 300}, "tutorial_arrow_2");
            }
            catchOn(copy, real);
            ++mainIndex;
            break;
        }
        case 6:
            InitSpriteClick();
            DestroyChild("HongkongButton");
            HideArrow();
            talk(true);
            // The country is fixed here and not read from the copied button, so the first entry of
            // the grid has to be this same country.
            Screens().OpenCitySelect(kFirstCountry);
            ++mainIndex;
            break;
        case 7: {
            DialogueOnOFF(false);
            GameObject* real =
                FirstChild(Under(scene.FindObject("CitySelect"), "CityPanel/CityList/ScrollView/Grid"));
            copy = CopyControl(real, "CityObject");
            Opaque(copy);
            if (copy != nullptr) {
                const Vector3 p = copy->LocalPosition();
                // The arrow is centered on x 0 and takes only its height from the copy.
                ShowArrow({0, p.y + 230}, {0, p.y + 280}, "tutorial_arrow_1");
                PlaceCatcher(p, TapSize(copy));
            }
            ++mainIndex;
            break;
        }
        case 8: {
            DestroyChild("CityObject");
            HideArrow();
            // The row is looked up again because the earlier step ran as a separate coroutine and
            // kept only a copy; the screen must be given the real row.
            GameObject* city =
                FirstChild(Under(scene.FindObject("CitySelect"), "CityPanel/CityList/ScrollView/Grid"));
            if (city != nullptr) Screens().SelectCity(*city);
            talk(true);
            ++mainIndex;
            break;
        }
        case 9: {
            DialogueOnOFF(false);
            GameObject* root = scene.FindObject("UI Root");
            // The window is found by position, not name: it has to be the sixth child of the root.
            // Reordering the root's children would break this step.
            GameObject* window = root != nullptr && root->ChildCount() > 5 ? root->Child(5) : nullptr;
            GameObject* real = FirstChild(Under(window, "Grid"));
            copy = CopyControl(real, "StageIcon");
            if (copy != nullptr) {
                if (auto* c = copy->Get<ui::BoxCollider>()) c->SetEnabled(false);
                if (GameObject* bus = copy->Find("BusSprite")) bus->SetActive(true);
                const Vector3 p = copy->LocalPosition();
                ShowArrow({p.x, p.y - 120}, {p.x, p.y - 170}, "tutorial_arrow_2");
                // Uses a fixed 300 by 300 area with its center raised by 35, instead of measuring
                // the icon as other steps do.
                PlaceCatcher(p, {300, 300});
                if (auto* c = spriteClick ? spriteClick->GetGameObject().Get<ui::BoxCollider>() : nullptr)
                    c->SetCenter({0, 35});
            }
            // There is no step 10.
            mainIndex += 2;
            break;
        }
        case 11: {
            DestroyChild("StageIcon");
            HideArrow();
            GameObject* icon = FirstChild(scene.FindObject("StageSelect/Grid"));
            if (icon == nullptr) icon = FirstChild(Under(scene.FindObject("StageSelect"), "Grid"));
            // Opens the ready screen from the real icon, which the next step needs in order to
            // find its button.
            if (icon != nullptr) Screens().OpenReadyToPlay(*icon);
            InitSpriteClick();
            SetSkipShown(true);
            talk(true);
            ++mainIndex;
            break;
        }
        case 12: {
            DialogueOnOFF(false);
            // Kept in a member because steps 13, 16 and 17 look up their controls beneath it in
            // later runs.
            readyToPlay = scene.FindObject("ReadyToPlay");
            copy = CopyControl(Under(readyToPlay.Get(), "PlayInfoPanel/UpPanel/ReadyButton"), "ReadyButton");
            if (copy != nullptr) {
                const Vector3 p = copy->LocalPosition();
                PlaceCatcher(p, TapSize(copy));
                ShowArrow({p.x, p.y + 200}, {p.x, p.y + 250}, "tutorial_arrow_1");
            }
            ++mainIndex;
            break;
        }
        case 13: {
            InitSpriteClick();
            DestroyChild("ReadyButton");
            HideArrow();
            // The ready screen tells its buttons by name.
            GameObject& pressed = scene.CreateObject("ReadyButton");
            engine::Handle<GameObject> pressedHandle(&pressed);
            Screens().GameReadyButtonClick(pressed);
            // The index moves before the wait, so a run begun meanwhile does not press the button
            // again.
            ++mainIndex;
            co_await engine::Seconds(0.6);
            if (!self) co_return;
            if (pressedHandle) scene.Destroy(*pressedHandle);
            for (auto [path, name] : {std::pair{"ItemListPanel/ItemPanel", "ItemListPanel"},
                                      std::pair{"CharacterInfoPanel/ItemPanel", "CharacterInfoPanel"}}) {
                if (GameObject* panel = CopyControl(Under(readyToPlay.Get(), path), name)) {
                    panel->SetActive(false);
                    panel->SetActive(true);
                }
            }
            SetSkipShown(false);
            break;
        }
        case 14:
            // Removes the two panel copies that the previous step left on the overlay.
            DestroyChild("CharacterInfoPanel");
            DestroyChild("ItemListPanel");
            talk(true);
            SetSkipShown(false);
            ++mainIndex;
            break;
        case 15:
            talk(false);
            ++mainIndex;
            break;
        case 16: {
            DialogueOnOFF(false);
            SetSkipShown(false);
            // This copy is not removed by the next step, which finds it by name on the overlay and
            // passes it on as the pressed button.
            copy =
                CopyControl(Under(readyToPlay.Get(), "ItemListPanel/ItemPanel/StartButton"), "StartButton");
            if (copy != nullptr) {
                const Vector3 p = copy->LocalPosition();
                ShowArrow({p.x, p.y + 200}, {p.x, p.y + 250}, "tutorial_arrow_1");
                PlaceCatcher(p, TapSize(copy));
            }
            ++mainIndex;
            break;
        }
        case 17: {
            // Moving to 18 first sends any further run to the default branch, so the save is not
            // issued twice. The catcher is switched off for the same stretch.
            ++mainIndex;
            SetCatcherCollider(false);
            GameObject* start = GetGameObject().Find("StartButton");
            if (start != nullptr)
                if (auto* c = start->Get<ui::BoxCollider>()) c->SetEnabled(false);
            HideArrow();
            GameObject* effect = CopyControl(
                Under(readyToPlay.Get(), "ItemListPanel/ItemPanel/CarrierEffect"), "CarrierEffect");
            engine::Handle<GameObject> carrier(effect);
            if (effect != nullptr) {
                if (auto* w = effect->Get<ui::Widget>()) w->SetAlpha(1);
                effect->SetLocalPosition({62, -150, 0});
            }
            Routine save = RunSave("UPDATE p_info SET tutorial = 1;");
            co_await std::move(save);
            if (!self) co_return;
            // The local record follows only after the save has been awaited. With 1 stored here,
            // the next selection looks at tutorial 2.
            if (p_info* player = GameDataManager::Ins().PlayerInfo.get()) player->_tutorial(1);
            if (GameObject* skip = goSkip.Get()) Screens().GameStartButtonClickForTutorial(*skip);
            if (carrier) {
                // Both tweens are linear over 1.1 seconds: halfway, the effect has climbed from y
                // -150 to -70 and is half faded. The wait below has the same length, so the start
                // click comes as the animation ends.
                ui::MoveTo(*carrier, {62, 10, 0}, 1.1f).SetEase(ui::Ease::Linear);
                ui::AlphaTo(*carrier, 0, 1.1f).SetEase(ui::Ease::Linear);
            }
            co_await engine::Seconds(1.1);
            if (!self) co_return;
            if (GameObject* button = GetGameObject().Find("StartButton"))
                Screens().GameReadyButtonClick(*button);
            break;
        }
        default:
            break;
    }
    // Reached by every step that was not cut short, and it undoes the switch-off made in step 17.
    SetCatcherCollider(true);
    co_await engine::NextFrame();
}

}  // namespace volix
