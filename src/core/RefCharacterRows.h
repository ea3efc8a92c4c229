/*
 * Describes the catalogue side of characters: who they are, what their options are worth per
 * level, what a level step costs and what collection buffs give. The rows refer to one another by
 * plain integer ids and grades, not by pointers, so a link is resolved by searching the other
 * table, and a row cannot tell whether its target exists. Loading goes through the Fields()
 * tables, where each line ties a JSON key to a member; the getters serve readers afterwards. None
 * of the setters checks its value, so ranges and unique keys are up to the code that fills the
 * rows.
 */
#pragma once

#include <array>
#include <span>
#include <string>
#include <utility>

#include "core/RowFields.h"

// Reference rows, filled from the reference document and read-only afterwards (but for the few
// overwrites the screens own). JSON keys are the field names unless a field lists its own key.

namespace volix {

// One character of the catalogue. Keys: character_id, piece_id.
class r_character_norm {
    // Zero is also the default, so a row that never received an id looks the same as one whose id
    // is 0.
    int character_id = 0;
    std::string character_name;
    int character_type = 0;
    int character_grade = 0;
    int character_variation = 0;
    // The options are separate integers, not an array, so code that goes through them has to call
    // each getter by name. A further option needs a field, a getter and setter, and a line in
    // Fields(); equality picks it up by itself.
    int character_option1 = 0;
    int character_option2 = 0;
    int character_option3 = 0;
    int character_option4 = 0;
    int character_option5 = 0;
    int sub_option1 = 0;
    int sub_option2 = 0;
    int sub_option3 = 0;
    std::string character_image;
    int max_level_reward = 0;
    int reward_amount = 0;
    int piece_id = 0;
    int theme_id = 0;

public:
    int _character_id() const { return character_id; }
    // Only the row changes here. If a lookup elsewhere is keyed by character_id or piece_id, it
    // keeps the old value until it is rebuilt, so keys are best set before the row is indexed.
    void _character_id(int value) { character_id = value; }
    const std::string& _character_name() const { return character_name; }
    void _character_name(std::string value) { character_name = std::move(value); }
    int _character_type() const { return character_type; }
    void _character_type(int value) { character_type = value; }
    int _character_grade() const { return character_grade; }
    void _character_grade(int value) { character_grade = value; }
    int _character_variation() const { return character_variation; }
    void _character_variation(int value) { character_variation = value; }
    int _character_option1() const { return character_option1; }
    void _character_option1(int value) { character_option1 = value; }
    int _character_option2() const { return character_option2; }
    void _character_option2(int value) { character_option2 = value; }
    int _character_option3() const { return character_option3; }
    void _character_option3(int value) { character_option3 = value; }
    int _character_option4() const { return character_option4; }
    void _character_option4(int value) { character_option4 = value; }
    int _character_option5() const { return character_option5; }
    void _character_option5(int value) { character_option5 = value; }
    int _sub_option1() const { return sub_option1; }
    void _sub_option1(int value) { sub_option1 = value; }
    int _sub_option2() const { return sub_option2; }
    void _sub_option2(int value) { sub_option2 = value; }
    int _sub_option3() const { return sub_option3; }
    void _sub_option3(int value) { sub_option3 = value; }
    const std::string& _character_image() const { return character_image; }
    void _character_image(std::string value) { character_image = std::move(value); }
    int _max_level_reward() const { return max_level_reward; }
    void _max_level_reward(int value) { max_level_reward = value; }
    int _reward_amount() const { return reward_amount; }
    void _reward_amount(int value) { reward_amount = value; }
    int _piece_id() const { return piece_id; }
    void _piece_id(int value) { piece_id = value; }
    int _theme_id() const { return theme_id; }
    void _theme_id(int value) { theme_id = value; }

