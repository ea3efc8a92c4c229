/*
 * Plays a list of dialogue lines on the screen PF_Dialogue. createDialogue stores the list, builds
 * the screen and starts SetDialogue for the current line; a tap on "Next" first completes a text
 * that is still typing, and a further tap clears it and starts SetDialogue for the following line.
 * SetDialogue goes through background, portraits, text and effects in that order and waits for the
 * animations between them. Two flags hold "Next" back: isEffect from the tap until the new text
 * may type, isClick for a moment after a tap completed a text. The last line and the skip both end
 * in FinishDialogue.
 */
#include "tutorial/DialogueCtr.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/SoundManager.h"
#include "tutorial/DialogueEffectManager.h"
#include "tutorial/DialogueManager.h"
#include "tutorial/DialogueTypeWriter.h"
#include "tutorial/TutorialManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/Tweens.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;
using engine::Vector3;

namespace {

// Seconds for which further taps on "Next" are dropped after a tap that completed a text.
constexpr float kDebounce = 0.25f;
// Used both as the tween's length and as the routine's wait, so the caller goes on when the tint
// has run its time. kFadeTime is shared in the same way.
constexpr float kTintTime = 0.3f;
constexpr float kFadeTime = 0.5f;

// Reuses the anchor an object already has, so a second call moves the object instead of stacking
// another anchor; SetDialogue relies on this for the narration box. The object may be null because
// results of Find are passed straight in.
void SetAnchor(GameObject* object, GameObject* uiRoot, float l, float la, float r, float ra, float b,
               float ba, float t, float ta) {
    if (object == nullptr) return;
    auto* anchor = object->Get<ui::Anchor>();
    if (anchor == nullptr) anchor = &object->Add<ui::Anchor>();
    anchor->SetTarget(uiRoot);
    anchor->SetHorizontal(l, la, r, ra);
    anchor->SetVertical(b, ba, t, ta);
    anchor->ResetAndUpdateAnchors();
}

using ui::WidgetSteps::BindClick;
using ui::WidgetSteps::SetActive;

void SetAlpha(ui::Widget* widget, float alpha) {
    if (widget != nullptr) widget->SetAlpha(alpha);
}

// Looks under the label's parent, since on this screen a label and its arrow are siblings:
// "Left_Character/Dialogue/Label" leads to "Left_Character/Dialogue/ArrowSprite". One lookup
// therefore serves both balloons and the narration box.
ui::Sprite* ArrowBeside(ui::Label* label) {
    GameObject* parent = label != nullptr ? label->GetGameObject().Parent() : nullptr;
    return parent != nullptr ? ui::Find<ui::Sprite>(parent, "ArrowSprite") : nullptr;
}

}  // namespace

// Adds the typewriter on the first call for a label and returns the same one afterwards. BindParts
// makes this first call for the three labels, so later code can fetch the component directly.
TypeWriterEffect* DialogueCtr::Writer(ui::Label* label) {
    if (label == nullptr) return nullptr;
    GameObject& object = label->GetGameObject();
    if (auto* writer = object.Get<TypeWriterEffect>()) return writer;
    return &object.Add<TypeWriterEffect>();
}

void DialogueCtr::OnCreate() {
    goDialogueManager = &DialogueManager::Ins().GetGameObject();
}

// FinishDialogue empties the handle after it destroys the screen, so a finished dialogue has
// nothing left to destroy here.
void DialogueCtr::OnDestroy() {
    if (GameObject* screen = PF_Dialogue.Get()) engine::Destroy(screen);
}

// Counts time just while isClick is set, then frees "Next" again. With frames of 0.1 s the sum
// goes 0.1, 0.2, 0.3, so the third update passes 0.25 and clears the flag.
void DialogueCtr::OnUpdate() {
    if (!isClick) return;
    clickTimer += static_cast<float>(GetEngine().GetTime().deltaTime);
    if (clickTimer >= kDebounce) {
        isClick = false;
        clickTimer = 0;
    }
}

