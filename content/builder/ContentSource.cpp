/*
 * Assembles the reference document from a directory of JSON files and makes the stage, landmark
 * and country-collection rows from a world template. LoadContentSource reads the tables first,
 * then the version, and runs GenerateWorldTables last, because the generated stages draw their
 * reward pieces from an already loaded character table. Problems don't throw on the normal paths:
 * helpers append a message to one shared error list and return a neutral value, and the loader
 * gives no result if the list has grown. Generation has no outside randomness of its own: its
 * choices come from the template's seed mixed with the stage id.
 */
#include "ContentSource.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "RefSchema.h"
#include "StageMap.h"

namespace volix::content {

namespace {

using nlohmann::json;

// Parsing runs with exceptions off, so malformed text comes back as a discarded value and is
// reported like an unreadable file. Either way one message is added and the caller gets none.
std::optional<json> ReadJsonFile(const std::filesystem::path& path, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(path.filename().string() + ": cannot be read");
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    json value = json::parse(text.str(), nullptr, false);
    if (value.is_discarded()) {
        errors.push_back(path.filename().string() + ": not valid JSON");
        return std::nullopt;
    }
    return value;
}

// A map may be written as a list of lines in the source; the document holds one text.
void JoinMapLines(const std::string& table, json& rows, std::vector<std::string>& errors) {
    // Rows whose map is already text, or that have no map, are left as they are. A list such as
    // ["ab", "cd"] becomes "ab\ncd", with no newline at the end.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].is_object()) continue;
        auto it = rows[i].find("map_info");
        if (it == rows[i].end() || !it->is_array()) continue;
        std::string text;
        for (size_t l = 0; l < it->size(); ++l) {
            if (!(*it)[l].is_string()) {
                errors.push_back(table + " row " + std::to_string(i) + ": key \"map_info\": line " +
                                 std::to_string(l) + " is not text");
                // The first line that isn't text ends the work on the whole table, leaving this
                // row and the later ones unjoined. The added error makes the loader drop the
                // document anyway.
                return;
            }
            if (l) text += '\n';
            text += (*it)[l].get<std::string>();
        }
        *it = text;
    }
}

// Reads a value of the world template, noting a missing or mistyped one.
class Template {
public:
    Template(const json& root, std::vector<std::string>& errors) : root_(root), errors_(errors) {}

    // The result refers into `obj` or to a shared null, so it lives only as long as the parsed
    // JSON does. Asking for a key of that null reports again, which is why one missing section can
    // yield several messages.
    const json& At(const json& obj, const std::string& path, const std::string& key) {
        static const json kNull;
        if (!obj.is_object() || !obj.contains(key)) {
            errors_.push_back("world.json: " + path + ": key \"" + key + "\" is missing");
            return kNull;
        }
        return obj.at(key);
    }
    double Num(const json& obj, const std::string& path, const std::string& key) {
        const json& v = At(obj, path, key);
        if (!v.is_number()) {
            // A null is passed over here because At has already reported a missing key; a second
            // message would only repeat it. Text and Array follow the same rule.
            if (!v.is_null())
                errors_.push_back("world.json: " + path + ": key \"" + key + "\" is not a number");
            return 0;
        }
        return v.get<double>();
    }
    int Int(const json& obj, const std::string& path, const std::string& key) {
        // Rounds to the nearest whole number instead of cutting, so 2.6 in the template gives 3.
        return static_cast<int>(std::lround(Num(obj, path, key)));
    }
    std::string Text(const json& obj, const std::string& path, const std::string& key) {
        const json& v = At(obj, path, key);
        if (!v.is_string()) {
            if (!v.is_null()) errors_.push_back("world.json: " + path + ": key \"" + key + "\" is not text");
            return {};
        }
        return v.get<std::string>();
    }
    const json& Array(const json& obj, const std::string& path, const std::string& key) {
        // A shared empty list lets callers loop over the result or ask its size without first
        // checking that the key was there.
        static const json kEmpty = json::array();
        const json& v = At(obj, path, key);
        if (!v.is_array()) {
            if (!v.is_null())
                errors_.push_back("world.json: " + path + ": key \"" + key + "\" is not a list");
            return kEmpty;
        }
        return v;
    }
    std::pair<int, int> Reward(const json& v, const std::string& path) {
        // Both parts must be written as integers; [5, 10.0] is refused because JSON keeps 10.0 as
        // a floating value. A refused reward becomes {0, 0}.
        if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer()) {
            errors_.push_back("world.json: " + path + ": a reward is [id, amount]");
            return {0, 0};
        }
        return {v[0].get<int>(), v[1].get<int>()};
    }

