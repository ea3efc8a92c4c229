/*
 * Checks a JSON reference document, and the files that template slots name, and returns each
 * problem as a line of text, so an empty list means nothing was found. ValidateDocument first
 * gathers the ids that rows may point at, then walks the tables listed by ReferenceTables, testing
 * presence, type, references and repeated keys. Rows whose fields all fit go on to checks for
 * their own table, such as whether a stage's board can be solved. The Check functions then test
 * rules that span rows or tables, reading the document directly and appending to the same error
 * list.
 */
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "ContentSource.h"
#include "RefSchema.h"
#include "StageMap.h"
#include "core/EventMissionCount.h"

namespace volix::content {

namespace {

using nlohmann::json;

// The continent_id that marks a stage as weekly. CheckWorldRankTables needs at least one such
// stage, and leaves the countries of these stages out of the set that needs name rows.
constexpr long long kWorldRankContinent = 20009;

bool IsDateText(const std::string& s) {
    // yyyy-MM-dd HH:mm:ss
    if (s.size() != 19) return false;
    // Each position is checked before any number is read, so the std::stoi calls below get two
    // plain digits and cannot throw.
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (sep) {
            // Index 10 parts the date from the time; the separators before it (4 and 7) are dashes
            // and those after it (13 and 16) are colons.
            char want = i == 10 ? ' ' : (i < 10 ? '-' : ':');
            if (c != want) return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    int month = std::stoi(s.substr(5, 2)), day = std::stoi(s.substr(8, 2));
    int hour = std::stoi(s.substr(11, 2)), minute = std::stoi(s.substr(14, 2)),
        second = std::stoi(s.substr(17, 2));
    // Hour, minute and second have no lower bound here because the digit check has already ruled
    // out a minus sign.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 59;
}

bool TypeFits(const json& v, FieldType type) {
    switch (type) {
        case FieldType::kInt:
            if (v.is_number_integer()) {
                // nlohmann::json keeps unsigned integers in a separate form. They are compared as
                // uint64 first, since a value above the int64 range would wrap to a negative
                // number if read as int64. So 2147483647 fits and 2147483648 does not.
                if (v.is_number_unsigned())
                    return v.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
                auto i = v.get<std::int64_t>();
                return i >= std::numeric_limits<std::int32_t>::min() &&
                       i <= std::numeric_limits<std::int32_t>::max();
            }
            return false;
        case FieldType::kFloat:
            // A whole number such as 5 is accepted for a float field too, because is_number covers
            // integers and floats alike.
            return v.is_number() && std::isfinite(v.get<double>());
        case FieldType::kByte:
            // Here the wrap to int64 does no harm: an unsigned value too large for int64 turns
            // negative and fails the test against 0.
            return v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 255;
        case FieldType::kText:
            return v.is_string();
        case FieldType::kDate:
            return v.is_string() && IsDateText(v.get<std::string>());
    }
    return false;
}

// The board shows the letter goal from letter 600 up, so a board's letters must run from 600 with no gap.
std::string LetterRunProblem(const BoardCodes& codes) {
    // The set sorts the letters and drops repeats, so a board may hold the same letter several
    // times and in any order.
    std::set<int> letters;
    for (int c : codes)
        if (c >= 600 && c <= 604) letters.insert(c);
    // Walks the sorted letters beside a counter. With 600, 601 and 603 the counter stands at 602
    // when 603 comes up, so 602 is reported. A board that starts at 601 is told that 600 is
    // missing, and a board with no letters passes.
    int expected = 600;
    for (int c : letters) {
        if (c != expected) return "letter " + std::to_string(expected) + " is missing from the letter run";
        ++expected;
    }
    return {};
}

std::string RowName(const TableSpec& table, size_t index, const json& row) {
    std::string name = table.name + " row " + std::to_string(index);
    // A table without key fields is named by its first field, so its spec must have at least one
    // field. For a key of several fields, only the first one appears in the message.
    const std::string& key = table.keyFields.empty() ? table.fields[0].key : table.keyFields.front();
    // This runs before the row has been checked, so a row that is no object, or has no usable key,
    // is named by its index alone.
    if (row.is_object()) {
        auto it = row.find(key);
        if (it != row.end() && (it->is_number_integer() || it->is_string()))
            name += " (" + key + " " + it->dump() + ")";
    }
    return name;
}

// Gives the place where Ids looked for the target, for use in messages. Pieces share a table with
// characters and are told apart by the added word. The caller skips kNone, so the empty text does
// not reach a message.
const char* TargetName(RefTarget t) {
    switch (t) {
        case RefTarget::kCurrency:
            return "r_currency";
        case RefTarget::kCharacter:
            return "r_character_norm";
        case RefTarget::kPiece:
            return "r_character_norm piece";
        case RefTarget::kSkill:
            return "r_character_skill";
        case RefTarget::kStage:
            return "r_stage_info";
        case RefTarget::kEvent:
            return "r_event";
        case RefTarget::kNone:
            break;
    }
    return "";
}

// Collects the integer values of one key over a table's rows. A missing table yields an empty set,
// so each nonzero reference to it is then reported as not found. The contains test must come
// before row[key], because reading an absent key from a const json object is undefined.
std::set<long long> Ids(const json& document, const char* table, const char* key) {
    std::set<long long> ids;
    auto t = document.find(table);
    if (t == document.end() || !t->is_array()) return ids;
    for (const json& row : *t)
        if (row.is_object() && row.contains(key) && row[key].is_number_integer())
            ids.insert(row[key].get<long long>());
    return ids;
}

// The draw tables: each pool row weighs its grade's percentage over the grade's rows, so the
// odds panel (which splits the percentages evenly) shows what the roll does; no currency or item
// rows; a coupon's id names its lowest and highest grade with a share in its sixth and seventh
// digits, its shares add up to 100 and every grade with a share has rows to pick from.
void CheckDrawTables(const json& document, std::vector<std::string>& errors) {
    const auto table = [&](const char* name) -> const json* {
        auto t = document.find(name);
        return t != document.end() && t->is_array() ? &*t : nullptr;
    };
    const json* gachas = table("r_gacha");
    const json* details = table("r_gacha_detail");
    const json* coupons = table("r_gacha_coupon");
    // Quietly gives up if one of the three tables is absent, since ValidateDocument has already
    // reported that under the table's own name.
    if (gachas == nullptr || details == nullptr || coupons == nullptr) return;
    // Ordered by grade: index 0 is grade 1 and index 4 is grade 5. A detail row's product type is
    // the grade plus 2, so type 3 reads index 0 and type 7 reads index 4.
    static const char* kShares[] = {"n_probability", "r_probability", "sr_probability", "ssr_probability",
                                    "ur_probability"};
    const auto number = [](const json& row, const char* key) {
        auto v = row.find(key);
        return v != row.end() && v->is_number() ? v->get<double>() : 0.0;
    };
    // The first pass over the detail rows must finish before the second one starts, because each
    // expected probability is divided by the full count of rows in its draw type and grade.
    std::map<std::pair<int, int>, int> rowsOf;  // (draw type, product type) -> rows
    std::set<int> stocked;
    for (const json& d : *details) {
        const int type = static_cast<int>(number(d, "gacha_type"));
        const int product = static_cast<int>(number(d, "gacha_product_type"));
        if (product < 3 || product > 7)
            errors.push_back("r_gacha_detail " + d.value("product_id", json()).dump() +
                             ": key \"gacha_product_type\" must be a character grade (3 to 7)");
        ++rowsOf[{type, product}];
        // Kept without the draw type, so a coupon's grade counts as stocked when any draw type has
        // a row of that grade.
        stocked.insert(product);
    }
    for (const json& g : *gachas) {
        const int type = static_cast<int>(number(g, "gacha_type"));
        for (const json& d : *details) {
            const int product = static_cast<int>(number(d, "gacha_product_type"));
            // Skips rows of other draws, and product types outside 3 to 7, which were reported
            // above and would index kShares out of bounds.
            if (static_cast<int>(number(d, "gacha_type")) != type || product < 3 || product > 7) continue;
            // The count is at least 1, because this very row was counted in the first pass. A
            // grade with 60 percent and 4 rows expects 15 for each row.
            const double expected = number(g, kShares[product - 3]) / rowsOf[{type, product}];
            // The tolerance lets rounded decimals through: 100 percent over 3 rows expects
            // 33.333333, so 33.333 passes and 33.3 is reported.
            if (std::abs(number(d, "gacha_probability") - expected) > 0.001)
                errors.push_back("r_gacha_detail " + d.value("product_id", json()).dump() +
                                 ": key \"gacha_probability\" must be its grade's percentage of draw " +
                                 g.value("gacha_id", json()).dump() + " over the grade's rows (" +
                                 std::to_string(expected) + ")");
        }
    }
    for (const json& c : *coupons) {
        const std::string id = c.value("ticket_id", json()).dump();
        int total = 0, lowest = 0, highest = 0;
        for (int grade = 1; grade <= 5; ++grade) {
            // Shares are cut to whole numbers before they are summed, so a share of 0.5 counts as
            // 0 and its grade as having none.
            const int share = static_cast<int>(number(c, kShares[grade - 1]));
            total += share;
            if (share <= 0) continue;
            // Grades are visited in rising order, so the first with a share stays the lowest and
            // the latest with a share becomes the highest.
            if (lowest == 0) lowest = grade;
            highest = grade;
            if (!stocked.count(grade + 2))
                errors.push_back("r_gacha_coupon " + id + ": grade " + std::to_string(grade) +
                                 " has no draw rows");
        }
        if (total != 100) errors.push_back("r_gacha_coupon " + id + ": the shares must add up to 100");
        // The id is compared as text, so positions 5 and 6 are the sixth and seventh digits.
        // Shares of 0, 60, 30, 10 and 0 give lowest 2 and highest 4, so the id must end in 24. The
        // length test comes first and keeps the indexing in bounds.
        if (id.size() != 7 || id[5] - '0' != lowest || id[6] - '0' != highest)
            errors.push_back("r_gacha_coupon " + id +
                             ": digits six and seven must be the lowest and highest grade with a share");
    }
}
}  // namespace

// The packages: items fill their slots from the first without a gap (the store lays their
// pictures out by position), and only the carrier-capacity package is sold for gems, since a
// gem-priced package grants the capacity and two carriers whatever it lists.
void CheckPackages(const json& document, std::vector<std::string>& errors) {
    constexpr long long kGem = 4110102;
    constexpr long long kCarrierPackage = 4320401;
    auto t = document.find("r_package_item");
    if (t == document.end() || !t->is_array()) return;
    for (std::size_t i = 0; i < t->size(); ++i) {
        const json& row = (*t)[i];
        if (!row.is_object()) continue;
        const std::string where = "r_package_item row " + std::to_string(i);
        // A missing or non-integer value reads as 0, which the slot loop below treats as an empty
        // slot.
        const auto number = [&row](const std::string& key) {
            auto v = row.find(key);
            return v != row.end() && v->is_number_integer() ? v->get<long long>() : 0;
        };
        bool gap = false;
        for (int k = 1; k <= 5; ++k) {
            // The slot is tested against the gap before it can open one itself. With item1 set,
            // item2 at 0 and item3 set, only item3 is reported. Once open, the gap stays open, so
            // each later filled slot gets its own message.
            const bool empty = number("item" + std::to_string(k) + "_id") == 0;
            if (!empty && gap)
                errors.push_back(where + ": key \"item" + std::to_string(k) + "_id\" follows an empty slot");
            gap = gap || empty;
        }
        if (number("buy_currency") == kGem && number("package_id") != kCarrierPackage)
            errors.push_back(where + ": key \"buy_currency\" sells for gems a package other than " +
                             std::to_string(kCarrierPackage));
    }
}

// The weekly ranking's tables: a weekly stage, a price for each paid play 1 to 5, at least two
// reward bands (the reward window draws the first apart from the rest), and a name row
// (r_landmark_info of text_type 0) for every country the boards and the country tab show.
void CheckWorldRankTables(const json& document, std::vector<std::string>& errors) {
    // Returns a reference, so an absent table needs an object that outlives the call, hence the
    // static empty array. The checks below then run as on an empty table and report what they
    // lack.
    const auto rows = [&](const char* name) -> const json& {
        static const json kEmpty = json::array();
        auto t = document.find(name);
        return t != document.end() && t->is_array() ? *t : kEmpty;
    };
    std::set<long long> countries;
    bool weekly = false;
    for (const json& s : rows("r_stage_info")) {
        if (!s.is_object() || !s.contains("continent_id") || !s.contains("country_id")) continue;
        // A weekly stage only sets the flag. Its country is not collected, so it needs no name row
        // unless an ordinary stage uses the same country.
        if (s["continent_id"] == kWorldRankContinent)
            weekly = true;
        else if (s["country_id"].is_number_integer())
            countries.insert(s["country_id"].get<long long>());
    }
    if (!weekly)
        errors.push_back("r_stage_info: no weekly stage (continent " + std::to_string(kWorldRankContinent) +
                         ")");

    std::map<long long, int> prices;
    for (const json& p : rows("r_world_rank_price")) {
        if (!p.is_object() || !p.contains("play_count") || !p["play_count"].is_number_integer()) continue;
        const long long play = p["play_count"].get<long long>();
        if (play < 1 || play > 5)
            errors.push_back("r_world_rank_price: play_count " + std::to_string(play) + " is not 1 to 5");
        // Counts rows by play, those out of range included, but the loop below looks at 1 to 5
        // alone.
        ++prices[play];
        if (!p.contains("currency_amount") || !p["currency_amount"].is_number() ||
            p["currency_amount"].get<double>() <= 0)
            errors.push_back("r_world_rank_price " + std::to_string(play) + ": the price must be above 0");
    }
    for (int play = 1; play <= 5; ++play)
        if (prices[play] != 1)
            errors.push_back("r_world_rank_price: paid play " + std::to_string(play) +
                             " needs exactly one price row");

    if (rows("r_ranking_reward").size() < 2) errors.push_back("r_ranking_reward: two reward bands at least");

    std::map<long long, int> names;
    for (const json& l : rows("r_landmark_info")) {
        // A row without text_type reads as -1 and is skipped, so only rows that state 0 outright
        // count as name rows.
        if (!l.is_object() || l.value("text_type", -1) != 0 || !l.contains("country_id") ||
            !l["country_id"].is_number_integer())
            continue;
        ++names[l["country_id"].get<long long>()];
        if (!l.contains("region_name") || !l["region_name"].is_string() ||
            l["region_name"].get<std::string>().empty())
            errors.push_back("r_landmark_info: the name row of country " +
                             std::to_string(l["country_id"].get<long long>()) + " has no region_name");
    }
    // As with the prices, a country with no name row reads as 0 and one with two reads as 2, and
    // both are reported.
    for (long long country : countries)
        if (names[country] != 1)
            errors.push_back("r_landmark_info: country " + std::to_string(country) +
                             " needs exactly one name row (text_type 0)");
}

// The level-up costs: a row per grade and level up to the exchange at the cap (level 16), each
// charged in gold, and at each level a higher grade costs at least as much as a lower one; a
// character's cap reward is gold or brand points, and a gold exchange pays more than it takes.
void CheckCharacterCosts(const json& document, std::vector<std::string>& errors) {
    constexpr int kExchangeLevel = 16;
    constexpr long long kGold = 4110103, kBrandPoints = 4110129;
    const auto table = [&](const char* name) -> const json* {
        auto t = document.find(name);
        return t != document.end() && t->is_array() ? &*t : nullptr;
    };
    const json* costs = table("r_need_piece");
    const json* characters = table("r_character_norm");
    if (costs == nullptr || characters == nullptr) return;
    // Points into the document, which must stay unchanged while the map is in use. If two rows
    // share a grade and level the later one wins here; ValidateDocument reports the repeat itself.
    std::map<std::pair<long long, long long>, const json*> cost;
    for (const json& c : *costs)
        if (c.is_object()) cost[{c.value("character_grade", 0LL), c.value("character_level", 0LL)}] = &c;
    // The grades come from the characters, not from the cost table, so a grade that no character
    // has needs no cost rows.
    std::set<long long> grades;
    for (const json& c : *characters)
        if (c.is_object()) grades.insert(c.value("character_grade", 0LL));
    for (long long grade : grades)
        for (int level = 1; level <= kExchangeLevel; ++level) {
            const std::string where =
                "r_need_piece grade " + std::to_string(grade) + " level " + std::to_string(level);
            auto it = cost.find({grade, level});
            if (it == cost.end()) {
                errors.push_back(where + ": the row is missing (levels 1 to 16 each need a price)");
                continue;
            }
            if (it->second->value("currency_id", 0LL) != kGold)
                errors.push_back(where + ": key \"currency_id\" must be gold, which the step takes");
            // Each grade is compared with the one just below it, at the same level. The lowest
            // grade has no such row and skips the comparison, as does any grade whose lower
            // neighbour lacks this level.
            auto lower = cost.find({grade - 1, level});
            if (lower == cost.end()) continue;
            for (const char* key : {"need_piece", "currency_amount"})
                if (it->second->value(key, 0LL) < lower->second->value(key, 0LL))
                    errors.push_back(where + ": key \"" + key + "\" is below grade " +
                                     std::to_string(grade - 1) + "'s");
        }
    for (const json& c : *characters) {
        if (!c.is_object()) continue;
        const std::string where = "r_character_norm " + c.value("character_id", json()).dump();
        const long long reward = c.value("max_level_reward", 0LL);
        if (reward != kGold && reward != kBrandPoints) {
            errors.push_back(where + ": key \"max_level_reward\" must be gold or brand points");
            continue;
        }
        // A missing level 16 row was already reported in the loop above, since each character's
        // grade is in the set, so it is passed over here.
        auto price = cost.find({c.value("character_grade", 0LL), kExchangeLevel});
        // Equal amounts fail as well: an exchange that takes 1000 gold and pays 1000 gains
        // nothing. Brand points are not compared, because the price is in gold.
        if (reward == kGold && price != cost.end() &&
            price->second->value("currency_amount", 0LL) >= c.value("reward_amount", 0LL))
            errors.push_back(where + ": the exchange at the cap takes more gold than its reward_amount pays");
    }
}

// The productions (collection buffs of kind 301 and above): each kind one of the icon table's,
// and no two first levels making the same thing, since the icon is all that tells them apart.
void CheckProductions(const json& document, std::vector<std::string>& errors) {
    auto t = document.find("r_buff");
    if (t == document.end() || !t->is_array()) return;
    // The icon of each kind, as the production slot shows it.
    const auto product = [](long long kind) -> std::string {
        if (kind == 301) return "carriers";
        if (kind == 302) return "gold";
        // Five kinds share one result, so first levels of kinds 303 and 305 clash even though the
        // kinds differ.
        if (kind >= 303 && kind <= 307) return "pieces";
        if (kind == 308) return "a random box";
        if (kind == 309) return "a general ticket";
        if (kind == 310) return "stars";
        return {};
    };
    std::map<std::string, long long> made;
    for (const json& b : *t) {
        if (!b.is_object() || b.value("buff_kind", 0LL) <= 300) continue;
        const long long kind = b.value("buff_kind", 0LL);
        const std::string where = "r_buff " + b.value("buff_id", json()).dump();
        const std::string what = product(kind);
        // An empty product marks a kind with no icon, such as 311. This is tested before the
        // level, so higher levels of an unknown kind are reported too.
        if (what.empty()) {
            errors.push_back(where + ": key \"buff_kind\" " + std::to_string(kind) +
                             " is no production kind");
            continue;
        }
        // Only first levels are compared. A buff has one row per level, so its second level would
        // otherwise clash with its own first.
        if (b.value("buff_level", 0LL) != 1) continue;
        // emplace leaves an existing entry alone, so a third row making the same thing is also
        // reported against the first one found.
        auto [it, fresh] = made.emplace(what, b.value("buff_id", 0LL));
        if (!fresh)
            errors.push_back(where + ": makes " + what + " with the same icon as r_buff " +
                             std::to_string(it->second));
    }
}

// The event missions: each counts with a daily counter that moves it (its mission_type), towards a
// target above 0; the planner board shows one title over each group, so a group holds one kind.
void CheckEventMissions(const json& document, std::vector<std::string>& errors) {
    constexpr long long kPlannerEvent = 6540100;
    auto t = document.find("r_event_mission");
    if (t == document.end() || !t->is_array()) return;
    // Holds the kinds in row order, and the groups below go by position, so moving planner rows
    // within the table can change which missions are compared.
    std::vector<long long> plannerKinds;
    for (const json& row : *t) {
        if (!row.is_object()) continue;
        const std::string where = "r_event_mission " + row.value("mission_id", json()).dump();
        const long long kind = row.value("mission_type", 0LL);
        if (!IsEventMissionKind(static_cast<int>(kind)))
            errors.push_back(where + ": key \"mission_type\" " + std::to_string(kind) +
                             " names no daily counter that moves event missions");
        if (row.value("mission_condition", 0LL) <= 0)
            errors.push_back(where + ": key \"mission_condition\" must be above 0");
        if (row.value("event_id", 0LL) == kPlannerEvent) plannerKinds.push_back(kind);
    }
    // Half-open ranges of positions: the first two missions, the next two, then three. Planner
    // missions past the seventh belong to no group and are not compared.
    static const std::pair<size_t, size_t> kGroups[] = {{0, 2}, {2, 4}, {4, 7}};
    // Each mission is compared with the first of its group. Kinds 5, 5, 8, 9 report group 2,
    // because position 3 differs from position 2. The size test also covers the group's first
    // position, which lies before i, so a short list is not read past its end.
    for (size_t g = 0; g < std::size(kGroups); ++g)
        for (size_t i = kGroups[g].first + 1; i < kGroups[g].second && i < plannerKinds.size(); ++i)
            if (plannerKinds[i] != plannerKinds[kGroups[g].first])
                errors.push_back("r_event_mission: planner group " + std::to_string(g + 1) +
                                 " mixes missions of different kinds (mission_type)");
}

std::vector<std::string> ValidateTemplateSlots(std::span<const TemplateSlot> slots,
                                               const std::filesystem::path& prefabsDir) {
    std::vector<std::string> errors;
    for (const TemplateSlot& slot : slots) {
        const std::string file = std::string(TemplateFile(slot.path)) + ".json";
        // The overload with an error code does not throw on a file system error; a path that
        // cannot be examined is reported like a missing file.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(prefabsDir / file, ec))
            errors.push_back("template slot " + std::string(slot.slot) + ": \"" + std::string(slot.path) +
                             "\" names " + file + ", which is not in " + prefabsDir.string());
    }
    return errors;
}

std::vector<std::string> ValidateDocument(const json& document) {
    std::vector<std::string> errors;
    if (!document.is_object()) return {"the reference document is not a JSON object"};

    // Gathered before any table is walked, so a row may point at a table that comes later in the
    // list, or at a later row of its own.
    std::map<RefTarget, std::set<long long>> targets = {
        {RefTarget::kCurrency, Ids(document, "r_currency", "currency_id")},
        {RefTarget::kCharacter, Ids(document, "r_character_norm", "character_id")},
        {RefTarget::kPiece, Ids(document, "r_character_norm", "piece_id")},
        {RefTarget::kSkill, Ids(document, "r_character_skill", "skill_id")},
        {RefTarget::kStage, Ids(document, "r_stage_info", "stage_id")},
        {RefTarget::kEvent, Ids(document, "r_event", "event_id")},
    };
    const auto cities = Ids(document, "r_landmark_info", "city_id");
    const auto countries = Ids(document, "r_stage_info", "country_id");

    for (const TableSpec& table : ReferenceTables()) {
        auto it = document.find(table.name);
        if (it == document.end()) {
            errors.push_back(table.name + ": table is missing");
            continue;
        }
        if (!it->is_array()) {
            errors.push_back(table.name + ": table is not a list of rows");
            continue;
        }
        std::set<std::string> seenKeys;
        for (size_t i = 0; i < it->size(); ++i) {
            const json& row = (*it)[i];
            const std::string where = RowName(table, i, row);
            if (!row.is_object()) {
                errors.push_back(where + ": the row is not an object");
                continue;
            }
            // Stays true only if each field is present and of the right type. A failed reference
            // leaves it true, because the value can still be read.
            bool whole = true;
            for (const FieldSpec& f : table.fields) {
                auto v = row.find(f.key);
                if (v == row.end() || v->is_null()) {
                    errors.push_back(where + ": key \"" + f.key + "\" is missing");
                    whole = false;
                    continue;
                }
                if (!TypeFits(*v, f.type)) {
                    errors.push_back(where + ": key \"" + f.key + "\" must be " + ToString(f.type) +
                                     ", not " + v->dump());
                    whole = false;
                    continue;
                }
                // An id of 0 means no reference and is not looked up.
                if (f.ref != RefTarget::kNone && v->get<long long>() != 0 &&
                    !targets[f.ref].count(v->get<long long>()))
                    errors.push_back(where + ": key \"" + f.key + "\" names " + v->dump() +
                                     ", which is not in " + TargetName(f.ref));
            }
            // The checks below read fields without testing them again, so a row with a missing or
            // ill-typed field must stop here.
            if (!whole) continue;
            if (!table.keyFields.empty()) {
                std::string key;
                // The slash keeps the parts of a key apart: without it, 1 and 23 would give the
                // same text as 12 and 3.
                for (const auto& k : table.keyFields) key += row[k].dump() + "/";
                if (!seenKeys.insert(key).second)
                    errors.push_back(where + ": the same key as an earlier row");
            }
            if (table.name == "r_stage_info" || table.name == "r_tutorial_stage_info") {
                std::string mapError;
                // The three board checks form a chain, since solving and the letter test need
                // parsed codes. A row therefore gets at most one map_info message, the first that
                // applies.
                auto codes = ParseMapText(row["map_info"].get<std::string>(), &mapError);
                if (!codes) {
                    errors.push_back(where + ": key \"map_info\": " + mapError);
                } else if (auto solved = SolveBoard(*codes); !solved.solved) {
                    errors.push_back(where + ": key \"map_info\": the board cannot be cleared (" +
                                     solved.reason + ")");
                } else if (std::string why = LetterRunProblem(*codes); !why.empty()) {
                    errors.push_back(where + ": key \"map_info\": " + why);
                }
            }
            if (table.name == "r_stage_info") {
                long long stageId = row["stage_id"].get<long long>(),
                          cityId = row["city_id"].get<long long>();
                // City 1203 may have stages 120301 to 120310. For 120311 the division still gives
                // 1203, but the remainder of 11 is too high.
                if (stageId / 100 != cityId || stageId % 100 < 1 || stageId % 100 > 10)
                    errors.push_back(where + ": key \"stage_id\" must be city_id × 100 + 1 to 10");
            }
            if (table.name == "r_character_norm" &&
                row["piece_id"].get<long long>() != row["character_id"].get<long long>() + 100000)
                errors.push_back(where + ": key \"piece_id\" must be character_id + 100000");
            if (table.name == "r_collection_reward") {
                int type = row["collection_type"].get<int>();
                for (int m = 1; m <= 4; ++m) {
                    std::string key = "thema_character" + std::to_string(m) + "_id";
                    long long id = row[key].get<long long>();
                    if (id == 0) continue;
                    // The type decides what the four ids mean: characters for 3, cities for 4. For
                    // other types they are not looked up.
                    bool ok = type == 3   ? targets[RefTarget::kCharacter].count(id) > 0
                              : type == 4 ? cities.count(id) > 0
                                          : true;
                    if (!ok)
                        errors.push_back(where + ": key \"" + key + "\" names " + std::to_string(id) +
                                         ", which is not a " + (type == 3 ? "character" : "city"));
                }
                long long country = row["country_id"].get<long long>();
                // The countries come from r_stage_info, so a collection of type 2, 4 or 6 must
                // name a country that has at least one stage row.
                if ((type == 2 || type == 4 || type == 6) && !countries.count(country))
                    errors.push_back(where + ": key \"country_id\" names " + std::to_string(country) +
                                     ", which has no stages");
            }
        }
    }
    // These come after the walk, so their messages follow the row messages. They run even when the
    // walk found errors, which is why they handle absent tables themselves.
    CheckDrawTables(document, errors);
    CheckPackages(document, errors);
    CheckWorldRankTables(document, errors);
    CheckEventMissions(document, errors);
    CheckCharacterCosts(document, errors);
    CheckProductions(document, errors);
    return errors;
}

}  // namespace volix::content
