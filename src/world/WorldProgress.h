#pragma once

#include <span>
#include <vector>

#include "core/PlayerRows.h"
#include "core/RefStageRows.h"

namespace volix {

// Earned stars over possible stars.
struct StarSum {
    int earned = 0;
    int possible = 0;
    bool operator==(const StarSum&) const = default;
};

// The answers every travel screen shares: which stage, city and country is open or cleared, the
// star sums, the target stage and the next country. Queries over the reference rows and the
// player's rows as they are now; nothing is kept between calls. It views the two lists, which must
// outlive it.
class WorldProgress {
public:
    static constexpr int kFirstCountry = 21001;
    static constexpr int kTutorialStage = 200110101;
    static constexpr int kLandmarkNo = 10;

    WorldProgress(std::span<const r_stage_info> ref, std::span<const p_stage_info> player)
        : ref_(ref), player_(player) {}

    // The stage's place in its city, 1 to 10; 10 is the landmark.
    static int StageNo(int stageId) { return stageId % 100; }
    static bool IsCleared(const p_stage_info& row) { return row._clear_time() > 0; }

    std::vector<r_stage_info> CountryStages(int countryId) const;
    std::vector<r_stage_info> CityStages(int cityId) const;
    // A country's rows ordered by stage id, grouped by city in order of first appearance.
    static std::vector<std::vector<r_stage_info>> GroupByCity(std::vector<r_stage_info> rows);
    // 21001, 21002, ... one per distinct country among the rows of stage type below 3.
    std::vector<int> Countries() const;
    bool CountryExists(int countryId) const;

    const p_stage_info* PlayerRow(int stageId) const;
    std::vector<p_stage_info> CountryPlayerRows(int countryId) const;
    std::vector<p_stage_info> CityPlayerRows(int cityId) const;
    bool IsCountryOpen(int countryId) const;
    bool IsCityOpen(int cityId) const;
    // Exactly ten cleared rows.
    bool IsCityCleared(int cityId) const;
    // Ten rows, none uncleared.
    bool CityShowsStamp(int cityId) const;
    // Cities f .. f+9 cleared, f the city of the country's lowest player row.
    int ClearedCityCount(int countryId) const;

    // The one unlocked, uncleared row, or null.
    const p_stage_info* TargetStage() const;
    const r_stage_info* RefRow(int stageId) const;

    StarSum HeaderStars() const;
    StarSum CountryStars(int countryId) const;
    StarSum CityStars(int cityId) const;
    int PassportStars() const;

    // The country after the target stage's, or after the highest row's; 0 without rows.
    int NextCountry() const;
    // Reference stages below the country's first row that are not cleared, each id once.
    int StagesLeftBefore(int countryId) const;

private:
    std::span<const r_stage_info> ref_;
    std::span<const p_stage_info> player_;
};

}  // namespace volix
