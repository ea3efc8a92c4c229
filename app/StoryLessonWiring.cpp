/*
 * Supplies the tutorial and lesson code with what it needs from the shell and the play scene, as a
 * controller factory, a dialogue panel and callbacks. The callbacks look up the engine, manager or
 * result panel when they are called, so they can be installed before any play scene exists.
 */
#include "StoryLessonWiring.h"

#include <memory>
#include <vector>

#include "board/TutorialLesson.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "play/GameManager.h"
#include "play/StageFinishCtr.h"
#include "shell/MainSceneManager.h"
#include "shell/MainScenePanels.h"
#include "tutorial/DialogueCtr.h"
#include "tutorial/DialogueManager.h"
#include "tutorial/TutorialCtr.h"
#include "tutorial/TutorialManager.h"

namespace volix {

namespace {

class DialogueLayer final : public DialoguePanel {};

}  // namespace

void InstallStoryLessonWiring(engine::Engine&) {
    TutorialManager::makeController = &TutorialCtr::AddController;

    MainScenePanelTable& table = MainScenePanelTable::Installed();
    table.Wire<DialoguePanel>([](engine::GameObject& window) {
        // A layer kept from an earlier main scene stays; this copy then removes itself.
        if (window.Get<DialogueManager>() == nullptr) window.Add<DialogueManager>();
        return std::make_unique<DialogueLayer>();
    });
    table.links.startOpeningStory = [](MainSceneManager& host, const std::vector<r_dialogue>& rows) {
        // Each start makes a new holder object. The routine runs on the host, beginning at row 0,
        // and the story keeps what StartRoutine returns.
        engine::GameObject& holder = host.GetEngine().CreateObject("DialogueCtr");
        DialogueCtr& story = holder.Add<DialogueCtr>();
        story.buildRoutine = host.StartRoutine(story.createDialogue(rows, 0));
    };

    LessonStage& stage = LessonStage::Installed();
    stage.gameStart = [] {
        engine::Engine* engine = engine::Engine::Current();
        engine::GameObject* holder = engine != nullptr ? engine->FindObject("@GameManager") : nullptr;
        // A missing engine, object or component all end in the same warning, and the stage is not
        // started.
        if (GameManager* manager = holder != nullptr ? holder->Get<GameManager>() : nullptr)
            manager->GameStart();
        else
            engine::LogWarning("lesson: no play scene to start the stage in");
    };
    stage.requestClearAnimation = [] {
        GameManager* manager = GameManager::Existing();
        StageFinishCtr* finish = manager != nullptr ? manager->GetStageFinishCtr() : nullptr;
        if (finish == nullptr) {
            engine::LogWarning("lesson: no result panel for the clear show");
            return;
        }
        // Set before the routine starts, so it is in place whenever the fireworks end. A step
        // without a lesson component is ignored.
        finish->onTutorialFireworksEnd = [](engine::GameObject& step) {
            if (auto* lesson = step.Get<TutorialCtrBase>()) lesson->ClickTutorial(&step);
        };
        finish->StartRoutine(finish->RequestClearAnimation());
    };
}

}  // namespace volix
