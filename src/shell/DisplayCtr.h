#pragma once

#include <string>
#include <vector>

#include "core/PlayerRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix {

namespace ui {
class Label;
}

// The two shortcut buttons of the world map: the country list, and the ready screen of the
// furthest stage reached, with how many stages that is.
class DisplayCtr : public engine::Component {
public:
    // "0012 PLAY" for 12 stage rows.
    static std::string LatestPlayText(std::size_t stageRows);

    void UpdateLatestPlayButton();
    void ClickButton(engine::GameObject* button);

    void OnCreate() override;

private:
    engine::Routine CoClickButton(engine::Handle<engine::GameObject> button);
    void OpenLatest();

    engine::Handle<engine::GameObject> countryButton_, latestButton_;
    engine::Handle<ui::Label> latestLabel_;
    std::vector<p_stage_info> stages_;  // by stage id, taken once at scene start
};

}  // namespace volix
