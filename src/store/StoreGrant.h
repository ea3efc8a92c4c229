#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/RefStoreRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix {

// What a confirmed purchase buys: a product of a currency tab or a package, the amount its
// reward popup shows, and a package's items.
struct PurchaseOrder {
    std::optional<r_item_currency> product;
    std::optional<r_package_item> package;
    popup_reward popupReward{0, 0};
    std::vector<popup_reward> rewardList;

    int PurchaseId() const;
    int BuyCurrency() const;
    int StoreId() const { return product ? product->_store_id() : 0; }
};

// How a purchase ended, for its caller and the tests.
enum class PurchaseEnd {
    Granted,        // saved, told and shown
    Advert,         // handed to the advert service
    ShortOfGems,    // RESULT_FAILED_GEM posted
    AlreadyOwned,   // the carrier-capacity package a second time
    Cancelled,      // the player left the store's purchase
    Refused,        // the store or the game server refused it: PURCHASE_FAIL shown
    SaveFailed,     // the save script failed: nothing changed
    GrantedBefore,  // the save already holds this receipt's grant: marked granted, nothing more
    NotForSale,     // nothing to do for it
};

// Runs one confirmed purchase: the advert service for the two advert products; the gems, the
// credit and the mission of a gem-priced product in one save script; a money purchase through
// the device's store and its receipt first. Posts go out with `sender`.
engine::Routine RunPurchase(PurchaseOrder order, engine::Handle<engine::Component> sender,
                            PurchaseEnd* end = nullptr);

// Grants the money purchases the game server still holds as owed (a grant that failed or was
// cut off), each once, and marks them granted.
engine::Routine GrantOwedReceipts(engine::Handle<engine::Component> sender, int* granted = nullptr);

// The order a product's confirm popup keeps: twice the amount for a gem product never bought.
PurchaseOrder ProductOrder(const r_item_currency& product, int amount, bool boughtBefore);

}  // namespace volix
