/*
 * Runs the board lessons 2 and 4 to 9 on the tutorial overlay. InitLesson finds the board and the
 * overlay's parts and picks the lesson's map; GetMapData converts it and starts CoLesson, which
 * selects the lesson's shape by tutorial state. From then on one call of RunStep performs the step
 * in mainIndex and moves the index on. Steps alternate between talk, where a catcher sprite over
 * the screen takes the taps, and play, where the catcher is off and taps reach the tiles. LastStep
 * closes the lesson, starts the real stage and saves the progress.
 */
#include "tutorial/TutorialCtr.h"

#include <algorithm>
#include <memory>
#include <string>

#include "board/BoardServices.h"
#include "board/MapLoader.h"
#include "board/SachunsungAI.h"
#include "board/TileInfo.h"
#include "board/TileManager.h"
#include "core/Constants.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialScreens.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Routine;
using State = TutorialManager::TUTORIAL_STATE;

namespace {

constexpr int kFirstCountry = 21001;
constexpr int kSecondCountry = 21002;
constexpr int kLessonTwoTutorialId = 202;

int StateNow() {
    return static_cast<int>(TutorialManager::Ins().tutorialState);
}

using ui::WidgetSteps::SetActive;
using ui::WidgetSteps::SetCollider;

// The (tutorial_id, map_id) of each lesson by its number.
struct LessonMap {
    int n, tutorialId, mapId, country;
};
// The first map of each lesson; a lesson number without a row, such as 3, starts nothing in
// InitLesson. Lesson 2 loads its other two maps, 290020002 and 290020003, from Script2.
constexpr LessonMap kLessonMaps[] = {
    {2, 202, 290020001, kFirstCountry},  {4, 204, 290020004, kFirstCountry},
    {5, 205, 290020005, kFirstCountry},  {6, 206, 290020006, kFirstCountry},
    {7, 207, 290020007, kFirstCountry},  {8, 208, 290020008, kSecondCountry},
    {9, 209, 290020009, kSecondCountry},
};

}  // namespace

// One shared set of hooks into the stage. A hook may be empty, so callers test it and log a
// warning instead of calling it.
LessonStage& LessonStage::Installed() {
    static LessonStage stage;
    return stage;
}

TutorialStep& TutorialCtr::AddController(GameObject& overlay) {
    return overlay.Add<TutorialCtr>();
}

TileManager* TutorialCtr::Board() const {
    return tileManager.Get();
}

GameObject* TutorialCtr::TileListObject() const {
    return GetGameObject().Find("TileList_0");
}

// The position is the tile's place among the list's children, not its name, so it depends on the
// order in which the list was filled. The sign is tested before the cast, since -1 would turn into
// a huge index.
GameObject* TutorialCtr::TileAt(int position) const {
    GameObject* list = tileList ? tileList.Get() : TileListObject();
    if (list == nullptr || position < 0 || static_cast<size_t>(position) >= list->ChildCount())
        return nullptr;
    return list->Child(static_cast<size_t>(position));
}

GameObject* TutorialCtr::TileNamed(const std::string& name) const {
    GameObject* list = TileListObject();
    if (list == nullptr) return nullptr;
    return list->Find(name);
}

