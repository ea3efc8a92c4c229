/*
 * Holds one shared set of tutorial screens, created on first use; installing null puts back the
 * do-nothing set, so Screens() can always dereference it.
 */
#include "tutorial/TutorialScreens.h"

namespace volix {

namespace {

std::shared_ptr<TutorialScreens>& Installed() {
    static std::shared_ptr<TutorialScreens> screens = std::make_shared<TutorialScreens>();
    return screens;
}

}  // namespace

TutorialScreens& Screens() {
    return *Installed();
}

void InstallTutorialScreens(std::shared_ptr<TutorialScreens> screens) {
    Installed() = screens ? std::move(screens) : std::make_shared<TutorialScreens>();
}

}  // namespace volix
