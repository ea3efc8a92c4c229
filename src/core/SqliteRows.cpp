/*
 * Moves single values between SQLite statements and row members, with one overload per member
 * type. The row templates pick Read or Bind through the member's type, and a Read answers null or
 * a fixed problem text, which the caller wraps with table, row and field. Column lookup, savepoint
 * commands and the table-name check serve the same templates.
 */
#include "core/SqliteRows.h"

#include <charconv>
#include <limits>

#include "core/FieldConvert.h"

namespace volix::sqlite_rows_detail {
namespace {

// The text must be fetched before its size, since fetching may convert the value and change its
// length. The view points into SQLite's memory and lasts only until the statement moves on or the
// column is converted again.
std::string_view ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view{};
}

template <class T>
const char* ReadInteger(sqlite3_stmt* statement, int column, T& out, bool (*parse)(std::string_view, T&)) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            out = 0;
            return nullptr;
        case SQLITE_INTEGER: {
            const sqlite3_int64 value = sqlite3_column_int64(statement, column);
            // Checked before the cast, which would otherwise wrap: 3000000000 is refused for a
            // 32-bit member.
            if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
                return "number out of range";
            out = static_cast<T>(value);
            return nullptr;
        }
        // Even 3.0 is refused when stored as a real, so nothing is rounded unnoticed.
        case SQLITE_FLOAT:
            return "not a whole number";
        default:
            return parse(ColumnText(statement, column), out) ? nullptr : "not a whole number in range";
    }
}

}  // namespace

const char* Read(sqlite3_stmt* statement, int column, std::int32_t& out) {
    return ReadInteger<std::int32_t>(statement, column, out, ParseInt32Text);
}

const char* Read(sqlite3_stmt* statement, int column, std::int64_t& out) {
    return ReadInteger<std::int64_t>(statement, column, out, ParseInt64Text);
}

// Goes through the 32-bit read, so NULL and text follow the same rules; 255 passes and 256 fails.
const char* Read(sqlite3_stmt* statement, int column, std::uint8_t& out) {
    std::int32_t value = 0;
    if (const char* problem = Read(statement, column, value)) return problem;
    if (value < 0 || value > 255) return "number out of byte range";
    out = static_cast<std::uint8_t>(value);
    return nullptr;
}

const char* Read(sqlite3_stmt* statement, int column, float& out) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            out = 0;
            return nullptr;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            out = static_cast<float>(sqlite3_column_double(statement, column));
            return nullptr;
        default:
            return ParseFloatText(ColumnText(statement, column), out) ? nullptr : "not a decimal number";
    }
}

// Never fails: SQLite turns numbers into text, so 42 becomes "42", and a NULL gives an empty
// string.
const char* Read(sqlite3_stmt* statement, int column, std::string& out) {
    out = std::string(ColumnText(statement, column));
    return nullptr;
}

const char* Read(sqlite3_stmt* statement, int column, DateTime& out) {
    const int type = sqlite3_column_type(statement, column);
    if (type == SQLITE_NULL) {
        out = DateTime::Min();
        return nullptr;
    }
    // A number is not taken as a date, since nothing here says what unit it would count.
    if (type != SQLITE_TEXT) return "not a date text";
    auto parsed = DateTime::Parse(ColumnText(statement, column));
    if (!parsed) return "not a date text";
    out = *parsed;
    return nullptr;
}

const char* ReadDateOnly(sqlite3_stmt* statement, int column, std::string& out) {
    // NULL is handled before the date read, which would turn it into the minimum date instead of
    // an empty text.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        out.clear();
        return nullptr;
    }
    DateTime date;
    if (const char* problem = Read(statement, column, date)) return problem;
    out = date.ToDateString();
    return nullptr;
}

// The size test comes first, so the loop never runs past the shorter name. If two columns match,
// the leftmost wins.
int FindColumn(sqlite3_stmt* statement, std::string_view name) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const int count = sqlite3_column_count(statement);
    for (int column = 0; column < count; ++column) {
        const char* columnName = sqlite3_column_name(statement, column);
        if (!columnName) continue;
        const std::string_view candidate(columnName);
        if (candidate.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) same = lower(candidate[i]) == lower(name[i]);
        if (same) return column;
    }
    return -1;
}

int Bind(sqlite3_stmt* statement, int index, std::int32_t value) {
    return sqlite3_bind_int(statement, index, value);
}

int Bind(sqlite3_stmt* statement, int index, std::int64_t value) {
    return sqlite3_bind_int64(statement, index, value);
}

int Bind(sqlite3_stmt* statement, int index, float value) {
    // Through the shortest text so that 0.15f is stored as 0.15, not 0.150000005960464.
    double number = 0;
    // Reading 0.15 back and narrowing it gives 0.15f again.
    const std::string text = FloatText(value);
    std::from_chars(text.data(), text.data() + text.size(), number);
    return sqlite3_bind_double(statement, index, number);
}

int Bind(sqlite3_stmt* statement, int index, std::uint8_t value) {
    return sqlite3_bind_int(statement, index, value);
}

// SQLITE_TRANSIENT makes SQLite copy the text at once. The date overload below relies on this, as
// it passes a temporary that is gone when the call returns.
int Bind(sqlite3_stmt* statement, int index, const std::string& value) {
    return sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()),
                             SQLITE_TRANSIENT);
}

int Bind(sqlite3_stmt* statement, int index, const DateTime& value) {
    return Bind(statement, index, value.ToString());
}

// Row -1 marks an error that belongs to no single row.
std::optional<RowError> Exec(sqlite3* db, const char* sql, const std::string& table) {
    const int result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) return RowError{table, -1, {}, sqlite3_errstr(result)};
    return std::nullopt;
}

// A table name cannot be a bound value and is joined into the SQL, so only letters, digits and
// underscores pass: "row_2" does, "2rows" and "a b" do not.
bool IsPlainIdentifier(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return !(name.front() >= '0' && name.front() <= '9');
}

}  // namespace volix::sqlite_rows_detail
