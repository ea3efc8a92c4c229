#pragma once

#include <span>
#include <string>

#include "core/RowFields.h"

namespace volix {

// A money purchase the game server holds as owed: received, its grant not yet confirmed.
// `first` is 1 when no earlier receipt of the player names the same product.
class l_receipt {
    std::string transaction;
    int product_id = 0;
    int first = 0;

public:
    const std::string& _transaction() const { return transaction; }
    void _transaction(std::string value) { transaction = std::move(value); }
    int _product_id() const { return product_id; }
    void _product_id(int value) { product_id = value; }
    int _first() const { return first; }
    void _first(int value) { first = value; }

    static std::span<const RowField<l_receipt>> Fields() {
        static const RowField<l_receipt> kFields[] = {
            {"transaction", &l_receipt::transaction},
            {"product_id", &l_receipt::product_id},
            {"first", &l_receipt::first},
        };
        return kFields;
    }

    bool operator==(const l_receipt&) const = default;
};

}  // namespace volix