// Looks the parts up by path in the fresh screen and keeps them as handles. A part that the
// template lacks leaves its handle empty, which is why the users of these fields test them first.
void DialogueCtr::BindParts(GameObject& screen) {
    goNextButton = screen.Find("Next");
    goSkipButton = screen.Find("SkipAnchor/Skip");
    goNarration = screen.Find("Narration");
    narrationLabel = ui::Find<ui::Label>(&screen, "Narration/Sprite/Label");
    narrationArrow = ui::Find<ui::Sprite>(&screen, "Narration/Sprite/ArrowSprite");
    background = ui::Find<ui::Texture>(&screen, "BG");
    blackBG = ui::Find<ui::Sprite>(&screen, "BlackBG");
    leftCharacter = ui::Find<ui::Sprite>(&screen, "Left_Character/Sprite");
    rightCharacter = ui::Find<ui::Sprite>(&screen, "Right_Character/Sprite");
    dialogueSprite_L = ui::Find<ui::Sprite>(&screen, "Left_Character/Dialogue");
    dialogueSprite_R = ui::Find<ui::Sprite>(&screen, "Right_Character/Dialogue");
    leftCharacterLabel = ui::Find<ui::Label>(&screen, "Left_Character/Dialogue/Label");
    rightCharacterLabel = ui::Find<ui::Label>(&screen, "Right_Character/Dialogue/Label");
    leftArrowLabel = ui::Find<ui::Sprite>(&screen, "Left_Character/Dialogue/ArrowSprite");
    rightArrowLabel = ui::Find<ui::Sprite>(&screen, "Right_Character/Dialogue/ArrowSprite");
    for (ui::Label* label : {leftCharacterLabel.Get(), rightCharacterLabel.Get(), narrationLabel.Get()}) {
        // Until a line types into it, a label shows nothing and counts as complete.
        if (TypeWriterEffect* writer = Writer(label)) writer->SetInit("");
    }

    GameObject* uiRoot = GetEngine().FindObject("UI Root");
    SetAnchor(screen.Find("FirstObject/Sprite"), uiRoot, 0, 41, 0, 219, 1, -89, 1, -23);
    SetAnchor(screen.Find("FirstObject/Label"), uiRoot, 0.5f, -327, 0.5f, 327, 0, 39, 0, 199);
    SetAnchor(screen.Find("SkipAnchor"), uiRoot, 1, -590, 1, -490, 1, -1010, 1, -910);
    // The starting place of the narration box. The line kFirstObjectLine later replaces 78 and 178
    // by -79 and 21, which lowers both edges by 157.
    SetAnchor(goNarration.Get(), uiRoot, 0.5f, -50, 0.5f, 50, 0.5f, 78, 0.5f, 178);

    // The click handlers belong to the screen's buttons, not to this component, so they hold a
    // handle and do nothing once the player is gone.
    Handle<DialogueCtr> self = this;
    BindClick(goNextButton.Get(), [self](GameObject& go) {
        if (self) self->ClickNextButton(&go);
    });
    BindClick(goSkipButton.Get(), [self](GameObject& go) {
        if (self) self->ClickSkipButton(&go);
    });
}

// The list comes in by value because a routine can outlive its caller's variables. A stage already
// cleared, an empty list or a missing template ends the routine before a line is shown, and
// FinishDialogue is not called on those paths.
Routine DialogueCtr::createDialogue(std::vector<r_dialogue> aRefDialogueList, int32_t aStage_id) {
    GameObject* layer = goDialogueManager.Get();
    if (layer == nullptr) layer = &DialogueManager::Ins().GetGameObject();
    goDialogueManager = layer;
    // The layer is a widget root of its own, outside the scene's "UI Root". Taking over that
    // root's scale makes the dialogue come out at the same size as the scene's widgets.
    if (GameObject* uiRoot = GetEngine().FindObject("UI Root"))
        if (!(layer->LocalScale() == uiRoot->LocalScale())) layer->SetLocalScale(uiRoot->LocalScale());

    // From here on the list must stay as it is: SetDialogue keeps a pointer into it across its
    // waits.
    dialogueList = std::move(aRefDialogueList);
    dialogueCount = static_cast<int32_t>(dialogueList.size());
    stageID = aStage_id;
    // Stage 0 means there is no stage to check, so the dialogue plays whatever the player has
    // cleared.
    if (stageID != 0) {
        const auto& rows = GameDataManager::Ins().PlayerStageInfoList;
        if (rows)
            for (const p_stage_info& row : *rows)
                if (row._stage_id() == stageID) playerStageInfo = row;
        if (playerStageInfo && playerStageInfo->_isClear() != 0) co_return;
    }
    if (dialogueList.empty()) co_return;

    GameObject* screen = ui::Instantiate("PF_Dialogue", layer);
    if (screen == nullptr) {
        engine::LogWarning("dialogue: no screen template");
        co_return;
    }
    screen->SetName("PF_Dialogue");
    screen->SetLocalPosition({0, 0, 0});
    screen->SetLocalScale({1, 1, 1});
    // Set before SetDialogue starts, because that routine returns at once while the handle is
    // empty.
    PF_Dialogue = screen;
    BindParts(*screen);

    StartRoutine(SetDialogue(dialogueIndex));
    co_await engine::NextFrame{};
}

