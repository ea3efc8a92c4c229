#pragma once

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/DateTime.h"
#include "core/RowFields.h"

// Rows from and to JSON objects through their field lists: the reference document, the game
// server's reply tables, and what the content builder and the local server write. A value is
// read through its text form, so the number 12 and the string "12" fill an int alike.

namespace volix {

enum class JsonRead {
    AllKeys,      // every filled field's key must be there (reference rows, whole reply rows)
    PresentKeys,  // fields whose key is absent keep their value (replies that send a few members)
};

namespace json_rows_detail {
// Each returns null on success, else what was wrong with the value (never the value itself).
const char* Read(const nlohmann::json& value, std::int32_t& out);
const char* Read(const nlohmann::json& value, std::int64_t& out);
const char* Read(const nlohmann::json& value, float& out);
const char* Read(const nlohmann::json& value, std::uint8_t& out);
const char* Read(const nlohmann::json& value, std::string& out);
const char* Read(const nlohmann::json& value, DateTime& out);
const char* ReadDateOnly(const nlohmann::json& value, std::string& out);

nlohmann::json Write(float value);
nlohmann::json Write(const DateTime& value);

template <class Row>
struct MemberReader {
    const nlohmann::json& value;
    Row& row;
    template <class T>
    const char* operator()(T Row::*member) const {
        return Read(value, row.*member);
    }
    const char* operator()(DateOnlyText<Row> field) const { return ReadDateOnly(value, row.*field.member); }
    const char* operator()(FloatSlot<Row> slot) const { return Read(value, (row.*slot.member)[slot.index]); }
};

template <class Row>
struct MemberWriter {
    const Row& row;
    template <class T>
    nlohmann::json operator()(T Row::*member) const {
        if constexpr (std::is_same_v<T, float> || std::is_same_v<T, DateTime>)
            return Write(row.*member);
        else
            return nlohmann::json(row.*member);
    }
    nlohmann::json operator()(DateOnlyText<Row> field) const { return nlohmann::json(row.*field.member); }
    nlohmann::json operator()(FloatSlot<Row> slot) const { return Write((row.*slot.member)[slot.index]); }
};

template <class Row>
std::optional<RowError> FillInPlace(const nlohmann::json& object, Row& row, JsonRead mode,
                                    std::span<const std::string_view> only) {
    if (!object.is_object()) return RowError{{}, -1, {}, "row is not an object"};
    for (const auto& field : Row::Fields()) {
        if (!field.loaded) continue;
        const std::string_view key = field.Key();
        if (!only.empty() && std::find(only.begin(), only.end(), key) == only.end()) continue;
        const auto it = object.find(key);
        if (it == object.end()) {
            if (mode == JsonRead::AllKeys) return RowError{{}, -1, std::string(key), "missing key"};
            continue;
        }
        if (const char* problem = std::visit(MemberReader<Row>{*it, row}, field.member))
            return RowError{{}, -1, std::string(key), problem};
    }
    FinishFill(row);
    return std::nullopt;
}

}  // namespace json_rows_detail

// A fresh row from a JSON object. `only`, when not empty, limits the read to those keys.
template <HasRowFields Row>
RowResult<Row> RowFromJson(const nlohmann::json& object, JsonRead mode = JsonRead::AllKeys,
                           std::span<const std::string_view> only = {}) {
    Row row;
    if (auto error = json_rows_detail::FillInPlace(object, row, mode, only)) return *std::move(error);
    return row;
}

// Sets the row's fields from a JSON object; on an error the row is left exactly as it was.
template <HasRowFields Row>
std::optional<RowError> FillRowFromJson(const nlohmann::json& object, Row& row,
                                        JsonRead mode = JsonRead::AllKeys,
                                        std::span<const std::string_view> only = {}) {
    Row copy = row;
    if (auto error = json_rows_detail::FillInPlace(object, copy, mode, only)) return error;
    row = std::move(copy);
    return std::nullopt;
}

// The rows of a JSON array named `table` (for errors), in array order; each must be an object.
// `only`, when not empty, limits the read of each row to those keys.
template <HasRowFields Row>
RowResult<std::vector<Row>> RowsFromJsonArray(const nlohmann::json& array, std::string_view table,
                                              JsonRead mode = JsonRead::AllKeys,
                                              std::span<const std::string_view> only = {}) {
    const std::string name(table);
    if (!array.is_array()) return RowError{name, -1, {}, "table is not an array"};
    std::vector<Row> rows;
    rows.reserve(array.size());
    long index = 0;
    for (const auto& element : array) {
        Row& row = rows.emplace_back();
        if (auto error = json_rows_detail::FillInPlace(element, row, mode, only)) {
            error->table = name;
            error->row = index;
            return *std::move(error);
        }
        ++index;
    }
    return rows;
}

// The rows of member `table` of a JSON object (a reply or the reference document), in array
// order. The member must be an array of objects; an error names the table, the row and the key.
template <HasRowFields Row>
RowResult<std::vector<Row>> RowsFromJsonTable(const nlohmann::json& document, std::string_view table,
                                              JsonRead mode = JsonRead::AllKeys) {
    const std::string name(table);
    if (!document.is_object()) return RowError{name, -1, {}, "document is not an object"};
    const auto it = document.find(table);
    if (it == document.end()) return RowError{name, -1, {}, "missing table"};
    return RowsFromJsonArray<Row>(*it, table, mode);
}

// Every field under its key: numbers as JSON numbers, texts as strings, date-times as
// "yyyy-MM-dd HH:mm:ss".
template <HasRowFields Row>
nlohmann::json RowToJson(const Row& row) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& field : Row::Fields())
        object[std::string(field.Key())] = std::visit(json_rows_detail::MemberWriter<Row>{row}, field.member);
    return object;
}

template <HasRowFields Row>
nlohmann::json RowsToJson(std::span<const Row> rows) {
    nlohmann::json array = nlohmann::json::array();
    for (const Row& row : rows) array.push_back(RowToJson(row));
    return array;
}

}  // namespace volix
