#pragma once

#include <string>

#include "core/CollectionBuff.h"
#include "core/RefCharacterRows.h"
#include "engine/Component.h"

namespace volix {

// One line of the collection-buff popup: a buff row in one of six states.
class PopupBuffItemCtr : public engine::Component {
public:
    r_buff targetBuff;

    void Init(const r_buff& aBuff, BUFF_STATE aState, bool isNew);
    // The value text of the row with this id and level, in the target's unit; empty when missing.
    std::string GetBonusPercentage(int buff_id, int buff_level) const;
};

}  // namespace volix