// Runs before a map is converted: it binds the overlay, then starts the loading routine that leads
// to the first step. The board may be missing, so Board() is tested wherever it is used.
void TutorialCtr::InitLesson() {
    GameObject* holder = GetEngine().FindObject("@TileManager");
    tileManager = holder != nullptr ? holder->Get<TileManager>() : nullptr;
    // Gives the board a pointer back to this lesson.
    if (TileManager* board = Board()) board->m_ScriptTutorialCtr = this;

    GameObject& overlay = GetGameObject();
    dialogueLabel = ui::Find<ui::Label>(&overlay, "CharacterAnchor/SpeechBubble/Label");
    spriteClick = ui::Find<ui::Sprite>(&overlay, "SpriteClick");
    blackBG = ui::Find<ui::Sprite>(&overlay, "BlackBG");
    if (GameObject* catcher = overlay.Find("SpriteClick")) BindCatcher(*catcher);
    // The catcher starts invisible; Opening shows it once the board stands.
    if (ui::Sprite* catcher = spriteClick.Get()) catcher->SetAlpha(0);

    // Looked up from lesson 4 on; in lesson 2 the anchor below gets whatever uiRoot already holds.
    if (current_tutorial_no >= 4) uiRoot = GetEngine().FindObject("UI Root");
    characterAnchor = overlay.Find("CharacterAnchor");
    if (GameObject* character = characterAnchor.Get()) {
        goCharacterWidget = character->Get<ui::Widget>();
        ui::Anchor* anchor = character->Get<ui::Anchor>();
        if (anchor == nullptr) anchor = &character->Add<ui::Anchor>();
        anchor->SetTarget(uiRoot.Get());
        anchor->SetHorizontal(0.5f, -50, 0.5f, 50);
        anchor->SetVertical(0, 910, 0, 1010);
    }

    for (const LessonMap& lesson : kLessonMaps) {
        if (lesson.n != current_tutorial_no) continue;
        SetLessonMap(lesson.tutorialId, lesson.mapId, lesson.country);
        StartRoutine(Tracked(GetMapData()));
        return;
    }
}

// Finds the reference row that matches both ids and publishes it as the record GetMapData reads.
// Without a match a blank record is published, so that the map of an earlier lesson is not built
// by mistake.
bool TutorialCtr::SetLessonMap(int tutorialId, int mapId, int country) {
    GameDataManager& data = GameDataManager::Ins();
    targetAtlas = Screens().TileAtlasName(country);
    bool found = false;
    if (data.RefTutorialStageInfoList)
        for (const r_tutorial_stage_info& row : *data.RefTutorialStageInfoList)
            if (row._tutorial_id() == tutorialId && row._map_id() == mapId) {
                rts = row;
                found = true;
                break;
            }
    auto record = std::make_shared<g_IntoTutorial>();
    if (found) {
        record->g_IntoTutorialSet(targetAtlas, rts);
    } else {
        engine::LogWarning("lesson " + std::to_string(current_tutorial_no) + ": no map (" +
                           std::to_string(tutorialId) + ", " + std::to_string(mapId) + ")");
    }
    data.G_IntoTutorial = record;
    return found;
}

Routine TutorialCtr::GetMapData() {
    // The routine shares ownership of the record, so it stays alive during the conversion even if
    // another one is published meanwhile.
    std::shared_ptr<const g_IntoTutorial> record = GameDataManager::Ins().G_IntoTutorial;
    Routine convert = MapLoader::Instance().ConvertMapFormTextFormatForTutorial(record, false);
    co_await std::move(convert);
    if (!MapLoader::Instance().lastResult.ok) {
        // Bad reference data: the lesson cannot be shown, so the stage starts as after it.
        engine::LogWarning("lesson " + std::to_string(current_tutorial_no) + ": its map cannot be built");
        // Going through LastStep also saves the lesson as done, so a broken map does not bring the
        // player back to it.
        Routine last = LastStep();
        co_await std::move(last);
        co_return;
    }
    if (TileManager* board = Board()) {
        board->m_Algorithm = &SachunsungAI::GetInstance();
        board->m_Algorithm->InitMapSize(Constants::kMAX_ROW, Constants::kMAX_COL);
    }
    // Read after the wait, as the state may have changed while the map was converted. The branches
    // below use mainIndex to tell why the map was loaded: 0 is the lesson's first map, 5 and 7 are
    // the second and third maps of lesson 2.
    const int state = StateNow();
    if (mainIndex == 0) {
        // The first step is started from here just once, even if a map load finishes again while
        // mainIndex is still 0.
        if (!started_) {
            started_ = true;
            StartRoutine(Tracked(CoLesson(state)));
        }
    } else if (state == static_cast<int>(State::TUTORIAL_2) && mainIndex == 5) {
        Build();
        tileList = TileListObject();
        BeginMarks();
        // Marks are children of tiles, so the board has to be built first.
        Mark(TileNamed("3-5"), 150);
        Mark(TileNamed("4-4"), -90);
        CatcherOff();
        // Finishes step 5 on behalf of RunStep, which leaves the index alone there. Until this
        // line a call would still find step 5; from here on it finds step 6.
        mainIndex = 6;
    } else if (state == static_cast<int>(State::TUTORIAL_2) && mainIndex == 7) {
        Build();
        tileList = TileListObject();
        CatcherOff();
        mainIndex = 8;
    }
}

