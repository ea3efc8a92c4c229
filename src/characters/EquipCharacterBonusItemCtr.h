#pragma once

#include "engine/Component.h"

namespace volix {

// One row of the equipped bonus summary: badge, skill name and summed value.
class EquipCharacterBonusItemCtr : public engine::Component {
public:
    void Init(int option_kind, float value);
};

}  // namespace volix
