/*
 * Holds player data as plain row objects that can be filled and written out by column name. Every
 * class keeps its members private, exposes a getter and a setter for each under one overloaded
 * name, and lists the same members in a static Fields table of names and member pointers. Generic
 * row code can walk that table without knowing the class, while game code goes through the
 * accessors. Setters store the value with no check, and no member is derived from another, so
 * there is no required order of calls. Defaulted equality compares whole rows.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "core/DateTime.h"
#include "core/RowFields.h"

// Player rows of the save and of server replies. Members are the column names and reply keys;
// each is read and written through its accessor of the same name with a leading underscore.

namespace volix {

// The progress row of one opened stage; table p_stage_info.
class p_stage_info {
    // The number members start at zero, so a new row has defined values before a reader fills it.
    // A stored 0 and a number that was not filled in therefore look the same, here and in the rows
    // below.
    int player_uid = 0;
    int stage_id = 0;
    std::string stage_name;
    // Kept as a float, so a time such as 12.1 is held as the nearest float value. Compare it with
    // another float or within a tolerance; a comparison with the double 12.1 comes out unequal.
    float clear_time = 0;
    int score = 0;
    int get_star = 0;
    // One mark for each of the three stars, held apart from get_star. Setting get_star to 3
    // changes none of them, so the code that hands out a star's reward has to set that star's own
    // mark.
    int star1_rewarded = 0;
    int star2_rewarded = 0;
    int star3_rewarded = 0;
    // The three place ids are stored in the row itself, so rows can be grouped by country or city
    // without another lookup. Nothing ties them to stage_id: setting a new stage_id leaves them as
    // they were.
    int continent_id = 0;
    int country_id = 0;
    int city_id = 0;
    // An int used as a mark, so the class accepts values other than 0 and 1. The mixed-case
    // spelling is also the key in Fields, unlike the lower-case names around it.
    int isClear = 0;

public:
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    int _stage_id() const { return stage_id; }
    void _stage_id(int value) { stage_id = value; }
    // The reference points into this row. It is valid as long as the row is, and a later write
    // through the setter changes what it shows, so take a copy if the text has to outlast the row,
    // for example when a vector holding the rows may grow.
    const std::string& _stage_name() const { return stage_name; }
    // Taking the string by value and moving it in lets a temporary be stored without a copy, while
    // a named string is copied and left unchanged for the caller. The other string setters here
    // work the same way.
    void _stage_name(std::string value) { stage_name = std::move(value); }
    float _clear_time() const { return clear_time; }
    void _clear_time(float value) { clear_time = value; }
    int _score() const { return score; }
    void _score(int value) { score = value; }
    int _get_star() const { return get_star; }
    void _get_star(int value) { get_star = value; }
    int _star1_rewarded() const { return star1_rewarded; }
    void _star1_rewarded(int value) { star1_rewarded = value; }
    int _star2_rewarded() const { return star2_rewarded; }
    void _star2_rewarded(int value) { star2_rewarded = value; }
    int _star3_rewarded() const { return star3_rewarded; }
    void _star3_rewarded(int value) { star3_rewarded = value; }
    int _continent_id() const { return continent_id; }
    void _continent_id(int value) { continent_id = value; }
    int _country_id() const { return country_id; }
    void _country_id(int value) { country_id = value; }
    int _city_id() const { return city_id; }
    void _city_id(int value) { city_id = value; }
    int _isClear() const { return isClear; }
    void _isClear(int value) { isClear = value; }

    // Gives row code the names and the member pointers it needs to reach private members; the
    // access is allowed because the pointers are formed inside the class. Writes through them
    // bypass the setters, which makes no difference here, as the setters do nothing but store.
    // p_info differs: it has to be resealed after such writes.
    static std::span<const RowField<p_stage_info>> Fields() {
        // The array is static because the returned span owns nothing: an ordinary local array
        // would be gone once the function returned. It is built once, and later calls hand out the
        // same entries. A new member left out of it would still work through its accessors but be
        // invisible to code that walks the table.
        static const RowField<p_stage_info> kFields[] = {
            {"player_uid", &p_stage_info::player_uid},
            {"stage_id", &p_stage_info::stage_id},
            {"stage_name", &p_stage_info::stage_name},
            {"clear_time", &p_stage_info::clear_time},
            {"score", &p_stage_info::score},
            {"get_star", &p_stage_info::get_star},
            {"star1_rewarded", &p_stage_info::star1_rewarded},
            {"star2_rewarded", &p_stage_info::star2_rewarded},
            {"star3_rewarded", &p_stage_info::star3_rewarded},
            {"continent_id", &p_stage_info::continent_id},
            {"country_id", &p_stage_info::country_id},
            {"city_id", &p_stage_info::city_id},
            {"isClear", &p_stage_info::isClear},
        };
        return kFields;
    }

    // Compares every member, the owner and the float time included. A row whose clear_time is NaN
    // is unequal even to itself, so a change check based on this would report a difference each
    // time.
    bool operator==(const p_stage_info&) const = default;
};

// One owned character (or its pieces); table p_character_info.
class p_character_info {
    // Distinct from character_id: NewOwnedCharacter copies character_id from the reference row and
    // leaves this one at 0, so two freshly built rows cannot be told apart by their uid.
    int character_uid = 0;
    int player_uid = 0;
    int character_id = 0;
    int piece_id = 0;
    // need_piece comes to NewOwnedCharacter as an argument, while piece_id beside it is copied
    // from the reference row. The class does not compare it with piece_count; whoever spends
    // pieces has to do that.
    int need_piece = 0;
    // Setting the level changes nothing else in the row. need_piece, the options and piece_count
    // keep their values until they are set too, so a caller that wants several to change must
    // write each one.
    int character_level = 0;
    std::string character_name;
    int character_type = 0;
    int character_grade = 0;
    int character_variation = 0;
    // The five options and three sub options are numbered members, not arrays. Code that starts
    // from an option number has to select the accessor itself, and a sixth option would need a
    // member, two accessors and a line in Fields.
    int character_option1 = 0;
    int character_option2 = 0;
    int character_option3 = 0;
    int character_option4 = 0;
    int character_option5 = 0;
    int sub_option1 = 0;
    int sub_option2 = 0;
    int sub_option3 = 0;
    // NewOwnedCharacter does not fill this one, so a row built there carries an empty image even
    // though its other text, character_name, is copied from the reference.
    std::string character_image;
    int max_level_reward = 0;
    int reward_amount = 0;
    int theme_id = 0;
    // Set from the caller's number when NewOwnedCharacter builds the row. It is a plain int with
    // no lower bound: taking 10 from a count of 4 through the setter would store -6, so check the
    // count before subtracting.
    int piece_count = 0;
    // The main and the two sub marks are independent ints. Setting one clears neither of the
    // others, nor the same mark on another character's row, so moving a character between slots
    // takes a write for each mark that changes.
    int is_select = 0;
    int is_select_sub1 = 0;
    int is_select_sub2 = 0;
    // One byte wide, so an int passed to the setter keeps its low eight bits: 256 becomes 0 and
    // the mark is lost. Printing it through a standard stream gives a character, not a number,
    // unless it is cast to int.
    std::uint8_t new_get = 0;

public:
    int _character_uid() const { return character_uid; }
    void _character_uid(int value) { character_uid = value; }
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    int _character_id() const { return character_id; }
    void _character_id(int value) { character_id = value; }
    int _piece_id() const { return piece_id; }
    void _piece_id(int value) { piece_id = value; }
    int _need_piece() const { return need_piece; }
    void _need_piece(int value) { need_piece = value; }
    int _character_level() const { return character_level; }
    void _character_level(int value) { character_level = value; }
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
    int _theme_id() const { return theme_id; }
    void _theme_id(int value) { theme_id = value; }
    int _piece_count() const { return piece_count; }
    void _piece_count(int value) { piece_count = value; }
    int _is_select() const { return is_select; }
    void _is_select(int value) { is_select = value; }
    int _is_select_sub1() const { return is_select_sub1; }
    void _is_select_sub1(int value) { is_select_sub1 = value; }
    int _is_select_sub2() const { return is_select_sub2; }
    void _is_select_sub2(int value) { is_select_sub2 = value; }
    std::uint8_t _new_get() const { return new_get; }
    void _new_get(std::uint8_t value) { new_get = value; }

    // Integers, texts and a one-byte mark stand in one table, so code that walks it has to handle
    // the type behind each entry; new_get is reached as a std::uint8_t, not as an int.
    static std::span<const RowField<p_character_info>> Fields() {
        static const RowField<p_character_info> kFields[] = {
            {"character_uid", &p_character_info::character_uid},
            {"player_uid", &p_character_info::player_uid},
            {"character_id", &p_character_info::character_id},
            {"piece_id", &p_character_info::piece_id},
            {"need_piece", &p_character_info::need_piece},
            {"character_level", &p_character_info::character_level},
            {"character_name", &p_character_info::character_name},
            {"character_type", &p_character_info::character_type},
            {"character_grade", &p_character_info::character_grade},
            {"character_variation", &p_character_info::character_variation},
            {"character_option1", &p_character_info::character_option1},
            {"character_option2", &p_character_info::character_option2},
            {"character_option3", &p_character_info::character_option3},
            {"character_option4", &p_character_info::character_option4},
            {"character_option5", &p_character_info::character_option5},
            {"sub_option1", &p_character_info::sub_option1},
            {"sub_option2", &p_character_info::sub_option2},
            {"sub_option3", &p_character_info::sub_option3},
            {"character_image", &p_character_info::character_image},
            {"max_level_reward", &p_character_info::max_level_reward},
            {"reward_amount", &p_character_info::reward_amount},
            {"theme_id", &p_character_info::theme_id},
            {"piece_count", &p_character_info::piece_count},
            {"is_select", &p_character_info::is_select},
            {"is_select_sub1", &p_character_info::is_select_sub1},
            {"is_select_sub2", &p_character_info::is_select_sub2},
            {"new_get", &p_character_info::new_get},
        };
        return kFields;
    }

    // Two rows of the same character are unequal as soon as a slot mark, the new mark or the piece
    // count differs. To ask whether two rows mean the same character, compare character_id
    // instead.
    bool operator==(const p_character_info&) const = default;
};

// One claimed collection reward; table p_collection_info, only ever inserted.
class p_collection_info {
    int player_uid = 0;
    int collection_id = 0;
    int collection_type = 0;
    int character_id = 0;
    // Rewards come as pairs of id and amount, and nothing keeps a pair together: a caller has to
    // write both, or an id is left with the amount 0. A pair that was not filled has id 0, which
    // ClassifyRewardId would put among the characters, so test for 0 first.
    int reward1_id = 0;
    int reward1_amount = 0;
    int reward2_id = 0;
    int reward2_amount = 0;
    int reward3_id = 0;
    int reward3_amount = 0;
    // The name is rewardedTime, as in p_event_mission, while p_mission_progress uses rewardTime.
    // The names serve as keys, so the two spellings are not interchangeable.
    DateTime rewardedTime;

public:
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    int _collection_id() const { return collection_id; }
    void _collection_id(int value) { collection_id = value; }
    int _collection_type() const { return collection_type; }
    void _collection_type(int value) { collection_type = value; }
    int _character_id() const { return character_id; }
    void _character_id(int value) { character_id = value; }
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
    const DateTime& _rewardedTime() const { return rewardedTime; }
    void _rewardedTime(const DateTime& value) { rewardedTime = value; }

    static std::span<const RowField<p_collection_info>> Fields() {
        static const RowField<p_collection_info> kFields[] = {
            {"player_uid", &p_collection_info::player_uid},
            {"collection_id", &p_collection_info::collection_id},
            {"collection_type", &p_collection_info::collection_type},
            {"character_id", &p_collection_info::character_id},
            {"reward1_id", &p_collection_info::reward1_id},
            {"reward1_amount", &p_collection_info::reward1_amount},
            {"reward2_id", &p_collection_info::reward2_id},
            {"reward2_amount", &p_collection_info::reward2_amount},
            {"reward3_id", &p_collection_info::reward3_id},
            {"reward3_amount", &p_collection_info::reward3_amount},
            {"rewardedTime", &p_collection_info::rewardedTime},
        };
        return kFields;
    }

    // The claim time takes part, so two rows for one collection with different times are unequal.
    // A search for an earlier claim has to go by collection_id.
    bool operator==(const p_collection_info&) const = default;
};

// The new marks of the collection book's five tabs; one row.
class p_collection_newcheck {
    int player_uid = 0;
    // One byte per tab, each set and cleared alone. There is no combined mark, so code that needs
    // to know whether the book holds something new has to look at the five in turn.
    std::uint8_t normal_new = 0;
    std::uint8_t country_new = 0;
    std::uint8_t theme_new = 0;
    std::uint8_t landmark_new = 0;
    std::uint8_t level_new = 0;

public:
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    std::uint8_t _normal_new() const { return normal_new; }
    void _normal_new(std::uint8_t value) { normal_new = value; }
    std::uint8_t _country_new() const { return country_new; }
    void _country_new(std::uint8_t value) { country_new = value; }
    std::uint8_t _theme_new() const { return theme_new; }
    void _theme_new(std::uint8_t value) { theme_new = value; }
    std::uint8_t _landmark_new() const { return landmark_new; }
    void _landmark_new(std::uint8_t value) { landmark_new = value; }
    std::uint8_t _level_new() const { return level_new; }
    void _level_new(std::uint8_t value) { level_new = value; }

    // player_uid is an int and the five marks are bytes. An entry takes its type from the member,
    // so changing a mark's type also changes what code that walks this table has to read and
    // write.
    static std::span<const RowField<p_collection_newcheck>> Fields() {
        static const RowField<p_collection_newcheck> kFields[] = {
            {"player_uid", &p_collection_newcheck::player_uid},
            {"normal_new", &p_collection_newcheck::normal_new},
            {"country_new", &p_collection_newcheck::country_new},
            {"theme_new", &p_collection_newcheck::theme_new},
            {"landmark_new", &p_collection_newcheck::landmark_new},
            {"level_new", &p_collection_newcheck::level_new},
        };
        return kFields;
    }

    bool operator==(const p_collection_newcheck&) const = default;
};

// One option-item production; from server replies only.
class p_buff_item {
    int player_uid = 0;
    int buff_id = 0;
    // Not the same value as p_info's buff_level, which is left out of that record's table; here it
    // is a listed field, filled like the others.
    int buff_level = 0;
    // Start and finish are stored as two separate moments. The class neither checks their order
    // nor computes one from the other, so extending a production means writing a new finish_time.
    DateTime start_time;
    DateTime finish_time;
    int item_id = 0;
    int item_amount = 0;
    // Nothing in the class sets this mark when finish_time passes, so a row can be past its finish
    // and still hold 0 here. Code that hands out the item has to test the time and the mark
    // separately.
    int isReward = 0;

public:
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    int _buff_id() const { return buff_id; }
    void _buff_id(int value) { buff_id = value; }
    int _buff_level() const { return buff_level; }
    void _buff_level(int value) { buff_level = value; }
    const DateTime& _start_time() const { return start_time; }
    void _start_time(const DateTime& value) { start_time = value; }
    const DateTime& _finish_time() const { return finish_time; }
    void _finish_time(const DateTime& value) { finish_time = value; }
    int _item_id() const { return item_id; }
    void _item_id(int value) { item_id = value; }
    int _item_amount() const { return item_amount; }
    void _item_amount(int value) { item_amount = value; }
    int _isReward() const { return isReward; }
    void _isReward(int value) { isReward = value; }

    // The entries stand two to a line but still run left to right in the order in which the
    // members are declared.
    static std::span<const RowField<p_buff_item>> Fields() {
        static const RowField<p_buff_item> kFields[] = {
            {"player_uid", &p_buff_item::player_uid},   {"buff_id", &p_buff_item::buff_id},
            {"buff_level", &p_buff_item::buff_level},   {"start_time", &p_buff_item::start_time},
            {"finish_time", &p_buff_item::finish_time}, {"item_id", &p_buff_item::item_id},
            {"item_amount", &p_buff_item::item_amount}, {"isReward", &p_buff_item::isReward},
        };
        return kFields;
    }

    bool operator==(const p_buff_item&) const = default;
};

// The player's standing in this week's world-rank mode; from server replies only.
class p_worldrank_info {
    int player_uid = 0;
    // Kept as given: the class does not lower it when a game is played, nor stop it from going
    // below zero.
    int playable_count = 0;
    int max_score = 0;
    // Writing a new max_score does not touch this time. If the two are to describe the same game,
    // a caller that replaces one has to replace the other as well.
    float clear_time = 0;
    std::uint8_t ranking_update = 0;

public:
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    int _playable_count() const { return playable_count; }
    void _playable_count(int value) { playable_count = value; }
    int _max_score() const { return max_score; }
    void _max_score(int value) { max_score = value; }
    float _clear_time() const { return clear_time; }
    void _clear_time(float value) { clear_time = value; }
    std::uint8_t _ranking_update() const { return ranking_update; }
    void _ranking_update(std::uint8_t value) { ranking_update = value; }

    static std::span<const RowField<p_worldrank_info>> Fields() {
        static const RowField<p_worldrank_info> kFields[] = {
            {"player_uid", &p_worldrank_info::player_uid},
            {"playable_count", &p_worldrank_info::playable_count},
            {"max_score", &p_worldrank_info::max_score},
            {"clear_time", &p_worldrank_info::clear_time},
            {"ranking_update", &p_worldrank_info::ranking_update},
        };
        return kFields;
    }

    // The float time is compared exactly, so two standings with the same score and count are
    // unequal when their times differ by the smallest step a float can show.
    bool operator==(const p_worldrank_info&) const = default;
};

// The rewards of the last finished stage; memory only.
class p_stage_reward {
    // This is the one row class here without a player_uid, so a value does not tell whose rewards
    // it holds. There is no clear method either: assign a new p_stage_reward{} before filling it
    // again, or pairs that the next stage does not write keep the numbers of the stage before.
    int reward1_id = 0;
    int reward1_amount = 0;
    int reward2_id = 0;
    int reward2_amount = 0;
    int reward3_id = 0;
    int reward3_amount = 0;
    // The bonuses are held apart from the three reward pairs and added to nothing here: a
    // reward1_amount of 100 with a gold_bonus of 20 still reads back as 100.
    int gold_bonus = 0;
    int piece_bonus = 0;

public:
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
    int _gold_bonus() const { return gold_bonus; }
    void _gold_bonus(int value) { gold_bonus = value; }
    int _piece_bonus() const { return piece_bonus; }
    void _piece_bonus(int value) { piece_bonus = value; }

    static std::span<const RowField<p_stage_reward>> Fields() {
        static const RowField<p_stage_reward> kFields[] = {
            {"reward1_id", &p_stage_reward::reward1_id}, {"reward1_amount", &p_stage_reward::reward1_amount},
            {"reward2_id", &p_stage_reward::reward2_id}, {"reward2_amount", &p_stage_reward::reward2_amount},
            {"reward3_id", &p_stage_reward::reward3_id}, {"reward3_amount", &p_stage_reward::reward3_amount},
            {"gold_bonus", &p_stage_reward::gold_bonus}, {"piece_bonus", &p_stage_reward::piece_bonus},
        };
        return kFields;
    }

    bool operator==(const p_stage_reward&) const = default;
};

// One mail: a reward waiting to be claimed. The table's extra column contents_id has no member.
class p_mailbox_info {
    // Use this to tell mails apart. Two mails can carry the same item, amount and player, so a
    // search by item_id may find the wrong one.
    int mail_uid = 0;
    int player_uid = 0;
    int send_player_uid = 0;
    int item_id = 0;
    // The name is stored beside item_id and not looked up from it. Changing the id leaves the old
    // name in place, so the two have to be written together.
    std::string item_name;
    int amount = 0;
    // The three dates are independent values. Passing expiration_date changes nothing in the row,
    // whose accessors still return the item and amount, so the code that claims a mail has to
    // compare the date with the current time itself.
    DateTime send_date;
    DateTime item_get_date;
    DateTime expiration_date;
    // Setting this mark does not stamp item_get_date, and writing that date does not set the mark.
    // A claim that should record both needs two calls.
    int is_receive = 0;
    // Read back exactly as stored, including single quotes around it. Message::MailTitle is the
    // place that deals with those, so pass the title through it for display rather than changing
    // the row.
    std::string item_title;
    std::uint8_t new_get = 0;

public:
    int _mail_uid() const { return mail_uid; }
    void _mail_uid(int value) { mail_uid = value; }
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    int _send_player_uid() const { return send_player_uid; }
    void _send_player_uid(int value) { send_player_uid = value; }
    int _item_id() const { return item_id; }
    void _item_id(int value) { item_id = value; }
    const std::string& _item_name() const { return item_name; }
    void _item_name(std::string value) { item_name = std::move(value); }
    int _amount() const { return amount; }
    void _amount(int value) { amount = value; }
    const DateTime& _send_date() const { return send_date; }
    void _send_date(const DateTime& value) { send_date = value; }
    const DateTime& _item_get_date() const { return item_get_date; }
    void _item_get_date(const DateTime& value) { item_get_date = value; }
    const DateTime& _expiration_date() const { return expiration_date; }
    void _expiration_date(const DateTime& value) { expiration_date = value; }
    int _is_receive() const { return is_receive; }
    void _is_receive(int value) { is_receive = value; }
    const std::string& _item_title() const { return item_title; }
    void _item_title(std::string value) { item_title = std::move(value); }
    std::uint8_t _new_get() const { return new_get; }
    void _new_get(std::uint8_t value) { new_get = value; }

    // As contents_id has no entry, a walk over this table neither reads nor writes that column.
    static std::span<const RowField<p_mailbox_info>> Fields() {
        static const RowField<p_mailbox_info> kFields[] = {
            {"mail_uid", &p_mailbox_info::mail_uid},
            {"player_uid", &p_mailbox_info::player_uid},
            {"send_player_uid", &p_mailbox_info::send_player_uid},
            {"item_id", &p_mailbox_info::item_id},
            {"item_name", &p_mailbox_info::item_name},
            {"amount", &p_mailbox_info::amount},
            {"send_date", &p_mailbox_info::send_date},
            {"item_get_date", &p_mailbox_info::item_get_date},
            {"expiration_date", &p_mailbox_info::expiration_date},
            {"is_receive", &p_mailbox_info::is_receive},
            {"item_title", &p_mailbox_info::item_title},
            {"new_get", &p_mailbox_info::new_get},
        };
        return kFields;
    }

    bool operator==(const p_mailbox_info&) const = default;
};

// One daily mission's progress. The table's extra column idx has no member.
class p_mission_progress {
    int player_uid = 0;
    int mission_id = 0;
    // The progress is stored next to its goal, condition_amount, but the setter does not stop
    // there: 7 with a goal of 5 is a possible row. Test for completion with >=, since == would
    // miss an overshoot.
    int current_amount = 0;
    int condition_amount = 0;
    // Reaching the goal does not change this mark. A mission can be complete and still unclaimed,
    // so whether a reward is due depends on both the amounts and this value.
    int isRewarded = 0;
    DateTime rewardTime;
    std::uint8_t new_get = 0;

public:
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    int _mission_id() const { return mission_id; }
    void _mission_id(int value) { mission_id = value; }
    int _current_amount() const { return current_amount; }
    void _current_amount(int value) { current_amount = value; }
    int _condition_amount() const { return condition_amount; }
    void _condition_amount(int value) { condition_amount = value; }
    int _isRewarded() const { return isRewarded; }
    void _isRewarded(int value) { isRewarded = value; }
    const DateTime& _rewardTime() const { return rewardTime; }
    void _rewardTime(const DateTime& value) { rewardTime = value; }
    std::uint8_t _new_get() const { return new_get; }
    void _new_get(std::uint8_t value) { new_get = value; }

    // The names are close to those of p_event_mission but not equal: this table has rewardTime
    // where that one has rewardedTime, so one list of keys does not fit both.
    static std::span<const RowField<p_mission_progress>> Fields() {
        static const RowField<p_mission_progress> kFields[] = {
            {"player_uid", &p_mission_progress::player_uid},
            {"mission_id", &p_mission_progress::mission_id},
            {"current_amount", &p_mission_progress::current_amount},
            {"condition_amount", &p_mission_progress::condition_amount},
            {"isRewarded", &p_mission_progress::isRewarded},
            {"rewardTime", &p_mission_progress::rewardTime},
            {"new_get", &p_mission_progress::new_get},
        };
        return kFields;
    }

    bool operator==(const p_mission_progress&) const = default;
};

// One event mission's progress.
class p_event_mission {
    int player_uid = 0;
    int mission_id = 0;
    int current_amount = 0;
    int condition_amount = 0;
    int isRewarded = 0;
    // The mark isRewarded and this time are written by separate setters; a claim has to call both
    // for them to agree.
    DateTime rewardedTime;
    // An int here but a single byte in p_mission_progress. Copying a value from this row to that
    // one narrows it, so 256 would arrive as 0.
    int new_get = 0;

public:
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    int _mission_id() const { return mission_id; }
    void _mission_id(int value) { mission_id = value; }
    int _current_amount() const { return current_amount; }
    void _current_amount(int value) { current_amount = value; }
    int _condition_amount() const { return condition_amount; }
    void _condition_amount(int value) { condition_amount = value; }
    int _isRewarded() const { return isRewarded; }
    void _isRewarded(int value) { isRewarded = value; }
    const DateTime& _rewardedTime() const { return rewardedTime; }
    void _rewardedTime(const DateTime& value) { rewardedTime = value; }
    int _new_get() const { return new_get; }
    void _new_get(int value) { new_get = value; }

    // The class is laid out much like p_mission_progress yet unrelated to it as a type. Passing
    // one row where the other is expected does not compile, so shared code has to be a template or
    // work from Fields.
    static std::span<const RowField<p_event_mission>> Fields() {
        static const RowField<p_event_mission> kFields[] = {
            {"player_uid", &p_event_mission::player_uid},
            {"mission_id", &p_event_mission::mission_id},
            {"current_amount", &p_event_mission::current_amount},
            {"condition_amount", &p_event_mission::condition_amount},
            {"isRewarded", &p_event_mission::isRewarded},
            {"rewardedTime", &p_event_mission::rewardedTime},
            {"new_get", &p_event_mission::new_get},
        };
        return kFields;
    }

    bool operator==(const p_event_mission&) const = default;
};

// The player's progress in the attendance event.
class p_event_attendance {
    int player_uid = 0;
    // An int here, while p_today_check keeps its mark of the same name in one byte. Code that
    // handles both rows should not assume one width.
    int isdaycheck = 0;
    // Setting isdaycheck does not raise this count, and nothing resets it. The two have to be
    // written together when a day is recorded from client code.
    int accumulate_days = 0;

public:
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    int _isdaycheck() const { return isdaycheck; }
    void _isdaycheck(int value) { isdaycheck = value; }
    int _accumulate_days() const { return accumulate_days; }
    void _accumulate_days(int value) { accumulate_days = value; }

    static std::span<const RowField<p_event_attendance>> Fields() {
        static const RowField<p_event_attendance> kFields[] = {
            {"player_uid", &p_event_attendance::player_uid},
            {"isdaycheck", &p_event_attendance::isdaycheck},
            {"accumulate_days", &p_event_attendance::accumulate_days},
        };
        return kFields;
    }

    bool operator==(const p_event_attendance&) const = default;
};

// The player's daily check-in; one row.
class p_today_check {
    int player_uid = 0;
    // One byte, so a value read from a wider number is cut to its low eight bits. It says nothing
    // of the date it was set on, as the row has no time member; whoever holds the row has to know
    // when to clear it.
    std::uint8_t isdaycheck = 0;
    int accumulate_days = 0;

public:
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    std::uint8_t _isdaycheck() const { return isdaycheck; }
    void _isdaycheck(std::uint8_t value) { isdaycheck = value; }
    int _accumulate_days() const { return accumulate_days; }
    void _accumulate_days(int value) { accumulate_days = value; }

    // The same three keys as in p_event_attendance, with a byte behind isdaycheck instead of an
    // int. The keys alone cannot tell the two rows apart, so the caller has to know which one it
    // is filling.
    static std::span<const RowField<p_today_check>> Fields() {
        static const RowField<p_today_check> kFields[] = {
            {"player_uid", &p_today_check::player_uid},
            {"isdaycheck", &p_today_check::isdaycheck},
            {"accumulate_days", &p_today_check::accumulate_days},
        };
        return kFields;
    }

    bool operator==(const p_today_check&) const = default;
};

// The new marks of the main menu; one row.
class p_newcheck {
    int player_uid = 0;
    // These marks are stored values, not computed from the rows they announce. Setting new_get
    // back to 0 on the last new mail leaves mail_new as it was, so code that clears one has to
    // decide on the other as well.
    std::uint8_t character_new = 0;
    std::uint8_t mail_new = 0;
    std::uint8_t mission_new = 0;
    std::uint8_t event_mission_new = 0;
    std::uint8_t planner_new = 0;

public:
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    std::uint8_t _character_new() const { return character_new; }
    void _character_new(std::uint8_t value) { character_new = value; }
    std::uint8_t _mail_new() const { return mail_new; }
    void _mail_new(std::uint8_t value) { mail_new = value; }
    std::uint8_t _mission_new() const { return mission_new; }
    void _mission_new(std::uint8_t value) { mission_new = value; }
    std::uint8_t _event_mission_new() const { return event_mission_new; }
    void _event_mission_new(std::uint8_t value) { event_mission_new = value; }
    std::uint8_t _planner_new() const { return planner_new; }
    void _planner_new(std::uint8_t value) { planner_new = value; }

    // A sixth mark would need a member, both accessors and an entry here; leaving out the entry
    // compiles, but the mark would then not travel with the row.
    static std::span<const RowField<p_newcheck>> Fields() {
        static const RowField<p_newcheck> kFields[] = {
            {"player_uid", &p_newcheck::player_uid},
            {"character_new", &p_newcheck::character_new},
            {"mail_new", &p_newcheck::mail_new},
            {"mission_new", &p_newcheck::mission_new},
            {"event_mission_new", &p_newcheck::event_mission_new},
            {"planner_new", &p_newcheck::planner_new},
        };
        return kFields;
    }

    bool operator==(const p_newcheck&) const = default;
};

// How often the player has bought one shop item, and its limit. The package, brand-point, star
// and item shops share this shape but stay distinct row classes.
template <class Shop>
class ShopPurchaseRow {
    // The Shop parameter is not used in the body. It is a tag that makes each alias below a type
    // of its own, and the tag structs need no definition because no object of them is created.
    int player_uid = 0;
    int currency_id = 0;
    // Buying does not pass through this class, so the count does not rise by itself, and the
    // setter accepts a number above max_buyCount.
    int buy_count = 0;
    // Starts at 0 like buy_count, so the test buy_count < max_buyCount is false on a row that was
    // not filled. The capital C is part of the key as well.
    int max_buyCount = 0;

public:
    int _player_uid() const { return player_uid; }
    void _player_uid(int value) { player_uid = value; }
    int _currency_id() const { return currency_id; }
    void _currency_id(int value) { currency_id = value; }
    int _buy_count() const { return buy_count; }
    void _buy_count(int value) { buy_count = value; }
    int _max_buyCount() const { return max_buyCount; }
    void _max_buyCount(int value) { max_buyCount = value; }

    // Inside the template the bare name ShopPurchaseRow means the current shop's class, so each
    // shop gets its own static table with pointers to its own members.
    static std::span<const RowField<ShopPurchaseRow>> Fields() {
        static const RowField<ShopPurchaseRow> kFields[] = {
            {"player_uid", &ShopPurchaseRow::player_uid},
            {"currency_id", &ShopPurchaseRow::currency_id},
            {"buy_count", &ShopPurchaseRow::buy_count},
            {"max_buyCount", &ShopPurchaseRow::max_buyCount},
        };
        return kFields;
    }

    // Takes a row of the same shop on the other side. Comparing a p_package_shop with a
    // p_vpoint_shop does not compile, even when their four numbers match.
    bool operator==(const ShopPurchaseRow&) const = default;
};

// Purchases of one package; table p_package_shop.
using p_package_shop = ShopPurchaseRow<struct PackageShopPurchases>;
// Purchases of one brand-point store product; table p_vpoint_shop.
using p_vpoint_shop = ShopPurchaseRow<struct VpointShopPurchases>;
// Purchases of one star-store product; replies only.
using p_starshop = ShopPurchaseRow<struct StarShopPurchases>;
// Purchases of one item-store product; replies only.
using p_item_shop = ShopPurchaseRow<struct ItemShopPurchases>;

}  // namespace volix
