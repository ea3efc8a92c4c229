#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/DateTime.h"
#include "core/RowFields.h"

// Rows from SQLite result rows by column name, whatever the column order of the table or the
// query. Conversions follow the field's type: integers range-checked, reals to float, text
// parsed strictly, dates from 'yyyy-MM-dd HH:mm:ss' text; a NULL leaves the field's default.
// Rows to SQLite go with bound values, never as SQL text.

namespace volix {

namespace sqlite_rows_detail {
// Each returns null on success, else what was wrong with the column's value.
const char* Read(sqlite3_stmt* statement, int column, std::int32_t& out);
const char* Read(sqlite3_stmt* statement, int column, std::int64_t& out);
const char* Read(sqlite3_stmt* statement, int column, float& out);
const char* Read(sqlite3_stmt* statement, int column, std::uint8_t& out);
const char* Read(sqlite3_stmt* statement, int column, std::string& out);
const char* Read(sqlite3_stmt* statement, int column, DateTime& out);
const char* ReadDateOnly(sqlite3_stmt* statement, int column, std::string& out);

// The result column named `name` (ASCII case ignored, as SQL does), or -1.
int FindColumn(sqlite3_stmt* statement, std::string_view name);
bool IsPlainIdentifier(std::string_view name);

int Bind(sqlite3_stmt* statement, int index, std::int32_t value);
int Bind(sqlite3_stmt* statement, int index, std::int64_t value);
int Bind(sqlite3_stmt* statement, int index, float value);
int Bind(sqlite3_stmt* statement, int index, std::uint8_t value);
int Bind(sqlite3_stmt* statement, int index, const std::string& value);
int Bind(sqlite3_stmt* statement, int index, const DateTime& value);
std::optional<RowError> Exec(sqlite3* db, const char* sql, const std::string& table);

template <class Row>
struct MemberBinder {
    sqlite3_stmt* statement;
    int index;
    const Row& row;
    template <class T>
    int operator()(T Row::*member) const {
        return Bind(statement, index, row.*member);
    }
    int operator()(DateOnlyText<Row> field) const { return Bind(statement, index, row.*field.member); }
    int operator()(FloatSlot<Row> slot) const {
        return Bind(statement, index, (row.*slot.member)[slot.index]);
    }
};

template <class Row>
struct SqlTypeOf {
    template <class T>
    const char* operator()(T Row::*) const {
        if constexpr (std::is_same_v<T, float>)
            return "REAL";
        else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, DateTime>)
            return "TEXT";
        else
            return "INTEGER";
    }
    const char* operator()(DateOnlyText<Row>) const { return "TEXT"; }
    const char* operator()(FloatSlot<Row>) const { return "REAL"; }
};

template <class Row>
struct MemberReader {
    sqlite3_stmt* statement;
    int column;
    Row& row;
    template <class T>
    const char* operator()(T Row::*member) const {
        return Read(statement, column, row.*member);
    }
    const char* operator()(DateOnlyText<Row> field) const {
        return ReadDateOnly(statement, column, row.*field.member);
    }
    const char* operator()(FloatSlot<Row> slot) const {
        return Read(statement, column, (row.*slot.member)[slot.index]);
    }
};
}  // namespace sqlite_rows_detail

// Reads the rows of one prepared statement into records of one class. The columns are matched to
// the fields by name once, when the reader is made; a filled field without a column is an error.
template <HasRowFields Row>
class SqliteRowReader {
public:
    // `only`, when not empty, limits the read to those columns; the other fields keep defaults.
    SqliteRowReader(sqlite3_stmt* statement, std::string table = {},
                    std::span<const std::string_view> only = {})
        : statement_(statement), table_(std::move(table)) {
        for (const auto& field : Row::Fields()) {
            const bool wanted = field.loaded && (only.empty() || std::find(only.begin(), only.end(),
                                                                           field.Key()) != only.end());
            const int column = wanted ? sqlite_rows_detail::FindColumn(statement, field.Key()) : -1;
            if (wanted && column < 0 && !missing_) missing_ = std::string(field.Key());
            columns_.push_back(column);
        }
    }

