#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/PlayerRows.h"
#include "core/RefCollectionRows.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"

namespace volix {

class TileManager;
class TutorialStep;

// One row of the tutorial table: where and with what the due tutorial n starts.
struct TutorialPlan {
    int n = 0;
    bool walkthrough = false;  // tutorials 1 and 3, in the main scene
    int state = 0;             // the step routine that drives it
    int dialogueClass = 0;     // `middle_class` of its lines
    std::string overlay;       // "PF_Tutorial_k"
    int stageId = 0;           // board lessons: the stage being started
    int lessonTutorialId = 0;  // board lessons: the lesson map (tutorial_id, map_id)
    int lessonMapId = 0;
    int tileCountry = 0;  // board lessons: the country of the tile atlas
};

// The table row of n, none outside 1 to 9.
std::optional<TutorialPlan> TutorialPlanOf(int n);

// What the choice of the due tutorial looks at.
struct TutorialSituation {
    int tutorial = 0;  // p_info.tutorial
    int isFirstGacha = 0;
    std::string scene;     // the active scene
    int playingStage = 0;  // the stage handed to the play scene, 0 when none
    const std::vector<p_stage_info>* stages = nullptr;
};

// The tutorial that may start now, or none.
std::optional<TutorialPlan> SelectTutorial(const TutorialSituation& s);

// The tutorial director: picks the due tutorial, spawns its overlay and publishes the running
// script in `tutorialState`. Lives for the whole process on "Singleton_TutorialManager".
class TutorialManager : public engine::Component {
public:
    enum class TUTORIAL_STATE : int {
        NONE = 0,
        TUTORIAL_1,
        TUTORIAL_2,
        TUTORIAL_3,
        TUTORIAL_4,
        TUTORIAL_5,
        TUTORIAL_6,
        TUTORIAL_7,
        TUTORIAL_8,
        TUTORIAL_9
    };

    static TutorialManager& Ins();

    std::vector<r_dialogue> refDialogueList;
    int before_tutorial_no = 0;
    int current_tutorial_no = 0;
    int is_first_gacha = 0;
    engine::Handle<engine::GameObject> goTutorial;
    TUTORIAL_STATE tutorialState = TUTORIAL_STATE::NONE;
    engine::Handle<TileManager> tileManager;
    engine::Handle<engine::GameObject> map;
    std::optional<p_stage_info> stageInfo;
    engine::Handle<engine::GameObject> uiRoot;

    // Makes the overlay's controller; the board lessons' controller replaces the default, which
    // only runs the walkthroughs.
    using ControllerMaker = TutorialStep& (*)(engine::GameObject& overlay);
    static ControllerMaker makeController;

    // Selects the due tutorial and starts it; one that cannot start leaves `NONE`.
    void Init();

    void OnCreate() override;
    void OnDestroy() override;

private:
    void StartPlan(const TutorialPlan& plan);
};

}  // namespace volix
