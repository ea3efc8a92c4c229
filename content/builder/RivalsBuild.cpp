/*
 * Turns the source list of rivals into a checked list in the output folder. The reference document
 * is first reduced to two things, a grade for each character id and a number of stages, and each
 * rival is then held against them. Faults are gathered instead of ending the loop, so one run
 * reports them across the whole list. The file is written only when this call has added no fault.
 */
#include "RivalsBuild.h"

#include <fstream>
#include <map>
#include <sstream>

namespace volix::content {

namespace {
constexpr int kRivalCount = 12;
constexpr int kFirstRivalUid = 900000000;
}  // namespace

bool WriteRivals(const std::filesystem::path& dataDir, const std::filesystem::path& outDir,
                 const nlohmann::json& document, std::vector<std::string>& errors) {
    // Success is judged by growth from this size, since the list may come in with faults of other
    // checks.
    const std::size_t before = errors.size();
    std::ifstream in(dataDir / kRivalsSource, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json source = nlohmann::json::parse(text.str(), nullptr, false);
    if (!in || !source.is_array()) {
        errors.push_back(std::string(kRivalsSource) + ": not a list of rivals");
        return false;
    }
    // A wrong count does not return, so the rows are still checked in the same run.
    if (source.size() != kRivalCount)
        errors.push_back(std::string(kRivalsSource) + ": " + std::to_string(source.size()) +
                         " rivals, needs " + std::to_string(kRivalCount));
    // A repeated character_id counts once and keeps its last grade, so size() is the number of
    // distinct characters.
    std::map<int, int> grades;
    for (const auto& row : document.value("r_character_norm", nlohmann::json::array()))
        if (row.contains("character_id"))
            grades[row["character_id"].get<int>()] = row.value("character_grade", 1);
    int stages = 0;
    // A row without continent_id reads as 0 and is counted.
    for (const auto& row : document.value("r_stage_info", nlohmann::json::array()))
        stages += row.value("continent_id", 0) != 20009;
    nlohmann::json out = nlohmann::json::array();
    for (std::size_t i = 0; i < source.size(); ++i) {
        const nlohmann::json& r = source[i];
        const std::string where = std::string(kRivalsSource) + " rival " + std::to_string(i);
        const bool shaped = r.is_object() && r.contains("nickname") && r["nickname"].is_string() &&
                            r.contains("character_id") && r["character_id"].is_number_integer() &&
                            r.contains("made") && r["made"].is_number_integer() && r.contains("clears") &&
                            r["clears"].is_number_integer();
        if (!shaped) {
            errors.push_back(where + ": needs nickname, character_id, made and clears");
            continue;
        }
        const std::string name = r["nickname"].get<std::string>();
        const int character = r["character_id"].get<int>(), made = r["made"].get<int>(),
                  clears = r["clears"].get<int>();
        // size() counts UTF-8 bytes: twelve letters of three bytes each fill the 36.
        if (name.empty() || name.size() > 36) errors.push_back(where + ": a nickname of 1 to 12 letters");
        // operator[] would insert an unknown id here and so raise grades.size(), the limit for
        // made.
        if (grades.count(character) == 0)
            errors.push_back(where + ": character " + std::to_string(character) +
                             " is not in r_character_norm");
        if (made < 1 || made > static_cast<int>(grades.size()))
            errors.push_back(where + ": made characters must be 1 to " + std::to_string(grades.size()));
        if (clears < 0 || clears > stages)
            errors.push_back(where + ": clears must be 0 to " + std::to_string(stages));
        // The uid follows the place in the source, so rival 3 gets 900000003 and reordering the
        // list changes uids.
        out.push_back({{"player_uid", kFirstRivalUid + static_cast<int>(i)},
                       {"nickname", name},
                       {"character_id", character},
                       {"character_level", 1},
                       {"character_grade", grades.count(character) ? grades[character] : 1},
                       {"made", made},
                       {"clears", clears}});
    }
    if (errors.size() != before) return false;
    // Opening with trunc empties the old file at once, so it has to wait until the checks have
    // passed.
    std::ofstream file(outDir / kRivalsSource, std::ios::binary | std::ios::trunc);
    file << out.dump(1);
    if (!file) {
        errors.push_back((outDir / kRivalsSource).string() + ": cannot be written");
        return false;
    }
    return true;
}

}  // namespace volix::content
