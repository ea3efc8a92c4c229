/*
 * Defines row types for the mission, attendance, event, event mission and event attendance tables:
 * plain values with no logic beyond get and set. Each class pairs its private members with a
 * static Fields() table of JSON key and member pointer. DomRows in RefDocument.cpp makes a default
 * row, matches JSON members to those keys and writes straight through the pointers, so a load
 * there bypasses the setters. Finished rows sit in the RefTables lists in document order and are
 * read through the underscore-prefixed getters. The member-wise equality of each class is what
 * makes RefTables comparable.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "core/DateTime.h"
#include "core/RowFields.h"

// Reference rows, filled from the reference document and read-only afterwards (but for the few
// overwrites the screens own). JSON keys are the field names unless a field lists its own key.

namespace volix {

// One daily mission; row 0 is the daily bar. Key: mission_id.
class r_mission {
    // The zeros matter for a row built in code, whose ints would otherwise be indeterminate.
    // DomRows also starts from such a default row, so a field it does not load keeps this value.
    int contents_id = 0;
    int mission_id = 0;
    int reward_type = 0;
    int condition_amount = 0;
    int reward_id = 0;
    int reward_amount = 0;
    // DomMemberReader copies a JSON string here directly; any other JSON kind goes through the
    // shared Read function, which decides whether it converts.
    std::string mission_text;

public:
    // Getter and setter share one name and differ only by the argument, so taking the address of
    // either needs the wanted signature spelled out.
    int _contents_id() const { return contents_id; }
    void _contents_id(int value) { contents_id = value; }
    int _mission_id() const { return mission_id; }
    void _mission_id(int value) { mission_id = value; }
    int _reward_type() const { return reward_type; }
    void _reward_type(int value) { reward_type = value; }
    int _condition_amount() const { return condition_amount; }
    void _condition_amount(int value) { condition_amount = value; }
    int _reward_id() const { return reward_id; }
    void _reward_id(int value) { reward_id = value; }
    int _reward_amount() const { return reward_amount; }
    void _reward_amount(int value) { reward_amount = value; }
    // Refers into this row and dies with it. A successful ApplyRefDocument replaces the live
    // lists, so copy the text first if it must outlive that call.
    const std::string& _mission_text() const { return mission_text; }
    // Taken by value and moved in: a temporary costs no copy, a named string is copied once.
    void _mission_text(std::string value) { mission_text = std::move(value); }

    // Must be a member, because the pointers name private fields. The parser finds it as
    // Row::Fields(), so no base class is needed.
    static std::span<const RowField<r_mission>> Fields() {
        // The order here sets which problem is reported first, whatever the order in the JSON: a
        // row lacking both reward_id and mission_text is reported for reward_id.
        static const RowField<r_mission> kFields[] = {
            {"contents_id", &r_mission::contents_id},   {"mission_id", &r_mission::mission_id},
            {"reward_type", &r_mission::reward_type},   {"condition_amount", &r_mission::condition_amount},
            {"reward_id", &r_mission::reward_id},       {"reward_amount", &r_mission::reward_amount},
            {"mission_text", &r_mission::mission_text},
        };
        // The span only points at the array, which therefore has to be static. Its length comes
        // from the array type, so a new entry needs no count changed.
        return kFields;
    }

    // Covers each member, even one without an entry in Fields().
    bool operator==(const r_mission&) const = default;
};

// One day of the 30-day check-in; used by position.
class r_attendance {
    // Since rows are found by position, document order carries meaning: if the first row has
    // reward_day 2 and the second 1, position 0 yields day 2. Neither parser sorts this list.
    int contents_id = 0;
    // Holds 0 to 255, unlike the int of the same name in r_event_attendance.
    std::uint8_t reward_day = 0;
    int reward_id = 0;
    int reward_amount = 0;

public:
    int _contents_id() const { return contents_id; }
    void _contents_id(int value) { contents_id = value; }
    // Standard streams print this type as a character, so widen it to int before writing it as a
    // number.
    std::uint8_t _reward_day() const { return reward_day; }
    // An int argument is narrowed to eight bits on the way in: 256 is stored as 0.
    void _reward_day(std::uint8_t value) { reward_day = value; }
    int _reward_id() const { return reward_id; }
    void _reward_id(int value) { reward_id = value; }
    int _reward_amount() const { return reward_amount; }
    void _reward_amount(int value) { reward_amount = value; }

    static std::span<const RowField<r_attendance>> Fields() {
        // The pointer's type picks the reader, so changing a member's type also changes how its
        // JSON value is converted.
        static const RowField<r_attendance> kFields[] = {
            {"contents_id", &r_attendance::contents_id},
            {"reward_day", &r_attendance::reward_day},
            {"reward_id", &r_attendance::reward_id},
            {"reward_amount", &r_attendance::reward_amount},
        };
        return kFields;
    }

    bool operator==(const r_attendance&) const = default;
};

// One event with its texts and period. Key: event_id.
class r_event {
    // Loading does not check that ids are unique: two rows with the same event_id both stay in the
    // list, in document order.
    int event_id = 0;
    int event_type = 0;
    std::string event_main_title;
    std::string event_sub_title;
    std::string event_explanation;
    // Both times start in DateTime's own default state and are read separately, with no comparison
    // of start against finish.
    DateTime event_startTime;
    DateTime event_finishTime;

public:
    int _event_id() const { return event_id; }
    void _event_id(int value) { event_id = value; }
    int _event_type() const { return event_type; }
    void _event_type(int value) { event_type = value; }
    const std::string& _event_main_title() const { return event_main_title; }
    void _event_main_title(std::string value) { event_main_title = std::move(value); }
    const std::string& _event_sub_title() const { return event_sub_title; }
    void _event_sub_title(std::string value) { event_sub_title = std::move(value); }
    const std::string& _event_explanation() const { return event_explanation; }
    void _event_explanation(std::string value) { event_explanation = std::move(value); }
    const DateTime& _event_startTime() const { return event_startTime; }
    void _event_startTime(const DateTime& value) { event_startTime = value; }
    const DateTime& _event_finishTime() const { return event_finishTime; }
    void _event_finishTime(const DateTime& value) { event_finishTime = value; }

    static std::span<const RowField<r_event>> Fields() {
        // The two times are plain member pointers, so they take the general Read path and not the
        // date-only one that a DateOnlyText entry selects.
        static const RowField<r_event> kFields[] = {
            {"event_id", &r_event::event_id},
            {"event_type", &r_event::event_type},
            {"event_main_title", &r_event::event_main_title},
            {"event_sub_title", &r_event::event_sub_title},
            {"event_explanation", &r_event::event_explanation},
            {"event_startTime", &r_event::event_startTime},
            {"event_finishTime", &r_event::event_finishTime},
        };
        return kFields;
    }

    bool operator==(const r_event&) const = default;
};

// One entry of an event board. Key: mission_id.
class r_event_mission {
    int mission_id = 0;
    int event_id = 0;
    std::string mission_name;
    std::string mission_explanation;
    int mission_type = 0;
    int mission_stage_id = 0;
    std::string mission_stage_name;
    int mission_condition = 0;
    // Three fixed id and amount pairs. Each has its own keys, so an entry with fewer rewards must
    // still carry the keys of the unused pairs to load.
    int reward1_id = 0;
    int reward1_amount = 0;
    int reward2_id = 0;
    int reward2_amount = 0;
    int reward3_id = 0;
    int reward3_amount = 0;

public:
    int _mission_id() const { return mission_id; }
    void _mission_id(int value) { mission_id = value; }
    int _event_id() const { return event_id; }
    void _event_id(int value) { event_id = value; }
    const std::string& _mission_name() const { return mission_name; }
    void _mission_name(std::string value) { mission_name = std::move(value); }
    const std::string& _mission_explanation() const { return mission_explanation; }
    void _mission_explanation(std::string value) { mission_explanation = std::move(value); }
    int _mission_type() const { return mission_type; }
    void _mission_type(int value) { mission_type = value; }
    int _mission_stage_id() const { return mission_stage_id; }
    void _mission_stage_id(int value) { mission_stage_id = value; }
    const std::string& _mission_stage_name() const { return mission_stage_name; }
    void _mission_stage_name(std::string value) { mission_stage_name = std::move(value); }
    int _mission_condition() const { return mission_condition; }
    void _mission_condition(int value) { mission_condition = value; }
    int _reward1_id() const { return reward1_id; }
    void _reward1_id(int value) { reward1_id = value; }
    int _reward1_amount() const { return reward1_amount; }
    void _reward1_amount(int value) { reward1_amount = value; }
    int _reward2_id() const { return reward2_id; }
    void _reward2_id(int value) { reward2_id = value; }
    int _reward2_amount() const { return reward2_amount; }
    void _reward2_amount(int value) { reward2_amount = value; }
    int _reward3_id() const { return reward3_id; }
    void _reward3_id(int value) { reward3_id = value; }
    int _reward3_amount() const { return reward3_amount; }
    void _reward3_amount(int value) { reward3_amount = value; }

    static std::span<const RowField<r_event_mission>> Fields() {
        static const RowField<r_event_mission> kFields[] = {
            {"mission_id", &r_event_mission::mission_id},
            {"event_id", &r_event_mission::event_id},
            {"mission_name", &r_event_mission::mission_name},
            {"mission_explanation", &r_event_mission::mission_explanation},
            {"mission_type", &r_event_mission::mission_type},
            {"mission_stage_id", &r_event_mission::mission_stage_id},
            {"mission_stage_name", &r_event_mission::mission_stage_name},
            {"mission_condition", &r_event_mission::mission_condition},
            {"reward1_id", &r_event_mission::reward1_id},
            {"reward1_amount", &r_event_mission::reward1_amount},
            {"reward2_id", &r_event_mission::reward2_id},
            {"reward2_amount", &r_event_mission::reward2_amount},
            {"reward3_id", &r_event_mission::reward3_id},
            {"reward3_amount", &r_event_mission::reward3_amount},
        };
        return kFields;
    }

    bool operator==(const r_event_mission&) const = default;
};

// One day of the attendance event; used by position.
class r_event_attendance {
    // Rows of different events would share this one list, and a position counts across all of
    // them.
    int event_id = 0;
    int reward_day = 0;
    int reward_id = 0;
    int reward_amount = 0;

public:
    int _event_id() const { return event_id; }
    void _event_id(int value) { event_id = value; }
    int _reward_day() const { return reward_day; }
    void _reward_day(int value) { reward_day = value; }
    int _reward_id() const { return reward_id; }
    void _reward_id(int value) { reward_id = value; }
    int _reward_amount() const { return reward_amount; }
    void _reward_amount(int value) { reward_amount = value; }

    static std::span<const RowField<r_event_attendance>> Fields() {
        static const RowField<r_event_attendance> kFields[] = {
            {"event_id", &r_event_attendance::event_id},
            {"reward_day", &r_event_attendance::reward_day},
            {"reward_id", &r_event_attendance::reward_id},
            {"reward_amount", &r_event_attendance::reward_amount},
        };
        return kFields;
    }

    bool operator==(const r_event_attendance&) const = default;
};

}  // namespace volix
