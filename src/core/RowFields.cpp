/*
 * Builds text such as "table t, row 0, key k: message", leaving out an empty table or key and a
 * negative row.
 */
#include "core/RowFields.h"

namespace volix {

std::string RowError::ToString() const {
    std::string text;
    if (!table.empty()) text += "table " + table;
    if (row >= 0) text += (text.empty() ? "row " : ", row ") + std::to_string(row);
    if (!key.empty()) text += (text.empty() ? "key " : ", key ") + key;
    if (!text.empty()) text += ": ";
    return text + message;
}

}  // namespace volix
