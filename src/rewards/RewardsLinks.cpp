/*
 * Lets the reward screens call their neighbours without testing for null: when no links were
 * given, one shared object answers with false or null.
 */
#include "rewards/RewardsLinks.h"

#include "engine/Log.h"

namespace volix {

namespace {

class NoLinks final : public RewardsLinks {
public:
    void UpdateNewMailBox() override {}
    bool RunCouponGacha(const p_mailbox_info&) override {
        engine::LogWarning("mailbox: no draw screen for the coupon draw");
        return false;
    }
    bool CheckCollectionNewmark(int kind) override {
        engine::LogInfo("mailbox: no collection book yet, new marks of kind " + std::to_string(kind) +
                        " skipped");
        return false;
    }
    AttendanceEventCtr* AttendanceEvent() override {
        engine::LogInfo("check-in: no attendance event board in this scene");
        return nullptr;
    }
};

}  // namespace

// The shared object has no state, so any number of controllers can use it. Links that were given
// are returned by reference and must outlive its use.
RewardsLinks& LinksOr(const std::shared_ptr<RewardsLinks>& links) {
    static NoLinks none;
    return links ? *links : none;
}

}  // namespace volix
