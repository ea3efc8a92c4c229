#pragma once

#include <optional>
#include <string>
#include <vector>

#include "characters/CharacterRules.h"
#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix {

class CharacterInoItemCtr;
class CharacterDetailPanelCtr;
class CharacterLevelupPopupCtr;

// The character screen ("CharacterInfo"): the three slots, the bonus summary, the main
// character's box and the list of every character; it runs the slot saves and the make,
// level-up and exchange.
class CharacterInfoCtr : public engine::Component {
public:
    enum class SELECT_STATE : int { DETAIL = 0, CHANGE = 1, CLEAR = 2 };
    using SLOT_TYPE = CharacterRules::SLOT_TYPE;
    enum class CHARACTER_SCROLL_VIEW_MODE : int { NORMAL = 0, MAKE_CHARACTER = 1 };

    SELECT_STATE characterInfoState = SELECT_STATE::DETAIL;
    SLOT_TYPE selectSlotType = SLOT_TYPE::NONE;
    CHARACTER_SCROLL_VIEW_MODE characterScrollViewMode = CHARACTER_SCROLL_VIEW_MODE::NORMAL;
    // The assignment to save (0 for an empty slot).
    int mainCharacterUid = 0;
    int sub1CharacterUid = 0;
    int sub2CharacterUid = 0;
    std::vector<engine::Handle<CharacterInoItemCtr>> characterInoItemList;
    engine::Handle<CharacterInoItemCtr> selectedCharacterInoItemCtr;
    // The character of the pending make or level-up (0 for none) and its cap reward.
    int popupCharacterInfo = 0;
    popup_reward maxLevelReward{0, 0};
    bool isFirst = true;
    bool isFirstOrder = true;
    bool isExists = false;
    bool isMakingFinished = false;
    bool isNewBuff = false;
    // The summary the slot bar last built (its rows show the same entries).
    std::vector<optionClass> bonusList;

    engine::Handle<CharacterDetailPanelCtr> characterDetailPanelCtr;
    engine::Handle<CharacterLevelupPopupCtr> levelUpPopupCtr;

    void OnCreate() override;
    void OnStart() override;

    void Init();
    void UpdateCharacterPanel(bool listUpdate);
    void InitState();
    void AlertPlayerCharacterEmpty();
    void SetTopCharacterSlot();
    void CalculateAllCharacterBonus();
    void RequestCharacterSet(engine::GameObject* goButton);
    void CharacterLevelupButton(engine::GameObject* goButton);
    void OrderListPopupChange();
    void OnChangeToggle();
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);

    // Fills and shows the level-up confirmation for a character that was at `before`'s level.
    void FillLevelUpConfirm(const p_character_info& before);
    // Whether the routine that saves the slots or a step is running.
    bool IsSaving() const { return saving_; }

private:
    engine::Routine FirstRun();
    engine::Routine CoClickCharacter(engine::GameObject* slot);
    engine::Routine CoClose(engine::GameObject* button);
    engine::Routine CoHelpBtn(engine::GameObject* button);
    engine::Routine CoCloseHelpPopup(engine::GameObject* button);
    engine::Routine CoRequestCharacterSet(CharacterRules::SlotIds ids);
    engine::Routine CoCharacterLevelupButton(engine::GameObject* goButton);
    engine::Routine CoClickLevelupConfirmButton(engine::GameObject* goButton);
    engine::Routine CoClickPopupConfirmButton(engine::GameObject* goButton);
    engine::Routine DelayForMakingCharacter();
    engine::Routine CoOrderButton(engine::GameObject* button);
    void Place(int characterId, bool listTap);
    void Decide(const CharacterRules::SlotDecision& decision);
    void ClickDetailCharacterButton(CharacterInoItemCtr& row);
    void StepCompleted(const p_character_info& before, const CharacterRules::StepPlan& plan);
    void FadeOut(const std::string& path);
    const p_character_info* Owned(int characterId) const;
    CharacterInoItemCtr* RowOf(int characterId) const;
    void Reposition();

    bool registered_ = false;
    bool saving_ = false;
    int initCount_ = 0;
    engine::RoutineHandle delay_;
};

}  // namespace volix