    // As a static member this may name the private fields, and the pointers it hands out reach
    // them directly. A value stored through the table bypasses the setters, so a check added to a
    // setter would not run for loaded rows.
    static std::span<const RowField<r_character_norm>> Fields() {
        // The names are plain text that the compiler does not tie to the members. Renaming a field
        // leaves its JSON key as it was, which keeps old documents readable, while editing the
        // text changes the key that is looked up.
        static const RowField<r_character_norm> kFields[] = {
            {"character_id", &r_character_norm::character_id},
            {"character_name", &r_character_norm::character_name},
            {"character_type", &r_character_norm::character_type},
            {"character_grade", &r_character_norm::character_grade},
            {"character_variation", &r_character_norm::character_variation},
            {"character_option1", &r_character_norm::character_option1},
            {"character_option2", &r_character_norm::character_option2},
            {"character_option3", &r_character_norm::character_option3},
            {"character_option4", &r_character_norm::character_option4},
            {"character_option5", &r_character_norm::character_option5},
            {"sub_option1", &r_character_norm::sub_option1},
            {"sub_option2", &r_character_norm::sub_option2},
            {"sub_option3", &r_character_norm::sub_option3},
            {"character_image", &r_character_norm::character_image},
            {"max_level_reward", &r_character_norm::max_level_reward},
            {"reward_amount", &r_character_norm::reward_amount},
            {"piece_id", &r_character_norm::piece_id},
            {"theme_id", &r_character_norm::theme_id},
        };
        // The span takes its length from the array, here 18 entries, so a new line in the table
        // needs no count to be updated.
        return kFields;
    }

    // Compares the whole content, including name and image text, so it answers whether two rows
    // are identical, not whether they describe the same character. For that, compare character_id.
    bool operator==(const r_character_norm&) const = default;
};

// One character option with its value per level. Key: skill_id.
class r_character_skill {
    int skill_id = 0;
    std::string skill_name;
    int skill_kind = 0;
    int skill_grade = 0;
    int calculation_type = 0;
    int skill_type = 0;
    int main_sub = 0;
    // Sixteen slots for fifteen loaded values: the table below fills indexes 1 to 15, so the value
    // of level 3 sits at index 3 with no subtraction. Index 0 has no JSON key and keeps the 0 from
    // the braces unless the setter replaces the whole array.
    std::array<float, 16> skill_value{};

public:
    int _skill_id() const { return skill_id; }
    void _skill_id(int value) { skill_id = value; }
    const std::string& _skill_name() const { return skill_name; }
    void _skill_name(std::string value) { skill_name = std::move(value); }
    int _skill_kind() const { return skill_kind; }
    void _skill_kind(int value) { skill_kind = value; }
    int _skill_grade() const { return skill_grade; }
    void _skill_grade(int value) { skill_grade = value; }
    int _calculation_type() const { return calculation_type; }
    void _calculation_type(int value) { calculation_type = value; }
    int _skill_type() const { return skill_type; }
    void _skill_type(int value) { skill_type = value; }
    int _main_sub() const { return main_sub; }
    void _main_sub(int value) { main_sub = value; }
    // Hands out the whole array by reference and leaves the indexing to the caller. Valid indexes
    // are 0 to 15; operator[] does not check them, so a level of 16 would read past the end and
    // has to be ruled out first.
    const std::array<float, 16>& _skill_value() const { return skill_value; }
    // Replaces all sixteen slots at once, including slot 0, which loading through the table leaves
    // alone. To change a single level, copy the array, edit the copy and pass it back.
    void _skill_value(const std::array<float, 16>& value) { skill_value = value; }

    // Seven lines cover the single values and fifteen more cover the array. Those fifteen share
    // the name "skill_value" and differ in slot and JSON key, so a search by name alone cannot
    // pick a level; "skill_value_7", for example, belongs to slot 7.
    static std::span<const RowField<r_character_skill>> Fields() {
        // C++ has no pointer to a single element of a member array, so each FloatSlot carries the
        // pointer to the whole array plus an index. The index and the number in the key are
        // written by hand and must agree, or a level would get another level's value.
        static const RowField<r_character_skill> kFields[] = {
            {"skill_id", &r_character_skill::skill_id},
            {"skill_name", &r_character_skill::skill_name},
            {"skill_kind", &r_character_skill::skill_kind},
            {"skill_grade", &r_character_skill::skill_grade},
            {"calculation_type", &r_character_skill::calculation_type},
            {"skill_type", &r_character_skill::skill_type},
            {"main_sub", &r_character_skill::main_sub},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 1},
             "skill_value_1"},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 2},
             "skill_value_2"},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 3},
             "skill_value_3"},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 4},
             "skill_value_4"},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 5},
             "skill_value_5"},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 6},
             "skill_value_6"},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 7},
             "skill_value_7"},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 8},
             "skill_value_8"},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 9},
             "skill_value_9"},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 10},
             "skill_value_10"},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 11},
             "skill_value_11"},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 12},
             "skill_value_12"},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 13},
             "skill_value_13"},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 14},
             "skill_value_14"},
            {"skill_value", FloatSlot<r_character_skill>{&r_character_skill::skill_value, 15},
             "skill_value_15"},
        };
        return kFields;
    }

    // The array is compared element by element, slot 0 included, and exactly; a NaN in any slot
    // makes a row unequal even to itself.
    bool operator==(const r_character_skill&) const = default;
};