    const json& root_;
    // The caller's own list, held by reference: messages land in it directly, and it must outlive
    // this object.
    std::vector<std::string>& errors_;
};

double Lerp(double a, double b, double t) {
    return a + (b - a) * t;
}
// Rounds to the nearest multiple of `step`: 106 with step 5 is 21.2 steps, so 21 steps, so 105.
float RoundTo(double v, double step) {
    return static_cast<float>(std::round(v / step) * step);
}

// Hashes a seed and an id into a start state, so neighbouring ids begin far apart. Equal inputs
// give equal results, and the unsigned arithmetic wraps by design. Changing a constant changes
// every generated stage.
std::uint32_t Mix(std::uint32_t seed, std::uint32_t id) {
    std::uint32_t h = seed ^ (id * 0x9E3779B1u);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h;
}

struct Special {
    std::string kind;
    // The running index of the stage where this kind is certain to appear; before it the kind
    // isn't used. `chance` applies only to later stages.
    int intro = 0;
    double chance = 0;
};

// Deterministic pick in [0, n) from a stage's own seed.
int Pick(std::uint32_t& state, int n) {
    // Each call advances `state`, even when n is 1 or less, so adding, removing or reordering
    // calls changes all later picks of the same stage. The low 8 bits are dropped because the low
    // bits of such a generator repeat after short cycles.
    state = state * 1664525u + 1013904223u;
    return n <= 1 ? 0 : static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
}
double Chance(std::uint32_t& state) {
    // Gives one of 2^20 even steps from 0 up to but not including 1, so a chance of 0 never passes
    // a `<` test and a chance of 1 always does.
    return Pick(state, 1 << 20) / static_cast<double>(1 << 20);
}

}  // namespace

