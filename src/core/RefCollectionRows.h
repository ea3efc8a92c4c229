/*
 * Keeps the reference rows for collection rewards, landmark texts, weekly ranking prizes, the
 * random box and story dialogue. All five types work alike: private members with zero or empty
 * defaults, a getter and a setter of the same name, a Fields() table for generic loading, and
 * equality over all members. The tables matter most here, since several JSON keys differ from the
 * field names and one member is registered with an extra flag. Groups of related values are
 * numbered fields instead of arrays, so the numbers in field, key and accessor have to be kept in
 * step by hand.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "core/RowFields.h"

// Reference rows, filled from the reference document and read-only afterwards (but for the few
// overwrites the screens own). JSON keys are the field names unless a field lists its own key.

namespace volix {

// One reward line of the collection book. Key: collection_id.
class r_collection_reward {
    // Identifies the line for lookups, but the class does not enforce it; two rows with the same
    // id can exist side by side.
    int collection_id = 0;
    int collection_category = 0;
    int collection_type = 0;
    std::string reward_name;
    int country_id = 0;
    // Has a line of its own kind in Fields(), with an explicit false at the end, so do not assume
    // it is handled like the integers around it.
    int demand_character_count = 0;
    // There are four fixed places for character ids. An unused place and an id of 0 look the same,
    // so a reader has to treat 0 in one consistent way.
    int thema_character_id1 = 0;
    int thema_character_id2 = 0;
    int thema_character_id3 = 0;
    int thema_character_id4 = 0;
    // Three reward steps follow, each made of a needed count, an amount and an id. The fields are
    // independent, so nothing guarantees that the needed counts rise from step 1 to step 3 or that
    // a step with an amount also has an id.
    int reward1_need_count = 0;
    int reward1_amount = 0;
    int reward1_id = 0;
    int reward2_need_count = 0;
    int reward2_amount = 0;
    int reward2_id = 0;
    int reward3_need_count = 0;
    int reward3_amount = 0;
    int reward3_id = 0;

public:
    int _collection_id() const { return collection_id; }
    void _collection_id(int value) { collection_id = value; }
    int _collection_category() const { return collection_category; }
    void _collection_category(int value) { collection_category = value; }
    int _collection_type() const { return collection_type; }
    void _collection_type(int value) { collection_type = value; }
    const std::string& _reward_name() const { return reward_name; }
    // The parameter is already a copy or a moved temporary, so moving it again avoids a second
    // allocation for long text.
    void _reward_name(std::string value) { reward_name = std::move(value); }
    int _country_id() const { return country_id; }
    void _country_id(int value) { country_id = value; }
    int _demand_character_count() const { return demand_character_count; }
    void _demand_character_count(int value) { demand_character_count = value; }
    int _thema_character_id1() const { return thema_character_id1; }
    void _thema_character_id1(int value) { thema_character_id1 = value; }
    int _thema_character_id2() const { return thema_character_id2; }
    void _thema_character_id2(int value) { thema_character_id2 = value; }
    int _thema_character_id3() const { return thema_character_id3; }
    void _thema_character_id3(int value) { thema_character_id3 = value; }
    int _thema_character_id4() const { return thema_character_id4; }
    void _thema_character_id4(int value) { thema_character_id4 = value; }
    int _reward1_need_count() const { return reward1_need_count; }
    void _reward1_need_count(int value) { reward1_need_count = value; }
    int _reward1_amount() const { return reward1_amount; }
    void _reward1_amount(int value) { reward1_amount = value; }
    int _reward1_id() const { return reward1_id; }
    void _reward1_id(int value) { reward1_id = value; }
    int _reward2_need_count() const { return reward2_need_count; }
    void _reward2_need_count(int value) { reward2_need_count = value; }
    int _reward2_amount() const { return reward2_amount; }
    void _reward2_amount(int value) { reward2_amount = value; }
    int _reward2_id() const { return reward2_id; }
    void _reward2_id(int value) { reward2_id = value; }
    int _reward3_need_count() const { return reward3_need_count; }
    void _reward3_need_count(int value) { reward3_need_count = value; }
    int _reward3_amount() const { return reward3_amount; }
    void _reward3_amount(int value) { reward3_amount = value; }
    int _reward3_id() const { return reward3_id; }
    void _reward3_id(int value) { reward3_id = value; }

    // Five of the nineteen lines depart from the plain form. The four theme characters list their
    // own key because the JSON puts the number before "id": thema_character_id2 is read from
    // "thema_character2_id". Without that third value the key would be the field name, which
    // differs.
    static std::span<const RowField<r_collection_reward>> Fields() {
        // Entries are filled by position, so the line for demand_character_count needs the empty
        // braces as a placeholder for the key before it can give false as the fourth value.
        // Dropping the braces would put false in the key's place.
        static const RowField<r_collection_reward> kFields[] = {
            {"collection_id", &r_collection_reward::collection_id},
            {"collection_category", &r_collection_reward::collection_category},
            {"collection_type", &r_collection_reward::collection_type},
            {"reward_name", &r_collection_reward::reward_name},
            {"country_id", &r_collection_reward::country_id},
            {"demand_character_count", &r_collection_reward::demand_character_count, {}, false},
            {"thema_character_id1", &r_collection_reward::thema_character_id1, "thema_character1_id"},
            {"thema_character_id2", &r_collection_reward::thema_character_id2, "thema_character2_id"},
            {"thema_character_id3", &r_collection_reward::thema_character_id3, "thema_character3_id"},
            {"thema_character_id4", &r_collection_reward::thema_character_id4, "thema_character4_id"},
            {"reward1_need_count", &r_collection_reward::reward1_need_count},
            {"reward1_amount", &r_collection_reward::reward1_amount},
            {"reward1_id", &r_collection_reward::reward1_id},
            {"reward2_need_count", &r_collection_reward::reward2_need_count},
            {"reward2_amount", &r_collection_reward::reward2_amount},
            {"reward2_id", &r_collection_reward::reward2_id},
            {"reward3_need_count", &r_collection_reward::reward3_need_count},
            {"reward3_amount", &r_collection_reward::reward3_amount},
            {"reward3_id", &r_collection_reward::reward3_id},
        };
        return kFields;
    }

    // Covers demand_character_count as well, whatever its flag in the table, so two rows that
    // differ only there are unequal.
    bool operator==(const r_collection_reward&) const = default;
};

// One text entry about a country (text_type 0) or a city landmark.
class r_landmark_info {
    int city_id = 0;
    // Decides how the rest of the row is to be read. Because the default is 0, a row whose
    // text_type was never set counts as a country entry, so landmark rows need the value set
    // explicitly.
    int text_type = 0;
    std::string region_name;
    std::string landmark_name;
    std::string landmark_type;
    std::string region_text;
    int continent_id = 0;
    // City and country ids are both present in either kind of row; check text_type before choosing
    // which of them to search by.
    int country_id = 0;
    std::string currency_text;
    std::string language_text;

public:
    int _city_id() const { return city_id; }
    void _city_id(int value) { city_id = value; }
    int _text_type() const { return text_type; }
    void _text_type(int value) { text_type = value; }
    const std::string& _region_name() const { return region_name; }
    void _region_name(std::string value) { region_name = std::move(value); }
    const std::string& _landmark_name() const { return landmark_name; }
    void _landmark_name(std::string value) { landmark_name = std::move(value); }
    const std::string& _landmark_type() const { return landmark_type; }
    void _landmark_type(std::string value) { landmark_type = std::move(value); }
    // The returned reference stays tied to this row. Take a copy if the text must survive a later
    // change of the row or of the container that holds it.
    const std::string& _region_text() const { return region_text; }
    void _region_text(std::string value) { region_text = std::move(value); }
    int _continent_id() const { return continent_id; }
    void _continent_id(int value) { continent_id = value; }
    int _country_id() const { return country_id; }
    void _country_id(int value) { country_id = value; }
    const std::string& _currency_text() const { return currency_text; }
    void _currency_text(std::string value) { currency_text = std::move(value); }
    const std::string& _language_text() const { return language_text; }
    void _language_text(std::string value) { language_text = std::move(value); }

    // All ten lines use the plain form, so each name here doubles as the JSON key and cannot be
    // changed without changing the document too.
    static std::span<const RowField<r_landmark_info>> Fields() {
        static const RowField<r_landmark_info> kFields[] = {
            {"city_id", &r_landmark_info::city_id},
            {"text_type", &r_landmark_info::text_type},
            {"region_name", &r_landmark_info::region_name},
            {"landmark_name", &r_landmark_info::landmark_name},
            {"landmark_type", &r_landmark_info::landmark_type},
            {"region_text", &r_landmark_info::region_text},
            {"continent_id", &r_landmark_info::continent_id},
            {"country_id", &r_landmark_info::country_id},
            {"currency_text", &r_landmark_info::currency_text},
            {"language_text", &r_landmark_info::language_text},
        };
        return kFields;
    }

    bool operator==(const r_landmark_info&) const = default;
};

// One rank band of the weekly world-rank rewards, best ranks first.
class r_ranking_reward {
    // The band is given by one number, not by a from-to pair, so the order of the rows, best ranks
    // first, is part of the data and has to survive loading and copying.
    int reward_rank = 0;
    // An eight-bit number, not a bool: values other than 0 and 1 are kept as they are. Printed
    // through a stream it would appear as a character, so convert it to int first.
    std::uint8_t is_persent = 0;
    // Ids and counts are kept in two runs of five, so the parts of one reward lie apart:
    // reward_id3 goes with reward_count3. Clearing or moving a reward means changing both.
    int reward_id1 = 0;
    int reward_id2 = 0;
    int reward_id3 = 0;
    int reward_id4 = 0;
    int reward_id5 = 0;
    int reward_count1 = 0;
    int reward_count2 = 0;
    int reward_count3 = 0;
    int reward_count4 = 0;
    int reward_count5 = 0;

public:
    int _reward_rank() const { return reward_rank; }
    void _reward_rank(int value) { reward_rank = value; }
    std::uint8_t _is_persent() const { return is_persent; }
    // A wider argument is narrowed on the way in: passing the int 256 stores 0 and 257 stores 1,
    // often with no more than a warning. Check larger numbers before the call.
    void _is_persent(std::uint8_t value) { is_persent = value; }
    int _reward_id1() const { return reward_id1; }
    void _reward_id1(int value) { reward_id1 = value; }
    int _reward_id2() const { return reward_id2; }
    void _reward_id2(int value) { reward_id2 = value; }
    int _reward_id3() const { return reward_id3; }
    void _reward_id3(int value) { reward_id3 = value; }
    int _reward_id4() const { return reward_id4; }
    void _reward_id4(int value) { reward_id4 = value; }
    int _reward_id5() const { return reward_id5; }
    void _reward_id5(int value) { reward_id5 = value; }
    int _reward_count1() const { return reward_count1; }
    void _reward_count1(int value) { reward_count1 = value; }
    int _reward_count2() const { return reward_count2; }
    void _reward_count2(int value) { reward_count2 = value; }
    int _reward_count3() const { return reward_count3; }
    void _reward_count3(int value) { reward_count3 = value; }
    int _reward_count4() const { return reward_count4; }
    void _reward_count4(int value) { reward_count4 = value; }
    int _reward_count5() const { return reward_count5; }
    void _reward_count5(int value) { reward_count5 = value; }

    static std::span<const RowField<r_ranking_reward>> Fields() {
        // Fields put the number last and JSON puts it in the middle, so ten lines carry an
        // explicit key: reward_id4 is read from "reward4_id" and reward_count4 from
        // "reward4_count". The first two lines need none, and "is_persent" has to keep this
        // spelling because it is also the key.
        static const RowField<r_ranking_reward> kFields[] = {
            {"reward_rank", &r_ranking_reward::reward_rank},
            {"is_persent", &r_ranking_reward::is_persent},
            {"reward_id1", &r_ranking_reward::reward_id1, "reward1_id"},
            {"reward_id2", &r_ranking_reward::reward_id2, "reward2_id"},
            {"reward_id3", &r_ranking_reward::reward_id3, "reward3_id"},
            {"reward_id4", &r_ranking_reward::reward_id4, "reward4_id"},
            {"reward_id5", &r_ranking_reward::reward_id5, "reward5_id"},
            {"reward_count1", &r_ranking_reward::reward_count1, "reward1_count"},
            {"reward_count2", &r_ranking_reward::reward_count2, "reward2_count"},
            {"reward_count3", &r_ranking_reward::reward_count3, "reward3_count"},
            {"reward_count4", &r_ranking_reward::reward_count4, "reward4_count"},
            {"reward_count5", &r_ranking_reward::reward_count5, "reward5_count"},
        };
        return kFields;
    }

    // Treats reward places as ordered: the same prizes stored in places 1 and 2 the other way
    // round make an unequal row.
    bool operator==(const r_ranking_reward&) const = default;
};

// One prize of the random box; the whole table is one box.
class r_ranking_randombox {
    // Since the table as a whole is one box, a draw has to consider all its rows; picking by
    // box_id would leave prizes out.
    int box_id = 0;
    int reward_id = 0;
    int reward_count = 0;
    // A whole number whose scale is not fixed here. The row cannot tell whether all chances add up
    // to a full total, so a draw has to take that from the complete table.
    int reward_probability = 0;

public:
    int _box_id() const { return box_id; }
    void _box_id(int value) { box_id = value; }
    int _reward_id() const { return reward_id; }
    void _reward_id(int value) { reward_id = value; }
    int _reward_count() const { return reward_count; }
    void _reward_count(int value) { reward_count = value; }
    int _reward_probability() const { return reward_probability; }
    void _reward_probability(int value) { reward_probability = value; }

    // The count is the odd one out: its key is "reward_amount", while the name in the table and
    // the getter say reward_count. Removing the key would make the loader look for "reward_count"
    // instead.
    static std::span<const RowField<r_ranking_randombox>> Fields() {
        static const RowField<r_ranking_randombox> kFields[] = {
            {"box_id", &r_ranking_randombox::box_id},
            {"reward_id", &r_ranking_randombox::reward_id},
            {"reward_count", &r_ranking_randombox::reward_count, "reward_amount"},
            {"reward_probability", &r_ranking_randombox::reward_probability},
        };
        return kFields;
    }

    bool operator==(const r_ranking_randombox&) const = default;
};

// One line of a story dialogue. Key: dialogue_id.
class r_dialogue {
    // Puts the line in the dialogue table; top_class and middle_class are separate numbers and are
    // not derived from it.
    int dialogue_id = 0;
    int top_class = 0;
    int middle_class = 0;
    int background_id = 0;
    int effect_id = 0;
    int bgm_id = 0;
    // The left and right sides have the same five fields in the same order, but as separate
    // members. A change to how one side is stored or loaded has to be repeated for the other.
    int left_character_id = 0;
    // The active and flip values are eight-bit numbers on both sides. Test them against 0 instead
    // of comparing two of them, since 1 and 2 are both nonzero but not equal.
    std::uint8_t left_active = 0;
    std::uint8_t left_flip = 0;
    int left_effect_id = 0;
    int left_sound_id = 0;
    int right_character_id = 0;
    std::uint8_t right_active = 0;
    std::uint8_t right_flip = 0;
    int right_effect_id = 0;
    int right_sound_id = 0;
    std::string dialogue_text;

public:
    int _dialogue_id() const { return dialogue_id; }
    void _dialogue_id(int value) { dialogue_id = value; }
    int _top_class() const { return top_class; }
    void _top_class(int value) { top_class = value; }
    int _middle_class() const { return middle_class; }
    void _middle_class(int value) { middle_class = value; }
    int _background_id() const { return background_id; }
    void _background_id(int value) { background_id = value; }
    int _effect_id() const { return effect_id; }
    void _effect_id(int value) { effect_id = value; }
    int _bgm_id() const { return bgm_id; }
    void _bgm_id(int value) { bgm_id = value; }
    int _left_character_id() const { return left_character_id; }
    void _left_character_id(int value) { left_character_id = value; }
    std::uint8_t _left_active() const { return left_active; }
    void _left_active(std::uint8_t value) { left_active = value; }
    std::uint8_t _left_flip() const { return left_flip; }
    void _left_flip(std::uint8_t value) { left_flip = value; }
    int _left_effect_id() const { return left_effect_id; }
    void _left_effect_id(int value) { left_effect_id = value; }
    int _left_sound_id() const { return left_sound_id; }
    void _left_sound_id(int value) { left_sound_id = value; }
    int _right_character_id() const { return right_character_id; }
    void _right_character_id(int value) { right_character_id = value; }
    std::uint8_t _right_active() const { return right_active; }
    void _right_active(std::uint8_t value) { right_active = value; }
    std::uint8_t _right_flip() const { return right_flip; }
    void _right_flip(std::uint8_t value) { right_flip = value; }
    int _right_effect_id() const { return right_effect_id; }
    void _right_effect_id(int value) { right_effect_id = value; }
    int _right_sound_id() const { return right_sound_id; }
    void _right_sound_id(int value) { right_sound_id = value; }
    const std::string& _dialogue_text() const { return dialogue_text; }
    void _dialogue_text(std::string value) { dialogue_text = std::move(value); }

    // The seventeen lines mix int, eight-bit and text members; the type of each member pointer
    // tells row code which kind it has. Changing a field's type therefore changes its entry as
    // well, and the new type must be one that RowField accepts.
    static std::span<const RowField<r_dialogue>> Fields() {
        static const RowField<r_dialogue> kFields[] = {
            {"dialogue_id", &r_dialogue::dialogue_id},
            {"top_class", &r_dialogue::top_class},
            {"middle_class", &r_dialogue::middle_class},
            {"background_id", &r_dialogue::background_id},
            {"effect_id", &r_dialogue::effect_id},
            {"bgm_id", &r_dialogue::bgm_id},
            {"left_character_id", &r_dialogue::left_character_id},
            {"left_active", &r_dialogue::left_active},
            {"left_flip", &r_dialogue::left_flip},
            {"left_effect_id", &r_dialogue::left_effect_id},
            {"left_sound_id", &r_dialogue::left_sound_id},
            {"right_character_id", &r_dialogue::right_character_id},
            {"right_active", &r_dialogue::right_active},
            {"right_flip", &r_dialogue::right_flip},
            {"right_effect_id", &r_dialogue::right_effect_id},
            {"right_sound_id", &r_dialogue::right_sound_id},
            {"dialogue_text", &r_dialogue::dialogue_text},
        };
        return kFields;
    }

    // Includes the effect, sound and background ids, so two lines with the same text still differ
    // when they are staged differently.
    bool operator==(const r_dialogue&) const = default;
};

}  // namespace volix