Routine TutorialCtr::CoLesson(int state) {
    switch (static_cast<State>(state)) {
        case State::TUTORIAL_2:
            return CoTutorial_2();
        case State::TUTORIAL_4:
            return CoTutorial_4();
        case State::TUTORIAL_5:
            return CoTutorial_5();
        case State::TUTORIAL_6:
            return CoTutorial_6();
        case State::TUTORIAL_7:
            return CoTutorial_7();
        case State::TUTORIAL_8:
            return CoTutorial_8();
        case State::TUTORIAL_9:
            return CoTutorial_9();
        default:
            return TutorialStep::CoLesson(state);
    }
}

// ---- step shapes ----

void TutorialCtr::Say(bool advance) {
    // Lines have a counter of their own because some steps say nothing. In lesson 4 the steps 0, 1
    // and 2 speak, step 3 is play, and step 4 shows the fourth line. A lesson's closing line is
    // shown without moving the counter.
    ShowLine(dialogueIndex);
    if (advance) ++dialogueIndex;
}

// The full form: it sets the sprite up again, moves its collider and switches it on. CatcherShown
// just reverses CatcherOff and keeps the collider where it was.
void TutorialCtr::CatcherOn() {
    InitSpriteClick();
    ui::Sprite* catcher = spriteClick.Get();
    if (catcher == nullptr) return;
    if (auto* collider = catcher->GetGameObject().Get<ui::BoxCollider>()) {
        collider->SetCenter({-55, 0});
        collider->SetEnabled(true);
    }
    catcher->SetAlpha(1);
}

void TutorialCtr::CatcherShown() {
    if (ui::Sprite* catcher = spriteClick.Get()) catcher->SetAlpha(1);
    SetCatcherCollider(true);
}

void TutorialCtr::CatcherOff() {
    // A sprite of alpha 0 still takes taps here, so the collider goes off too and taps reach the tiles.
    if (ui::Sprite* catcher = spriteClick.Get()) catcher->SetAlpha(0);
    SetCatcherCollider(false);
}

// Hangs a hand on a tile, y being its height relative to that tile. Marks fill touchObject1 to
// touchObject4 in order; a fifth would be shown but not remembered, and HideMarks would miss it.
void TutorialCtr::Mark(GameObject* tile, float y) {
    engine::Handle<GameObject>* slots[] = {&touchObject1, &touchObject2, &touchObject3, &touchObject4};
    if (tile == nullptr) {
        engine::LogWarning("lesson " + std::to_string(current_tutorial_no) + ": no tile to mark");
        // A missing tile still uses up its slot, so the marks after it keep their numbers.
        ++nextMark_;
        return;
    }
    GameObject* mark = ui::Instantiate("PF_Touch", tile);
    if (mark == nullptr) return;
    // HideMark finds the hand by this name under its tile.
    mark->SetName("PF_Touch");
    mark->SetLocalPosition({0, y, 0});
    // The hand points up at its tile from below; one above its tile is turned to point down at it.
    if (auto* hand = mark->Get<ui::Sprite>()) hand->SetFlip(y > 0 ? ui::Flip::Vertically : ui::Flip::None);
    if (nextMark_ < 4) *slots[nextMark_] = mark;
    ++nextMark_;
}

