#pragma once

#include <optional>

#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix {

class ProduceTimerCtr;

// One slot of the production popup: running (countdown), finished (Get), locked or empty.
class ProductionItemCtr : public engine::Component {
public:
    std::optional<p_buff_item> playerBuff;
    std::optional<r_buff> refBuff;
    // The top bar's production button that made this slot.
    engine::Handle<ProduceTimerCtr> owner;

    void OnCreate() override;
    void Init(const p_buff_item& row);
    void NonInit(const r_buff& buff);
    void UpdateInit();
    engine::Routine CountProduceTimer();

private:
    void ShowFinished();
    engine::Routine CoClickGet(engine::GameObject* go);
};

}  // namespace volix
