#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Dispatch.h"

namespace volix::platform {

enum class PurchaseOutcome { Completed, Failed, Cancelled };

struct PurchaseResult {
    PurchaseOutcome outcome = PurchaseOutcome::Failed;
    int productId = 0;
    // The store's proof of a completed purchase; empty otherwise.
    std::string transaction;
};

const char* ToText(PurchaseOutcome outcome);
// "completed", "failed", "cancelled"; nothing for another word.
std::optional<PurchaseOutcome> PurchaseOutcomeFromText(std::string_view text);

// Money purchases through the device's store. One purchase at a time: a second one asked while
// one is open is answered cancelled. Answers reach the caller during a poll, never inside Buy.
class Purchases {
public:
    using Answer = std::function<void(const PurchaseResult&)>;

    virtual ~Purchases() = default;

    void Buy(int productId, Answer answer);
    bool Pending() const { return static_cast<bool>(open_); }
    void Poll();

protected:
    // Asks the store for the product; the answer comes later through Finish.
    virtual void Begin(int productId) = 0;
    // Moves the store's work on; called once per poll while a purchase is open.
    virtual void Step() {}
    void Finish(PurchaseOutcome outcome, std::string transaction = {});

private:
    Answer open_;
    int productId_ = 0;
    MainThreadQueue queue_;
};

// Desktop stand-in: answers half a second (unscaled) after the ask, as the setting
// "purchase_outcome" says at that moment (completed unless it says failed or cancelled). A
// completed purchase gets a transaction made up here, unique within the data folder's life.
class DesktopPurchases final : public Purchases {
public:
    static constexpr double kAnswerDelay = 0.5;

protected:
    void Begin(int productId) override;
    void Step() override;

private:
    PurchaseOutcome outcome_ = PurchaseOutcome::Completed;
    double due_ = 0;
    int made_ = 0;
};

}  // namespace volix::platform
