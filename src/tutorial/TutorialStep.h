#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/TutorialLesson.h"
#include "core/RefCollectionRows.h"
#include "core/RefStageRows.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/Vector.h"
#include "ui/Tween.h"
#include "ui/Widget.h"

namespace volix {

namespace ui {
class Sprite;
class Label;
class Widget;
}  // namespace ui
class TileManager;

// The controller of a tutorial overlay ("PF_Tutorial_k"): binds the overlay's parts, turns each
// accepted click into one step of the running script, highlights real controls by copies, and
// runs the two main-scene walkthroughs. The board lessons' controller derives from it, overrides
// InitLesson and CoLesson, and is what TutorialManager::makeController adds once the game sets it.
class TutorialStep : public TutorialCtrBase {
public:
    // A control's tap area in its parent's units (its own scale applied), so a catcher beside it
    // can cover it.
    static ui::LocalRect TapArea(const engine::GameObject& control);
    std::vector<r_dialogue> refDialogueList;
    ui::TweenHandle arrowTween;
    engine::Vector2 arrowVectorFrom, arrowVectorTo;
    engine::Handle<TileManager> tileManager;
    int current_tutorial_no = 0;
    int is_first_gacha = 0;
    engine::Handle<ui::Sprite> spriteClick;
    engine::Handle<ui::Sprite> arrowSprite;
    std::array<engine::Vector2, 1> tutorial_1_collider{{{1080, 1920}}};
    std::array<engine::Vector2, 8> tutorial_6_collider{
        {{1080, 1920}, {202, 286}, {326, 132}, {0, 0}, {0, 0}, {150, 250}, {284, 378}, {280, 132}}};
    engine::Handle<ui::Sprite> blackBG;
    engine::Handle<ui::Label> dialogueLabel;
    int dialogueIndex = 0;
    engine::Handle<engine::GameObject> goSkip;
    engine::Handle<engine::GameObject> goGacha;
    engine::Handle<engine::GameObject> readyToPlay;
    bool isWaitOpen = false;
    std::string targetAtlas;
    r_tutorial_stage_info rts;
    engine::Handle<engine::GameObject> uiRoot;
    engine::Handle<engine::GameObject> characterAnchor;
    engine::Handle<ui::Widget> goSkipWidget;
    engine::Handle<ui::Widget> goCharacterWidget;
    bool isClick = false;
    float clickTimer = 0;
    bool isSound = true;
    engine::Handle<engine::GameObject> baseball;

    static constexpr int kClickSound = 8200001;
    static constexpr float kDebounceSeconds = 1.0f;
    static constexpr float kWindowOpenSeconds = 0.55f;

    void Init(int aCurrentTutorial, int aGachaTutorial, std::vector<r_dialogue> aRefDialogueList);
    // One step of the running script; the board, the result panel, the draw screen and the scripts
    // call it and are always heard. Taps on the catcher go through BindCatcher.
    void ClickTutorial(engine::GameObject* go) override;
    void ClickSkipButton(engine::GameObject* goButton);

    void DialogueOnOFF(bool isOn);
    void InitSpriteClick();
    engine::Routine WaitWindowOpen(float time);

    engine::Routine CoTutorial_1();
    engine::Routine CoTutorial_3();

    // The line's text, empty (and logged) past the group's end.
    std::string LineText(int index) const;
    // A tutorial save: ciphered and run by the script runner; a failure is logged and the
    // tutorial goes on, since memory already holds the progress.
    static engine::Routine RunSave(std::string script);

    void OnCreate() override;
    void OnUpdate() override;

protected:
    // The board lessons (n 2 and 4 to 9): the initialiser's lesson part and the step routines of
    // their states. Without a lesson controller nothing runs.
    virtual void InitLesson();
    virtual engine::Routine CoLesson(int state);

    // --- Highlight helpers ---
    // A copy of the control under the overlay at the control's place, named `name`.
    engine::GameObject* CopyControl(engine::GameObject* real, std::string name);
    // The catcher onto a local position with a size (its collider too).
    void PlaceCatcher(engine::Vector3 position, engine::Vector2 size);
    void SetCatcherCollider(bool on);
    // The arrow at `from`, swinging between `from` and `to`; an empty sprite keeps the arrow's.
    void ShowArrow(engine::Vector2 from, engine::Vector2 to, std::string_view sprite);
    void HideArrow();
    void ShowLine(int index);
    void SetSkipShown(bool shown);
    // The catcher's taps advance the script, except while a step still runs.
    void BindCatcher(engine::GameObject& catcher);
    bool StepRunning() const;
    // Counts the step as running until it ends, or dies with the overlay.
    engine::Routine Tracked(engine::Routine step);
    engine::GameObject* Overlay() const { return &GetGameObject(); }
    engine::GameObject* UiFind(std::string_view path) const;
    void DestroyChild(std::string_view name);
    void RestoreGachaButton();

    // Tutorial 3's skip: charge, count and grant, then the popup.
    engine::Routine SkipGrants();
    engine::Routine FinishDrawWalkthrough();
    engine::Routine CoSkip(engine::Handle<engine::GameObject> button);

private:
    std::shared_ptr<int> runningSteps = std::make_shared<int>(0);
    void BindParts(bool withDialogueLabel);
    void AnchorWidgets(bool skip);
};

}  // namespace volix