void GenerateWorldTables(const json& world, json& document, std::vector<std::string>& errors) {
    Template w(world, errors);
    const json& stage = w.At(world, "top", "stage");
    const json& countries = w.Array(world, "top", "countries");
    const int continentId = w.Int(world, "top", "continent_id");
    const std::string continentName = w.Text(world, "top", "continent_name");
    const std::uint32_t seed = static_cast<std::uint32_t>(w.Int(stage, "stage", "seed"));
    const json& bc = w.At(stage, "stage", "block_count");
    const json& pairs = w.At(stage, "stage", "pairs");
    const json& spp = w.At(stage, "stage", "seconds_per_pair");
    const json& starGold = w.At(stage, "stage", "star_gold");
    std::vector<Special> specials;
    for (const json& s : w.Array(stage, "stage", "specials"))
        specials.push_back({w.Text(s, "stage.specials", "kind"), w.Int(s, "stage.specials", "intro"),
                            w.Num(s, "stage.specials", "chance")});
    std::vector<std::pair<int, int>> milestones;
    for (const json& m : w.Array(stage, "stage", "milestone_rewards"))
        milestones.push_back(w.Reward(m, "stage.milestone_rewards"));
    // The stage rows read entries 0 to 2 without a check. A shorter list is filled up with empty
    // rewards and a longer one is cut.
    milestones.resize(3, {0, 0});
    // Tests the whole list, not just what was added here, so messages already in it on entry also
    // stop the work before anything is written to the document.
    if (!errors.empty()) return;

    // Pieces that stages drop, by grade, from the characters of the source.
    std::map<int, std::vector<int>> piecesByGrade;
    for (const json& c : document.value("r_character_norm", json::array()))
        if (c.is_object() && c.value("piece_id", json()).is_number_integer() &&
            c.value("character_grade", json()).is_number_integer())
            piecesByGrade[c["character_grade"].get<int>()].push_back(c["piece_id"].get<int>());

    json stages = json::array(), landmarks = json::array(), collections = json::array();
    // Ten cities of ten stages make 100 stages per country; this total sets the scale for the
    // difficulty ramp `t`.
    const int total = static_cast<int>(countries.size()) * 100;
    const json& col = w.At(world, "top", "collections");
    const json& starCol = w.At(col, "collections", "country_stars");
    const json& landCol = w.At(col, "collections", "landmark");
    const json& doneCol = w.At(col, "collections", "country_completion");
    // The three counters run on across countries, so each kind of collection gets consecutive ids
    // from its own first_id. The template has to space the ranges so that they don't meet.
    int starId = w.Int(starCol, "collections.country_stars", "first_id");
    int landId = w.Int(landCol, "collections.landmark", "first_id");
    int doneId = w.Int(doneCol, "collections.country_completion", "first_id");
    auto landReward =
        w.Reward(w.At(landCol, "collections.landmark", "reward"), "collections.landmark.reward");

    // Starts a row with its numeric keys at 0, so callers fill in just what their kind uses and
    // the row still has every column. The kinds made below are 2 for country stars, 4 for a city's
    // landmark and 6 for completed cities.
    auto collectionRow = [](int id, int type, int country) {
        json r;
        for (const char* k :
             {"collection_category", "country_id", "demand_character_count", "thema_character1_id",
              "thema_character2_id", "thema_character3_id", "thema_character4_id", "reward1_need_count",
              "reward1_amount", "reward1_id", "reward2_need_count", "reward2_amount", "reward2_id",
              "reward3_need_count", "reward3_amount", "reward3_id"})
            r[k] = 0;
        r["collection_id"] = id;
        r["collection_category"] = type;
        r["collection_type"] = type;
        r["reward_name"] = "";
        r["country_id"] = country;
        return r;
    };

    // City shapes are checked for all countries before any row is made, because the loop below
    // turns the four entries into strings directly and the JSON library throws on another type.
    for (size_t ci = 0; ci < countries.size(); ++ci) {
        const json& cities = w.Array(countries[ci], "countries[" + std::to_string(ci) + "]", "cities");
        for (size_t k = 0; k < cities.size(); ++k)
            if (!cities[k].is_array() || cities[k].size() != 4 ||
                !std::all_of(cities[k].begin(), cities[k].end(), [](const json& v) { return v.is_string(); }))
                errors.push_back("world.json: countries[" + std::to_string(ci) + "].cities[" +
                                 std::to_string(k) +
                                 "]: a city is [name, landmark name, landmark kind, landmark text]");
    }
    if (!errors.empty()) return;

    // From here on an error no longer stops the work, so one run reports as many problems as it
    // can. Rows may then hold zeros or be absent, and the caller must drop the document if the
    // list has grown.
    for (size_t ci = 0; ci < countries.size(); ++ci) {
        const json& country = countries[ci];
        const std::string path = "countries[" + std::to_string(ci) + "]";
        const int countryId = w.Int(country, path, "country_id");
        const int code = w.Int(country, path, "country_code");
        const std::string countryName = w.Text(country, path, "country_name");
        const std::string currencyText = w.Text(country, path, "currency_text");
        const std::string languageText = w.Text(country, path, "language_text");
        const json& cities = w.Array(country, path, "cities");
        if (cities.size() != 10)
            errors.push_back("world.json: " + path + ": a country has exactly ten cities");

        // The country has a landmark row of its own, with text_type 0 and the country code as its
        // city_id. The city rows that follow use text_type 1.
        landmarks.push_back({{"city_id", code},
                             {"text_type", 0},
                             {"region_name", countryName},
                             {"landmark_name", ""},
                             {"landmark_type", ""},
                             {"region_text", w.Text(country, path, "region_text")},
                             {"continent_id", continentId},
                             {"country_id", countryId},
                             {"currency_text", currencyText},
                             {"language_text", languageText}});

        for (size_t k = 0; k < cities.size() && k < 10; ++k) {
            const json& city = cities[k];
            // City ids follow the country code and stage ids follow the city id: code 200 gives
            // cities 201 to 210, and city 201 gives stages 20101 to 20110. Country codes must
            // therefore lie more than 10 apart.
            const int cityId = code + static_cast<int>(k) + 1;
            const std::string cityName = city[0], landmarkName = city[1];
            landmarks.push_back({{"city_id", cityId},
                                 {"text_type", 1},
                                 {"region_name", countryName + " · " + cityName},
                                 {"landmark_name", landmarkName},
                                 {"landmark_type", city[2]},
                                 {"region_text", city[3]},
                                 {"continent_id", continentId},
                                 {"country_id", countryId},
                                 {"currency_text", currencyText},
                                 {"language_text", languageText}});
            // One collection row per city; thema_character1_id carries the city id here, not a
            // character.
            json lc = collectionRow(landId++, 4, countryId);
            lc["thema_character1_id"] = cityId;
            lc["reward1_id"] = landReward.first;
            lc["reward1_amount"] = landReward.second;
            collections.push_back(lc);

            for (int n = 1; n <= 10; ++n) {
                // `g` counts stages through all countries from 0, and `t` maps it to 0 at the
                // first stage and 1 at the last. With two countries, the second country's third
                // city and fifth stage give g = 100 + 20 + 4 = 124 and t = 124 / 199, about 0.62.
                const int g = static_cast<int>(ci) * 100 + static_cast<int>(k) * 10 + (n - 1);
                const double t = total > 1 ? g / static_cast<double>(total - 1) : 0;
                const bool landmark = n == 10;
                const int stageId = cityId * 100 + n;
                // The stage starts from its own id, so its picks don't depend on how many were
                // drawn for the stages before it. The board gets a separate seed below, made from
                // seed + 1, so the two don't share one sequence.
                std::uint32_t pick = Mix(seed, static_cast<std::uint32_t>(stageId));

                StageRecipe recipe;
                recipe.seed = Mix(seed + 1, static_cast<std::uint32_t>(stageId));
                recipe.pairs = static_cast<int>(std::lround(
                    Lerp(w.Num(pairs, "stage.pairs", "first"), w.Num(pairs, "stage.pairs", "last"), t)));
                if (landmark) recipe.pairs += w.Int(pairs, "stage.pairs", "landmark_extra");
                // Rows grow from 8 and reach the cap of 13 at about t = 0.42. For columns the
                // integer `/ 2 * 2` drops an odd step, keeping the number even: t = 0.45 gives 3,
                // then 2, so 10 columns.
                recipe.maxRows = std::clamp(8 + static_cast<int>(t * 12), 8, 13);
                recipe.maxCols = std::clamp(8 + static_cast<int>(t * 8) / 2 * 2, 8, 12);
                int blockCount = static_cast<int>(std::lround(Lerp(
                    w.Num(bc, "stage.block_count", "first"), w.Num(bc, "stage.block_count", "last"), t)));
                if (landmark) blockCount += 2;
                // The clamp comes after the landmark's extra 2, so the bonus can't push the count
                // past 36.
                blockCount = std::clamp(blockCount, 1, 36);

                std::set<std::string> kinds;
                for (const Special& s : specials) {
                    // A landmark stage raises the odds by half, so 0.4 becomes 0.6; a result of 1
                    // or more makes the kind certain.
                    double chance = s.chance * (landmark ? 1.5 : 1.0);
                    // The `||` and `&&` skip the draw on the introducing stage and before it, so
                    // only kinds introduced earlier advance `pick`. The order of the template's
                    // list therefore affects the result.
                    if (g == s.intro || (g > s.intro && Chance(pick) < chance)) kinds.insert(s.kind);
                }
                // Bowls and germs each end the stage their own way; one board has one of them.
                if (kinds.count("bowl") && kinds.count("germ")) {
                    // The bowl normally wins. The germ is kept only on the stage that introduces
                    // it, which would otherwise lose the very kind it is meant to show.
                    bool keepGerm = false;
                    for (const Special& s : specials)
                        if (s.kind == "germ" && s.intro == g) keepGerm = true;
                    kinds.erase(keepGerm ? "bowl" : "germ");
                }
                // Grows from 0 to 4, reaching 4 only at t = 1. Ice, for example, runs from 4 to 7
                // at the start and from 12 to 15 on the last stage. The order of the lines below
                // is part of the result, since each present kind draws from `pick`.
                const int grow = static_cast<int>(t * 4);
                if (kinds.count("stone")) recipe.stones = 2 + Pick(pick, 3) + grow;
                if (kinds.count("wall")) recipe.walls = 2 + Pick(pick, 3) + grow;
                // With grow at 0 the pick has one choice and gives 1 lock kind; at 4 it would give
                // 1 to 5, which the minimum cuts to 4.
                if (kinds.count("lock")) recipe.lockKinds = std::min(4, 1 + Pick(pick, 1 + grow));
                if (kinds.count("ice")) recipe.ice = 4 + Pick(pick, 4) + 2 * grow;
                if (kinds.count("question")) recipe.question = 4 + Pick(pick, 4) + 2 * grow;
                if (kinds.count("blind")) recipe.blind = 4 + Pick(pick, 4) + 2 * grow;
                if (kinds.count("bowl")) recipe.bowlPairs = 2 + Pick(pick, 2);
                if (kinds.count("letter")) recipe.letters = 3 + Pick(pick, 3);
                if (kinds.count("germ")) recipe.germPairs = 1 + Pick(pick, 2);
                if (kinds.count("bomb")) recipe.bombPairs = 1 + Pick(pick, 2);

                std::string genError;
                auto board = GenerateBoard(recipe, &genError);
                if (!board) {
                    // A board that can't be made costs only its own row; the loop goes on so that
                    // other failing stages are reported in the same run.
                    errors.push_back("stage " + std::to_string(stageId) + ": " + genError);
                    continue;
                }
                int missionType = 1;
                // The mission is read from the codes on the finished board, not from the recipe.
                // If codes of both ranges were present, the last one found would decide.
                for (int c : board->codes) {
                    if (c >= 700 && c <= 703) missionType = 2;
                    if (c >= 900 && c <= 903) missionType = 3;
                }
                // Extra elements count as additional pairs when the time is set, a germ pair as
                // three. With 20 pairs, 1 lock kind, 1 germ pair and 4 seconds per pair, this is
                // 24 * 4 + 10 = 106 seconds, rounded to 105.
                const int specialPairs = recipe.lockKinds + recipe.letters + recipe.bowlPairs +
                                         recipe.bombPairs + recipe.germPairs * 3;
                const double seconds =
                    (board->pairs + specialPairs) * Lerp(w.Num(spp, "stage.seconds_per_pair", "first"),
                                                         w.Num(spp, "stage.seconds_per_pair", "last"), t) +
                    10;
                const float clearTime = RoundTo(seconds, 5);
                const json& goldFirst = w.Array(starGold, "stage.star_gold", "first");
                const json& goldLast = w.Array(starGold, "stage.star_gold", "last");
                // Gold for star level `i` (0 to 2), on the same ramp and rounded to tens: 100 at
                // first and 205 at last give 152.5 halfway, so 150. If either list has fewer than
                // three entries, the amount is 0.
                auto gold = [&](int i) {
                    if (goldFirst.size() < 3 || goldLast.size() < 3) return 0;
                    return static_cast<int>(
                        RoundTo(Lerp(goldFirst[i].get<double>(), goldLast[i].get<double>(), t), 10));
                };
                // The top grade is 1 in the first third of the ramp, 2 in the second and 3 after
                // that; the clamp catches t = 1, which would give 4. The pool takes this grade and
                // the one below it, if there is one.
                const int topGrade = std::clamp(1 + static_cast<int>(t * 3), 1, 3);
                std::vector<int> pool;
                for (int gr = std::max(1, topGrade - 1); gr <= topGrade; ++gr)
                    for (int p : piecesByGrade[gr]) pool.push_back(p);
                int piece1 = 0, piece2 = 0;
                if (pool.size() >= 2) {
                    int a = Pick(pick, static_cast<int>(pool.size()));
                    // The step from `a` is 1 to size - 1, so `b` can't land on the same entry.
                    // With five pieces, a = 3 and a pick of 2 give (3 + 1 + 2) % 5 = 1. A pool of
                    // fewer than two leaves both ids 0.
                    int b = (a + 1 + Pick(pick, static_cast<int>(pool.size()) - 1)) %
                            static_cast<int>(pool.size());
                    piece1 = pool[a];
                    piece2 = pool[b];
                }
                json row;
                row["stage_id"] = stageId;
                row["stage_name"] = landmark ? landmarkName : cityName + " " + std::to_string(n);
                row["stage_type"] = landmark ? w.Int(stage, "stage", "landmark_stage_type")
                                             : w.Int(stage, "stage", "first_stage_type");
                row["mission_type"] = missionType;
                // Derived from the already rounded clear time, so changing that rounding also
                // moves both star limits.
                row["stage_3To2_time"] = RoundTo(clearTime * w.Num(stage, "stage", "three_star_share"), 1);
                row["stage_2To1_time"] = RoundTo(clearTime * w.Num(stage, "stage", "two_star_share"), 1);
                row["stage_clear_time"] = clearTime;
                row["reward1_id"] = 4110103;
                row["reward1_star1_amount"] = gold(0);
                row["reward1_star2_amount"] = gold(1);
                row["reward1_star3_amount"] = gold(2);
                row["reward2_piece1_id"] = piece1;
                row["reward2_piece2_id"] = piece2;
                row["reward2_piece1_prob"] = w.Num(stage, "stage", "piece1_prob");
                row["reward2_piece2_prob"] = w.Num(stage, "stage", "piece2_prob");
                row["reward2_min_count"] = w.Int(stage, "stage", "piece_min");
                // Landmark stages pay better: up to 2 more pieces, twice the piece probability,
                // and the additional reward3.
                row["reward2_max_count"] = w.Int(stage, "stage", "piece_max") + (landmark ? 2 : 0);
                row["reward2_prob"] = w.Num(stage, "stage", "piece_prob") * (landmark ? 2 : 1);
                row["reward3_id"] = landmark ? 4110102 : 0;
                row["reward3_count"] = landmark ? w.Int(stage, "stage", "landmark_gem") : 0;
                row["landmark_4_reward"] = milestones[0].first;
                row["landmark_4_reward_count"] = milestones[0].second;
                row["landmark_7_reward"] = milestones[1].first;
                row["landmark_7_reward_count"] = milestones[1].second;
                row["landmark_10_reward"] = milestones[2].first;
                row["landmark_10_reward_count"] = milestones[2].second;
                row["continent_id"] = continentId;
                row["continent_name"] = continentName;
                row["country_id"] = countryId;
                row["country_name"] = countryName;
                row["city_id"] = cityId;
                row["city_name"] = cityName;
                row["landmark_name"] = landmarkName;
                row["block_count"] = blockCount;
                row["map_info"] = FormatMapText("stage " + std::to_string(stageId), board->codes);
                stages.push_back(std::move(row));
            }
        }

        // Country collections: stars over the country's stages, and its completed cities.
        const json& shares = w.Array(starCol, "collections.country_stars", "share");
        const json& starRewards = w.Array(starCol, "collections.country_stars", "rewards");
        if (shares.size() == 3 && starRewards.size() == 3) {
            json sc = collectionRow(starId++, 2, countryId);
            sc["thema_character1_id"] = code;
            for (int i = 0; i < 3; ++i) {
                auto r = w.Reward(starRewards[i], "collections.country_stars.rewards");
                std::string p = "reward" + std::to_string(i + 1);
                // 300 is the most stars a country can give: 100 stages with 3 stars each. A share
                // of 0.5 asks for 150.
                sc[p + "_need_count"] = static_cast<int>(std::lround(shares[i].get<double>() * 300));
                sc[p + "_id"] = r.first;
                sc[p + "_amount"] = r.second;
            }
            collections.push_back(sc);
        } else {
            errors.push_back("world.json: collections.country_stars: three shares and three rewards");
        }
        const json& doneCities = w.Array(doneCol, "collections.country_completion", "cities");
        const json& doneRewards = w.Array(doneCol, "collections.country_completion", "rewards");
        // City counts and rewards are matched by position; entries of the longer list without a
        // partner make no row and use up no id.
        for (size_t i = 0; i < doneCities.size() && i < doneRewards.size(); ++i) {
            json dc = collectionRow(doneId++, 6, countryId);
            auto r = w.Reward(doneRewards[i], "collections.country_completion.rewards");
            dc["reward1_need_count"] = doneCities[i].get<int>();
            dc["reward1_id"] = r.first;
            dc["reward1_amount"] = r.second;
            collections.push_back(dc);
        }
    }

    // The weekly world-rank stages, in their own continent, played one a week in turn: a list
    // (or a single stage). Walls, letters and bowls are optional; the mission follows the board.
    const json& weekly = w.At(world, "top", "world_rank");
    // Points into `world` instead of copying, so a single object and a list go through the same
    // loop. `world` must stay unchanged while these are in use.
    std::vector<const json*> weeklyStages;
    if (weekly.is_array()) {
        for (const json& one : weekly) weeklyStages.push_back(&one);
    } else {
        weeklyStages.push_back(&weekly);
    }
    if (weeklyStages.empty()) errors.push_back("world.json: world_rank: at least one stage");
    for (std::size_t i = 0; i < weeklyStages.size(); ++i) {
        const json& wr = *weeklyStages[i];
        const std::string path = weekly.is_array() ? "world_rank[" + std::to_string(i) + "]" : "world_rank";
        // An absent key means none of that element and is not an error. A key that is there still
        // goes through Int, so a value of the wrong type is reported.
        auto optional = [&](const char* key) {
            return wr.is_object() && wr.contains(key) ? w.Int(wr, path, key) : 0;
        };
        StageRecipe recipe;
        recipe.seed = static_cast<std::uint32_t>(w.Int(wr, path, "seed"));
        recipe.pairs = w.Int(wr, path, "pairs");
        recipe.walls = optional("walls");
        recipe.letters = optional("letters");
        recipe.bowlPairs = optional("bowl_pairs");
        std::string genError;
        auto board = GenerateBoard(recipe, &genError);
        if (!board) {
            errors.push_back("world-rank stage " + std::to_string(w.Int(wr, path, "stage_id")) + ": " +
                             genError);
            continue;
        }
        int missionType = 1;
        for (int c : board->codes) {
            if (c >= 700 && c <= 703) missionType = 2;
            if (c >= 900 && c <= 903) missionType = 3;
        }
        const float clearTime = static_cast<float>(w.Num(wr, path, "time"));
        // Copying a country stage gives the row the same columns. Every key set for country stages
        // is written again below, so none of the copied values remain; a column added to the
        // stages above needs a line here too.
        json row = stages.empty() ? json::object() : stages.front();
        row["stage_id"] = w.Int(wr, path, "stage_id");
        row["stage_name"] = w.Text(wr, path, "stage_name");
        row["stage_type"] = w.Int(wr, path, "stage_type");
        row["mission_type"] = missionType;
        row["stage_3To2_time"] = RoundTo(clearTime * 0.45, 1);
        row["stage_2To1_time"] = RoundTo(clearTime * 0.2, 1);
        row["stage_clear_time"] = clearTime;
        for (const char* k :
             {"reward1_star1_amount", "reward1_star2_amount", "reward1_star3_amount", "reward2_piece1_id",
              "reward2_piece2_id", "reward2_min_count", "reward2_max_count", "reward3_id", "reward3_count",
              "landmark_4_reward", "landmark_4_reward_count", "landmark_7_reward", "landmark_7_reward_count",
              "landmark_10_reward", "landmark_10_reward_count"})
            row[k] = 0;
        // Written as 0.0 so that these stay floating-point values in the JSON, as in the country
        // rows, where the integer loop above would make them integers.
        for (const char* k : {"reward2_piece1_prob", "reward2_piece2_prob", "reward2_prob"}) row[k] = 0.0;
        row["reward1_id"] = 4110103;
        row["continent_id"] = w.Int(wr, path, "continent_id");
        row["continent_name"] = w.Text(wr, path, "continent_name");
        row["country_id"] = w.Int(wr, path, "country_id");
        row["country_name"] = w.Text(wr, path, "country_name");
        row["city_id"] = w.Int(wr, path, "city_id");
        row["city_name"] = w.Text(wr, path, "city_name");
        row["landmark_name"] = w.Text(wr, path, "landmark_name");
        row["block_count"] = w.Int(wr, path, "block_count");
        row["map_info"] = FormatMapText("world rank", board->codes);
        stages.push_back(std::move(row));
    }

    for (auto& [name, rows] : {std::pair<const char*, json*>{"r_stage_info", &stages},
                               std::pair<const char*, json*>{"r_landmark_info", &landmarks},
                               std::pair<const char*, json*>{"r_collection_reward", &collections}}) {
        // Generated rows go after rows already loaded for the table, so hand-written collection
        // rows are kept. An absent table is first made a list.
        json& target = document[name];
        if (!target.is_array()) target = json::array();
        for (auto& r : *rows) target.push_back(std::move(r));
    }
    // The collection book reads its lines in id order.
    json& cr = document["r_collection_reward"];
    // Rows with equal ids keep their order, hand-written before generated; a row without an id
    // sorts as 0.
    std::stable_sort(cr.begin(), cr.end(), [](const json& a, const json& b) {
        return a.value("collection_id", 0) < b.value("collection_id", 0);
    });
}

