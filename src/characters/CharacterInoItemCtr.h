#pragma once

#include <optional>
#include <string>

#include "characters/CharacterRules.h"
#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "ui/Color.h"

namespace volix {

// One row of the character list: a reference character with the player's pieces and level. Its
// object's name is its sort key, so the list grid orders the rows by name.
class CharacterInoItemCtr : public engine::Component {
public:
    bool isSelect = false;
    // The owned row as last read (none when not owned), and the reference row shown.
    std::optional<p_character_info> CharacterInfo;
    r_character_norm RefCharacterInfo;
    std::string CharacterAtlas;

    void OnCreate() override;
    void OnStart() override;

    void Init(const std::string& atlas, const r_character_norm& aRefCharacterInfo);
    void UpdateItem();
    void SetObjName(CharacterRules::CharacterOrder order);
    void CreativeCharacterCheck(bool toggle);
    // Shown when the filter passes it.
    bool PassesFilter() const;

    void ClickCharcterItem(engine::GameObject& go);
    void ListRewardClick(engine::GameObject& go);
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);

    static constexpr ui::Color mainColor = ui::Color::Bytes(255, 252, 0, 255);
    static constexpr ui::Color subColor = ui::Color::Bytes(64, 220, 181, 255);

private:
    engine::Routine CoClickCharcterItem();
    engine::Routine CoListRewardClick();
    bool registered_ = false;
};

}  // namespace volix