// Brings one side's portrait to line k, which SetDialogue has already checked against the list. Id
// 0 hides the portrait, the first line sets it without animation, the same id as on the line
// before changes just the tint, and a new id fades in. For ids 0, 12, 12, 15 the portrait is
// hidden, fades in as 12, is tinted, then fades in as 15.
Routine DialogueCtr::Portrait(int32_t k, bool left) {
    const r_dialogue& line = dialogueList[static_cast<size_t>(k)];
    const int32_t id = left ? line._left_character_id() : line._right_character_id();
    const int active = left ? line._left_active() : line._right_active();
    ui::Sprite* portrait = left ? leftCharacter.Get() : rightCharacter.Get();
    if (portrait == nullptr) co_return;
    if (id == 0) {
        portrait->SetAlpha(0);
        co_return;
    }
    if (k == 0) {
        // The sprite's name in the atlas is the character id written in digits.
        portrait->SetSpriteName(std::to_string(id));
        portrait->MakePixelPerfect();
        co_return;
    }
    // k is at least 1 here, so the line before exists.
    const r_dialogue& before = dialogueList[static_cast<size_t>(k - 1)];
    const int32_t previous = left ? before._left_character_id() : before._right_character_id();
    if (previous == id) {
        Routine tint = active != 0 ? CharacterActiveOn(portrait) : CharacterActiveOff(portrait);
        co_await std::move(tint);
        co_return;
    }
    portrait->SetSpriteName(std::to_string(id));
    portrait->MakePixelPerfect();
    Routine change = CharacterChangeOn(portrait, active == 1);
    co_await std::move(change);
}