// Takes child positions, first those with the hand above the tile, then those with the hand below.
// MarkPositions({1, 4}, {11, 14}) puts tiles 1 and 4 in the first two slots and 11 and 14 in the
// last two.
void TutorialCtr::MarkPositions(std::initializer_list<int> above, std::initializer_list<int> below) {
    tileList = TileListObject();
    BeginMarks();
    for (int position : above) Mark(TileAt(position), 150);
    for (int position : below) Mark(TileAt(position), -100);
}

void TutorialCtr::HideMark(const std::string& tileName) {
    if (GameObject* tile = TileNamed(tileName)) SetActive(tile->Find("PF_Touch"), false);
}

// Needs a converted map, so it is called from GetMapData or from the first step, which GetMapData
// starts.
void TutorialCtr::Build() {
    GameObject* list = TileListObject();
    if (TileManager* board = Board(); board != nullptr && list != nullptr) board->CreateTileForTutorial(list);
}

void TutorialCtr::ClearTileList() {
    GameObject* list = TileListObject();
    if (list == nullptr) return;
    // The board still points at these views; it lets go before they are destroyed.
    if (TileManager* board = Board()) board->ForgetLessonTiles(*list);
    // The first two children and those whose name begins with "PF" stay in the list. Counting
    // straight up skips none, because a destroyed child keeps its place until the frame ends.
    for (size_t i = 2; i < list->ChildCount(); ++i) {
        GameObject* child = list->Child(i);
        if (child->Name().rfind("PF", 0) == 0) continue;
        // Gone at the end of the frame; until then its name must not meet the next map's tiles.
        child->SetName(child->Name() + " (cleared)");
        child->SetActive(false);
        GetEngine().Destroy(*child);
    }
}

// For the later maps of lesson 2. It publishes the record first and then starts GetMapData, which
// reads that record and uses mainIndex to decide how to go on.
void TutorialCtr::LoadMap(int mapId) {
    SetLessonMap(kLessonTwoTutorialId, mapId, kFirstCountry);
    // A catcher tap while the next board is built is dropped, not run as this step again.
    StartRoutine(Tracked(GetMapData()));
}

void TutorialCtr::SetTouches(std::initializer_list<const char*> tiles, bool on) {
    for (const char* name : tiles) {
        GameObject* tile = TileNamed(name);
        // The view mirrors its touch switch onto the collider each frame, so both change.
        if (auto* view = tile != nullptr ? tile->Get<TileInfo>() : nullptr) view->touchArea = on;
        SetCollider(tile, on);
    }
}

// Hides the tiles without destroying them. The selector is recognised by its exact name,
// "TileSelecter", so renaming that object would hide it too.
void TutorialCtr::HideTilesButSelector() {
    GameObject* list = tileList ? tileList.Get() : TileListObject();
    if (list == nullptr) return;
    for (size_t i = 0; i < list->ChildCount(); ++i)
        if (GameObject* child = list->Child(i); child->Name() != "TileSelecter") child->SetActive(false);
}

// ---- the lessons ----

