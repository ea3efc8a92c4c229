#pragma once

#include <string>
#include <string_view>

#include "core/DateTime.h"

namespace volix {

// Lines of a save script. Every value enters as a literal made here (texts through SqlText),
// so no value can change what a statement does; column and table names are the caller's own.

// "INSERT INTO t(c1, ...) VALUES(v1, ...);"
class InsertLine {
public:
    explicit InsertLine(std::string_view table) : table_(table) {}
    InsertLine& Int(std::string_view column, long long value);
    InsertLine& Text(std::string_view column, std::string_view value);
    InsertLine& Date(std::string_view column, const DateTime& value);
    InsertLine& Real(std::string_view column, float value);
    std::string Line() const;

private:
    InsertLine& Add(std::string_view column, const std::string& literal);
    std::string table_, columns_, values_;
};

// "UPDATE t SET c1 = v1, ... [WHERE k = v];"
class UpdateLine {
public:
    explicit UpdateLine(std::string_view table) : table_(table) {}
    UpdateLine& Int(std::string_view column, long long value);
    UpdateLine& Text(std::string_view column, std::string_view value);
    UpdateLine& Date(std::string_view column, const DateTime& value);
    UpdateLine& Real(std::string_view column, float value);
    UpdateLine& Where(std::string_view column, long long value);
    bool Empty() const { return sets_.empty(); }
    std::string Line() const;

private:
    UpdateLine& Add(std::string_view column, const std::string& literal);
    std::string table_, sets_, where_;
};

}  // namespace volix