// Shows line k from start to end; ClickNextButton raises dialogueIndex before it starts this. An
// index outside the list or a screen already destroyed ends it without effect.
Routine DialogueCtr::SetDialogue(int32_t aDialogueIndex) {
    const int32_t k = aDialogueIndex;
    if (k < 0 || k >= dialogueCount || !PF_Dialogue) co_return;
    // A copy for use across the waits below. The line before is needed too, because backgrounds
    // and effects depend on what has changed since then.
    const r_dialogue line = dialogueList[static_cast<size_t>(k)];
    const r_dialogue* previous = k > 0 ? &dialogueList[static_cast<size_t>(k - 1)] : nullptr;
    GameObject* screen = PF_Dialogue.Get();

    // 1. The line that moves the narration box down for good.
    if (line._dialogue_id() == kFirstObjectLine) {
        SetActive(screen->Find("FirstObject"), false);
        SetAnchor(goNarration.Get(), GetEngine().FindObject("UI Root"), 0.5f, -50, 0.5f, 50, 0.5f, -79, 0.5f,
                  21);
    }

    // 2. Background.
    if (ui::Texture* bg = background.Get()) {
        const int32_t id = line._background_id();
        // Background 0 is loaded just when the line before had another id: 7 followed by 0 asks
        // for "Dialogue/0", while 0 followed by 0, or 0 on the first line, leaves the texture
        // alone.
        if (id != 0 || (previous != nullptr && previous->_background_id() != id))
            bg->SetMainTexture("Dialogue/" + std::to_string(id));
        bg->MakePixelPerfect();
        bg->GetGameObject().SetLocalScale({2, 2, 1});
    }

    // 3. Mirrors.
    if (leftCharacter)
        leftCharacter->SetFlip(line._left_flip() == 1 ? ui::Flip::Horizontally : ui::Flip::None);
    // The unflipped value is written as well, otherwise a mirror set by an earlier line would
    // carry over.
    if (rightCharacter)
        rightCharacter->SetFlip(line._right_flip() == 1 ? ui::Flip::Horizontally : ui::Flip::None);

    GameObject* leftGroup = screen->Find("Left_Character");
    GameObject* rightGroup = screen->Find("Right_Character");
    GameObject* narration = goNarration.Get();

    // 4. Narration.
    if (line._effect_id() == kNarrationEffect) {
        // Black goes behind the screen just when the dialogue opens with narration. Nothing in
        // this class switches it off again.
        if (k == 0 && blackBG) blackBG->GetGameObject().SetActive(true);
        // The switch and its fade run on entering narration. A second narration line in a row
        // finds the box active and goes straight to its text.
        if (narration != nullptr && !narration->ActiveSelf()) {
            SetActive(goSkipButton.Get(), false);
            SetActive(leftGroup, false);
            SetActive(rightGroup, false);
            narration->SetActive(true);
            if (auto* box = ui::Find<ui::Sprite>(narration, "Sprite")) {
                // The box is made transparent before the tween takes over, so it does not show at
                // full strength for a moment.
                box->SetColor(ui::Color{1, 1, 1, 0});
                alphaTween_N = ui::AlphaFromTo(box->GetGameObject(), 0, 1, kFadeTime);
            }
            // The text waits until the box has faded in. After a tap on "Next" isEffect is still
            // set during this time, so another tap cannot run ahead.
            co_await engine::Seconds{kFadeTime};
        }
        if (TypeWriterEffect* writer = Writer(narrationLabel.Get())) writer->SetInit(line._dialogue_text());
        Routine check = TextAniCompleteCheck(narrationLabel.Get());
        co_await std::move(check);
        // A narration line stops here: portraits, balloons and effect slots are not touched, and
        // the three effect numbers keep the values of the last spoken line.
        co_return;
    }

    // 5. Back from narration.
    if (narration != nullptr && narration->ActiveSelf()) {
        // Undoes what entering narration hid. This has to come before the portraits, which would
        // otherwise animate inside inactive groups.
        SetActive(goSkipButton.Get(), true);
        SetActive(leftGroup, true);
        SetActive(rightGroup, true);
        narration->SetActive(false);
    }

    // 6. Portraits, the right one after the left one's animation.
    Routine left = Portrait(k, true);
    // The two sides run one after the other, so their times add up: two new characters take 0.5 +
    // 0.5 = 1 s before the text begins.
    co_await std::move(left);
    Routine right = Portrait(k, false);
    co_await std::move(right);

    // 7. Text.
    ui::Label* typed = nullptr;
    // Left is tested first, so a line that marks both sides as active types into the left balloon.
    // The other balloon is hidden by alpha while its group stays active, since the group also
    // holds the portrait.
    if (line._left_active() == 1) {
        SetAlpha(dialogueSprite_L.Get(), 1);
        SetAlpha(dialogueSprite_R.Get(), 0);
        typed = leftCharacterLabel.Get();
    } else if (line._right_active() == 1) {
        SetAlpha(dialogueSprite_L.Get(), 0);
        SetAlpha(dialogueSprite_R.Get(), 1);
        typed = rightCharacterLabel.Get();
    } else {
        SetAlpha(dialogueSprite_L.Get(), 0);
        SetAlpha(dialogueSprite_R.Get(), 0);
        // Nothing types, so nothing would free the advance lock: free it here, or "Next" (and a
        // time card on this line) would stay dead.
        isEffect = false;
    }
    if (typed != nullptr) {
        // The text is handed over before the check starts, because the check gives the writer just
        // a short moment to take it.
        if (TypeWriterEffect* writer = Writer(typed)) writer->SetInit(line._dialogue_text());
        Routine check = TextAniCompleteCheck(typed);
        co_await std::move(check);
    }

    // 8. Effect slots.
    common_effect_no = line._effect_id();
    left_effect_no = line._left_effect_id();
    right_effect_no = line._right_effect_id();
    // An effect is due when its slot is filled and differs from the same slot on the line before.
    // 5300001 on two lines in a row therefore stamps once, on the first of them.
    auto due = [&](int32_t id, int32_t before) { return id != 0 && (previous == nullptr || id != before); };
    if (due(common_effect_no, previous ? previous->_effect_id() : 0)) {
        Routine effect = ShowEffect(common_effect_no, {0, 0, 0}, k);
        co_await std::move(effect);
    }
    if (due(left_effect_no, previous ? previous->_left_effect_id() : 0)) {
        // The stamp is placed under the screen, at the portrait's local position; without a
        // portrait it starts from the origin.
        const Vector3 at = leftCharacter ? leftCharacter->GetGameObject().LocalPosition() : Vector3{};
        Routine effect = ShowEffect(left_effect_no, at, k);
        co_await std::move(effect);
    }
    if (due(right_effect_no, previous ? previous->_right_effect_id() : 0)) {
        const Vector3 at = rightCharacter ? rightCharacter->GetGameObject().LocalPosition() : Vector3{};
        Routine effect = ShowEffect(right_effect_no, at, k);
        co_await std::move(effect);
    }
}

