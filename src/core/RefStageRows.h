/*
 * Defines row types for the stage, tutorial stage, tip and world-rank price tables, held as plain
 * values. A parse creates a default row, finds each JSON member through the key in the class's
 * Fields() table and stores the converted value through the member pointer beside it; the
 * accessors serve code that uses the rows afterwards. One failing field rejects the whole table,
 * and with it the whole document, so callers never receive a half-filled row. To add a column, add
 * the member, its accessors and its Fields() entry together, and make sure the documents carry the
 * key.
 */
#pragma once

#include <span>
#include <string>
#include <utility>

#include "core/RowFields.h"

// Reference rows, filled from the reference document and read-only afterwards (but for the few
// overwrites the screens own). JSON keys are the field names unless a field lists its own key.

namespace volix {

// One stage of the world tour. Key: stage_id.
class r_stage_info {
    // ParseRefInitDataReply sorts stages by this id, while ParseRefDocument keeps document order:
    // ids 3, 1, 2 come back as 1, 2, 3 from the first and unchanged from the second. The sort is
    // stable, so rows with equal ids keep their relative order. Code that serves both sources
    // should search by id and not rely on position.
    int stage_id = 0;
    std::string stage_name;
    int stage_type = 0;
    int mission_type = 0;
    // The three times are independent values; nothing in this class derives one from another or
    // puts them in order.
    float stage_3To2_time = 0;
    float stage_2To1_time = 0;
    float stage_clear_time = 0;
    // One reward id is shared by the three star amounts that follow, so changing it affects all of
    // them.
    int reward1_id = 0;
    int reward1_star1_amount = 0;
    int reward1_star2_amount = 0;
    int reward1_star3_amount = 0;
    int reward2_piece1_id = 0;
    int reward2_piece2_id = 0;
    // Stored as float, so a decimal such as 0.1 is rounded. Comparing the getter's result with the
    // double 0.1 gives false; compare with 0.1f or use a tolerance.
    float reward2_piece1_prob = 0;
    float reward2_piece2_prob = 0;
    // The minimum and maximum are loaded one by one, so their relation to each other comes from
    // the data alone.
    int reward2_min_count = 0;
    int reward2_max_count = 0;
    float reward2_prob = 0;
    int reward3_id = 0;
    int reward3_count = 0;
    // The landmark rewards are three separately named id and count pairs, not an array, so code
    // that walks them has to name each pair.
    int landmark_4_reward = 0;
    int landmark_4_reward_count = 0;
    int landmark_7_reward = 0;
    int landmark_7_reward_count = 0;
    int landmark_10_reward = 0;
    int landmark_10_reward_count = 0;
    // Continent, country and city are repeated in each stage row as id and name. A rename through
    // the setters touches this row only, and other stages of the same city keep the old text.
    int continent_id = 0;
    std::string continent_name;
    int country_id = 0;
    std::string country_name;
    int city_id = 0;
    std::string city_name;
    std::string landmark_name;
    // Read from its own key and not counted from map_info, so code that sets one has to set the
    // other itself.
    int block_count = 0;
    // Kept as one undivided text; this class does not interpret it.
    std::string map_info;

public:
    int _stage_id() const { return stage_id; }
    void _stage_id(int value) { stage_id = value; }
    // The reference stays valid only while this row stays where it is. Sorting the list or
    // replacing it can leave the reference with other text or none, so copy the name to keep it.
    const std::string& _stage_name() const { return stage_name; }
    void _stage_name(std::string value) { stage_name = std::move(value); }
    int _stage_type() const { return stage_type; }
    void _stage_type(int value) { stage_type = value; }
    int _mission_type() const { return mission_type; }
    void _mission_type(int value) { mission_type = value; }
    float _stage_3To2_time() const { return stage_3To2_time; }
    void _stage_3To2_time(float value) { stage_3To2_time = value; }
    float _stage_2To1_time() const { return stage_2To1_time; }
    void _stage_2To1_time(float value) { stage_2To1_time = value; }
    float _stage_clear_time() const { return stage_clear_time; }
    void _stage_clear_time(float value) { stage_clear_time = value; }
    int _reward1_id() const { return reward1_id; }
    void _reward1_id(int value) { reward1_id = value; }
    int _reward1_star1_amount() const { return reward1_star1_amount; }
    void _reward1_star1_amount(int value) { reward1_star1_amount = value; }
    int _reward1_star2_amount() const { return reward1_star2_amount; }
    void _reward1_star2_amount(int value) { reward1_star2_amount = value; }
    int _reward1_star3_amount() const { return reward1_star3_amount; }
    void _reward1_star3_amount(int value) { reward1_star3_amount = value; }
    int _reward2_piece1_id() const { return reward2_piece1_id; }
    void _reward2_piece1_id(int value) { reward2_piece1_id = value; }
    int _reward2_piece2_id() const { return reward2_piece2_id; }
    void _reward2_piece2_id(int value) { reward2_piece2_id = value; }
    float _reward2_piece1_prob() const { return reward2_piece1_prob; }
    void _reward2_piece1_prob(float value) { reward2_piece1_prob = value; }
    float _reward2_piece2_prob() const { return reward2_piece2_prob; }
    void _reward2_piece2_prob(float value) { reward2_piece2_prob = value; }
    int _reward2_min_count() const { return reward2_min_count; }
    void _reward2_min_count(int value) { reward2_min_count = value; }
    int _reward2_max_count() const { return reward2_max_count; }
    void _reward2_max_count(int value) { reward2_max_count = value; }
    float _reward2_prob() const { return reward2_prob; }
    void _reward2_prob(float value) { reward2_prob = value; }
    int _reward3_id() const { return reward3_id; }
    void _reward3_id(int value) { reward3_id = value; }
    int _reward3_count() const { return reward3_count; }
    void _reward3_count(int value) { reward3_count = value; }
    int _landmark_4_reward() const { return landmark_4_reward; }
    void _landmark_4_reward(int value) { landmark_4_reward = value; }
    int _landmark_4_reward_count() const { return landmark_4_reward_count; }
    void _landmark_4_reward_count(int value) { landmark_4_reward_count = value; }
    int _landmark_7_reward() const { return landmark_7_reward; }
    void _landmark_7_reward(int value) { landmark_7_reward = value; }
    int _landmark_7_reward_count() const { return landmark_7_reward_count; }
    void _landmark_7_reward_count(int value) { landmark_7_reward_count = value; }
    int _landmark_10_reward() const { return landmark_10_reward; }
    void _landmark_10_reward(int value) { landmark_10_reward = value; }
    int _landmark_10_reward_count() const { return landmark_10_reward_count; }
    void _landmark_10_reward_count(int value) { landmark_10_reward_count = value; }
    int _continent_id() const { return continent_id; }
    void _continent_id(int value) { continent_id = value; }
    const std::string& _continent_name() const { return continent_name; }
    void _continent_name(std::string value) { continent_name = std::move(value); }
    int _country_id() const { return country_id; }
    void _country_id(int value) { country_id = value; }
    const std::string& _country_name() const { return country_name; }
    void _country_name(std::string value) { country_name = std::move(value); }
    int _city_id() const { return city_id; }
    void _city_id(int value) { city_id = value; }
    const std::string& _city_name() const { return city_name; }
    void _city_name(std::string value) { city_name = std::move(value); }
    const std::string& _landmark_name() const { return landmark_name; }
    void _landmark_name(std::string value) { landmark_name = std::move(value); }
    int _block_count() const { return block_count; }
    void _block_count(int value) { block_count = value; }
    const std::string& _map_info() const { return map_info; }
    void _map_info(std::string value) { map_info = std::move(value); }

