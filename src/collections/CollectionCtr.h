#pragma once

#include <memory>

#include "core/PlayerRows.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "ui/Widget.h"

namespace volix::ui {
class Toggle;
}

namespace volix {

class NormalCollectionCtr;
class ThemeCollectionCtr;
class LevelCollectionCtr;
class CountryCollectionCtr;
class LandmarkCollectionCtr;

// The collection book on the main scene's window "Collection": two tabs, five kinds, their new
// marks. It comes with the window's layout (its prefab kind "collectionCtr").
class CollectionCtr : public ui::UiComponent {
public:
    std::string_view Kind() const override { return "collectionCtr"; }
    void Read(ui::PropReader&) override {}
    void Write(nlohmann::json&) const override {}

    void OnCreate() override;
    void OnBuilt() override;
    void OnStart() override;
    void OnActivate() override;
    void OnDeactivate() override;

    void CollectionPanelOpenAnimation();
    void Close();
    void CloseButtonClick(engine::GameObject& button);
    void ToggleSound(engine::GameObject& button);
    // Recomputes one kind's in-memory new flag (kinds 2 to 5; others end at once).
    engine::Routine CheckNewmark(int kind);
    // Whether making this character completes a theme set.
    bool ThemeCheckNew_charUid(int character_id) const;

    void ChangeCharToggle();
    void AllTapDeactive();
    void NewmarkConfirm();
    // The build sequence ran to its end.
    bool Built() const { return built_; }
    // The first reload of the claim rows is done.
    bool CollectionLoaded() const { return collectionLoaded_; }

    engine::Handle<engine::GameObject> goCloseButton, panel, goCharTap, goStampTap;
    engine::Handle<ui::Toggle> charTapToggle, stampTapToggle;
    engine::Handle<engine::GameObject> goNormalCollection, goThemeCollection, goLevelCollection,
        goContryCollection, goLandmarkCollectioon;
    engine::Handle<NormalCollectionCtr> normalCollectionCtr;
    engine::Handle<ThemeCollectionCtr> themeCollectionCtr;
    engine::Handle<LevelCollectionCtr> levelCollectionCtr;
    engine::Handle<CountryCollectionCtr> countryCollectionCtr;
    engine::Handle<LandmarkCollectionCtr> landmarkCollectionCtr;
    engine::Handle<ui::Toggle> normalTapToggle, themaTapToggle, levelTapToggle, countryTapToggle,
        landmarkTapToggle;
    engine::Handle<engine::GameObject> goNormalNew, goThemeNew, goLevelNew, goCountryNew, goLandmarkNew,
        goCharNew, goStampNew;
    std::shared_ptr<p_collection_newcheck> playerCollectionNewcheck;

private:
    void Setup();
    void StartBuild();
    engine::Routine Build();
    engine::Routine PlaySFX(engine::Handle<engine::GameObject> button);
    engine::Routine CoRequestCollectionNewConfirm(int kind, bool result);
    // Opens a kind's panel; clears its mark and stored flag when the mark shows.
    void OpenKind(int kind, std::string& script);
    void RefreshCharMark();
    void RefreshStampMark();
    engine::GameObject* PanelOf(int kind) const;
    engine::GameObject* MarkOf(int kind) const;

    bool setUp_ = false;
    bool started_ = false;
    bool buildStarted_ = false;
    bool built_ = false;
    bool collectionLoaded_ = false;
};

}  // namespace volix
