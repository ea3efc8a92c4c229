/*
 * Runs a tutorial overlay as a chain of coroutine steps. Init stores the data, and for tutorials 1
 * and 3 it binds the overlay's parts and starts the first step, while the board lessons go to
 * InitLesson. Later steps start in ClickTutorial, which picks the routine from the director's
 * tutorialState, not from current_tutorial_no. Each step goes through Tracked, whose counter makes
 * the catcher ignore taps until the step is over. Skipping sets the director's state to NONE
 * before it saves or grants anything.
 */
#include "tutorial/TutorialStep.h"

#include "board/TileManager.h"
#include "core/Cipher.h"
#include "core/Define.h"
#include "core/EventManager.h"
#include "core/LocalDatabaseAccess.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/SoundManager.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialScreens.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/UISystem.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Routine;
using engine::Vector2;
using engine::Vector3;

namespace {

TutorialManager::TUTORIAL_STATE State() {
    return TutorialManager::Ins().tutorialState;
}

}  // namespace

void TutorialStep::OnCreate() {
    uiRoot = GetEngine().FindObject("UI Root");
}

// Ends the debounce that ClickTutorial starts in states 1 and 3. Frame times are added up until
// they reach kDebounceSeconds: with frames of 0.25 s, the fourth one accepts clicks again. The
// timer goes back to 0 so that the next debounce has its full length.
void TutorialStep::OnUpdate() {
    if (!isClick) return;
    clickTimer += GetEngine().GetTime().deltaTime;
    if (clickTimer >= kDebounceSeconds) {
        isClick = false;
        clickTimer = 0;
    }
}

void TutorialStep::BindParts(bool withDialogueLabel) {
    GameObject& overlay = GetGameObject();
    spriteClick = ui::Find<ui::Sprite>(&overlay, "SpriteClick");
    if (GameObject* arrow = overlay.Find("Arrow")) arrowSprite = arrow->Get<ui::Sprite>();
    blackBG = ui::Find<ui::Sprite>(&overlay, "BlackBG");
    goSkip = overlay.Find("SkipAnchor/Skip");
    characterAnchor = overlay.Find("CharacterAnchor");
    if (withDialogueLabel)
        dialogueLabel = ui::Find<ui::Label>(&overlay, "CharacterAnchor/SpeechBubble/Label");
    // The click callbacks hold a handle and look it up on each click, so a listener that outlives
    // this controller does nothing instead of calling into a dead object.
    engine::Handle<TutorialStep> self(this);
    if (GameObject* catcher = overlay.Find("SpriteClick")) BindCatcher(*catcher);
    if (GameObject* skip = goSkip.Get())
        ui::EventListener::Get(*skip).onClick = [self](GameObject& go) {
            if (TutorialStep* s = self.Get()) s->ClickSkipButton(&go);
        };
}

void TutorialStep::BindCatcher(GameObject& catcher) {
    engine::Handle<TutorialStep> self(this);
    ui::EventListener::Get(catcher).onClick = [self](GameObject& go) {
        TutorialStep* s = self.Get();
        // A tap while a step still waits would start the next one on a half-built screen.
        if (s != nullptr && *s->runningSteps == 0) s->ClickTutorial(&go);
    };
}

bool TutorialStep::StepRunning() const {
    return *runningSteps > 0;
}

// Done lowers the count in its destructor, so the count falls when the step ends, throws or is
// destroyed halfway; without that, the catcher would stay deaf. Done owns a share of the counter,
// so the decrement is still valid if the controller is destroyed before this coroutine's frame.
Routine TutorialStep::Tracked(Routine step) {
    std::shared_ptr<int> running = runningSteps;
    ++*running;
    struct Done {
        std::shared_ptr<int> count;
        ~Done() { --*count; }
    } done{running};
    co_await std::move(step);
}

