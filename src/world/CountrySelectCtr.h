#pragma once

#include <memory>
#include <vector>

#include "core/PlayerRows.h"
#include "core/RefStageRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Label;
class Sprite;
}  // namespace volix::ui

namespace volix {

class WorldLinks;

// One row of the country list, made from "PF_CountrySelectItem".
class CountrySelectItemCtr : public engine::Component {
public:
    std::shared_ptr<WorldLinks> links;
    engine::Handle<ui::Sprite> countrySprite;
    engine::Handle<ui::Label> countryName;
    engine::Handle<ui::Label> countryStar;
    engine::Handle<engine::GameObject> goLock;
    engine::Handle<engine::GameObject> goCountryButton;
    std::vector<r_stage_info> refStageInfoList;
    std::vector<p_stage_info> playerStageInfoList;

    void OnCreate() override;
    void Init(std::vector<r_stage_info> rows);
    engine::Routine ClickRow();
};

// The country list panel: every country with its stars; a tap on an open one opens its cities.
class CountrySelectCtr : public engine::Component {
public:
    std::shared_ptr<WorldLinks> links;
    engine::Handle<engine::GameObject> goGrid;
    engine::Handle<engine::GameObject> goCountryPanel;
    engine::Handle<engine::GameObject> goCloseButton;
    engine::Handle<ui::Label> starLabel;
    std::vector<p_stage_info> playerStageInfoList;
    std::vector<r_stage_info> refStageInfoList;

    void OnCreate() override;
    void OpenCountrySelect();
    void ClickCloseButton();
    engine::Routine CoClose(engine::GameObject* button);

private:
    engine::Vector3 rest_{};
    bool restKnown_ = false;
};

}  // namespace volix
