/*
 * Carries one purchase at a time from Buy to a queued answer. Buy keeps the answer and calls
 * Begin; Poll calls Step while the purchase is open and then drains the queue, so an answer posted
 * by Finish during Step goes out in the same poll. The desktop version settles the outcome in
 * Begin and reports it from Step.
 */
#include "platform/Purchases.h"

#include <chrono>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace volix::platform {

const char* ToText(PurchaseOutcome outcome) {
    switch (outcome) {
        case PurchaseOutcome::Completed:
            return "completed";
        case PurchaseOutcome::Failed:
            return "failed";
        case PurchaseOutcome::Cancelled:
            return "cancelled";
    }
    // Reached only by a value outside the enumeration.
    return "failed";
}

std::optional<PurchaseOutcome> PurchaseOutcomeFromText(std::string_view text) {
    if (text == "completed") return PurchaseOutcome::Completed;
    if (text == "failed") return PurchaseOutcome::Failed;
    if (text == "cancelled") return PurchaseOutcome::Cancelled;
    return std::nullopt;
}

void Purchases::Buy(int productId, Answer answer) {
    // The refusal carries the refused product's id and leaves the open purchase untouched.
    if (open_) {
        queue_.Post([answer = std::move(answer), productId] {
            if (answer) answer(PurchaseResult{PurchaseOutcome::Cancelled, productId, {}});
        });
        return;
    }
    // A filled open_ is also the busy mark, so a null answer is replaced by one that does nothing;
    // otherwise Pending would be false and Finish would return early.
    open_ = answer ? std::move(answer) : Answer([](const PurchaseResult&) {});
    productId_ = productId;
    Begin(productId);
}

void Purchases::Finish(PurchaseOutcome outcome, std::string transaction) {
    // A repeated Finish for the same purchase ends here, so the caller is answered once.
    if (!open_) return;
    Answer answer = std::move(open_);
    // A moved-from std::function has no specified state, so it is emptied explicitly. The purchase
    // is thus closed before its answer runs, and the answer may call Buy again.
    open_ = nullptr;
    if (outcome != PurchaseOutcome::Completed) transaction.clear();
    queue_.Post(
        [answer = std::move(answer), result = PurchaseResult{outcome, productId_, std::move(transaction)}] {
            engine::Engine::Guarded("purchase answer", [&] { answer(result); });
        });
}

void Purchases::Poll() {
    if (open_) Step();
    queue_.Drain();
}

void DesktopPurchases::Begin(int productId) {
    outcome_ = PurchaseOutcome::Completed;
    if (engine::Engine* e = engine::Engine::Current()) {
        const std::string setting = e->GetSettings().GetString("purchase_outcome", "completed");
        if (auto outcome = PurchaseOutcomeFromText(setting))
            outcome_ = *outcome;
        else
            engine::LogWarning("purchase stand-in: purchase_outcome \"" + setting + "\" unknown; completing");
    }
    // A purchase begun at 10.0 s is answered by the first poll at 10.5 s or later.
    due_ = engine::Time::UnscaledTime() + kAnswerDelay;
    engine::LogInfo("purchase stand-in: product " + std::to_string(productId) + " will be " +
                    ToText(outcome_));
}

void DesktopPurchases::Step() {
    if (engine::Time::UnscaledTime() < due_) return;
    std::string transaction;
    if (outcome_ == PurchaseOutcome::Completed) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        // The clock tells runs apart and the counter tells apart purchases made within one run.
        transaction = "desktop-" +
                      std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) +
                      "-" + std::to_string(++made_);
    }
    Finish(outcome_, std::move(transaction));
}

}  // namespace volix::platform
