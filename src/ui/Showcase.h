#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"
#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/Tween.h"

namespace volix::engine {
class Engine;
}

namespace volix::ui {

// The widget showcase: a demonstration scene of the toolkit, not part of the game.
class ShowcaseCtr : public engine::Component {
public:
    static constexpr int kRows = 20;

    void OnCreate() override;
    void ClickPlay(engine::GameObject& button);
    int Clicks() const { return clicks_; }

private:
    engine::Handle<engine::GameObject> buttonPlay_;
    engine::Handle<Label> labelClicks_;
    engine::Handle<ProgressBar> progressBar_;
    engine::Handle<Label> progressLabel_;
    engine::Handle<InputField> input_;
    engine::Handle<ScrollView> scrollView_;
    TweenHandle punch_;
    int clicks_ = 0;
};

// Registers the scene "Showcase" (its file plus the controller on "UI Root").
void RegisterShowcaseScene(engine::Engine& engine);

}  // namespace volix::ui
