/*
 * Builds each statement piece by piece: the typed methods turn a value into a literal and hand it
 * to Add, which appends it to the growing lists, and Line() joins the lists without changing them.
 * Call order sets column order.
 */
#include "core/SqlScript.h"

#include "core/FieldConvert.h"
#include "core/SqlText.h"

namespace volix {

// Both lists grow together, so the nth value always belongs to the nth column.
InsertLine& InsertLine::Add(std::string_view column, const std::string& literal) {
    if (!columns_.empty()) {
        columns_ += ", ";
        values_ += ", ";
    }
    columns_ += column;
    values_ += literal;
    return *this;
}

InsertLine& InsertLine::Int(std::string_view column, long long value) {
    return Add(column, std::to_string(value));
}
InsertLine& InsertLine::Text(std::string_view column, std::string_view value) {
    return Add(column, SqlText(value));
}
InsertLine& InsertLine::Date(std::string_view column, const DateTime& value) {
    return Text(column, value.ToString());
}
InsertLine& InsertLine::Real(std::string_view column, float value) {
    return Add(column, FloatText(value));
}

std::string InsertLine::Line() const {
    return "INSERT INTO " + table_ + "(" + columns_ + ") VALUES(" + values_ + ");\n";
}

UpdateLine& UpdateLine::Add(std::string_view column, const std::string& literal) {
    if (!sets_.empty()) sets_ += ", ";
    sets_ += std::string(column) + " = " + literal;
    return *this;
}

UpdateLine& UpdateLine::Int(std::string_view column, long long value) {
    return Add(column, std::to_string(value));
}
UpdateLine& UpdateLine::Text(std::string_view column, std::string_view value) {
    return Add(column, SqlText(value));
}
UpdateLine& UpdateLine::Date(std::string_view column, const DateTime& value) {
    return Text(column, value.ToString());
}
UpdateLine& UpdateLine::Real(std::string_view column, float value) {
    return Add(column, FloatText(value));
}

// The first call writes WHERE and later ones AND: id 3 then kind 2 gives " WHERE id = 3 AND kind =
// 2". Without a call, the statement updates every row.
UpdateLine& UpdateLine::Where(std::string_view column, long long value) {
    where_ += (where_.empty() ? " WHERE " : " AND ") + std::string(column) + " = " + std::to_string(value);
    return *this;
}

// Check Empty() first: with no column set, SET would have nothing after it.
std::string UpdateLine::Line() const {
    return "UPDATE " + table_ + " SET " + sets_ + where_ + ";\n";
}

}  // namespace volix