std::optional<ContentSource> LoadContentSource(const std::filesystem::path& dataDir,
                                               std::vector<std::string>& errors) {
    // Success is judged by whether the list has grown past this size, so every failing step below
    // must add a message.
    const size_t before = errors.size();
    ContentSource source;
    source.document = json::object();
    // These tables may lack a file, since their rows are generated. r_collection_reward isn't
    // among them: it gets generated rows too, but its own file is still required.
    static const std::set<std::string> generated = {"r_stage_info", "r_landmark_info"};
    for (const TableSpec& table : ReferenceTables()) {
        auto path = dataDir / table.SourceFile();
        if (!std::filesystem::exists(path)) {
            if (!generated.count(table.name)) errors.push_back(path.filename().string() + ": missing");
            // An empty list is set even when the missing file was reported, so the table exists in
            // the document for the steps that follow.
            source.document[table.name] = json::array();
            continue;
        }
        auto rows = ReadJsonFile(path, errors);
        if (!rows) continue;
        if (!rows->is_array()) {
            errors.push_back(path.filename().string() + ": the table is not a list of rows");
            continue;
        }
        // Must run before the move below, which leaves `rows` without its content.
        JoinMapLines(table.name, *rows, errors);
        source.document[table.name] = std::move(*rows);
    }
    auto version = ReadJsonFile(dataDir / "version.json", errors);
    if (version) {
        Template v(*version, errors);
        source.version.sqliteVer = v.Int(*version, "version.json", "sqlite_ver");
        source.version.refVer = v.Int(*version, "version.json", "ref_ver");
        std::string ts = v.Text(*version, "version.json", "ts_data");
        TimeOfDay t;
        char bar1 = 0, bar2 = 0;
        std::istringstream in(ts);
        // The bars are read as plain characters and compared afterwards, so "12:30:05" is refused
        // for its separators and "24|0|0" for its hour, while "12|30|5" passes.
        if (!(in >> t.hour >> bar1 >> t.minute >> bar2 >> t.second) || bar1 != '|' || bar2 != '|' ||
            t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
            errors.push_back("version.json: key \"ts_data\" must be hour|minute|second");
        source.version.ts = t;
    }
    // The stages take the longest to make; only a source that is otherwise sound gets them.
    auto world = ReadJsonFile(dataDir / "world.json", errors);
    // The check also ensures that the character table was loaded, which the stages need for their
    // reward pieces.
    if (world && errors.size() == before) GenerateWorldTables(*world, source.document, errors);
    if (errors.size() != before) return std::nullopt;
    return source;
}

}  // namespace volix::content
