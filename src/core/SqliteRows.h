#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/DateTime.h"
#include "core/RowFields.h"

// Rows from SQLite result rows by column name, whatever the column order of the table or the
// query. Conversions follow the field's type: integers range-checked, reals to float, text
// parsed strictly, dates from 'yyyy-MM-dd HH:mm:ss' text; a NULL leaves the field's default.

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
    SqliteRowReader(sqlite3_stmt* statement, std::string table = {})
        : statement_(statement), table_(std::move(table)) {
        for (const auto& field : Row::Fields()) {
            const int column = field.loaded ? sqlite_rows_detail::FindColumn(statement, field.Key()) : -1;
            if (field.loaded && column < 0 && !missing_) missing_ = std::string(field.Key());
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
RowResult<std::vector<Row>> ReadTableRows(sqlite3* db, std::string_view table) {
    const std::string name(table);
    if (!sqlite_rows_detail::IsPlainIdentifier(table)) return RowError{name, -1, {}, "not a table name"};
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "SELECT * FROM " + name;
    const int prepared = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(statement);
        return RowError{name, -1, {}, sqlite3_errstr(prepared)};
    }
    auto rows = SqliteRowReader<Row>(statement, name).ReadAll();
    sqlite3_finalize(statement);
    return rows;
}

}  // namespace volix
