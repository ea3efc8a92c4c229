/*
 * Answers questions about travel progress from two lists: the reference rows, which say what
 * stages exist, and the player's rows, which say what is unlocked and cleared. A city or country
 * is open as soon as the player has one row in it, and a row is cleared once its clear time is
 * above zero. The target stage, city counts and next country build on these tests. Pointers handed
 * out refer into the lists themselves, so they last only while those rows stay in place.
 */
#include "world/WorldProgress.h"

#include <algorithm>
#include <set>

namespace volix {

std::vector<r_stage_info> WorldProgress::CountryStages(int countryId) const {
    std::vector<r_stage_info> rows;
    for (const r_stage_info& row : ref_)
        if (row._country_id() == countryId) rows.push_back(row);
    return rows;
}

std::vector<r_stage_info> WorldProgress::CityStages(int cityId) const {
    std::vector<r_stage_info> rows;
    for (const r_stage_info& row : ref_)
        if (row._city_id() == cityId) rows.push_back(row);
    return rows;
}

std::vector<std::vector<r_stage_info>> WorldProgress::GroupByCity(std::vector<r_stage_info> rows) {
    // Sorting first makes the groups come out by their lowest stage id. order[i] holds the city of
    // groups[i], so a position found in one indexes the other, and a city's rows need not be
    // adjacent.
    std::stable_sort(rows.begin(), rows.end(), [](const r_stage_info& a, const r_stage_info& b) {
        return a._stage_id() < b._stage_id();
    });
    std::vector<std::vector<r_stage_info>> groups;
    std::vector<int> order;
    for (r_stage_info& row : rows) {
        auto at = std::find(order.begin(), order.end(), row._city_id());
        if (at == order.end()) {
            // Read the city id before the row is moved below, as the move may empty it.
            order.push_back(row._city_id());
            groups.emplace_back();
            groups.back().push_back(std::move(row));
        } else {
            groups[static_cast<std::size_t>(at - order.begin())].push_back(std::move(row));
        }
    }
    return groups;
}

std::vector<int> WorldProgress::Countries() const {
    std::set<int> distinct;
    for (const r_stage_info& row : ref_)
        if (row._stage_type() < 3) distinct.insert(row._country_id());
    std::vector<int> ids;
    // Only the number of distinct countries is used, not their ids: 21001 and 21003 would give
    // 21001 and 21002. The reference ids must therefore run from kFirstCountry without gaps.
    for (int i = 0; i < static_cast<int>(distinct.size()); ++i) ids.push_back(kFirstCountry + i);
    return ids;
}

bool WorldProgress::CountryExists(int countryId) const {
    return std::any_of(ref_.begin(), ref_.end(),
                       [countryId](const r_stage_info& row) { return row._country_id() == countryId; });
}

const p_stage_info* WorldProgress::PlayerRow(int stageId) const {
    for (const p_stage_info& row : player_)
        if (row._stage_id() == stageId) return &row;
    return nullptr;
}

std::vector<p_stage_info> WorldProgress::CountryPlayerRows(int countryId) const {
    std::vector<p_stage_info> rows;
    for (const p_stage_info& row : player_)
        if (row._country_id() == countryId) rows.push_back(row);
    return rows;
}

std::vector<p_stage_info> WorldProgress::CityPlayerRows(int cityId) const {
    std::vector<p_stage_info> rows;
    for (const p_stage_info& row : player_)
        if (row._city_id() == cityId) rows.push_back(row);
    return rows;
}

bool WorldProgress::IsCountryOpen(int countryId) const {
    return std::any_of(player_.begin(), player_.end(),
                       [countryId](const p_stage_info& row) { return row._country_id() == countryId; });
}

bool WorldProgress::IsCityOpen(int cityId) const {
    return std::any_of(player_.begin(), player_.end(),
                       [cityId](const p_stage_info& row) { return row._city_id() == cityId; });
}

// Uncleared rows are ignored, so a city with eleven rows, ten of them cleared, passes here but
// fails CityShowsStamp.
bool WorldProgress::IsCityCleared(int cityId) const {
    return std::count_if(player_.begin(), player_.end(), [cityId](const p_stage_info& row) {
               return row._city_id() == cityId && IsCleared(row);
           }) == 10;
}

bool WorldProgress::CityShowsStamp(int cityId) const {
    const std::vector<p_stage_info> rows = CityPlayerRows(cityId);
    return rows.size() == 10 && std::all_of(rows.begin(), rows.end(), IsCleared);
}

int WorldProgress::ClearedCityCount(int countryId) const {
    // The player's rows may come in any order, so the lowest stage is searched for. City ids must
    // be consecutive: starting from 2001101, the loop tests 2001101 to 2001110.
    const p_stage_info* first = nullptr;
    for (const p_stage_info& row : player_)
        if (row._country_id() == countryId && (first == nullptr || row._stage_id() < first->_stage_id()))
            first = &row;
    if (first == nullptr) return 0;
    int count = 0;
    for (int i = 0; i < 10; ++i)
        if (IsCityCleared(first->_city_id() + i)) ++count;
    return count;
}

const p_stage_info* WorldProgress::TargetStage() const {
    // The first match in list order wins.
    for (const p_stage_info& row : player_)
        if (row._clear_time() == 0) return &row;
    return nullptr;
}

const r_stage_info* WorldProgress::RefRow(int stageId) const {
    for (const r_stage_info& row : ref_)
        if (row._stage_id() == stageId) return &row;
    return nullptr;
}

StarSum WorldProgress::HeaderStars() const {
    StarSum sum;
    for (const p_stage_info& row : player_)
        if (IsCleared(row)) sum.earned += row._get_star();
    // Only stage types below 3 add possible stars, while the earned sum above takes every cleared
    // row.
    for (const r_stage_info& row : ref_)
        if (row._stage_type() < 3) sum.possible += 3;
    return sum;
}

StarSum WorldProgress::CountryStars(int countryId) const {
    StarSum sum;
    for (const p_stage_info& row : player_)
        if (row._country_id() == countryId && IsCleared(row)) sum.earned += row._get_star();
    // There is no stage type filter here, unlike HeaderStars: a country with 100 rows gives 300.
    for (const r_stage_info& row : ref_)
        if (row._country_id() == countryId) sum.possible += 3;
    return sum;
}

StarSum WorldProgress::CityStars(int cityId) const {
    StarSum sum;
    // Clear time is not tested, so stars on an uncleared row would count here but not in
    // CountryStars.
    for (const p_stage_info& row : player_)
        if (row._city_id() == cityId) sum.earned += row._get_star();
    for (const r_stage_info& row : ref_)
        if (row._city_id() == cityId) sum.possible += 3;
    return sum;
}

int WorldProgress::PassportStars() const {
    return HeaderStars().earned;
}

int WorldProgress::NextCountry() const {
    // The new id is not checked against the reference rows: a target in 21004 gives 21005.
    if (const p_stage_info* target = TargetStage()) return target->_country_id() + 1;
    const p_stage_info* highest = nullptr;
    for (const p_stage_info& row : player_)
        if (highest == nullptr || row._stage_id() > highest->_stage_id()) highest = &row;
    return highest != nullptr ? highest->_country_id() + 1 : 0;
}

int WorldProgress::StagesLeftBefore(int countryId) const {
    const r_stage_info* first = nullptr;
    // This takes the first row in list order, not the lowest id, so the order of the reference
    // list matters.
    for (const r_stage_info& row : ref_)
        if (row._country_id() == countryId) {
            first = &row;
            break;
        }
    if (first == nullptr) return 0;
    // Erasing an id that is not in the set does nothing, so cleared stages beyond the country
    // don't matter. With 100 stages below and 35 of them cleared, the answer is 65.
    std::set<int> left;
    for (const r_stage_info& row : ref_)
        if (row._stage_id() < first->_stage_id()) left.insert(row._stage_id());
    for (const p_stage_info& row : player_)
        if (IsCleared(row)) left.erase(row._stage_id());
    return static_cast<int>(left.size());
}

}  // namespace volix