    // The statement's current row (after sqlite3_step gave SQLITE_ROW) as a fresh record.
    RowResult<Row> Read(long rowIndex = -1) const {
        if (missing_) return RowError{table_, rowIndex, *missing_, "missing column"};
        Row row;
        const auto fields = Row::Fields();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (columns_[i] < 0) continue;
            const sqlite_rows_detail::MemberReader<Row> reader{statement_, columns_[i], row};
            if (const char* problem = std::visit(reader, fields[i].member))
                return RowError{table_, rowIndex, std::string(fields[i].Key()), problem};
        }
        FinishFill(row);
        return row;
    }

    // Steps the statement to its end and reads every row, in result order.
    RowResult<std::vector<Row>> ReadAll() {
        std::vector<Row> rows;
        for (long index = 0;; ++index) {
            const int step = sqlite3_step(statement_);
            if (step == SQLITE_DONE) return rows;
            if (step != SQLITE_ROW) return RowError{table_, index, {}, sqlite3_errstr(step)};
            auto row = Read(index);
            if (!row) return row.error();
            rows.push_back(std::move(row).value());
        }
    }

private:
    sqlite3_stmt* statement_;
    std::string table_;
    std::vector<int> columns_;
    std::optional<std::string> missing_;
};

// Every row of `table` ("SELECT * FROM table"), in table order. The table name must be a plain
// identifier; it is never taken from outside input.
template <HasRowFields Row>
RowResult<std::vector<Row>> ReadTableRows(sqlite3* db, std::string_view table,
                                          std::span<const std::string_view> only = {}) {
    const std::string name(table);
    if (!sqlite_rows_detail::IsPlainIdentifier(table)) return RowError{name, -1, {}, "not a table name"};
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "SELECT * FROM " + name;
    const int prepared = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(statement);
        return RowError{name, -1, {}, sqlite3_errstr(prepared)};
    }
    auto rows = SqliteRowReader<Row>(statement, name, only).ReadAll();
    sqlite3_finalize(statement);
    return rows;
}

// "name INTEGER, other TEXT, ..." for the row's filled fields, in field order: the column part
// of a CREATE TABLE for a table that holds these rows (dates are TEXT 'yyyy-MM-dd HH:mm:ss').
template <HasRowFields Row>
std::string SqlColumnDefinitions() {
    std::string columns;
    for (const auto& field : Row::Fields()) {
        if (!field.loaded) continue;
        if (!columns.empty()) columns += ", ";
        columns +=
            std::string(field.Key()) + " " + std::visit(sqlite_rows_detail::SqlTypeOf<Row>{}, field.member);
    }
    return columns;
}

// Inserts the rows into `table` (a plain identifier), one statement with bound values per row,
// every filled field into its column. All of the rows go in, or none of them.
template <HasRowFields Row>
std::optional<RowError> InsertRows(sqlite3* db, std::string_view table, std::span<const Row> rows) {
    const std::string name(table);
    if (!sqlite_rows_detail::IsPlainIdentifier(table)) return RowError{name, -1, {}, "not a table name"};
    std::string columns;
    std::string values;
    for (const auto& field : Row::Fields()) {
        if (!field.loaded) continue;
        columns += (columns.empty() ? "" : ", ") + std::string(field.Key());
        values += values.empty() ? "?" : ", ?";
    }
    const std::string sql = "INSERT INTO " + name + "(" + columns + ") VALUES(" + values + ")";
    if (auto error = sqlite_rows_detail::Exec(db, "SAVEPOINT volix_insert_rows", name)) return error;
    sqlite3_stmt* statement = nullptr;
    std::optional<RowError> error;
    const int prepared = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (prepared != SQLITE_OK) error = RowError{name, -1, {}, sqlite3_errstr(prepared)};
    for (long index = 0; !error && index < static_cast<long>(rows.size()); ++index) {
        int parameter = 1;
        for (const auto& field : Row::Fields()) {
            if (!field.loaded) continue;
            const sqlite_rows_detail::MemberBinder<Row> binder{statement, parameter++, rows[index]};
            if (const int bound = std::visit(binder, field.member); bound != SQLITE_OK) {
                error = RowError{name, index, std::string(field.Key()), sqlite3_errstr(bound)};
                break;
            }
        }
        if (error) break;
        if (const int step = sqlite3_step(statement); step != SQLITE_DONE)
            error = RowError{name, index, {}, sqlite3_errstr(step)};
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    sqlite3_finalize(statement);
    if (error) {
        sqlite_rows_detail::Exec(db, "ROLLBACK TO volix_insert_rows", name);
        sqlite_rows_detail::Exec(db, "RELEASE volix_insert_rows", name);
        return error;
    }
    return sqlite_rows_detail::Exec(db, "RELEASE volix_insert_rows", name);
}

template <HasRowFields Row>
std::optional<RowError> InsertRow(sqlite3* db, std::string_view table, const Row& row) {
    return InsertRows(db, table, std::span<const Row>(&row, 1));
}

}  // namespace volix
