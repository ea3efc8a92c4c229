/*
 * Fills a demonstration scene at run time and answers clicks on its button. Registration adds the
 * controller to "UI Root", and OnCreate then looks up widgets by path below the controller's own
 * object, builds the list rows and starts one progress tween. A failed lookup leaves its handle
 * empty, so those handles are tested before they are used. Clicks come back through the button's
 * callback into ClickPlay.
 */
#include "ui/Showcase.h"

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/Tweens.h"

namespace volix::ui {

void ShowcaseCtr::OnCreate() {
    engine::GameObject& root = GetGameObject();
    buttonPlay_ = root.Find("ButtonPlay");
    if (engine::GameObject* o = root.Find("LabelClicks")) labelClicks_ = o->Get<Label>();
    if (engine::GameObject* o = root.Find("Progress Bar")) progressBar_ = o->Get<ProgressBar>();
    if (engine::GameObject* o = root.Find("Progress Bar/Label")) progressLabel_ = o->Get<Label>();
    if (engine::GameObject* o = root.Find("Input")) input_ = o->Get<InputField>();
    if (engine::GameObject* o = root.Find("ScrollView")) scrollView_ = o->Get<ScrollView>();

    // The callback holds a handle instead of a bare this, so a click that arrives after the
    // controller is gone does nothing.
    if (Button* b = buttonPlay_ ? buttonPlay_->Get<Button>() : nullptr) {
        engine::Handle<ShowcaseCtr> self(this);
        b->onClick = [self](engine::GameObject& clicked) {
            if (self) self->ClickPlay(clicked);
        };
    }

    if (engine::GameObject* grid = root.Find("ScrollView/Grid")) {
        for (int i = 0; i < kRows; ++i) {
            engine::GameObject* row = Instantiate("PF_ShowcaseRow", grid);
            if (!row) break;
            // The number is padded to two digits: i = 0 gives "Row01" and i = 9 gives "Row10".
            row->SetName("Row" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1));
            if (engine::GameObject* l = row->Find("Label"))
                l->Get<Label>()->SetText("여행지 " + std::to_string(i + 1));
            if (engine::GameObject* v = row->Find("Value")) {
                v->Get<Label>()->SetText("[3d8bd9]" + std::to_string((i + 1) * 150) + "[-] 골드");
            }
        }
        // Asked for once, after the loop, so that the layout covers the new rows together.
        if (Grid* g = grid->Get<Grid>()) g->repositionNow = true;
    }

    if (input_) input_->SetValue("여행자[01]");
    if (progressBar_) {
        // The tween captures handles of its own, not the controller, and tests them separately
        // because the bar or its text may go away first. Rounding matters for the text: a product
        // just under 72 still shows "72%".
        engine::Handle<ProgressBar> bar = progressBar_;
        engine::Handle<Label> text = progressLabel_;
        TweenValue(
            0, 0.72f, 1.5f,
            [bar, text](float v) {
                if (bar) bar->SetValue(v);
                if (text) text->SetText(std::to_string(int(std::lround(v * 100))) + "%");
            },
            &root)
            .SetEase(Ease::CubicOut);
    }
}

void ShowcaseCtr::ClickPlay(engine::GameObject& button) {
    ++clicks_;
    if (labelClicks_) labelClicks_->SetText("클릭 [ffd700]" + std::to_string(clicks_) + "[-]번");
    // The running punch is stopped before the scale is reset; otherwise a quick second click would
    // leave two sequences writing the same scale. The reset makes the new punch start from full
    // size, not from a half-grown one.
    punch_.Kill(false);
    button.SetLocalScale({1, 1, 1});
    punch_ = Sequence()
                 .Append(ScaleTo(button, {1.2f, 1.2f, 1}, 0.08f).SetEase(Ease::QuadOut))
                 .Append(ScaleTo(button, {1, 1, 1}, 0.3f).SetEase(Ease::BackOut))
                 .Handle();
}

void RegisterShowcaseScene(engine::Engine& engine) {
    RegisterSceneFile(engine, "Showcase", [](engine::Engine& e) {
        if (engine::GameObject* root = e.FindObject("UI Root")) root->Add<ShowcaseCtr>();
    });
}

}  // namespace volix::ui
