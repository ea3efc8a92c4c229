#pragma once

// The shape of the reference document as the content builder checks it: every table in load
// order, every key of its rows with the key's type, and what the key points at.

#include <string>
#include <vector>

namespace volix::content {

enum class FieldType { kInt, kFloat, kByte, kText, kDate };

// What an id field refers to; 0 always means "none" for a reference.
enum class RefTarget {
    kNone,
    kCurrency,   // an r_currency row (currencies, items, products, and the rows of pieces and characters)
    kCharacter,  // an r_character_norm character_id
    kPiece,      // an r_character_norm piece_id
    kSkill,      // an r_character_skill skill_id
    kStage,      // an r_stage_info stage_id
    kEvent,      // an r_event event_id
};

struct FieldSpec {
    std::string key;
    FieldType type = FieldType::kInt;
    RefTarget ref = RefTarget::kNone;
};

struct TableSpec {
    std::string name;
    std::vector<FieldSpec> fields;
    std::vector<std::string> keyFields;  // together unique within the table; empty when used by position
    std::string source;                  // its file in the data folder, without ".json"; empty: the name

    std::string SourceFile() const { return (source.empty() ? name : source) + ".json"; }
};

// The 26 tables in the order the client loads them.
const std::vector<TableSpec>& ReferenceTables();
const TableSpec* FindTable(const std::string& name);
const char* ToString(FieldType type);

}  // namespace volix::content
