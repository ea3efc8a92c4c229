/*
 * Declares the catalogue cell, the buff row and the panel that holds them, as engine components.
 * Cells and buff rows are given their data through Init. The panel keeps the reference characters,
 * the player's characters and the list of cells side by side. Its button handlers are coroutines,
 * so they can wait for other work before they go on.
 */
#pragma once

#include <vector>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "ui/Color.h"

namespace volix {

// One cell of the character catalogue.
class NormalCollectionItemCtr : public engine::Component {
public:
    static constexpr const char* CHARACTER_FRAME = "character_frame_";

    void OnCreate() override;
    void Init(const r_character_norm& character, const std::vector<p_character_info>& players);
    void ItemUpdate();

    r_character_norm characterInfo;
    // Held by value, so later changes to the vector passed to Init do not reach this member.
    std::vector<p_character_info> playerCharacterInfo;
    // An empty optional is a different state from a row full of default values, so test it before
    // reading.
    std::optional<p_character_info> playerCharacter;
    bool isHaveChar = false;

private:
    engine::Routine Click();
};

// One buff row of the buff box and the buff popup.
class NormalCollectionBuffItemCtr : public engine::Component {
public:
    static constexpr ui::Color bonusColor = ui::Color::Bytes(187, 100, 42, 255);
    static constexpr ui::Color playColor = ui::Color::Bytes(58, 118, 156, 255);

    void Init(const r_buff& row, bool highlighted);
    r_buff targetBuff;
};

// The character catalogue and the collection buffs.
class NormalCollectionCtr : public engine::Component {
public:
    void OnCreate() override;
    void OnStart() override;

    void SetBuffPopup2();
    void UpdateListInfo();
    void InitNormalCollection();
    void OrderListPopupChange();
    void OrderButtonSFX();
    void UpdateNormalCollectionPanel();
    void SetBuffInfo();
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);

    std::vector<r_character_norm> refCharacterNorm;
    std::vector<p_character_info> playerCharacterInfo;
    std::vector<r_character_norm> characterInfoList;
    // Handles do not keep a cell alive; test each one before use.
    std::vector<engine::Handle<NormalCollectionItemCtr>> charItemList;
    bool isFirstOrder = true;

private:
    engine::Routine StartUp();
    // The button comes as a handle because a coroutine can outlive the object that started it.
    engine::Routine ClickNextBuff(engine::Handle<engine::GameObject> button);
    engine::Routine ClickBuffConfirm(engine::Handle<engine::GameObject> button);
    engine::Routine ClickRewardButton(engine::Handle<engine::GameObject> button);
    // Each pair has the same shape as the arguments of NormalCollectionBuffItemCtr::Init: the buff
    // and its highlight flag.
    void FillGrid(engine::GameObject* grid, const std::vector<std::pair<r_buff, bool>>& rows);
    void TakeMadeCharacters();
    engine::GameObject* Child(std::string_view path) const;
};

}  // namespace volix