Routine TutorialCtr::RunStep(const ScriptShape& shape) {
    // One call performs one step. The shape names the plain steps: talks show a line and move on,
    // lastTalk shows the closing line, last ends the lesson, and what remains goes to the lesson's
    // script. For lesson 4 that means 0 opens, 1 and 2 talk, 3 and 4 are scripted, 5 is the
    // closing line and 6 the end.
    const int step = mainIndex;
    // Lesson 2's steps 5 and 7 are advanced by the map loader, once their board is built.
    const bool loaderAdvances = shape.script == &TutorialCtr::Script2 && (step == 5 || step == 7);
    // The index moves before the step runs, because a step can itself ask for the next one, as
    // step 4 of Script2 does through ClickTutorial. Moved afterwards, that call would meet the
    // same step again.
    if (!loaderAdvances) mainIndex = step + 1;
    StepEnd end = StepEnd::Frame;
    if (step == 0) {
        // Every lesson opens alike: its board, its first line and the catcher over the screen.
        end = Opening();
    } else if (step > shape.last) {
        // Past the end nothing runs, and the index is put back below, so extra calls do not push
        // it further.
        end = StepEnd::None;
    } else if (step == shape.last) {
        end = StepEnd::Last;
    } else if (std::find(shape.talks.begin(), shape.talks.end(), step) != shape.talks.end()) {
        Say(true);
    } else if (step == shape.lastTalk) {
        Say(false);
    } else {
        end = (this->*shape.script)(step);
    }
    if (end == StepEnd::None) {
        // No step was performed, so the index returns to where it was.
        mainIndex = step;
        co_return;
    }
    if (end == StepEnd::Last) {
        Routine last = LastStep();
        co_await std::move(last);
        co_return;
    }
    co_await engine::NextFrame{};
}

// The board goes up before the line and the catcher, so the first talk already has its tiles
// behind it.
TutorialCtr::StepEnd TutorialCtr::Opening() {
    Build();
    Say(true);
    CatcherOn();
    return StepEnd::Frame;
}

Routine TutorialCtr::CoTutorial_2() {
    // The shape is static because RunStep takes it by reference and is a routine: it may read the
    // shape after this function has returned. The -1 entries fill unused places, as a step is
    // never -1. Lesson 2 has no lastTalk either, since its closing line in step 11 also hides a
    // picture.
    static const ScriptShape kShape2{&TutorialCtr::Script2, {1, -1}, -1, 12};
    return RunStep(kShape2);
}
Routine TutorialCtr::CoTutorial_4() {
    static const ScriptShape kShape4{&TutorialCtr::Script4, {1, 2}, 5, 6};
    return RunStep(kShape4);
}
Routine TutorialCtr::CoTutorial_5() {
    static const ScriptShape kShape5{&TutorialCtr::Script5, {1, -1}, 5, 6};
    return RunStep(kShape5);
}
Routine TutorialCtr::CoTutorial_6() {
    static const ScriptShape kShape6{&TutorialCtr::Script6, {1, -1}, 4, 5};
    return RunStep(kShape6);
}
Routine TutorialCtr::CoTutorial_7() {
    static const ScriptShape kShape7{&TutorialCtr::Script7, {1, 4}, 5, 6};
    return RunStep(kShape7);
}
Routine TutorialCtr::CoTutorial_8() {
    // Step 1 is a talk too, but it is left to the script because it also locks four tiles.
    static const ScriptShape kShape8{&TutorialCtr::Script8, {4, -1}, 8, 9};
    return RunStep(kShape8);
}
Routine TutorialCtr::CoTutorial_9() {
    // There is no separate closing talk: the script's step 4 already shows the last line.
    static const ScriptShape kShape9{&TutorialCtr::Script9, {1, 2}, -1, 5};
    return RunStep(kShape9);
}

