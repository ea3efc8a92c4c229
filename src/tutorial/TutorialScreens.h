#pragma once

#include <memory>
#include <string>

#include "core/PlayerRows.h"
#include "core/RefStoreRows.h"
#include "engine/GameObject.h"

namespace volix {

// What the tutorial drives of the other screens: the main scene, the world map's lists and the
// ready screen, the draw screen and the character screen. The game wires it (app/); each call
// on the default does nothing, so a tutorial whose screens are missing only stalls.
class TutorialScreens {
public:
    virtual ~TutorialScreens() = default;

    // --- Main scene ---
    // Back to the world map with every popup closed and the stage backdrop hidden: how
    // tutorial 3 finds the screen.
    virtual void TidyMainScene() {}
    virtual void RestartBackButtonCoroutine() {}
    virtual void CheckGachaTutorialEnd() {}
    virtual void LoadNaverWidget(bool isTutorial, bool isButtonPush) { (void)isTutorial, (void)isButtonPush; }
    virtual void UpdateNewCharacter() {}
    virtual void UpdateNewMark() {}
    // The city list of the first country's stages.
    virtual void OpenCitySelect(int countryId) { (void)countryId; }
    // The tile atlas's resource name of a country (the board lessons' tiles).
    virtual std::string TileAtlasName(int countryId) { return "Tile_" + std::to_string(countryId); }
    // SELECT_CITY with the city row's controller as sender.
    virtual void SelectCity(engine::GameObject& cityRow) { (void)cityRow; }
    // OPEN_READY_TO_PLAY with the stage icon's controller as sender.
    virtual void OpenReadyToPlay(engine::GameObject& stageIcon) { (void)stageIcon; }

    // --- Ready screen ---
    virtual void GameReadyButtonClick(engine::GameObject& button) { (void)button; }
    virtual void GameStartButtonClickForTutorial(engine::GameObject& button) { (void)button; }

    // --- Draw screen ---
    // Fills the confirmation popup of the row in tutorial mode (no affordability checks).
    virtual void SetGachaConfirmPopup(const r_gacha& row) { (void)row; }
    // The draw of the row with the tutorial result handler, which clicks "PF_Tutorial_3" at the end
    // of its show.
    virtual void RunTutorialGacha(const r_gacha& row) { (void)row; }

    // --- Character screen ---
    // The row's own click: press feedback, then CLICK_CHARACTER_ITEM with the row as sender.
    virtual void ClickCharacterItem(engine::GameObject& row) { (void)row; }
    virtual void CharacterLevelupButton() {}
    virtual void OpenLevelUpPopup(const p_character_info& info) { (void)info; }
    virtual void UpdateCharacterPanel(bool listUpdate) { (void)listUpdate; }
    // The next selected character goes to the first sub slot.
    virtual void SelectSub1Slot() {}
};

// The screens the tutorial drives; a do-nothing set until the game installs its own.
TutorialScreens& Screens();
void InstallTutorialScreens(std::shared_ptr<TutorialScreens> screens);

}  // namespace volix