    // Called once per table by DomRows, which sizes its per-row slots from the span's length and
    // addresses them by the entry's index.
    static std::span<const RowField<r_stage_info>> Fields() {
        // Only the quoted key is matched against the JSON, exactly and with case, as in
        // stage_3To2_time. Renaming a member is a code change; changing the string breaks existing
        // documents. If a row repeats a key, the last value wins, so stage_id 4 followed by
        // stage_id 7 loads as 7.
        static const RowField<r_stage_info> kFields[] = {
            {"stage_id", &r_stage_info::stage_id},
            {"stage_name", &r_stage_info::stage_name},
            {"stage_type", &r_stage_info::stage_type},
            {"mission_type", &r_stage_info::mission_type},
            {"stage_3To2_time", &r_stage_info::stage_3To2_time},
            {"stage_2To1_time", &r_stage_info::stage_2To1_time},
            {"stage_clear_time", &r_stage_info::stage_clear_time},
            {"reward1_id", &r_stage_info::reward1_id},
            {"reward1_star1_amount", &r_stage_info::reward1_star1_amount},
            {"reward1_star2_amount", &r_stage_info::reward1_star2_amount},
            {"reward1_star3_amount", &r_stage_info::reward1_star3_amount},
            {"reward2_piece1_id", &r_stage_info::reward2_piece1_id},
            {"reward2_piece2_id", &r_stage_info::reward2_piece2_id},
            {"reward2_piece1_prob", &r_stage_info::reward2_piece1_prob},
            {"reward2_piece2_prob", &r_stage_info::reward2_piece2_prob},
            {"reward2_min_count", &r_stage_info::reward2_min_count},
            {"reward2_max_count", &r_stage_info::reward2_max_count},
            {"reward2_prob", &r_stage_info::reward2_prob},
            {"reward3_id", &r_stage_info::reward3_id},
            {"reward3_count", &r_stage_info::reward3_count},
            {"landmark_4_reward", &r_stage_info::landmark_4_reward},
            {"landmark_4_reward_count", &r_stage_info::landmark_4_reward_count},
            {"landmark_7_reward", &r_stage_info::landmark_7_reward},
            {"landmark_7_reward_count", &r_stage_info::landmark_7_reward_count},
            {"landmark_10_reward", &r_stage_info::landmark_10_reward},
            {"landmark_10_reward_count", &r_stage_info::landmark_10_reward_count},
            {"continent_id", &r_stage_info::continent_id},
            {"continent_name", &r_stage_info::continent_name},
            {"country_id", &r_stage_info::country_id},
            {"country_name", &r_stage_info::country_name},
            {"city_id", &r_stage_info::city_id},
            {"city_name", &r_stage_info::city_name},
            {"landmark_name", &r_stage_info::landmark_name},
            {"block_count", &r_stage_info::block_count},
            {"map_info", &r_stage_info::map_info},
        };
        return kFields;
    }