void TutorialStep::AnchorWidgets(bool skip) {
    GameObject* root = uiRoot.Get();
    if (skip && goSkip && goSkip->Parent() != nullptr) {
        // The anchor goes on the parent of the Skip button, so SetSkipShown can switch the button
        // itself without touching the anchored object.
        GameObject* holder = goSkip->Parent();
        goSkipWidget = holder->Get<ui::Widget>();
        ui::Anchor* anchor = holder->Get<ui::Anchor>();
        if (anchor == nullptr) anchor = &holder->Add<ui::Anchor>();
        anchor->SetTarget(root);
        // Both edges of an axis share one relative value, so the offsets alone give the size: -490
        // - (-590) = 100 wide and -910 - (-1010) = 100 high.
        anchor->SetHorizontal(1, -590, 1, -490);
        anchor->SetVertical(1, -1010, 1, -910);
        anchor->ResetAndUpdateAnchors();
    }
    if (GameObject* character = characterAnchor.Get()) {
        goCharacterWidget = character->Get<ui::Widget>();
        ui::Anchor* anchor = character->Get<ui::Anchor>();
        if (anchor == nullptr) anchor = &character->Add<ui::Anchor>();
        anchor->SetTarget(root);
        anchor->SetHorizontal(0.5f, -50, 0.5f, 50);
        anchor->SetVertical(0, 910, 0, 1010);
    }
}

// Only 1 to 9 start anything; another number just stores the fields. The fields are set before the
// first step or InitLesson runs, because both the line lookup and the log messages read them.
void TutorialStep::Init(int aCurrentTutorial, int aGachaTutorial, std::vector<r_dialogue> aRefDialogueList) {
    current_tutorial_no = aCurrentTutorial;
    is_first_gacha = aGachaTutorial;
    refDialogueList = std::move(aRefDialogueList);
    isSound = true;
    mainIndex = 0;
    dialogueIndex = 0;
    const int n = aCurrentTutorial;
    if (n == 1 || n == 3) {
        // Must come before AnchorWidgets, which takes uiRoot as the anchors' target.
        if (n == 3) uiRoot = GetEngine().FindObject("UI Root");
        BindParts(n == 3);
        AnchorWidgets(true);
        // The first step does not go through ClickTutorial, so it plays no click sound and starts
        // no debounce, but Tracked still holds taps back until it ends.
        StartRoutine(Tracked(n == 1 ? CoTutorial_1() : CoTutorial_3()));
        return;
    }
    if (n == 2 || (n >= 4 && n <= 9)) InitLesson();
}

void TutorialStep::InitLesson() {
    engine::LogWarning("tutorial: no lesson controller for tutorial " + std::to_string(current_tutorial_no));
}

Routine TutorialStep::CoLesson(int) {
    co_return;
}

// A call during the debounce is dropped before the sound plays. The check for a running step is
// not here but in BindCatcher, so code that calls this directly can start a step while another one
// still runs. Lesson states set no debounce; for them only the step counter holds taps back.
void TutorialStep::ClickTutorial(GameObject*) {
    if (isClick) return;
    if (isSound) StartRoutine(SoundManager::Instance().PlaySFX(kClickSound));
    const int state = static_cast<int>(State());
    if (state == 1 || state == 3) {
        isClick = true;
        StartRoutine(Tracked(state == 1 ? CoTutorial_1() : CoTutorial_3()));
    } else if (state != 0) {
        StartRoutine(Tracked(CoLesson(state)));
    }
}

void TutorialStep::ClickSkipButton(GameObject* goButton) {
    StartRoutine(CoSkip(goButton));
}

// The state is read after the press feedback. If two skip clicks overlap, the first to resume sets
// NONE and the second then matches neither branch, so nothing is saved or granted twice.
Routine TutorialStep::CoSkip(engine::Handle<GameObject> button) {
    Routine press = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(press);
    TutorialManager& director = TutorialManager::Ins();
    if (director.tutorialState == TutorialManager::TUTORIAL_STATE::TUTORIAL_1) {
        director.tutorialState = TutorialManager::TUTORIAL_STATE::NONE;
        Screens().RestartBackButtonCoroutine();
        EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
        EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
        // Memory is changed before the save, because RunSave lets a failed save pass and relies on
        // memory being up to date.
        if (p_info* player = GameDataManager::Ins().PlayerInfo.get()) player->_tutorial(1);
        Routine save = RunSave("UPDATE p_info SET tutorial = 1;");
        co_await std::move(save);
        // Destroying comes last, since this routine belongs to a controller on that same overlay
        // and would not outlive it.
        GetEngine().Destroy(GetGameObject());
    } else if (director.tutorialState == TutorialManager::TUTORIAL_STATE::TUTORIAL_3) {
        director.tutorialState = TutorialManager::TUTORIAL_STATE::NONE;
        Screens().RestartBackButtonCoroutine();
        // The overlay is only made transparent here, not destroyed, because SkipGrants still has
        // to run on this controller.
        if (auto* panel = GetGameObject().Get<ui::Panel>()) panel->SetAlpha(0);
        RestoreGachaButton();
        Routine grants = SkipGrants();
        co_await std::move(grants);
    }
}

