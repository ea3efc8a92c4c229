#pragma once

#include <optional>
#include <string>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace volix {

class CharacterInoItemCtr;

// The full-size view of one owned character with its equip and make or level-up buttons. It
// changes no data: its buttons post events that the character screen handles.
class CharacterDetailPanelCtr : public engine::Component {
public:
    std::string characterAtlas;
    std::optional<p_character_info> CharacterInfo;
    r_character_norm refCharacterInfo;

    void OnCreate() override;
    void Init(const CharacterInoItemCtr& item);
    void RenewDetailPanel(const p_character_info& row);
    void UpdateCharacterDetailPanel();

    void ClickCloseButton(engine::GameObject& go);
    void ClickCharacterSelectButton(engine::GameObject& go);
    void MakeCharacter(engine::GameObject& go);

private:
    engine::Routine CoPressThenPost(engine::GameObject* go, bool squash, EVENT_TYPE type);
};

}  // namespace volix