// Pairs, paths and combos, on three maps.
TutorialCtr::StepEnd TutorialCtr::Script2(int step) {
    switch (step) {
        case 2:
            // The player is to tap the marked tiles, so the catcher must not lie over them.
            CatcherOff();
            MarkPositions({2}, {4});
            isSound = false;
            break;
        case 3:
            isSound = true;
            burstLine = GetGameObject().Find("TileList_0/Effect/BurstLine_0");
            SetActive(burstLine.Get(), true);
            Say(true);
            CatcherOn();
            break;
        case 4: {
            // The pair is marked by position in step 2 but handled by name from here on.
            HideMark("3-5");
            HideMark("5-5");
            SetActive(burstLine.Get(), false);
            TileManager* board = Board();
            GameObject* first = TileNamed("3-5");
            GameObject* second = TileNamed("5-5");
            TileInfo* a = first != nullptr ? first->Get<TileInfo>() : nullptr;
            TileInfo* b = second != nullptr ? second->Get<TileInfo>() : nullptr;
            // The lesson removes its marked pair itself. A player who took one of them with another
            // tile of its face left the other one a lesson tile still to select, and the board would
            // take this removal for that selection and run the next step twice, a line lost.
            if (board != nullptr && a != nullptr && b != nullptr) {
                a->m_bIsTutorial = false;
                b->m_bIsTutorial = false;
                board->BurstTileForTutorial(a, b);
            }
            isSound = false;
            // Goes on to step 5 without waiting for a tap; the index already stands there.
            ClickTutorial(&GetGameObject());
            break;
        }
        case 5:
            // The old tiles are cleared before the new map is requested, because tiles are looked
            // up by name and "3-5" occurs on both boards.
            ClearTileList();
            Say(true);
            DialogueOnOFF(true);
            LoadMap(290020002);
            break;
        case 6:
            burstLine = GetGameObject().Find("TileList_0/Effect/BurstLine_1");
            SetActive(burstLine.Get(), true);
            HideMark("3-5");
            HideMark("4-4");
            Say(true);
            CatcherShown();
            isSound = true;
            break;
        case 7:
            ClearTileList();
            SetActive(burstLine.Get(), false);
            LoadMap(290020003);
            Say(true);
            isSound = false;
            break;
        case 8:
            isSound = true;
            Say(true);
            // The loader switched the catcher off after building the third board, so this talk
            // step has to bring it back.
            CatcherOn();
            break;
        case 9:
            if (GameObject* five = ui::Instantiate("PF_FiveCombo", &GetGameObject()))
                five->SetName("FiveCombo");
            Say(true);
            break;
        case 10:
            SetActive(GetGameObject().Find("FiveCombo"), false);
            if (GameObject* seven = ui::Instantiate("PF_SevenCombo", &GetGameObject()))
                seven->SetName("SevenCombo");
            Say(true);
            break;
        case 11:
            SetActive(GetGameObject().Find("SevenCombo"), false);
            Say(false);
            break;
        default:
            return StepEnd::None;
    }
    return StepEnd::Frame;
}

// Starts the play phase: with the catcher and the dialogue gone, taps reach the board. BackToTalk
// is the way back.
void TutorialCtr::HandToBoard() {
    CatcherOff();
    DialogueOnOFF(false);
    isSound = false;
}

// Pass advance as false for a lesson's closing line. Pass fullCatcher as true to set the catcher
// up again, or as false to show it as CatcherOff left it.
void TutorialCtr::BackToTalk(bool advance, bool fullCatcher) {
    isSound = true;
    Say(advance);
    DialogueOnOFF(true);
    if (fullCatcher)
        CatcherOn();
    else
        CatcherShown();
}

void TutorialCtr::HideMarks() {
    // Covers the four remembered slots; a lesson with fewer marks leaves the others empty.
    for (auto* mark : {&touchObject1, &touchObject2, &touchObject3, &touchObject4})
        SetActive(mark->Get(), false);
}

void TutorialCtr::SetBackdropAlpha(float alpha) {
    // Takes the overlay's first child as the backdrop, so that child has to stay first in the
    // overlay.
    if (GetGameObject().ChildCount() > 0)
        if (auto* sprite = GetGameObject().Child(0)->Get<ui::Sprite>()) sprite->SetAlpha(alpha);
}

// Asks the stage for its clear animation. If no hook is installed the step ends with a warning and
// nothing plays.
void TutorialCtr::RequestFireworks() {
    if (LessonStage::Installed().requestClearAnimation)
        LessonStage::Installed().requestClearAnimation();
    else
        engine::LogWarning("lesson " + std::to_string(current_tutorial_no) + ": no clear animation");
}