// The cost of one level step. Key: character_grade and character_level.
class r_need_piece {
    // Neither part of the key is unique alone: a grade recurs for its levels and a level for the
    // grades. A lookup that tests only one of them stops at the first match, which may be the
    // wrong step.
    int character_grade = 0;
    int character_level = 0;
    int need_piece = 0;
    // A row has room for one currency beside the piece count, so a step priced in two currencies
    // cannot be expressed here.
    int currency_id = 0;
    int currency_amount = 0;

public:
    int _character_grade() const { return character_grade; }
    void _character_grade(int value) { character_grade = value; }
    int _character_level() const { return character_level; }
    void _character_level(int value) { character_level = value; }
    int _need_piece() const { return need_piece; }
    void _need_piece(int value) { need_piece = value; }
    int _currency_id() const { return currency_id; }
    void _currency_id(int value) { currency_id = value; }
    int _currency_amount() const { return currency_amount; }
    void _currency_amount(int value) { currency_amount = value; }

    // The key parts are ordinary lines with no mark of their own, so the table does not stop two
    // rows from having the same grade and level.
    static std::span<const RowField<r_need_piece>> Fields() {
        static const RowField<r_need_piece> kFields[] = {
            {"character_grade", &r_need_piece::character_grade},
            {"character_level", &r_need_piece::character_level},
            {"need_piece", &r_need_piece::need_piece},
            {"currency_id", &r_need_piece::currency_id},
            {"currency_amount", &r_need_piece::currency_amount},
        };
        return kFields;
    }

    bool operator==(const r_need_piece&) const = default;
};

// One level of a collection buff. Key: buff_id and buff_level.
class r_buff {
    // The id recurs in one row per level, and the name, kind and condition are stored again in
    // each. Nothing here keeps these copies alike, so a change to one of them has to be made in
    // the row of every level.
    int buff_id = 0;
    std::string buff_name;
    int buff_kind = 0;
    int buff_level = 0;
    int calculation_type = 0;
    float buff_value = 0;
    int buff_condition = 0;

public:
    int _buff_id() const { return buff_id; }
    void _buff_id(int value) { buff_id = value; }
    const std::string& _buff_name() const { return buff_name; }
    void _buff_name(std::string value) { buff_name = std::move(value); }
    int _buff_kind() const { return buff_kind; }
    void _buff_kind(int value) { buff_kind = value; }
    int _buff_level() const { return buff_level; }
    void _buff_level(int value) { buff_level = value; }
    int _calculation_type() const { return calculation_type; }
    void _calculation_type(int value) { calculation_type = value; }
    float _buff_value() const { return buff_value; }
    // Stores the bare number; how it is applied is recorded separately in calculation_type, so the
    // two should be changed together.
    void _buff_value(float value) { buff_value = value; }
    int _buff_condition() const { return buff_condition; }
    void _buff_condition(int value) { buff_condition = value; }

    static std::span<const RowField<r_buff>> Fields() {
        static const RowField<r_buff> kFields[] = {
            {"buff_id", &r_buff::buff_id},
            {"buff_name", &r_buff::buff_name},
            {"buff_kind", &r_buff::buff_kind},
            {"buff_level", &r_buff::buff_level},
            {"calculation_type", &r_buff::calculation_type},
            {"buff_value", &r_buff::buff_value},
            {"buff_condition", &r_buff::buff_condition},
        };
        return kFields;
    }

    bool operator==(const r_buff&) const = default;
};

}  // namespace volix
