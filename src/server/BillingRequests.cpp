/*
 * Reports purchases to the server in three requests: post a receipt, mark one as consumed, and
 * list those still pending. Each coroutine builds a ServerCall and awaits Send, and its retry
 * starts a Re routine that creates the whole call again from copied arguments. Results collect in
 * frame locals and go to the callback from done. Consuming and listing switch the gate off, while
 * posting leaves it at its default.
 */
#include "engine/Log.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;
using platform::FormFields;

// The server's code is passed on unchanged, so the caller must judge it. A retry sends the same
// product and transaction again.
Routine GameDataManager::CoPostReceipt(int product_id, std::string transaction,
                                       std::function<void(int)> OnReceiptFinish) {
    ServerCall call;
    call.page = "Billing/Receipt";
    call.fields = [this, product_id, transaction] {
        // The player uid is read when the fields are built, so it is the current one rather than
        // one captured by the caller.
        return FormFields{{"player_uid", std::to_string(PlayerUidNow())},
                          {"product_id", std::to_string(product_id)},
                          {"transaction", transaction}};
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, product_id, transaction, OnReceiptFinish] {
        StartRoutine(RePostReceipt(product_id, transaction, OnReceiptFinish));
    };
    int rt = 0;
    call.parts = {ResultCode("rt", rt)};
    call.done = [&] {
        if (OnReceiptFinish) OnReceiptFinish(rt);
    };
    co_await Send(call);
}

Routine GameDataManager::RePostReceipt(int product_id, std::string transaction,
                                       std::function<void(int)> OnReceiptFinish) {
    return Restart([this, product_id, transaction, OnReceiptFinish] {
        return CoPostReceipt(product_id, transaction, OnReceiptFinish);
    });
}

// Identifies the receipt by transaction alone, without the product id that posting sends.
Routine GameDataManager::CoConsumeReceipt(std::string transaction, std::function<void(int)> OnConsumeFinish) {
    ServerCall call;
    call.page = "Billing/Consume";
    call.gated = false;
    call.fields = [this, transaction] {
        return FormFields{{"player_uid", std::to_string(PlayerUidNow())}, {"transaction", transaction}};
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, transaction, OnConsumeFinish] {
        StartRoutine(ReConsumeReceipt(transaction, OnConsumeFinish));
    };
    int rt = 0;
    call.parts = {ResultCode("rt", rt)};
    call.done = [&] {
        // Any code but 1 is logged, yet the callback still runs and receives it.
        if (rt != 1) engine::LogWarning("purchase: the server knows no receipt to mark granted");
        if (OnConsumeFinish) OnConsumeFinish(rt);
    };
    co_await Send(call);
}

Routine GameDataManager::ReConsumeReceipt(std::string transaction, std::function<void(int)> OnConsumeFinish) {
    return Restart(
        [this, transaction, OnConsumeFinish] { return CoConsumeReceipt(transaction, OnConsumeFinish); });
}

// Hands the pending receipts to the callback as a list it owns; nothing is kept in the manager.
Routine GameDataManager::CoGetPendingReceipts(std::function<void(std::vector<l_receipt>)> OnPendingFinish) {
    ServerCall call;
    call.page = "Billing/Pending";
    call.gated = false;
    call.fields = [this] { return FormFields{{"player_uid", std::to_string(PlayerUidNow())}}; };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, OnPendingFinish] { StartRoutine(ReGetPendingReceipts(OnPendingFinish)); };
    // Filled by the table part and moved out in done. It belongs to this attempt's frame, so a
    // retry starts with an empty list.
    std::vector<l_receipt> owed;
    call.parts = {
        TableRows<l_receipt>("l_receipt", [&owed](std::vector<l_receipt> rows) { owed = std::move(rows); })};
    call.done = [&] {
        if (OnPendingFinish) OnPendingFinish(std::move(owed));
    };
    co_await Send(call);
}

Routine GameDataManager::ReGetPendingReceipts(std::function<void(std::vector<l_receipt>)> OnPendingFinish) {
    return Restart([this, OnPendingFinish] { return CoGetPendingReceipts(OnPendingFinish); });
}

}  // namespace volix
