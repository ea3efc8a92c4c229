#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "tutorial/TutorialStep.h"

namespace volix {

namespace ui {
class Sprite;
}

// What a board lesson uses of the play scene beyond the board; the game installs it (app/), each
// empty one only logs.
struct LessonStage {
    // GameManager.GameStart: the real stage begins.
    std::function<void()> gameStart;
    // StageFinishCtr.RequestClearAnimation: the clear show, then ClickTutorial of the lesson.
    std::function<void()> requestClearAnimation;

    static LessonStage& Installed();
};

// The controller of a board lesson overlay: loads the lesson's tutorial map into "TileList_0",
// talks the player through it step by step and at its end starts the real stage.
class TutorialCtr : public TutorialStep {
public:
    engine::Handle<engine::GameObject> tileList;
    engine::Handle<engine::GameObject> touchObject1, touchObject2, touchObject3, touchObject4;
    engine::Handle<engine::GameObject> burstLine;
    engine::Handle<ui::Sprite> goBombSmoke;

    // The tutorial director's maker of lesson controllers.
    static TutorialStep& AddController(engine::GameObject& overlay);

    engine::Routine GetMapData();
    engine::Routine CoTutorial_2();
    engine::Routine CoTutorial_4();
    engine::Routine CoTutorial_5();
    engine::Routine CoTutorial_6();
    engine::Routine CoTutorial_7();
    engine::Routine CoTutorial_8();
    engine::Routine CoTutorial_9();
    engine::Routine Bomb(engine::GameObject* root, engine::GameObject* trans);

protected:
    void InitLesson() override;
    engine::Routine CoLesson(int state) override;

private:
    // How a step's run ends: a frame later, with the lesson's last step, or at once (no such step).
    enum class StepEnd { Frame, Last, None };
    using Script = StepEnd (TutorialCtr::*)(int);
    // A script's plain steps: those that only say the next line, the one that says a line and
    // stays on it, and the last step. The script itself performs the others.
    struct ScriptShape {
        Script script;
        std::array<int, 2> talks;  // -1: none
        int lastTalk;              // -1: none
        int last;
    };
    // One run of a script: the step of `mainIndex`, which advances first.
    engine::Routine RunStep(const ScriptShape& shape);
    // The scripts, by the step routine that runs them; each performs one step beyond the plain
    // ones of its shape.
    StepEnd Opening();
    StepEnd Script2(int step);
    StepEnd Script4(int step);
    StepEnd Script5(int step);
    StepEnd Script6(int step);
    StepEnd Script7(int step);
    StepEnd Script8(int step);
    StepEnd Script9(int step);
    TileManager* Board() const;
    engine::GameObject* TileListObject() const;
    engine::GameObject* TileAt(int position) const;
    engine::GameObject* TileNamed(const std::string& name) const;
    void Say(bool advance);
    void CatcherOn();
    void CatcherShown();
    void CatcherOff();
    // The board's turn: catcher and dialogue away, no click sound.
    void HandToBoard();
    // The talk again after the board's turn: the click sound, the line, the dialogue and the
    // catcher, over the whole screen or only made visible where it is.
    void BackToTalk(bool advance, bool fullCatcher);
    void HideMarks();
    // The overlay's first child, a sprite over the board (the bowl lesson).
    void SetBackdropAlpha(float alpha);
    // The result panel's fireworks, whose end runs the next step.
    void RequestFireworks();
    // Starts a marking step: the next marks go to touchObject1 on.
    void BeginMarks() { nextMark_ = 0; }
    void Mark(engine::GameObject* tile, float y);
    // A marking step over "TileList_0": marks above the tiles at `above`, below those at `below`.
    void MarkPositions(std::initializer_list<int> above, std::initializer_list<int> below);
    void HideMark(const std::string& tileName);
    void Build();
    void ClearTileList();
    void LoadMap(int mapId);
    void SetTouches(std::initializer_list<const char*> tiles, bool on);
    void HideTilesButSelector();
    // The map of the hand-over record as rows of the lesson's table; false when it is missing.
    bool SetLessonMap(int tutorialId, int mapId, int country);
    engine::Routine LastStep();

    int nextMark_ = 0;
    bool started_ = false;
};

}  // namespace volix