// The two modes are not opposites: SpriteClick and BlackBG are active in both, so taps are still
// caught while the dialogue is hidden. Only direct children are switched; anything deeper shows or
// hides with its parent.
void TutorialStep::DialogueOnOFF(bool isOn) {
    GameObject& overlay = GetGameObject();
    for (std::size_t i = 0; i < overlay.ChildCount(); ++i) {
        GameObject* child = overlay.Child(i);
        const std::string& name = child->Name();
        if (isOn)
            child->SetActive(name != "Arrow");
        else
            child->SetActive(name == "Arrow" || name == "SpriteClick" || name == "BlackBG" ||
                             name == "Skip" || name == "TileList_0");
    }
}

void TutorialStep::InitSpriteClick() {
    PlaceCatcher({0, 0, 0}, tutorial_1_collider[0]);
}

Routine TutorialStep::WaitWindowOpen(float time) {
    isWaitOpen = true;
    co_await engine::RealSeconds(time);
    isWaitOpen = false;
}

// Indexes start at 0: with five lines, 0 to 4 give text, while 5 or -1 logs a warning and gives an
// empty string. The negative check has to come before the cast to an unsigned type.
std::string TutorialStep::LineText(int index) const {
    if (index < 0 || index >= static_cast<int>(refDialogueList.size())) {
        engine::LogWarning("tutorial " + std::to_string(current_tutorial_no) + ": no line " +
                           std::to_string(index));
        return {};
    }
    return refDialogueList[static_cast<std::size_t>(index)]._dialogue_text();
}

void TutorialStep::ShowLine(int index) {
    if (ui::Label* label = dialogueLabel.Get()) label->SetText(LineText(index));
}

// The failure callback writes to a local of this coroutine. That is valid because the frame stays
// alive while the run is awaited, so the run must not be started without waiting for it here.
Routine TutorialStep::RunSave(std::string script) {
    bool failed = false;
    Routine run = LocalDatabaseAccess::Ins().ChangeDataPDB(
        cipher::EncryptString_AES(script, Define::Ins()).text, [] {},
        [&failed](const DbResult&) { failed = true; });
    co_await std::move(run);
    if (failed) engine::LogWarning("tutorial: a progress save failed; the tutorial goes on");
}

// Saves the real control to JSON, builds a prefab from it and instantiates that under the overlay,
// so the original is never moved or changed. Returns null when there is no control or the prefab
// cannot be built; callers must check for that.
GameObject* TutorialStep::CopyControl(GameObject* real, std::string name) {
    if (real == nullptr) {
        engine::LogWarning("tutorial " + std::to_string(current_tutorial_no) + ": nothing to copy for \"" +
                           name + "\"");
        return nullptr;
    }
    std::string error;
    nlohmann::json saved = ui::SaveTree(*real);
    // A picture of the control: a copied window would take taps as one.
    saved.erase("window");
    auto tree = ui::Prefab::FromJson(saved, name, error);
    if (!tree) {
        engine::LogWarning("tutorial: cannot copy \"" + real->Name() + "\": " + error);
        return nullptr;
    }
    GameObject& copy = ui::Instantiate(*tree, &GetGameObject());
    copy.SetName(std::move(name));
    copy.SetActive(true);
    copy.SetWorldPosition(real->WorldPosition());
    copy.SetLocalScale(real->WorldScale());
    // The copy is a picture of the control: the catcher over it takes the taps, so none of the
    // copy's own colliders may lie on top of it.
    std::vector<GameObject*> open{&copy};
    // The walk starts with the copy itself, so its own collider is switched off along with those
    // of its descendants at any depth.
    while (!open.empty()) {
        GameObject* at = open.back();
        open.pop_back();
        ui::WidgetSteps::SetCollider(at, false);
        for (std::size_t i = 0; i < at->ChildCount(); ++i) open.push_back(at->Child(i));
    }
    return &copy;
}

