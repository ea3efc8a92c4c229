#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/PlayerRows.h"
#include "core/RefCollectionRows.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/Vector.h"
#include "ui/Color.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Texture.h"
#include "ui/Tween.h"

namespace volix {

class TypeWriterEffect;

// The story player: one `r_dialogue` line per click on the picture-book screen "PF_Dialogue",
// under the layer "Singleton_DialogueManager". Its end, or the skip, starts the tutorial director.
class DialogueCtr : public engine::Component {
public:
    static constexpr int kSleepEffect = 5300001;
    static constexpr int kExclamationEffect = 5300002;
    static constexpr int kQuestionEffect = 5300003;
    static constexpr int kTimeCardEffect = 5500001;
    static constexpr int kNarrationEffect = 5500002;
    static constexpr int kFirstObjectLine = 7110102;

    std::vector<r_dialogue> dialogueList;
    std::optional<p_stage_info> playerStageInfo;
    engine::Handle<engine::GameObject> PF_Dialogue;
    engine::Handle<engine::GameObject> goDialogueManager;
    engine::Handle<engine::GameObject> goNextButton;
    engine::Handle<engine::GameObject> goSkipButton;
    engine::Handle<engine::GameObject> goNarration;
    engine::Handle<ui::Label> leftCharacterLabel, rightCharacterLabel, narrationLabel;
    engine::Handle<ui::Sprite> leftArrowLabel, rightArrowLabel, narrationArrow;
    engine::Handle<ui::Texture> background;
    engine::Handle<ui::Sprite> blackBG;
    engine::Handle<ui::Sprite> leftCharacter, rightCharacter;
    engine::Handle<ui::Sprite> dialogueSprite_L, dialogueSprite_R;
    int32_t common_effect_no = 0, left_effect_no = 0, right_effect_no = 0;
    int32_t dialogueIndex = 0;
    int32_t dialogueCount = 0;
    int32_t stageID = 0;
    ui::Color activeColor = ui::Color::Bytes(255, 255, 255, 255);
    ui::Color inActiveColor = ui::Color::Bytes(125, 125, 125, 255);
    ui::TweenHandle alphaTween_L, alphaTween_R, alphaTween_N;
    ui::TweenHandle colorTween_L, colorTween_R;
    bool isClick = false;
    bool isEffect = false;
    float clickTimer = 0;

    // The building routine's handle, kept by whoever started `createDialogue`.
    engine::RoutineHandle buildRoutine;
    // Runs in place of the tutorial director's start when the dialogue has ended, for tests.
    std::function<void()> onFinish;

    engine::Routine createDialogue(std::vector<r_dialogue> aRefDialogueList, int32_t aStage_id);
    engine::Routine SetDialogue(int32_t aDialogueIndex);
    void ClickNextButton(engine::GameObject* go);
    void ClickSkipButton(engine::GameObject* go);
    engine::Routine CoClickSkipButton(engine::GameObject* go);
    void FinishDialogue();
    engine::Routine ShowEffect(int32_t aEffect_id, engine::Vector3 aPosition, int32_t aIndex);
    engine::Routine TextAniCompleteCheck(ui::Label* aLabel);
    engine::Routine CharacterChangeOn(ui::Sprite* portrait, bool isActive);
    engine::Routine CharacterActiveOn(ui::Sprite* portrait);
    engine::Routine CharacterActiveOff(ui::Sprite* portrait);

    // The typewriter on a label of the screen; none without the label.
    static TypeWriterEffect* Writer(ui::Label* label);
    bool Finished() const { return finished_; }

    void OnCreate() override;
    // The screen sits on the persistent dialogue layer; it goes with its player (a scene load).
    void OnDestroy() override;
    void OnUpdate() override;

private:
    engine::Routine CoCharacterTint(ui::Sprite* portrait, bool active);
    engine::Routine Portrait(int32_t k, bool left);
    void BindParts(engine::GameObject& screen);
    bool finished_ = false;
};

}  // namespace volix
