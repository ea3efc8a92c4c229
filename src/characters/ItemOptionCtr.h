#pragma once

#include <optional>
#include <vector>

#include "board/CharacterOptionLink.h"
#include "core/PlayerRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix {

class TileManager;

// The play scene's character options: the option list of the equipped characters, the eight
// stage-start options fired one after another with the main character's cut-in, the item
// cut-ins, and the stage-finish gold and piece bonuses.
class ItemOptionCtr : public engine::Component, public CharacterOptionLink {
public:
    engine::Handle<TileManager> m_ScriptTileManager;
    ItemOptionFlags flags;
    std::optional<p_character_info> playerCharacterInfo, playerCharacterInfoSub1, playerCharacterInfoSub2;
    std::vector<optionClass> optionList;
    // The option cut-in and the item cut-in; the scene sets them.
    engine::Handle<engine::GameObject> effectPanel;
    engine::Handle<engine::GameObject> itemEffectPanel;

    // Binds the two panels (children "OptionEffectPanel" and "ItemEffectPanel" of `cutIns`).
    void SetPanels(engine::GameObject& cutIns);

    ItemOptionFlags& OptionFlags() override { return flags; }
    const std::vector<optionClass>& GetOptionList() const override { return optionList; }
    void CheckCharacterOption() override;
    void RunItemOptionInit(std::function<void()> onDone) override;
    void ItemEffectAnimation(ITEM_TYPE type, std::function<void()> onDone) override;
    float CheckGoldBonus() const override;
    float CheckPieceProb() const override;

    engine::Routine Init();
    engine::Routine EffectAnimation();
    engine::Routine ItemEffectAnimation(ITEM_TYPE type);
    // One stage-start option: kind, the board flag it needs (none for 201, 202, 208).
    engine::Routine CheckOption(int kind, bool ItemOptionFlags::*required);
    // The rolls of this stage, for tests: kind and the roll.
    struct Roll {
        int kind = 0;
        int roll = 0;
        bool fired = false;
    };
    std::vector<Roll> rolls;

private:
    engine::Routine BoardAction(int kind);
    int NextRoll();
};

}  // namespace volix
