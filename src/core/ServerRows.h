/*
 * Gives each kind of server reply a row type of its own, pairing the data with a static Fields()
 * table of keys and member pointers. Generic code such as SqliteRowReader walks that table, looks
 * a value up by its key and stores it straight through the pointer, so the setters take no part in
 * a read. An entry whose last value is false is passed over by that walk, and its member keeps its
 * initial value until other code sets it. The defaulted comparisons look at every member,
 * including those a read passes over.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "core/DateTime.h"
#include "core/RowFields.h"

// Rows built from game-server replies and never saved: server information and rankings.

namespace volix {

// The server's state for this client, from "page/Init/GetServerInfo.aspx".
class b_server_info {
    std::string client_key;
    int client_state = 0;
    int sqlite_ver = 0;
    // The two times are stored independently: setting one does not compare it with the other, so
    // an interval test elsewhere cannot rely on start coming before finish.
    DateTime maintenance_start_time;
    DateTime maintenance_finish_time;
    std::string server_path;
    // The five messages and emergency_message are switched off in Fields(), so they stay empty
    // after a read until their setters are called.
    std::string system_message1;
    std::string system_message2;
    std::string system_message3;
    std::string system_message4;
    std::string system_message5;
    std::string emergency_message;

public:
    // Getter and setter share one name and the argument list picks between them: _client_key()
    // reads, _client_key("a") writes. The getter returns a reference into this row, so it must not
    // outlive the row, and it shows later writes; copy the text if the old value is still needed.
    const std::string& _client_key() const { return client_key; }
    // Takes the text by value and moves it in, so the row owns its own buffer and a temporary
    // argument is not copied.
    void _client_key(std::string value) { client_key = std::move(value); }
    int _client_state() const { return client_state; }
    void _client_state(int value) { client_state = value; }
    int _sqlite_ver() const { return sqlite_ver; }
    void _sqlite_ver(int value) { sqlite_ver = value; }
    const DateTime& _maintenance_start_time() const { return maintenance_start_time; }
    void _maintenance_start_time(const DateTime& value) { maintenance_start_time = value; }
    const DateTime& _maintenance_finish_time() const { return maintenance_finish_time; }
    void _maintenance_finish_time(const DateTime& value) { maintenance_finish_time = value; }
    const std::string& _server_path() const { return server_path; }
    void _server_path(std::string value) { server_path = std::move(value); }
    const std::string& _system_message1() const { return system_message1; }
    void _system_message1(std::string value) { system_message1 = std::move(value); }
    const std::string& _system_message2() const { return system_message2; }
    void _system_message2(std::string value) { system_message2 = std::move(value); }
    const std::string& _system_message3() const { return system_message3; }
    void _system_message3(std::string value) { system_message3 = std::move(value); }
    const std::string& _system_message4() const { return system_message4; }
    void _system_message4(std::string value) { system_message4 = std::move(value); }
    const std::string& _system_message5() const { return system_message5; }
    void _system_message5(std::string value) { system_message5 = std::move(value); }
    const std::string& _emergency_message() const { return emergency_message; }
    void _emergency_message(std::string value) { emergency_message = std::move(value); }

    // As a member of the class, this function may form pointers to the private data. The span it
    // returns stays valid for the rest of the program, because the table behind it is a local
    // static built on the first call.
    static std::span<const RowField<b_server_info>> Fields() {
        // The key text is what gets matched, so renaming a member does not change what is read,
        // while changing a key does. A member left out of this list is silently never filled. Of
        // the twelve entries the last six are off, so SqlColumnDefinitions would list six columns
        // here, from "client_key TEXT" to "server_path TEXT".
        static const RowField<b_server_info> kFields[] = {
            {"client_key", &b_server_info::client_key},
            {"client_state", &b_server_info::client_state},
            {"sqlite_ver", &b_server_info::sqlite_ver},
            {"maintenance_start_time", &b_server_info::maintenance_start_time},
            {"maintenance_finish_time", &b_server_info::maintenance_finish_time},
            {"server_path", &b_server_info::server_path},
            {"system_message1", &b_server_info::system_message1, {}, false},
            {"system_message2", &b_server_info::system_message2, {}, false},
            {"system_message3", &b_server_info::system_message3, {}, false},
            {"system_message4", &b_server_info::system_message4, {}, false},
            {"system_message5", &b_server_info::system_message5, {}, false},
            {"emergency_message", &b_server_info::emergency_message, {}, false},
        };
        // The span takes its length from the array, so a new entry needs no count changed
        // elsewhere.
        return kFields;
    }

    // The messages count too: two rows read from the same reply stop being equal once a message is
    // set on one of them. Each member type, DateTime included, must itself support ==.
    bool operator==(const b_server_info&) const = default;
};

// One downloadable asset bundle.
class b_assetbundle_info {
    int assetbundle_no = 0;
    std::string assetbundle_name;
    // Stored as a plain number with no ordering rule of its own; the row neither compares versions
    // nor refuses a lower one.
    int version_no = 0;

public:
    int _assetbundle_no() const { return assetbundle_no; }
    void _assetbundle_no(int value) { assetbundle_no = value; }
    const std::string& _assetbundle_name() const { return assetbundle_name; }
    void _assetbundle_name(std::string value) { assetbundle_name = std::move(value); }
    int _version_no() const { return version_no; }
    void _version_no(int value) { version_no = value; }

    // All three entries are required by SqliteRowReader: a result without a version_no column
    // fails with "missing column", whereas a NULL in that column is read as 0.
    static std::span<const RowField<b_assetbundle_info>> Fields() {
        static const RowField<b_assetbundle_info> kFields[] = {
            {"assetbundle_no", &b_assetbundle_info::assetbundle_no},
            {"assetbundle_name", &b_assetbundle_info::assetbundle_name},
            {"version_no", &b_assetbundle_info::version_no},
        };
        return kFields;
    }

    // Rows for the same bundle with different versions are unequal: {1, "a", 2} does not match {1,
    // "a", 3}. To find a bundle whatever its version, compare the number or the name instead.
    bool operator==(const b_assetbundle_info&) const = default;
};

// One row of the stage-clear or star leaderboard; a read leaves user_rank_percent 0.
class b_player_ranking {
    int idx = 0;
    int user_rank = 0;
    int player_uid = 0;
    std::string nickname;
    // This count and total_star_count are both held whichever of the two leaderboards the row
    // belongs to.
    int clear_stage_count = 0;
    int total_star_count = 0;
    int last_stage_id = 0;
    std::string last_stage_name;
    int character_id = 0;
    int character_level = 0;
    int character_grade = 0;
    int character_count = 0;
    int landmark_count = 0;
    // Zero cannot tell "not set yet" from a real zero, so code showing it must know that the
    // setter has run.
    float user_rank_percent = 0;

public:
    int _idx() const { return idx; }
    void _idx(int value) { idx = value; }
    int _user_rank() const { return user_rank; }
    void _user_rank(int value) { user_rank = value; }
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    const std::string& _nickname() const { return nickname; }
    void _nickname(std::string value) { nickname = std::move(value); }
    int _clear_stage_count() const { return clear_stage_count; }
    void _clear_stage_count(int value) { clear_stage_count = value; }
    int _total_star_count() const { return total_star_count; }
    void _total_star_count(int value) { total_star_count = value; }
    int _last_stage_id() const { return last_stage_id; }
    void _last_stage_id(int value) { last_stage_id = value; }
    const std::string& _last_stage_name() const { return last_stage_name; }
    void _last_stage_name(std::string value) { last_stage_name = std::move(value); }
    int _character_id() const { return character_id; }
    void _character_id(int value) { character_id = value; }
    int _character_level() const { return character_level; }
    void _character_level(int value) { character_level = value; }
    int _character_grade() const { return character_grade; }
    void _character_grade(int value) { character_grade = value; }
    int _character_count() const { return character_count; }
    void _character_count(int value) { character_count = value; }
    int _landmark_count() const { return landmark_count; }
    void _landmark_count(int value) { landmark_count = value; }
    float _user_rank_percent() const { return user_rank_percent; }
    void _user_rank_percent(float value) { user_rank_percent = value; }

    // Thirteen entries are filled and the last is not. A source that ranks by stars must still
    // supply clear_stage_count, and the other way round, because the reader treats any absent
    // filled column as an error.
    static std::span<const RowField<b_player_ranking>> Fields() {
        static const RowField<b_player_ranking> kFields[] = {
            {"idx", &b_player_ranking::idx},
            {"user_rank", &b_player_ranking::user_rank},
            {"player_uid", &b_player_ranking::player_uid},
            {"nickname", &b_player_ranking::nickname},
            {"clear_stage_count", &b_player_ranking::clear_stage_count},
            {"total_star_count", &b_player_ranking::total_star_count},
            {"last_stage_id", &b_player_ranking::last_stage_id},
            {"last_stage_name", &b_player_ranking::last_stage_name},
            {"character_id", &b_player_ranking::character_id},
            {"character_level", &b_player_ranking::character_level},
            {"character_grade", &b_player_ranking::character_grade},
            {"character_count", &b_player_ranking::character_count},
            {"landmark_count", &b_player_ranking::landmark_count},
            {"user_rank_percent", &b_player_ranking::user_rank_percent, {}, false},
        };
        // The order of entries must not vary between calls: SqliteRowReader keeps its column
        // numbers by position in this list and asks for the list again for each row.
        return kFields;
    }

    // user_rank_percent is compared as an exact float, so a freshly read row differs from the same
    // row after a nonzero percentage has been set.
    bool operator==(const b_player_ranking&) const = default;
};

// One player's row of the country leaderboard.
class b_player_ranking_country {
    int user_rank = 0;
    int player_uid = 0;
    std::string nickname;
    int character_id = 0;
    int continent_id = 0;
    int country_id = 0;
    // Wider than the other numbers, so a score such as 3000000000 fits. The member's type also
    // picks the Read overload; as a 32-bit int the same value would be refused as out of range.
    std::int64_t country_score = 0;
    // A float keeps about seven significant digits, so large times lose their fine part, and two
    // close times can become equal.
    float country_clear_time = 0;

public:
    int _user_rank() const { return user_rank; }
    void _user_rank(int value) { user_rank = value; }
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    const std::string& _nickname() const { return nickname; }
    void _nickname(std::string value) { nickname = std::move(value); }
    int _character_id() const { return character_id; }
    void _character_id(int value) { character_id = value; }
    int _continent_id() const { return continent_id; }
    void _continent_id(int value) { continent_id = value; }
    int _country_id() const { return country_id; }
    void _country_id(int value) { country_id = value; }
    std::int64_t _country_score() const { return country_score; }
    // The parameter has to stay 64-bit like the member, or a large score would be cut down before
    // it is stored.
    void _country_score(std::int64_t value) { country_score = value; }
    float _country_clear_time() const { return country_clear_time; }
    void _country_clear_time(float value) { country_clear_time = value; }

    // All eight entries are filled, so each of these columns must be present for a row to be read.
    static std::span<const RowField<b_player_ranking_country>> Fields() {
        static const RowField<b_player_ranking_country> kFields[] = {
            {"user_rank", &b_player_ranking_country::user_rank},
            {"player_uid", &b_player_ranking_country::player_uid},
            {"nickname", &b_player_ranking_country::nickname},
            {"character_id", &b_player_ranking_country::character_id},
            {"continent_id", &b_player_ranking_country::continent_id},
            {"country_id", &b_player_ranking_country::country_id},
            {"country_score", &b_player_ranking_country::country_score},
            {"country_clear_time", &b_player_ranking_country::country_clear_time},
        };
        return kFields;
    }

    // Compares the whole row, rank and score included. The same player at two moments is therefore
    // usually unequal; match on player_uid to follow a player.
    bool operator==(const b_player_ranking_country&) const = default;
};

// The player's place in one ranking, for the passport summary.
struct b_passport_ranking {
    int user_rank = 0;
    int player_uid = 0;
    // Starts at 0, and a NULL is read as 0 too, so code that divides the rank by it must check for
    // zero first.
    int total_count = 0;

    // The members are public here, but the table is still needed: generic readers know the keys
    // only from it.
    static std::span<const RowField<b_passport_ranking>> Fields() {
        static const RowField<b_passport_ranking> kFields[] = {
            {"user_rank", &b_passport_ranking::user_rank},
            {"player_uid", &b_passport_ranking::player_uid},
            {"total_count", &b_passport_ranking::total_count},
        };
        return kFields;
    }

    bool operator==(const b_passport_ranking&) const = default;
};

// One row of a stage's leaderboard on the result panel; rank and score stay the server's text.
class b_stage_ranking {
    // Kept as text, so whatever the server writes passes unchanged. Comparing two of these
    // compares characters, which puts "10" before "9"; convert to numbers before sorting.
    std::string user_rank;
    int player_uid = 0;
    // The dash here and in score is what a row shows when nothing has filled it. The rank has no
    // such placeholder and starts empty.
    std::string nickname = "-";
    int character_id = 0;
    std::string score = "-";

public:
    const std::string& _user_rank() const { return user_rank; }
    void _user_rank(std::string value) { user_rank = std::move(value); }
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    const std::string& _nickname() const { return nickname; }
    void _nickname(std::string value) { nickname = std::move(value); }
    int _character_id() const { return character_id; }
    void _character_id(int value) { character_id = value; }
    const std::string& _score() const { return score; }
    void _score(std::string value) { score = std::move(value); }

    // The rank and score entries point at strings, so a read takes them as text and makes no
    // number check on them.
    static std::span<const RowField<b_stage_ranking>> Fields() {
        // The entries run two to a line; the field order is left to right, then down.
        static const RowField<b_stage_ranking> kFields[] = {
            {"user_rank", &b_stage_ranking::user_rank}, {"player_uid", &b_stage_ranking::player_uid},
            {"nickname", &b_stage_ranking::nickname},   {"character_id", &b_stage_ranking::character_id},
            {"score", &b_stage_ranking::score},
        };
        return kFields;
    }

    // Rank and score are compared as text, so "7" and "07" count as different.
    bool operator==(const b_stage_ranking&) const = default;
};

// One row of the weekly world-rank leaderboard; a read leaves user_rank_percent 0.
struct b_player_ranking_worldrank {
    int user_rank = 0;
    int player_uid = 0;
    std::string nickname;
    int character_id = 0;
    int stage_id = 0;
    // A 32-bit number, unlike country_score above: a value over 2147483647 is reported as out of
    // range, not cut down.
    int max_score = 0;
    float clear_time = 0;
    // Needs to be assigned directly after a read, since the row has no setter and the table entry
    // for it is off.
    float user_rank_percent = 0;

    // The first seven entries are filled and required; the last is listed but passed over by
    // reads, inserts and column definitions alike.
    static std::span<const RowField<b_player_ranking_worldrank>> Fields() {
        static const RowField<b_player_ranking_worldrank> kFields[] = {
            {"user_rank", &b_player_ranking_worldrank::user_rank},
            {"player_uid", &b_player_ranking_worldrank::player_uid},
            {"nickname", &b_player_ranking_worldrank::nickname},
            {"character_id", &b_player_ranking_worldrank::character_id},
            {"stage_id", &b_player_ranking_worldrank::stage_id},
            {"max_score", &b_player_ranking_worldrank::max_score},
            {"clear_time", &b_player_ranking_worldrank::clear_time},
            {"user_rank_percent", &b_player_ranking_worldrank::user_rank_percent, {}, false},
        };
        return kFields;
    }

    bool operator==(const b_player_ranking_worldrank&) const = default;
};

// The current world-rank season; the dates keep only their day, as "yyyy-MM-dd".
struct r_world_rank_info {
    int stage_id = 0;
    // With the year first and fixed widths, two of these dates can be compared as plain text:
    // "2024-09-30" sorts before "2024-10-01". An empty text, which a NULL gives, sorts before any
    // date.
    std::string start_date;
    std::string end_date;

    static std::span<const RowField<r_world_rank_info>> Fields() {
        // The DateOnlyText wrapper sends the value through ReadDateOnly instead of the plain text
        // read: "2024-05-06 09:00:00" is stored as "2024-05-06". With a bare member pointer the
        // time of day would stay in the text.
        static const RowField<r_world_rank_info> kFields[] = {
            {"stage_id", &r_world_rank_info::stage_id},
            {"start_date", DateOnlyText<r_world_rank_info>{&r_world_rank_info::start_date}},
            {"end_date", DateOnlyText<r_world_rank_info>{&r_world_rank_info::end_date}},
        };
        return kFields;
    }

    // Since the time of day is gone after a read, seasons that differ only in their hours compare
    // equal.
    bool operator==(const r_world_rank_info&) const = default;
};

}  // namespace volix