void TutorialStep::PlaceCatcher(Vector3 position, Vector2 size) {
    ui::Sprite* catcher = spriteClick.Get();
    if (catcher == nullptr) return;
    GameObject& go = catcher->GetGameObject();
    go.SetLocalPosition(position);
    catcher->SetSize(size.x, size.y);
    // The collider gets the sprite's size and a zero centre, so the area that takes taps matches
    // the sprite and keeps no offset from an earlier step.
    if (auto* collider = go.Get<ui::BoxCollider>()) {
        collider->SetCenter({0, 0});
        collider->SetSize(size);
    }
}

// Scales the hit rectangle about the control's own origin and does not add its position. A
// rectangle from (-50, -20) to (50, 20) with scale (2, 0.5) becomes (-100, -10) to (100, 10).
ui::LocalRect TutorialStep::TapArea(const GameObject& control) {
    ui::LocalRect r = ui::HitRect(control);
    const engine::Vector3 scale = control.LocalScale();
    return {r.x0 * scale.x, r.y0 * scale.y, r.x1 * scale.x, r.y1 * scale.y};
}

void TutorialStep::SetCatcherCollider(bool on) {
    if (spriteClick) ui::WidgetSteps::SetCollider(&spriteClick->GetGameObject(), on);
}

void TutorialStep::ShowArrow(Vector2 from, Vector2 to, std::string_view sprite) {
    ui::Sprite* arrow = arrowSprite.Get();
    if (arrow == nullptr) return;
    if (!sprite.empty()) arrow->SetSpriteName(std::string(sprite));
    arrowVectorFrom = from;
    arrowVectorTo = to;
    GameObject& go = arrow->GetGameObject();
    // The previous swing loops without end, so it must be killed before the arrow is placed or
    // both tweens would move it.
    arrowTween.Kill();
    // Upright and full size unless the step turns it.
    go.SetLocalRotation(0);
    go.SetLocalScale({1, 1, 1});
    go.SetActive(true);
    go.SetLocalPosition({from.x, from.y, 0});
    arrowTween = ui::MoveFromTo(go, {from.x, from.y, 0}, {to.x, to.y, 0}, 0.5f);
    // -1 repeats forever; at 0.5 s each way, a full swing takes one second.
    arrowTween.SetLoops(-1, ui::LoopType::PingPong);
    arrow->SetAlpha(1);
}

// Only the alpha changes: the object stays active and its tween keeps going until ShowArrow kills
// it. That is why ShowArrow sets the alpha back to 1.
void TutorialStep::HideArrow() {
    if (ui::Sprite* arrow = arrowSprite.Get()) arrow->SetAlpha(0);
}

void TutorialStep::SetSkipShown(bool shown) {
    if (GameObject* skip = goSkip.Get()) skip->SetActive(shown);
}

// Tries the path as given, then below the root: "BottomMenu/Menu" is looked up again as "UI
// Root/BottomMenu/Menu". Returns null if both miss.
GameObject* TutorialStep::UiFind(std::string_view path) const {
    // Screens name their windows from "UI Root" down.
    if (GameObject* found = GetEngine().FindObject(path)) return found;
    return GetEngine().FindObject("UI Root/" + std::string(path));
}

void TutorialStep::DestroyChild(std::string_view name) {
    if (GameObject* child = GetGameObject().Find(name)) GetEngine().Destroy(*child);
}

// Sets a fixed white rather than a remembered color, so it can be called more than once with the
// same result. A missing icon or label is passed over and the collider is still switched on.
void TutorialStep::RestoreGachaButton() {
    GameObject* button = UiFind("UI Root/BottomMenu/Menu/Grid/GachaButton");
    if (button == nullptr) return;
    const ui::Color white = ui::Color::Bytes(255, 255, 255, 255);
    if (auto* icon = ui::Find<ui::Widget>(button, "Icon")) icon->SetColor(white);
    if (auto* label = ui::Find<ui::Widget>(button, "Label")) label->SetColor(white);
    ui::WidgetSteps::SetCollider(button, true);
}

}  // namespace volix
