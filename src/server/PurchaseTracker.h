#pragma once

namespace volix {

// Attribution reports of purchases. The data manager declares it so the server layer needs no
// screen; the title scene's analytics installs the real one.
class PurchaseTracker {
public:
    virtual ~PurchaseTracker() = default;
    // One confirmed play-item purchase of `units` units.
    virtual void TrackPlayItemPurchase(int item_id, int units) = 0;
};

}  // namespace volix
