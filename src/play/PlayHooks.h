#pragma once

#include <functional>
#include <string>

namespace volix::engine {
class GameObject;
}
namespace volix::ui {
class Atlas;
}

namespace volix {

// What the play scene needs of the loading overlay, the atlas and template loaders and the store,
// which are screens of their own: the program installs them (app/PlayWiring.cpp). Each one left
// empty does nothing, so a test can run the scene without them.
struct PlayHooks {
    std::function<void()> sceneLoadComplete;
    std::function<void(engine::GameObject*)> containUIRoot;
    std::function<bool()> isLoading;
    std::function<void()> loadAtlasPrefab;
    std::function<const ui::Atlas*(int countryId)> landmarkAtlas;
    std::function<const ui::Atlas*()> currencyAtlas;
    // The tile atlas's resource name of a country.
    std::function<std::string(int countryId)> tileAtlasName;
    // The popup and main-scene templates the developer start loads as the title would.
    std::function<void()> loadTemplates;
    // The store over the play scene: its package tab, and its gem tab for the continue offer.
    std::function<void()> openPackageStore;
    std::function<void()> openGemStore;
    // TutorialManager.Init: starts the board lesson due at this stage, if any.
    std::function<void()> startTutorial;

    static PlayHooks& Ins();
};

}  // namespace volix