// Runs one effect and returns when its routine ends. The stamps stay up after that; their removal
// hangs on the click handlers that DialogueEffectManager adds.
Routine DialogueCtr::ShowEffect(int32_t aEffect_id, Vector3 aPosition, int32_t aIndex) {
    DialogueEffectManager& effects = DialogueEffectManager::Ins();
    GameObject* screen = PF_Dialogue.Get();
    switch (aEffect_id) {
        case kSleepEffect: {
            Routine stamp = effects.ZzzEffect(screen, aPosition);
            co_await std::move(stamp);
            break;
        }
        case kExclamationEffect: {
            Routine stamp = effects.ExclamationEffect(screen, aPosition);
            co_await std::move(stamp);
            break;
        }
        case kQuestionEffect: {
            Routine stamp = effects.QuestionEffect(screen, aPosition);
            co_await std::move(stamp);
            break;
        }
        case kTimeCardEffect: {
            // The card shows the text of the line it belongs to, or nothing for an index outside
            // the list.
            const std::string text = aIndex >= 0 && aIndex < dialogueCount
                                         ? dialogueList[static_cast<size_t>(aIndex)]._dialogue_text()
                                         : std::string();
            Routine card = effects.TimeAfterEffect(screen, text);
            co_await std::move(card);
            // A time card moves the dialogue on by itself. The call passes the same gates as a
            // tap, so it works just while isClick and isEffect are both clear; on the last line it
            // ends the dialogue.
            ClickNextButton(&GetGameObject());
            break;
        }
        default:
            co_await engine::NextFrame{};
    }
}

// Opens "Next" again and then waits for the typing to end to show the arrow. The lock is freed at
// the start, not at the end, so that a tap can complete the text while it is typing.
Routine DialogueCtr::TextAniCompleteCheck(ui::Label* aLabel) {
    isEffect = false;
    Handle<ui::Label> label = aLabel;
    // The writer takes a new text in its own update. Until then its offset and text still describe
    // the old line, which would count as complete.
    co_await engine::Seconds{0.05f};
    TypeWriterEffect* writer = label ? label->GetGameObject().Get<TypeWriterEffect>() : nullptr;
    // The skip or a scene change can destroy the label during the waits, so both the label and its
    // writer are held by handle and tested after them.
    Handle<TypeWriterEffect> typing = writer;
    while (typing && typing->mOffset < typing->TextLength()) co_await engine::NextFrame{};
    if (!typing || typing->mOffset > typing->TextLength()) co_return;
    co_await engine::Seconds{0.2f};
    if (label)
        if (ui::Sprite* arrow = ArrowBeside(label.Get())) arrow->GetGameObject().SetActive(true);
}

// Tints from one fixed colour to the other, not from the colour on screen. A portrait that already
// has the wanted colour costs one frame instead of 0.3 s, so lines with the same speaker follow
// each other quickly.
Routine DialogueCtr::CoCharacterTint(ui::Sprite* portrait, bool active) {
    Handle<ui::Sprite> target = portrait;
    if (!target) co_return;
    const ui::Color to = active ? activeColor : inActiveColor;
    const ui::Color from = active ? inActiveColor : activeColor;
    if (target->GetColor() == to) {
        co_await engine::NextFrame{};
        co_return;
    }
    ui::TweenHandle& tween = target.Get() == leftCharacter.Get() ? colorTween_L : colorTween_R;
    // A tween left over from before would go on writing the same colour, so it is stopped first.
    // Each side has its own slot for this.
    tween.Kill();
    tween = ui::ColorFromTo(target->GetGameObject(), from, to, kTintTime);
    co_await engine::Seconds{kTintTime};
}

Routine DialogueCtr::CharacterActiveOn(ui::Sprite* portrait) {
    return CoCharacterTint(portrait, true);
}

Routine DialogueCtr::CharacterActiveOff(ui::Sprite* portrait) {
    return CoCharacterTint(portrait, false);
}