    // Floats are compared exactly, with no tolerance, so a time that was recalculated may differ
    // from the loaded one in its last bit and make the rows, and the RefTables holding them,
    // unequal.
    bool operator==(const r_stage_info&) const = default;
};

// One board of a tutorial lesson. Key: tutorial_id and map_id.
class r_tutorial_stage_info {
    // Not enough to find a row by itself: tutorial 1 with map 1 and tutorial 2 with map 1 are
    // different boards, so a lookup must test both ids.
    int map_id = 0;
    int tutorial_id = 0;
    std::string map_name;
    int block_count = 0;
    std::string map_info;

public:
    int _map_id() const { return map_id; }
    void _map_id(int value) { map_id = value; }
    int _tutorial_id() const { return tutorial_id; }
    void _tutorial_id(int value) { tutorial_id = value; }
    const std::string& _map_name() const { return map_name; }
    void _map_name(std::string value) { map_name = std::move(value); }
    int _block_count() const { return block_count; }
    void _block_count(int value) { block_count = value; }
    const std::string& _map_info() const { return map_info; }
    void _map_info(std::string value) { map_info = std::move(value); }

    static std::span<const RowField<r_tutorial_stage_info>> Fields() {
        // A failure here names the table, the zero-based row and the key: a second row without
        // map_name gives row 1, key map_name, "missing key".
        static const RowField<r_tutorial_stage_info> kFields[] = {
            {"map_id", &r_tutorial_stage_info::map_id},
            {"tutorial_id", &r_tutorial_stage_info::tutorial_id},
            {"map_name", &r_tutorial_stage_info::map_name},
            {"block_count", &r_tutorial_stage_info::block_count},
            {"map_info", &r_tutorial_stage_info::map_info},
        };
        return kFields;
    }

    bool operator==(const r_tutorial_stage_info&) const = default;
};

// One loading tip.
class r_tip {
    // An ordinary value to the parsers, which neither sort by it nor check it for gaps or repeats.
    int tip_no = 0;
    std::string tip_text;

public:
    int _tip_no() const { return tip_no; }
    void _tip_no(int value) { tip_no = value; }
    const std::string& _tip_text() const { return tip_text; }
    void _tip_text(std::string value) { tip_text = std::move(value); }

    static std::span<const RowField<r_tip>> Fields() {
        // Both entries are needed for a tip with text: without the second, the JSON member would
        // be ignored as unknown and tip_text would stay empty.
        static const RowField<r_tip> kFields[] = {
            {"tip_no", &r_tip::tip_no},
            {"tip_text", &r_tip::tip_text},
        };
        return kFields;
    }

    bool operator==(const r_tip&) const = default;
};

// The price of one paid world-rank play. Key: play_count.
class r_world_rank_price {
    // Look a price up by this value and not by list index, because rows keep the order of the
    // document.
    int play_count = 0;
    int currency_id = 0;
    int currency_amount = 0;

public:
    int _play_count() const { return play_count; }
    void _play_count(int value) { play_count = value; }
    int _currency_id() const { return currency_id; }
    void _currency_id(int value) { currency_id = value; }
    int _currency_amount() const { return currency_amount; }
    void _currency_amount(int value) { currency_amount = value; }

    static std::span<const RowField<r_world_rank_price>> Fields() {
        // The table is built on the first call and shared by later ones; C++ makes that first
        // initialisation happen once even if several threads parse at the same time.
        static const RowField<r_world_rank_price> kFields[] = {
            {"play_count", &r_world_rank_price::play_count},
            {"currency_id", &r_world_rank_price::currency_id},
            {"currency_amount", &r_world_rank_price::currency_amount},
        };
        return kFields;
    }

    bool operator==(const r_world_rank_price&) const = default;
};

}  // namespace volix
