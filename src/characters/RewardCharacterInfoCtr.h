#pragma once

#include "core/RefCharacterRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix {

// The character popup of the main scene: a reference character with its base option values, in
// the reward view (stage rewards) or the info view (list and collection book).
class RewardCharacterInfoCtr : public engine::Component {
public:
    r_character_norm refCharacterInfo;
    engine::Handle<engine::GameObject> goExhaustGas;
    engine::Handle<engine::GameObject> goPieceInfoPanel;

    void OnCreate() override;
    void InitReward(int characterID);
    void InitInfo(int characterID, bool isHave);
    void UpdateCharacterDetailPanel(bool isHave);
    void CheckBusGas();
    void ClickCloseButton(engine::GameObject& go);

private:
    void Open(int characterID, bool reward);
    engine::Routine CoClose(engine::GameObject* go);
};

}  // namespace volix