// Keys and locks.
TutorialCtr::StepEnd TutorialCtr::Script4(int step) {
    switch (step) {
        case 3:
            // Marked while the talk is still up, then handed over, so the hands are in place when
            // the tiles become tappable.
            MarkPositions({1, 4}, {11, 14});
            HandToBoard();
            break;
        case 4:
            // The marks are not hidden here, unlike in Script6 and Script8.
            BackToTalk(true, false);
            break;
        default:
            return StepEnd::None;
    }
    return StepEnd::Frame;
}

// A first selection (the fifth tutorial).
TutorialCtr::StepEnd TutorialCtr::Script6(int step) {
    switch (step) {
        case 2:
            MarkPositions({1, 2}, {});
            HandToBoard();
            break;
        case 3:
            HideMarks();
            // This line still advances, because the closing line follows in step 4 through
            // lastTalk.
            BackToTalk(true, true);
            break;
        default:
            return StepEnd::None;
    }
    return StepEnd::Frame;
}

// Bowls and the clear (the sixth tutorial).
TutorialCtr::StepEnd TutorialCtr::Script5(int step) {
    switch (step) {
        case 2:
            MarkPositions({1, 4}, {11, 14});
            HandToBoard();
            break;
        case 3:
            isSound = true;
            // Tiles and backdrop are taken away first, so the fireworks play on an open screen.
            // Step 4 restores the backdrop to 0.75; the tiles stay hidden.
            HideTilesButSelector();
            SetBackdropAlpha(0);
            RequestFireworks();
            break;
        case 4:
            SetBackdropAlpha(0.75f);
            BackToTalk(true, true);
            break;
        default:
            return StepEnd::None;
    }
    return StepEnd::Frame;
}

// Letter tiles (the seventh tutorial).
TutorialCtr::StepEnd TutorialCtr::Script9(int step) {
    switch (step) {
        case 3:
            tileList = TileListObject();
            // These two tiles are locked before the board is handed over, so the player cannot
            // select them during this lesson.
            SetTouches({"6-3", "6-8"}, false);
            HandToBoard();
            break;
        case 4:
            BackToTalk(false, false);
            break;
        default:
            return StepEnd::None;
    }
    return StepEnd::Frame;
}

// Germs and the clear (the eighth tutorial).
TutorialCtr::StepEnd TutorialCtr::Script8(int step) {
    switch (step) {
        case 1:
            tileList = TileListObject();
            // The four tiles are locked during the talk, one step before the player may touch the
            // board.
            SetTouches({"2-3", "2-8", "5-3", "5-8"}, false);
            Say(true);
            break;
        case 2:
            MarkPositions({1, 4}, {5, 8});
            HandToBoard();
            break;
        case 3:
            HideMarks();
            BackToTalk(true, true);
            break;
        case 5:
            // A second round of play on the same board, this time without hands.
            HandToBoard();
            break;
        case 6:
            HideTilesButSelector();
            blackBG = ui::Find<ui::Sprite>(&GetGameObject(), "BlackBG");
            // Switches the whole object off, where Script5 just changes the alpha. The handle is
            // kept, and step 7 uses it to switch the object on again.
            if (blackBG) blackBG->GetGameObject().SetActive(false);
            RequestFireworks();
            break;
        case 7:
            if (blackBG) blackBG->GetGameObject().SetActive(true);
            BackToTalk(true, true);
            break;
        default:
            return StepEnd::None;
    }
    return StepEnd::Frame;
}

