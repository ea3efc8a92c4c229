#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/DateTime.h"

namespace volix {

// A text member that holds a date: read from any date text, kept as "yyyy-MM-dd".
template <class Row>
struct DateOnlyText {
    std::string Row::*member;
};

// One slot of a float array member (the per-level values of a skill).
template <class Row>
struct FloatSlot {
    std::array<float, 16> Row::*member;
    int index;
};

// One field of a row class: the member, the name it carries, and the key under which it is
// stored as a JSON member and a database column. Every row class lists its fields once, in
// declaration order, through a static `Fields()`; the SQLite and JSON readers and writers walk
// that list, so a class never repeats its field names anywhere else.
template <class Row>
struct RowField {
    using Member = std::variant<std::int32_t Row::*, std::int64_t Row::*, float Row::*, std::uint8_t Row::*,
                                std::string Row::*, DateTime Row::*, DateOnlyText<Row>, FloatSlot<Row>>;

    std::string_view name;
    Member member;
    // The JSON key and column when it differs from the name.
    std::string_view key = {};
    // False for a field no read fills: it keeps its default whatever the source holds.
    bool loaded = true;

    std::string_view Key() const { return key.empty() ? name : key; }
};

template <class Row>
concept HasRowFields = requires {
    { Row::Fields() } -> std::convertible_to<std::span<const RowField<Row>>>;
};

// Rows whose fields carry a check of their own (the player record's guard) reseal it here after
// a reader has written the members directly.
template <class Row>
void FinishFill(Row& row) {
    if constexpr (requires { row.OnFieldsFilled(); }) row.OnFieldsFilled();
}

// Where a read failed: table, row (0-based; -1 when not in a list), key, and what was wrong.
// It never holds the value itself, so it is safe to log.
struct RowError {
    std::string table;
    long row = -1;
    std::string key;
    std::string message;

    std::string ToString() const;
};

// A value or the error that prevented it.
template <class T>
class RowResult {
public:
    RowResult(T value) : state_(std::move(value)) {}
    RowResult(RowError error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const RowError& error() const { return std::get<1>(state_); }

private:
    std::variant<T, RowError> state_;
};

}  // namespace volix
