#pragma once

#include <optional>

#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace volix {

class ProduceTimerCtr;

// One slot of the production popup: running (countdown), finished (Get), locked or empty.
class ProductionItemCtr : public engine::Component {
public:
    std::optional<p_buff_item> playerBuff;
    std::optional<r_buff> refBuff;

    void OnCreate() override;
    void Init(const p_buff_item& row);
    void NonInit(const r_buff& buff);
    void UpdateInit();
    engine::Routine CountProduceTimer();

private:
    void ShowFinished();
    ProduceTimerCtr* Owner() const;
    engine::Routine CoClickGet(engine::GameObject* go);
};

}  // namespace volix