Routine DialogueCtr::CharacterChangeOn(ui::Sprite* portrait, bool isActive) {
    Handle<ui::Sprite> target = portrait;
    if (!target) co_return;
    const ui::Color tint = isActive ? activeColor : inActiveColor;
    // Sets the final tint with alpha 0 at once; the tween then raises alpha alone, so the new
    // character appears already bright or dimmed.
    target->SetColor(ui::Color{tint.r, tint.g, tint.b, 0});
    ui::TweenHandle& tween = target.Get() == leftCharacter.Get() ? alphaTween_L : alphaTween_R;
    tween.Kill();
    tween = ui::AlphaFromTo(target->GetGameObject(), 0, 1, kFadeTime);
    co_await engine::Seconds{kFadeTime};
}

// One tap does one of two things: it completes the first text still typing and returns, or, with
// no text left to complete, it moves to the next line. The argument is not used, which lets a time
// card call this with its own object.
void DialogueCtr::ClickNextButton(GameObject*) {
    if (isClick || isEffect || finished_) return;
    StartRoutine(SoundManager::Instance().PlaySFX(SoundManager::SFX_TOUCH_BUTTON));
    for (ui::Label* label : {leftCharacterLabel.Get(), rightCharacterLabel.Get(), narrationLabel.Get()}) {
        TypeWriterEffect* writer =
            label != nullptr ? label->GetGameObject().Get<TypeWriterEffect>() : nullptr;
        if (writer != nullptr && !writer->IsComplete()) {
            writer->Complete();
            // Starts the short pause that OnUpdate ends, so a quick second tap does not also throw
            // away the text just completed.
            isClick = true;
            return;
        }
    }
    for (ui::Sprite* arrow : {leftArrowLabel.Get(), rightArrowLabel.Get(), narrationArrow.Get()})
        if (arrow != nullptr) arrow->GetGameObject().SetActive(false);
    // The two balloons are emptied here because the next line may use the other side. The
    // narration text stays until a new one types over it.
    for (ui::Label* label : {leftCharacterLabel.Get(), rightCharacterLabel.Get()})
        if (auto* writer = label != nullptr ? label->GetGameObject().Get<TypeWriterEffect>() : nullptr)
            writer->DeleteTextBuffer();
    // With five lines the last index is 4, so a tap there finishes instead of reading past the
    // list.
    if (dialogueIndex >= dialogueCount - 1) {
        FinishDialogue();
        return;
    }
    clickTimer = 0;
    // The lock is set before the routine starts, since clearing it is the routine's job; set
    // afterwards, it could stay on.
    isEffect = true;
    ++dialogueIndex;
    StartRoutine(SetDialogue(dialogueIndex));
}

// Ignores isClick and isEffect, so the skip works in the middle of an animation.
void DialogueCtr::ClickSkipButton(GameObject* go) {
    if (finished_) return;
    StartRoutine(CoClickSkipButton(go));
}

Routine DialogueCtr::CoClickSkipButton(GameObject* go) {
    Routine press = EffectManager::Ins().ClickButton(go, false);
    co_await std::move(press);
    for (ui::Label* label : {leftCharacterLabel.Get(), rightCharacterLabel.Get()})
        if (auto* writer = label != nullptr ? label->GetGameObject().Get<TypeWriterEffect>() : nullptr) {
            // Completes the text and then switches the writer off, so nothing types while the
            // screen is being taken down.
            writer->Complete();
            writer->SetEnabled(false);
        }
    // Stopping our routines cancels this one too at its next wait, so the hand-over comes first.
    FinishDialogue();
    StopAllRoutines();
}

// The one way out for both the last line and the skip. finished_ is set first, so a second call,
// even one made from within onFinish, returns at once.
void DialogueCtr::FinishDialogue() {
    if (finished_) return;
    finished_ = true;
    // createDialogue may still be in its final wait, so its routine is stopped before the screen
    // goes.
    if (buildRoutine.IsRunning()) GetEngine().StopRoutine(buildRoutine);
    buildRoutine = {};
    if (GameObject* screen = PF_Dialogue.Get()) engine::Destroy(screen);
    // Emptied by hand so that SetDialogue and OnDestroy see no screen from now on. The hand-over
    // comes after this, when the old screen is already given up.
    PF_Dialogue = nullptr;
    if (onFinish)
        onFinish();
    else
        TutorialManager::Ins().Init();
}

}  // namespace volix
