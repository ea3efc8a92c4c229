#pragma once

#include <memory>

#include "core/PlayerRows.h"

namespace volix {

class AttendanceEventCtr;

// What the reward screens need of their neighbours in the main scene: the shell's back-key stack
// and badges, the draw screen's coupon draw and the collection book's new marks. The main scene's
// wiring fills it; a missing neighbour is skipped with a log line.
class RewardsLinks {
public:
    virtual ~RewardsLinks() = default;
    // NewCtr::UpdateNewMailBox: the mailbox badge from the save.
    virtual void UpdateNewMailBox() = 0;
    // Shows the draw screen and starts the coupon draw of the mail; false when there is no draw
    // screen in this scene.
    virtual bool RunCouponGacha(const p_mailbox_info& coupon) = 0;
    // CollectionCtr::CheckNewmark(kind); false while the main scene has no collection book.
    virtual bool CheckCollectionNewmark(int kind) = 0;
    // The attendance event board, shown or hidden; null when this scene has none.
    virtual AttendanceEventCtr* AttendanceEvent() = 0;
};

// The links a controller was given, or a stand-in that logs and does nothing.
RewardsLinks& LinksOr(const std::shared_ptr<RewardsLinks>& links);

}  // namespace volix
