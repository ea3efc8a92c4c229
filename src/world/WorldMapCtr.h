#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/PlayerRows.h"
#include "core/RefStageRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class ScrollView;
class Sprite;
}  // namespace volix::ui

namespace volix {

class WorldLinks;

enum class COUNTRY : int { NONE = 0, HONGKONG = 21001, KOREA = 21002, JAPAN = 21003, CHINA = 21004 };
enum class CONTINENT : int {
    NONE = 0,
    ASIA = 20001,
    NORTH_AMERICA = 20002,
    EUROPE = 20003,
    SOUTH_AMERICA = 20004,
    OCEANIA = 20005,
    AFRICA = 20006,
    NORTH_POLE = 20007,
    SOUTH_POLE = 20008
};

// The country a marker object stands for, read from its name's last number ("PF_Country_21002",
// "Country_21003"); NONE when the name carries none.
COUNTRY CountryOfMarkerName(const std::string& name);

// One country marker on the world map ("ScrollView/Map/PF_Country_<id>").
class CountryCtr : public engine::Component {
public:
    static constexpr float kCenterLimit = 1508;

    CONTINENT continent = CONTINENT::NONE;
    COUNTRY country = COUNTRY::NONE;

    engine::Handle<engine::GameObject> goBaseObj;
    engine::Handle<ui::Sprite> countrySprite;
    engine::Handle<engine::GameObject> goTargetttingSprite;
    engine::Handle<ui::Sprite> lockSprite;
    engine::Handle<ui::Sprite> flagSprite;
    engine::Handle<engine::GameObject> goCountrySpine;

    std::vector<r_stage_info> countryStageInfoList;
    std::vector<p_stage_info> countryPlayerStageInfo;

    const std::vector<r_stage_info>& GetcountryStageInfoList() const { return countryStageInfoList; }

    void OnCreate() override;
    void Init();
    void CountryClick();
    void NotOpenCountryClick();
    void GoCenter();
};

// One marker of the display strip ("ScrollView/Map/Display/ScrollView/Grid/Country_<id>").
class DisplayCountryCtr : public engine::Component {
public:
    COUNTRY country = COUNTRY::NONE;
    std::vector<r_stage_info> countryStageInfoList;
    std::vector<p_stage_info> countryPlayerStageInfo;

    const std::vector<r_stage_info>& GetcountryStageInfoList() const { return countryStageInfoList; }
    const std::vector<p_stage_info>& GetCountryPlayerStageInfoList() const { return countryPlayerStageInfo; }

    void OnCreate() override;
    void Init();
    void CountryClick();
    void NotOpenCountryClick();
    void LandCountry();
};

// The world map window: two halves in a horizontal scroll view, the markers, the strip.
class WorldMapCtr : public engine::Component {
public:
    std::vector<engine::Handle<CountryCtr>> countryCtrList;
    std::vector<engine::Handle<DisplayCountryCtr>> displayCtrList;
    engine::Handle<ui::ScrollView> goScroll;
    engine::Handle<engine::GameObject> trnLeft;
    engine::Handle<engine::GameObject> trnRight;
    engine::Handle<engine::GameObject> goArrowButton;
    engine::Handle<ui::Sprite> arrowSprite;
    engine::Handle<ui::Sprite> arrowSpriteH;
    engine::Handle<engine::GameObject> goPassportButton;
    bool isRight = false;
    std::string mapSprite;

    // The half switch's threshold: left of it the right half is in view.
    static constexpr float kHalfLine = -540;

    void OnCreate() override;
    // Runs every marker's and strip item's Init; the main scene calls it once the player's
    // stage rows are loaded.
    void InitMarkers();
    void ArrowButton();
    void LeftCheck();
    // Puts the arrow at the shown half's edge toward the other half.
    void PlaceArrow();
    float arrowEdge_ = -1;
    int GetGroundID(engine::GameObject* ground);
    engine::Routine CoRefreshLayer();
};

}  // namespace volix
