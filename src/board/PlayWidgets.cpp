/*
 * Connects the board controller's plain state to the widgets of the play scene. The two Find
 * methods look the objects up and keep handles to them, and Mirror then copies the controller's
 * texts, fill, alphas and flags onto whichever handles are filled. Some values are written on
 * every call, others only when they change or the first time they turn true, which is what the
 * private flags remember. The remaining methods act at once on the popup, the background and the
 * strip of target icons.
 */
#include "board/PlayWidgets.h"

#include <functional>

#include "board/TileManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/WidgetSteps.h"

namespace volix {
namespace {

using engine::GameObject;

// Because empty text is skipped, clearing a state string leaves the last text on the label.
void SetText(const engine::Handle<ui::Label>& label, const std::string& text) {
    // An empty state has not been shown yet: the scene's own text stays until then.
    if (label && !text.empty()) label->SetText(text);
}

// A panel's alpha covers its subtree; without one the object's own widget takes it.
void SetAlpha(GameObject* object, float alpha) {
    // Callers pass a handle's object straight in, so a scene without it ends here.
    if (object == nullptr) return;
    if (auto* panel = object->Get<ui::Panel>()) {
        panel->SetAlpha(alpha);
    } else if (auto* widget = object->Get<ui::Widget>()) {
        widget->SetAlpha(alpha);
    }
}

}  // namespace

void PlayWidgets::FindAtCreation(engine::Engine& engine, TileManager& board) {
    GameObject* root = engine.FindObject("UI Root");
    uiRoot = root;
    GameObject* bar = ui::Find<GameObject>(root, kProgressBar);
    progressBar = ui::Find<ui::Sprite>(bar, "Foreground");
    progressBG = ui::Find<ui::Sprite>(bar, "Background");
    GameObject* start = ui::Find<GameObject>(root, kStartEffect);
    buttonStart = ui::Find<GameObject>(start, "ButtonStart");
    buttonClose = ui::Find<GameObject>(start, "ButtonClose");
    labelTitle = ui::Find<ui::Label>(start, "LabelTitle");
    spriteBG = ui::Find<GameObject>(root, kSpriteBG);
    warningEff = ui::Find<GameObject>(root, kWarningEffect);
    goGetRevivalPopup = ui::Find<GameObject>(root, kGetRevival);
    goGetRevivalConfirmButton = ui::Find<GameObject>(goGetRevivalPopup.Get(), "ConfirmButton");
    labelTimeCount = ui::Find<ui::Label>(root, kLabelTimeCount);
    labelRemainCount = ui::Find<ui::Label>(root, kLabelRemainCount);
    labelRemovableCount = ui::Find<ui::Label>(root, kLabelRemovableCount);

    // The click handlers outlive this call, so they hold a handle and ask it for the board at each
    // click; when it yields none, the click does nothing.
    engine::Handle<TileManager> self(&board);
    ui::WidgetSteps::AddClick(buttonClose.Get(), [self](GameObject&) {
        if (TileManager* manager = self.Get()) manager->ClickButtonClose();
    });
    ui::WidgetSteps::AddClick(goGetRevivalConfirmButton.Get(), [self](GameObject& button) {
        if (TileManager* manager = self.Get()) manager->StartRoutine(manager->PlaySFX(&button));
    });

    // The bar starts empty and stays so until Mirror writes the controller's fill.
    if (progressBar) progressBar->SetFillAmount(0);
    // Object names count from 1 and the array from 0, so goBarStar[2] is "Star_3".
    for (int i = 0; i < 3; ++i) goBarStar[i] = ui::Find<GameObject>(bar, "Star_" + std::to_string(i + 1));
}

void PlayWidgets::FindAtSceneStart(engine::Engine& engine, GameObject* popupRoot) {
    feverEffect = engine.FindObject("FeverEffect");
    targetTiles = engine.FindObject("TargetTiles");
    lbBomb = ui::Find<ui::Label>(engine.FindObject("BombButton"), "Label");
    lbDestroy = ui::Find<ui::Label>(engine.FindObject("DestroyButton"), "Label");
    // Kept because the popup's show methods work from this root, not from the labels found below
    // it.
    popupInfoRoot = popupRoot;
    GameObject* popupBG = ui::Find<GameObject>(popupRoot, "PopupBG");
    timeText = ui::Find<ui::Label>(popupBG, "TimeText");
    scoreText = ui::Find<ui::Label>(popupBG, "label_value");
    resultLabelTitle = ui::Find<ui::Label>(popupBG, "LabelStageTitle");
}

void PlayWidgets::Mirror(TileManager& board) {
    SetText(labelTimeCount, board.m_LabelTimeCount);
    SetText(labelRemainCount, board.m_LabelRemainCount);
    SetText(labelRemovableCount, board.m_LabelRemovableCount);
    SetText(labelTitle, board.nowStage);
    SetText(lbBomb, board.lb_bomb);
    SetText(lbDestroy, board.lb_destroy);
    SetText(timeText, board.TimeText);
    SetText(resultLabelTitle, board.ResultlabelTitle);
    if (progressBar) progressBar->SetFillAmount(board.progressFill);

    // The order matters: a board without services must not be asked for them, and it counts as not
    // being rank play.
    const bool rankPlay = board.HasServices() && board.Services().GetIsRankPlay();
    for (size_t i = 0; i < goBarStar.size(); ++i) {
        GameObject* star = goBarStar[i].Get();
        if (star == nullptr) continue;
        star->SetActive(board.goBarStarActive[i]);
        // The "On" sprite lies over the star object, so its alpha shows the marker lit or dark
        // while the star itself stays active.
        if (auto* on = ui::Find<ui::Widget>(star, "On")) on->SetAlpha(board.starOn[i]);
    }
    // Markers 3 and 2 move to their thresholds once the clock has fixed them; marker 1 stays.
    if (board.isTimerStart && !rankPlay) {
        // Only x comes from the controller; the height of -20 is the same for both markers.
        if (GameObject* star3 = goBarStar[2].Get()) star3->SetLocalPosition({board.star_3To2_x, -20, 0});
        if (GameObject* star2 = goBarStar[1].Get()) star2->SetLocalPosition({board.star_2To1_x, -20, 0});
    }

    SetAlpha(goGetRevivalPopup.Get(), board.revivalPopupAlpha);

    // Flags that others may switch too are applied when the controller's value changes.
    if (board.warningEffActive != warningShown_) {
        // The remembered value starts as true, so the first call with an inactive warning switches
        // the effect off. After that, a change made elsewhere stands until the controller's own
        // value flips.
        warningShown_ = board.warningEffActive;
        if (warningEff) warningEff->SetActive(warningShown_);
    }
    if (board.gameStart && !setUpSeen_) {
        // Happens once per PlayWidgets object: if the start button is hidden later, this does not
        // bring it back.
        setUpSeen_ = true;
        if (buttonStart) buttonStart->SetActive(true);
    }
    if (board.goWallActive && !wallShown_) {
        // Set before the lookup, so the search under the map root runs a single time and not on
        // every frame.
        wallShown_ = true;
        if (GameObject* wall = ui::Find<GameObject>(board.m_RootMap, "WallBG")) wall->SetActive(true);
    }
}

void PlayWidgets::ShowPopupOffButton(bool show) {
    // Looked up on each call instead of being kept in a handle; the path starts at the popup root.
    if (GameObject* button = ui::Find<GameObject>(popupInfoRoot.Get(), "PopupBG/Button_PopupOff"))
        button->SetActive(show);
}

void PlayWidgets::ShowPopupInfo(bool show) {
    if (popupInfoRoot) popupInfoRoot->SetActive(show);
}

void PlayWidgets::EnsureBackgroundActive() {
    // Checks the object's own flag, so the log line appears only when the background itself had
    // been switched off.
    if (!spriteBG || spriteBG->ActiveSelf()) return;
    engine::LogInfo("spriteBG was inactivated");
    spriteBG->SetActive(true);
}

void PlayWidgets::EnsureBackgroundOpaque() {
    auto* sprite = spriteBG ? spriteBG->Get<ui::Sprite>() : nullptr;
    // Only an alpha of exactly 0 is corrected; a partly transparent background keeps its value.
    if (sprite == nullptr || sprite->Alpha() != 0) return;
    engine::LogInfo("spriteBG's alpha value was 0");
    sprite->SetAlpha(1);
}

GameObject* PlayWidgets::MakeTargetIcon(const ui::Prefab* prefab, int faceNo, int index,
                                        const std::string& atlas) {
    GameObject* strip = targetTiles.Get();
    if (strip == nullptr) return nullptr;
    const std::string name = std::to_string(faceNo);
    // Without a prefab the icon is a bare child object, and the sprite step below applies only if
    // it has a sprite.
    GameObject& icon = prefab != nullptr ? ui::Instantiate(*prefab, strip) : strip->AddChild(name);
    icon.SetName(name);
    // Icons stand 60 apart starting at x 65, so index 0 is at 65 and index 2 at 185.
    icon.SetLocalPosition({65.0f + 60.0f * static_cast<float>(index), 426, 0});
    icon.SetLocalRotation(0);
    icon.SetLocalScale({1, 1, 1});
    if (auto* sprite = icon.Get<ui::Sprite>()) {
        // An empty atlas name keeps the atlas the sprite already has.
        if (!atlas.empty()) sprite->SetAtlas(atlas);
        sprite->SetSpriteName(name);
    }
    return &icon;
}

void PlayWidgets::DestroyTargetIcons() {
    GameObject* strip = targetTiles.Get();
    if (strip == nullptr) return;
    // Clears every child of the strip, whether or not MakeTargetIcon made it. Children already
    // being destroyed can still be listed, so they are passed over rather than destroyed twice.
    for (size_t i = 0; i < strip->ChildCount(); ++i)
        if (GameObject* icon = strip->Child(i); !icon->IsDestroying()) strip->GetEngine().Destroy(*icon);
}

}  // namespace volix
