/*
 * Defines the reference rows for currencies, store goods and character draws as plain value
 * objects. Each class pairs private members with getters and setters and lists the same members
 * once in a static Fields() table. Generic readers and writers walk that table, so loaded data
 * reaches the members through member pointers and bypasses the setters. No row checks a value or
 * links to another row: ids are bare integers, and lookups or range checks belong to the caller.
 * None has an OnFieldsFilled hook, so FinishFill leaves them exactly as the reader wrote them.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "core/DateTime.h"
#include "core/RowFields.h"

// Reference rows, filled from the reference document and read-only afterwards (but for the few
// overwrites the screens own). JSON keys are the field names unless a field lists its own key.

namespace volix {

// One currency, item, piece or product. Key: currency_id.
class r_currency {
    // The initializer matters: the class has no constructor of its own, so without it a
    // default-constructed row could hold indeterminate numbers.
    int currency_id = 0;
    std::string currency_name;
    // The target's name is stored as text beside its id, not looked up from it, so changing one
    // through its setter leaves the other as it was.
    int target_currency_id = 0;
    int target_currency_max = 0;
    std::string target_currency_name;
    int amount = 0;

public:
    // Getter and setter are overloads of one name: row._currency_id() reads and
    // row._currency_id(7) writes. The leading underscore keeps them apart from the member, since a
    // class cannot use one name for both a data member and a function.
    int _currency_id() const { return currency_id; }
    void _currency_id(int value) { currency_id = value; }
    // Returns a reference into the row, not a copy. It is valid only while the row lives, and it
    // shows the new text once the setter has run.
    const std::string& _currency_name() const { return currency_name; }
    // Takes the text by value and moves it in, so passing a temporary costs no copy, while a
    // caller that passes a named string keeps its own intact.
    void _currency_name(std::string value) { currency_name = std::move(value); }
    int _target_currency_id() const { return target_currency_id; }
    void _target_currency_id(int value) { target_currency_id = value; }
    int _target_currency_max() const { return target_currency_max; }
    void _target_currency_max(int value) { target_currency_max = value; }
    const std::string& _target_currency_name() const { return target_currency_name; }
    void _target_currency_name(std::string value) { target_currency_name = std::move(value); }
    int _amount() const { return amount; }
    void _amount(int value) { amount = value; }

    // Static, so a reader can ask for the field list before it has a row. This signature is what
    // the HasRowFields concept tests.
    static std::span<const RowField<r_currency>> Fields() {
        // Built on the first call, which the language guards against concurrent first calls, and
        // reused by later ones. The returned span points into this array, so it has to stay
        // static: a plain local array would leave the span dangling.
        static const RowField<r_currency> kFields[] = {
            {"currency_id", &r_currency::currency_id},
            {"currency_name", &r_currency::currency_name},
            {"target_currency_id", &r_currency::target_currency_id},
            {"target_currency_max", &r_currency::target_currency_max},
            {"target_currency_name", &r_currency::target_currency_name},
            {"amount", &r_currency::amount},
        };
        return kFields;
    }

    // Compares the data members in declaration order, whether or not Fields() lists them. A member
    // added to the class but left out of the table is still compared, although nothing that walks
    // the table would read or write it.
    bool operator==(const r_currency&) const = default;
};

// One product of a currency tab or of the star store. Key: currency_id.
class r_item_currency {
    // Comes first in the class and in the table, yet the row is keyed by currency_id, so the first
    // field must not be taken for the key.
    int store_id = 0;
    int currency_id = 0;
    std::string currency_name;
    int item_category = 0;
    int buy_currency = 0;
    std::string buy_currency_name;
    // A float, while the price members of r_package_item, r_playitem and r_vpoint_shop are int.
    // Passing such a price on to one of their setters drops the fraction: 4.99 would be stored as
    // 4.
    float buy_price = 0;
    // No scale or range is enforced on the rates: 0.2 and 20 are stored alike, so the code that
    // applies a rate must know which form the source uses.
    float bonus_rate = 0;
    float discount_rate = 0;
    int event_bonus_amount = 0;
    // Spelled with a capital C, while r_package_item has max_buycount. The name doubles as the
    // stored key and JSON member names are case-sensitive, so evening out the spelling would also
    // change the key.
    int max_buyCount = 0;
    // The two times are set independently. Nothing here checks that open_time comes before
    // close_time or compares either with the current time.
    DateTime open_time;
    DateTime close_time;

public:
    int _store_id() const { return store_id; }
    void _store_id(int value) { store_id = value; }
    int _currency_id() const { return currency_id; }
    void _currency_id(int value) { currency_id = value; }
    const std::string& _currency_name() const { return currency_name; }
    void _currency_name(std::string value) { currency_name = std::move(value); }
    int _item_category() const { return item_category; }
    void _item_category(int value) { item_category = value; }
    int _buy_currency() const { return buy_currency; }
    void _buy_currency(int value) { buy_currency = value; }
    const std::string& _buy_currency_name() const { return buy_currency_name; }
    void _buy_currency_name(std::string value) { buy_currency_name = std::move(value); }
    float _buy_price() const { return buy_price; }
    void _buy_price(float value) { buy_price = value; }
    float _bonus_rate() const { return bonus_rate; }
    void _bonus_rate(float value) { bonus_rate = value; }
    float _discount_rate() const { return discount_rate; }
    void _discount_rate(float value) { discount_rate = value; }
    int _event_bonus_amount() const { return event_bonus_amount; }
    void _event_bonus_amount(int value) { event_bonus_amount = value; }
    int _max_buyCount() const { return max_buyCount; }
    void _max_buyCount(int value) { max_buyCount = value; }
    const DateTime& _open_time() const { return open_time; }
    void _open_time(const DateTime& value) { open_time = value; }
    const DateTime& _close_time() const { return close_time; }
    void _close_time(const DateTime& value) { close_time = value; }

    // The member addresses are taken inside the class, where private members are accessible. Code
    // outside can then write through those pointers without being a friend.
    static std::span<const RowField<r_item_currency>> Fields() {
        static const RowField<r_item_currency> kFields[] = {
            {"store_id", &r_item_currency::store_id},
            {"currency_id", &r_item_currency::currency_id},
            {"currency_name", &r_item_currency::currency_name},
            {"item_category", &r_item_currency::item_category},
            {"buy_currency", &r_item_currency::buy_currency},
            {"buy_currency_name", &r_item_currency::buy_currency_name},
            {"buy_price", &r_item_currency::buy_price},
            {"bonus_rate", &r_item_currency::bonus_rate},
            {"discount_rate", &r_item_currency::discount_rate},
            {"event_bonus_amount", &r_item_currency::event_bonus_amount},
            {"max_buyCount", &r_item_currency::max_buyCount},
            {"open_time", &r_item_currency::open_time},
            {"close_time", &r_item_currency::close_time},
        };
        return kFields;
    }

    // Floats are compared exactly, so a rate that was recomputed and differs in its last bit makes
    // two rows unequal, and a row with a NaN rate is unequal even to itself.
    bool operator==(const r_item_currency&) const = default;
};

// One package of the package tab. Key: package_id.
class r_package_item {
    int package_id = 0;
    int store_id = 0;
    std::string package_name;
    int package_type = 0;
    int buy_cooltime = 0;
    int buy_currency = 0;
    int buy_price = 0;
    // The contents are five flat id/value pairs rather than an array, one stored key per member.
    // Pair N is itemN_id with itemN_value, and both start at 0, so if only two pairs are filled,
    // pairs 3 to 5 stay 0/0. Code that walks the contents has to name all five.
    int item1_id = 0;
    int item1_value = 0;
    int item2_id = 0;
    int item2_value = 0;
    int item3_id = 0;
    int item3_value = 0;
    int item4_id = 0;
    int item4_value = 0;
    int item5_id = 0;
    int item5_value = 0;
    // Kept beside the price and not applied to it: with buy_price 1000, _buy_price() returns 1000
    // whatever the rate is.
    float discount_rate = 0;
    int max_buycount = 0;
    std::string package_explanation;
    DateTime open_time;
    DateTime close_time;

public:
    int _package_id() const { return package_id; }
    void _package_id(int value) { package_id = value; }
    int _store_id() const { return store_id; }
    void _store_id(int value) { store_id = value; }
    const std::string& _package_name() const { return package_name; }
    void _package_name(std::string value) { package_name = std::move(value); }
    int _package_type() const { return package_type; }
    void _package_type(int value) { package_type = value; }
    int _buy_cooltime() const { return buy_cooltime; }
    void _buy_cooltime(int value) { buy_cooltime = value; }
    int _buy_currency() const { return buy_currency; }
    void _buy_currency(int value) { buy_currency = value; }
    int _buy_price() const { return buy_price; }
    void _buy_price(int value) { buy_price = value; }
    // Replacing a pair takes two calls, one for the id and one for the value. Between them the row
    // holds the new id with the old value.
    int _item1_id() const { return item1_id; }
    void _item1_id(int value) { item1_id = value; }
    int _item1_value() const { return item1_value; }
    void _item1_value(int value) { item1_value = value; }
    int _item2_id() const { return item2_id; }
    void _item2_id(int value) { item2_id = value; }
    int _item2_value() const { return item2_value; }
    void _item2_value(int value) { item2_value = value; }
    int _item3_id() const { return item3_id; }
    void _item3_id(int value) { item3_id = value; }
    int _item3_value() const { return item3_value; }
    void _item3_value(int value) { item3_value = value; }
    int _item4_id() const { return item4_id; }
    void _item4_id(int value) { item4_id = value; }
    int _item4_value() const { return item4_value; }
    void _item4_value(int value) { item4_value = value; }
    int _item5_id() const { return item5_id; }
    void _item5_id(int value) { item5_id = value; }
    int _item5_value() const { return item5_value; }
    void _item5_value(int value) { item5_value = value; }
    float _discount_rate() const { return discount_rate; }
    void _discount_rate(float value) { discount_rate = value; }
    int _max_buycount() const { return max_buycount; }
    void _max_buycount(int value) { max_buycount = value; }
    const std::string& _package_explanation() const { return package_explanation; }
    void _package_explanation(std::string value) { package_explanation = std::move(value); }
    const DateTime& _open_time() const { return open_time; }
    void _open_time(const DateTime& value) { open_time = value; }
    const DateTime& _close_time() const { return close_time; }
    void _close_time(const DateTime& value) { close_time = value; }

    // Entries follow the declaration order of the members, the rule RowField sets, so a new member
    // goes into the same position in both lists.
    static std::span<const RowField<r_package_item>> Fields() {
        // The type of each member picks the alternative of RowField's variant: int, float,
        // std::string and DateTime each have one. A member of a type without an alternative, such
        // as bool or double, would not compile here.
        static const RowField<r_package_item> kFields[] = {
            {"package_id", &r_package_item::package_id},
            {"store_id", &r_package_item::store_id},
            {"package_name", &r_package_item::package_name},
            {"package_type", &r_package_item::package_type},
            {"buy_cooltime", &r_package_item::buy_cooltime},
            {"buy_currency", &r_package_item::buy_currency},
            {"buy_price", &r_package_item::buy_price},
            {"item1_id", &r_package_item::item1_id},
            {"item1_value", &r_package_item::item1_value},
            {"item2_id", &r_package_item::item2_id},
            {"item2_value", &r_package_item::item2_value},
            {"item3_id", &r_package_item::item3_id},
            {"item3_value", &r_package_item::item3_value},
            {"item4_id", &r_package_item::item4_id},
            {"item4_value", &r_package_item::item4_value},
            {"item5_id", &r_package_item::item5_id},
            {"item5_value", &r_package_item::item5_value},
            {"discount_rate", &r_package_item::discount_rate},
            {"max_buycount", &r_package_item::max_buycount},
            {"package_explanation", &r_package_item::package_explanation},
            {"open_time", &r_package_item::open_time},
            {"close_time", &r_package_item::close_time},
        };
        return kFields;
    }

    // Compares the whole content, not just the key: two copies of one package that differ only in
    // close_time are unequal. To ask whether two rows are the same package, compare _package_id().
    bool operator==(const r_package_item&) const = default;
};

// One play item, booster or the revival item. Key: item_id.
class r_playitem {
    int item_id = 0;
    int store_id = 0;
    std::string item_name;
    int item_type = 0;
    int buy_currency = 0;
    int item_price = 0;
    float discount_rate = 0;
    // Not part of the loaded data: its entry in Fields() is marked as not loaded, so it is still 0
    // after a fresh row has been read.
    int buy_count = 0;
    // The limits are data only. No setter clamps to them, and _buy_count(value) accepts any int,
    // including a negative one.
    int max_itemCount = 0;
    int max_itemUse = 0;
    std::string item_explanation;

public:
    int _item_id() const { return item_id; }
    void _item_id(int value) { item_id = value; }
    int _store_id() const { return store_id; }
    void _store_id(int value) { store_id = value; }
    const std::string& _item_name() const { return item_name; }
    void _item_name(std::string value) { item_name = std::move(value); }
    int _item_type() const { return item_type; }
    void _item_type(int value) { item_type = value; }
    int _buy_currency() const { return buy_currency; }
    void _buy_currency(int value) { buy_currency = value; }
    int _item_price() const { return item_price; }
    void _item_price(int value) { item_price = value; }
    float _discount_rate() const { return discount_rate; }
    void _discount_rate(float value) { discount_rate = value; }
    int _buy_count() const { return buy_count; }
    // Gives buy_count its value after loading. A row that is loaded afresh starts at 0 again, so
    // the count then has to be set anew.
    void _buy_count(int value) { buy_count = value; }
    int _max_itemCount() const { return max_itemCount; }
    void _max_itemCount(int value) { max_itemCount = value; }
    int _max_itemUse() const { return max_itemUse; }
    void _max_itemUse(int value) { max_itemUse = value; }
    const std::string& _item_explanation() const { return item_explanation; }
    void _item_explanation(std::string value) { item_explanation = std::move(value); }

    static std::span<const RowField<r_playitem>> Fields() {
        // In the buy_count entry the empty {} fills the key slot just to reach the fourth
        // argument, and an empty key makes Key() fall back to the name. The false there sets
        // loaded, so a source holding "buy_count": 3 still leaves the member at 0.
        static const RowField<r_playitem> kFields[] = {
            {"item_id", &r_playitem::item_id},
            {"store_id", &r_playitem::store_id},
            {"item_name", &r_playitem::item_name},
            {"item_type", &r_playitem::item_type},
            {"buy_currency", &r_playitem::buy_currency},
            {"item_price", &r_playitem::item_price},
            {"discount_rate", &r_playitem::discount_rate},
            {"buy_count", &r_playitem::buy_count, {}, false},
            {"max_itemCount", &r_playitem::max_itemCount},
            {"max_itemUse", &r_playitem::max_itemUse},
            {"item_explanation", &r_playitem::item_explanation},
        };
        return kFields;
    }

    // buy_count takes part too, so a row whose count was set to 2 differs from a freshly loaded
    // copy of the same item even when the loaded fields all match.
    bool operator==(const r_playitem&) const = default;
};

// One product of the brand-point store. Key: product_id.
class r_vpoint_shop {
    int product_id = 0;
    int store_id = 0;
    int product_type = 0;
    int buy_cooltime = 0;
    int buy_currency = 0;
    int buy_price = 0;
    // Same five-pair layout as r_package_item, but the second half of a pair is called amount, and
    // the row has no name field. The two classes share no base, so code that serves both must map
    // product1_amount to item1_value and so on.
    int product1_id = 0;
    int product1_amount = 0;
    int product2_id = 0;
    int product2_amount = 0;
    int product3_id = 0;
    int product3_amount = 0;
    int product4_id = 0;
    int product4_amount = 0;
    int product5_id = 0;
    int product5_amount = 0;
    float discount_rate = 0;
    int max_buyCount = 0;
    std::string product_explanation;
    DateTime open_time;
    DateTime close_time;

public:
    int _product_id() const { return product_id; }
    void _product_id(int value) { product_id = value; }
    int _store_id() const { return store_id; }
    void _store_id(int value) { store_id = value; }
    int _product_type() const { return product_type; }
    void _product_type(int value) { product_type = value; }
    int _buy_cooltime() const { return buy_cooltime; }
    void _buy_cooltime(int value) { buy_cooltime = value; }
    int _buy_currency() const { return buy_currency; }
    void _buy_currency(int value) { buy_currency = value; }
    int _buy_price() const { return buy_price; }
    void _buy_price(int value) { buy_price = value; }
    int _product1_id() const { return product1_id; }
    void _product1_id(int value) { product1_id = value; }
    int _product1_amount() const { return product1_amount; }
    void _product1_amount(int value) { product1_amount = value; }
    int _product2_id() const { return product2_id; }
    void _product2_id(int value) { product2_id = value; }
    int _product2_amount() const { return product2_amount; }
    void _product2_amount(int value) { product2_amount = value; }
    int _product3_id() const { return product3_id; }
    void _product3_id(int value) { product3_id = value; }
    int _product3_amount() const { return product3_amount; }
    void _product3_amount(int value) { product3_amount = value; }
    int _product4_id() const { return product4_id; }
    void _product4_id(int value) { product4_id = value; }
    int _product4_amount() const { return product4_amount; }
    void _product4_amount(int value) { product4_amount = value; }
    int _product5_id() const { return product5_id; }
    void _product5_id(int value) { product5_id = value; }
    int _product5_amount() const { return product5_amount; }
    void _product5_amount(int value) { product5_amount = value; }
    float _discount_rate() const { return discount_rate; }
    void _discount_rate(float value) { discount_rate = value; }
    int _max_buyCount() const { return max_buyCount; }
    void _max_buyCount(int value) { max_buyCount = value; }
    const std::string& _product_explanation() const { return product_explanation; }
    void _product_explanation(std::string value) { product_explanation = std::move(value); }
    const DateTime& _open_time() const { return open_time; }
    void _open_time(const DateTime& value) { open_time = value; }
    const DateTime& _close_time() const { return close_time; }
    void _close_time(const DateTime& value) { close_time = value; }

    // The quoted text, not the C++ identifier, is the stored key. A member can be renamed without
    // touching stored data as long as its string stays. If the name should change too, the old key
    // goes into the third argument, which Key() prefers over the name.
    static std::span<const RowField<r_vpoint_shop>> Fields() {
        static const RowField<r_vpoint_shop> kFields[] = {
            {"product_id", &r_vpoint_shop::product_id},
            {"store_id", &r_vpoint_shop::store_id},
            {"product_type", &r_vpoint_shop::product_type},
            {"buy_cooltime", &r_vpoint_shop::buy_cooltime},
            {"buy_currency", &r_vpoint_shop::buy_currency},
            {"buy_price", &r_vpoint_shop::buy_price},
            {"product1_id", &r_vpoint_shop::product1_id},
            {"product1_amount", &r_vpoint_shop::product1_amount},
            {"product2_id", &r_vpoint_shop::product2_id},
            {"product2_amount", &r_vpoint_shop::product2_amount},
            {"product3_id", &r_vpoint_shop::product3_id},
            {"product3_amount", &r_vpoint_shop::product3_amount},
            {"product4_id", &r_vpoint_shop::product4_id},
            {"product4_amount", &r_vpoint_shop::product4_amount},
            {"product5_id", &r_vpoint_shop::product5_id},
            {"product5_amount", &r_vpoint_shop::product5_amount},
            {"discount_rate", &r_vpoint_shop::discount_rate},
            {"max_buyCount", &r_vpoint_shop::max_buyCount},
            {"product_explanation", &r_vpoint_shop::product_explanation},
            {"open_time", &r_vpoint_shop::open_time},
            {"close_time", &r_vpoint_shop::close_time},
        };
        return kFields;
    }

    // C++20 rewrites a != b in terms of this operator, so the one declaration gives inequality as
    // well.
    bool operator==(const r_vpoint_shop&) const = default;
};

// One character draw. Key: gacha_id.
class r_gacha {
    int gacha_id = 0;
    std::string gacha_name;
    // An int here but a std::uint8_t in r_gacha_detail. Comparing the two works, because the byte
    // is promoted to int, but handing this value to the other class's setter narrows it: 257
    // arrives as 1.
    int gacha_type = 0;
    int gacha_count = 0;
    // The cost is a single id/value pair, so one row cannot ask for two currencies. Nothing here
    // multiplies gacha_cost_value by gacha_count; the getters return both as stored.
    int gacha_cost_id = 0;
    int gacha_cost_value = 0;
    int grade5_fever = 0;
    // The five odds are stored separately and their sum is neither checked nor normalized. Code
    // that adds them up to pick a grade should allow for float rounding, which can leave the total
    // slightly off the expected one.
    float n_probability = 0;
    float r_probability = 0;
    float sr_probability = 0;
    float ssr_probability = 0;
    float ur_probability = 0;

public:
    int _gacha_id() const { return gacha_id; }
    void _gacha_id(int value) { gacha_id = value; }
    const std::string& _gacha_name() const { return gacha_name; }
    void _gacha_name(std::string value) { gacha_name = std::move(value); }
    int _gacha_type() const { return gacha_type; }
    void _gacha_type(int value) { gacha_type = value; }
    int _gacha_count() const { return gacha_count; }
    void _gacha_count(int value) { gacha_count = value; }
    int _gacha_cost_id() const { return gacha_cost_id; }
    void _gacha_cost_id(int value) { gacha_cost_id = value; }
    int _gacha_cost_value() const { return gacha_cost_value; }
    void _gacha_cost_value(int value) { gacha_cost_value = value; }
    int _grade5_fever() const { return grade5_fever; }
    void _grade5_fever(int value) { grade5_fever = value; }
    float _n_probability() const { return n_probability; }
    void _n_probability(float value) { n_probability = value; }
    float _r_probability() const { return r_probability; }
    void _r_probability(float value) { r_probability = value; }
    float _sr_probability() const { return sr_probability; }
    void _sr_probability(float value) { sr_probability = value; }
    float _ssr_probability() const { return ssr_probability; }
    void _ssr_probability(float value) { ssr_probability = value; }
    float _ur_probability() const { return ur_probability; }
    void _ur_probability(float value) { ur_probability = value; }

    static std::span<const RowField<r_gacha>> Fields() {
        static const RowField<r_gacha> kFields[] = {
            {"gacha_id", &r_gacha::gacha_id},
            {"gacha_name", &r_gacha::gacha_name},
            {"gacha_type", &r_gacha::gacha_type},
            {"gacha_count", &r_gacha::gacha_count},
            {"gacha_cost_id", &r_gacha::gacha_cost_id},
            {"gacha_cost_value", &r_gacha::gacha_cost_value},
            {"grade5_fever", &r_gacha::grade5_fever},
            {"n_probability", &r_gacha::n_probability},
            {"r_probability", &r_gacha::r_probability},
            {"sr_probability", &r_gacha::sr_probability},
            {"ssr_probability", &r_gacha::ssr_probability},
            {"ur_probability", &r_gacha::ur_probability},
        };
        return kFields;
    }

    bool operator==(const r_gacha&) const = default;
};

// One entry of a draw pool. Key: product_id.
class r_gacha_detail {
    int product_id = 0;
    std::string product_name;
    // Holds 0 to 255. std::uint8_t is normally an unsigned char, so writing it to a stream prints
    // a character; convert it to int first to print the number.
    std::uint8_t gacha_type = 0;
    int gacha_product_type = 0;
    // The bounds are independent, and neither setter swaps or clamps them, so the minimum can
    // exceed the maximum. Check the order before drawing from the range:
    // std::uniform_int_distribution, for one, requires min <= max.
    int gacha_min_amount = 0;
    int gacha_max_amount = 0;
    // Belongs to this entry alone. The row holds no pool total, so changing one entry does not
    // rescale the others.
    float gacha_probability = 0;
    std::uint8_t gacha_fever = 0;
    // Has no fallback: when it is empty its getter returns an empty string, not product_name.
    std::string product_name_tk;

public:
    int _product_id() const { return product_id; }
    void _product_id(int value) { product_id = value; }
    const std::string& _product_name() const { return product_name; }
    void _product_name(std::string value) { product_name = std::move(value); }
    std::uint8_t _gacha_type() const { return gacha_type; }
    // The parameter is already a byte, so a wider argument is reduced modulo 256 at the call,
    // before the body runs: 256 is stored as 0 and -1 as 255. Check the range of wider values
    // beforehand.
    void _gacha_type(std::uint8_t value) { gacha_type = value; }
    int _gacha_product_type() const { return gacha_product_type; }
    void _gacha_product_type(int value) { gacha_product_type = value; }
    int _gacha_min_amount() const { return gacha_min_amount; }
    void _gacha_min_amount(int value) { gacha_min_amount = value; }
    int _gacha_max_amount() const { return gacha_max_amount; }
    void _gacha_max_amount(int value) { gacha_max_amount = value; }
    float _gacha_probability() const { return gacha_probability; }
    void _gacha_probability(float value) { gacha_probability = value; }
    std::uint8_t _gacha_fever() const { return gacha_fever; }
    void _gacha_fever(std::uint8_t value) { gacha_fever = value; }
    const std::string& _product_name_tk() const { return product_name_tk; }
    void _product_name_tk(std::string value) { product_name_tk = std::move(value); }

    static std::span<const RowField<r_gacha_detail>> Fields() {
        static const RowField<r_gacha_detail> kFields[] = {
            {"product_id", &r_gacha_detail::product_id},
            {"product_name", &r_gacha_detail::product_name},
            {"gacha_type", &r_gacha_detail::gacha_type},
            {"gacha_product_type", &r_gacha_detail::gacha_product_type},
            {"gacha_min_amount", &r_gacha_detail::gacha_min_amount},
            {"gacha_max_amount", &r_gacha_detail::gacha_max_amount},
            {"gacha_probability", &r_gacha_detail::gacha_probability},
            {"gacha_fever", &r_gacha_detail::gacha_fever},
            {"product_name_tk", &r_gacha_detail::product_name_tk},
        };
        return kFields;
    }

    bool operator==(const r_gacha_detail&) const = default;
};

// The grade odds of one draw coupon, in whole percent. Key: ticket_id.
class r_gacha_coupon {
    int ticket_id = 0;
    std::string ticket_name;
    // Whole numbers, unlike the float odds of the same names in r_gacha, so a fraction is lost:
    // passing 2.5 stores 2. Odds such as 50, 30, 15, 4 and 1 add up to 100, but no setter enforces
    // that sum.
    int n_probability = 0;
    int r_probability = 0;
    int sr_probability = 0;
    int ssr_probability = 0;
    int ur_probability = 0;

public:
    int _ticket_id() const { return ticket_id; }
    void _ticket_id(int value) { ticket_id = value; }
    const std::string& _ticket_name() const { return ticket_name; }
    void _ticket_name(std::string value) { ticket_name = std::move(value); }
    // Being an int, the result needs a float divisor to become a fraction: 30 / 100 gives 0, while
    // 30 / 100.0f gives about 0.3.
    int _n_probability() const { return n_probability; }
    void _n_probability(int value) { n_probability = value; }
    int _r_probability() const { return r_probability; }
    void _r_probability(int value) { r_probability = value; }
    int _sr_probability() const { return sr_probability; }
    void _sr_probability(int value) { sr_probability = value; }
    int _ssr_probability() const { return ssr_probability; }
    void _ssr_probability(int value) { ssr_probability = value; }
    int _ur_probability() const { return ur_probability; }
    void _ur_probability(int value) { ur_probability = value; }

    static std::span<const RowField<r_gacha_coupon>> Fields() {
        // The odds use the same keys as in r_gacha but point to int members, so one key selects a
        // different variant alternative depending on the row class.
        static const RowField<r_gacha_coupon> kFields[] = {
            {"ticket_id", &r_gacha_coupon::ticket_id},
            {"ticket_name", &r_gacha_coupon::ticket_name},
            {"n_probability", &r_gacha_coupon::n_probability},
            {"r_probability", &r_gacha_coupon::r_probability},
            {"sr_probability", &r_gacha_coupon::sr_probability},
            {"ssr_probability", &r_gacha_coupon::ssr_probability},
            {"ur_probability", &r_gacha_coupon::ur_probability},
        };
        return kFields;
    }

    // Only integers and one string are compared, so float rounding plays no part here.
    bool operator==(const r_gacha_coupon&) const = default;
};

}  // namespace volix
