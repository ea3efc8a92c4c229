#pragma once

#include <utility>
#include <vector>

#include "server/PurchaseTracker.h"

namespace volix::test {

// Records the purchase reports the data manager makes.
class FakeTracker final : public PurchaseTracker {
public:
    void TrackPlayItemPurchase(int item_id, int units) override { calls.emplace_back(item_id, units); }
    std::vector<std::pair<int, int>> calls;
};

}  // namespace volix::test