// The bomb (the ninth tutorial).
TutorialCtr::StepEnd TutorialCtr::Script7(int step) {
    switch (step) {
        case 2: {
            HandToBoard();
            TileManager* board = Board();
            if (board != nullptr && board->m_PrefabBombSmoke) {
                // The copy is put into the overlay inactive, where it takes a child position; step
                // 3 removes it by that position.
                GameObject& smoke = ui::Instantiate(*board->m_PrefabBombSmoke, &GetGameObject());
                goBombSmoke = smoke.Get<ui::Sprite>();
                smoke.SetActive(false);
            }
            // Lets the bombs run out before Bomb is started, which waits for exactly this.
            if (board != nullptr) board->RunOutLessonBombs();
            StartRoutine(Bomb(&GetGameObject(), TileNamed("2-2")));
            break;
        }
        case 3: {
            // The smoke copy and the smoke the explosion left: positions 4 and 5 of the overlay.
            GameObject& overlay = GetGameObject();
            // Both children are fetched before either is destroyed, so removing one cannot change
            // which object the other number means. Another child added to the overlay ahead of
            // them would shift the numbers.
            GameObject* fifth = overlay.ChildCount() > 5 ? overlay.Child(5) : nullptr;
            GameObject* fourth = overlay.ChildCount() > 4 ? overlay.Child(4) : nullptr;
            for (GameObject* smoke : {fourth, fifth})
                if (smoke != nullptr) GetEngine().Destroy(*smoke);
            BackToTalk(true, true);
            break;
        }
        default:
            return StepEnd::None;
    }
    return StepEnd::Frame;
}

Routine TutorialCtr::Bomb(GameObject* root, GameObject*) {
    // The wait below can last many frames, so the parent is held by handle and read again
    // afterwards. The second argument is not used.
    engine::Handle<GameObject> parent = root;
    // The smoke goes up as the bombs run out and leave the board.
    co_await engine::Until([this] {
        TileManager* board = Board();
        // A missing board ends the wait at once instead of leaving the lesson hanging.
        return board == nullptr || !board->LessonBombsLeft();
    });
    if (TileManager* board = Board()) {
        Routine explosion = board->RequestBombExplosion(parent.Get());
        co_await std::move(explosion);
    }
    // Moves the lesson on by itself: the index already points to step 3, which removes the smoke
    // and talks again.
    ClickTutorial(&GetGameObject());
}

// Hands the screen from the lesson to the real stage. The order matters: the tutorial state is
// cleared and the lesson's tiles are forgotten before gameStart runs, and the overlay goes
// inactive after the save has returned. GetMapData also comes here when a map cannot be built.
Routine TutorialCtr::LastStep() {
    const int n = current_tutorial_no;
    TutorialManager::Ins().tutorialState = State::NONE;
    // The real stage must not count or list the lesson's views, which stay behind, hidden.
    if (TileManager* board = Board(); board != nullptr && TileListObject() != nullptr)
        board->ForgetLessonTiles(*TileListObject());
    if (LessonStage::Installed().gameStart)
        LessonStage::Installed().gameStart();
    else
        engine::LogWarning("lesson " + std::to_string(n) + ": no stage to start");
    if (TileManager* board = Board(); board != nullptr && board->HasServices()) {
        // The banner calls back later, so the board is held by handle and StartOn is skipped if it
        // has gone by then.
        engine::Handle<TileManager> handle(board);
        board->Services().PlayReadyBanner([handle] {
            if (TileManager* b = handle.Get()) b->StartOn();
        });
    }
    p_info* player = GameDataManager::Ins().PlayerInfo.get();
    // In lesson 2 the player's record in memory changes after the save has returned, in the others
    // before it starts. During the save of lesson 2 other code therefore still reads the old
    // number.
    if (n != 2 && player != nullptr) player->_tutorial(n);
    // Lesson 4 gives "UPDATE p_info SET tutorial = 4;". The number is an int, so it can be joined
    // into the text without quoting.
    Routine save = RunSave("UPDATE p_info SET tutorial = " + std::to_string(n) + ";");
    co_await std::move(save);
    if (n == 2 && player != nullptr) player->_tutorial(n);
    GetGameObject().SetActive(false);
}

}  // namespace volix
