/*
 * Holds the data rows for another player's profile, an entry of the purchase log, and stored maps,
 * either whole or tile by tile. Each row starts from zeros and empty strings and is filled
 * afterwards, either through setters or through its Fields() table, which pairs a text name with a
 * pointer to a member. Generic row code can therefore work on these types without knowing their
 * layout. Values are stored as given, without range checks.
 */
#pragma once

#include <span>
#include <string>
#include <utility>

#include "core/PlayerRows.h"
#include "core/RowFields.h"

// Another player's profile, the purchased-package log and the stage-map tool's rows.

namespace volix {

// Another player's profile, from "page/Ranking/GetOtherPlayerInfo.aspx".
class o_user_info {
    std::string nickname;
    int have_character = 0;
    int clear_stage = 0;
    int stage_rank = 0;
    float stage_rank_per = 0;
    int star_count = 0;
    int star_rank = 0;
    float star_rank_per = 0;
    int weekly_rank = 0;
    float weekly_rank_per = 0;
    int weekly_score = 0;

public:
    // The player's main character; a profile read fills only its id, level, name, grade and main options.
    p_character_info select_character;

    const std::string& _nickname() const { return nickname; }
    // Takes the text by value and moves it in, so a temporary costs no copy and a named string
    // passed in stays unchanged.
    void _nickname(std::string value) { nickname = std::move(value); }
    int _have_character() const { return have_character; }
    void _have_character(int value) { have_character = value; }
    int _clear_stage() const { return clear_stage; }
    void _clear_stage(int value) { clear_stage = value; }
    int _stage_rank() const { return stage_rank; }
    void _stage_rank(int value) { stage_rank = value; }
    float _stage_rank_per() const { return stage_rank_per; }
    void _stage_rank_per(float value) { stage_rank_per = value; }
    int _star_count() const { return star_count; }
    void _star_count(int value) { star_count = value; }
    int _star_rank() const { return star_rank; }
    void _star_rank(int value) { star_rank = value; }
    float _star_rank_per() const { return star_rank_per; }
    void _star_rank_per(float value) { star_rank_per = value; }
    int _weekly_rank() const { return weekly_rank; }
    void _weekly_rank(int value) { weekly_rank = value; }
    float _weekly_rank_per() const { return weekly_rank_per; }
    void _weekly_rank_per(float value) { weekly_rank_per = value; }
    int _weekly_score() const { return weekly_score; }
    void _weekly_score(int value) { weekly_score = value; }

    // Lists eleven members and leaves out select_character, so code that walks this table never
    // touches the character; a profile read has to fill it separately.
    static std::span<const RowField<o_user_info>> Fields() {
        // Static because the returned span only points at the array, which is built once on the
        // first call and then lives until the program ends.
        static const RowField<o_user_info> kFields[] = {
            {"nickname", &o_user_info::nickname},
            {"have_character", &o_user_info::have_character},
            {"clear_stage", &o_user_info::clear_stage},
            {"stage_rank", &o_user_info::stage_rank},
            {"stage_rank_per", &o_user_info::stage_rank_per},
            {"star_count", &o_user_info::star_count},
            {"star_rank", &o_user_info::star_rank},
            {"star_rank_per", &o_user_info::star_rank_per},
            {"weekly_rank", &o_user_info::weekly_rank},
            {"weekly_rank_per", &o_user_info::weekly_rank_per},
            {"weekly_score", &o_user_info::weekly_score},
        };
        return kFields;
    }

    // Compares select_character too, although Fields() leaves it out, so two profiles with the
    // same eleven values still differ if their characters do. Floats are compared exactly, without
    // a tolerance.
    bool operator==(const o_user_info&) const = default;
};

// One purchased package, from "page/Store/GetLogIAP.aspx".
class l_iap {
    int player_uid = 0;
    int package_id = 0;

public:
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    int _package_id() const { return package_id; }
    void _package_id(int value) { package_id = value; }

    static std::span<const RowField<l_iap>> Fields() {
        static const RowField<l_iap> kFields[] = {
            {"player_uid", &l_iap::player_uid},
            {"package_id", &l_iap::package_id},
        };
        return kFields;
    }

    // With only two ids in the row, two purchases of one package by the same player compare equal
    // and cannot be told apart.
    bool operator==(const l_iap&) const = default;
};

// One stored map of the stage-map tool.
class bl_map_info {
    int idx = 0;
    std::string map_name;
    std::string map_data;

public:
    int _idx() const { return idx; }
    void _idx(int value) { idx = value; }
    const std::string& _map_name() const { return map_name; }
    void _map_name(std::string value) { map_name = std::move(value); }
    // Returns a reference into the row, not a copy: a later setter call changes what the caller
    // sees, and the reference must not outlive the row.
    const std::string& _map_data() const { return map_data; }
    void _map_data(std::string value) { map_data = std::move(value); }

    static std::span<const RowField<bl_map_info>> Fields() {
        static const RowField<bl_map_info> kFields[] = {
            {"idx", &bl_map_info::idx},
            {"map_name", &bl_map_info::map_name},
            {"map_data", &bl_map_info::map_data},
        };
        return kFields;
    }

    bool operator==(const bl_map_info&) const = default;
};

// One tile of a map sent as single tiles.
struct Tile_info {
    // Every tile repeats the name and id of its map, so it can be placed without looking at its
    // neighbours.
    std::string map_name;
    int map_id = 0;
    int tile_row = 0;
    int tile_col = 0;
    int tile_no = 0;

    static std::span<const RowField<Tile_info>> Fields() {
        static const RowField<Tile_info> kFields[] = {
            {"map_name", &Tile_info::map_name}, {"map_id", &Tile_info::map_id},
            {"tile_row", &Tile_info::tile_row}, {"tile_col", &Tile_info::tile_col},
            {"tile_no", &Tile_info::tile_no},
        };
        return kFields;
    }

    bool operator==(const Tile_info&) const = default;
};

}  // namespace volix
