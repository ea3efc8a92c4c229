#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/PlayerRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix {

namespace ui {
class Sprite;
}
class ShowLandmarkCtr;

// A landmark of the world map, on an object named by the city's landmark stage id
// ("200110110"). It shows once that stage is cleared; a tap opens the notice board.
class LandmarkCtr : public engine::Component {
public:
    // Set where the landmark is placed: what a tap moves to the origin, the web-view popup,
    // and the landmark's picture (left as the layout draws it).
    engine::Handle<engine::GameObject> webViewHolder;
    engine::Handle<ShowLandmarkCtr> showLandmark;
    engine::Handle<ui::Sprite> landmarkImage;

    // Whether the rows hold a cleared row for the landmark named `landmarkId`; the first
    // matching row of the landmark's city decides.
    static bool IsCleared(std::string_view landmarkId, const std::vector<p_stage_info>& rows);
    // The city page of a landmark stage id, or empty.
    static std::string GetLandmarkUrl(std::string_view landmarkID);

    void ClickShowWebView(engine::GameObject* button);

    void OnCreate() override;
    void OnStart() override;

private:
    engine::Routine CoClickShowWebView(engine::Handle<engine::GameObject> button);
};

}  // namespace volix
