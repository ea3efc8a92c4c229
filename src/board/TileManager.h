#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/BoardEffects.h"
#include "board/BoardServices.h"
#include "board/GameData.h"
#include "board/MoveListing.h"
#include "board/PlayCounters.h"
#include "board/PlayWidgets.h"
#include "board/SachunsungAI.h"
#include "board/TileInfo.h"
#include "board/TutorialLesson.h"
#include "core/Constants.h"
#include "core/EventManager.h"
#include "engine/Clock.h"
#include "engine/Component.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"

namespace volix {

// The board controller of the play scene: the 13 by 12 grid of tile views, the counters and
// special-tile lists of the running stage, and every play rule as a routine on this component.
// Tile views live under the board root, a child of this object, and are hidden (never destroyed)
// when removed, so the grid and the routines may point at them for the controller's whole life.
class TileManager : public engine::Component {
public:
    using m_TileGuidePosition = volix::m_TileGuidePosition;
    enum class ITEM_HINT_USE_TYPE : int { NORMAL = 1, BONUS = 2 };
    enum class ITEM_BEAK_USE_TYPE : int { NORMAL = 1, BONUS = 2, STUCK = 3, CHARACTER = 4 };

    // Sound ids used by the board.
    static constexpr int SFX_TILE_SELECT = 0;
    static constexpr int SFX_TILE_BURST = 1;
    static constexpr int SFX_TOUCH_BUTTON = 8200001;
    static constexpr int SFX_6SECONDREAMIN = 8200005;
    static constexpr int SFX_HURRYUP = 8200013;
    static constexpr int SFX_TIMEOVER = 8200014;
    static constexpr int SFX_CLEAR = 8200015;
    static constexpr int SFX_FAIL = 8200017;
    static constexpr int SFX_ERASER = 8200024;
    static constexpr int BGM_PLAY = 8100003;

    // A deal that finds no pair after this many shuffles starts the stage anyway; the stuck rule
    // of play then hands out a free eraser.
    static constexpr int kMaxDealShuffles = 30;
    // Play shuffles in a row that found no pair before the board stops shuffling and lets the clock
    // run: three rounds of the stuck rule.
    static constexpr int kMaxStuckShuffles = 9;
    // Random draws of a germ's target cell before the jump picks among the free cells directly.
    static constexpr int kGermDrawsPerQuadrant = 8;

    void SetServices(BoardServices* services) { services_ = services; }
    bool HasServices() const { return services_ != nullptr; }
    BoardServices& Services() const { return *services_; }

    // Fields (names and defaults of the board controller).
    int used_hint_item_count = 0;
    int used_shuffle_item_count = 0;
    int used_eraser_item_count = 0;
    int used_bomb_item_count = 0;
    bool isTimerStart = false;
    engine::GameObject* m_RootMap = nullptr;
    engine::GameObject* m_RootEffect = nullptr;
    // The tile template, "PF_Tile" unless set before the board builds; without one each view is a
    // bare object that keeps its look as state.
    std::shared_ptr<const ui::Prefab> m_PrefabTile;
    // The letter target icon's template, "PF_TileTarget" unless set before the board builds.
    std::shared_ptr<const ui::Prefab> m_PrefabTileTarget;
    // The tile atlas the views were given at the last build (empty: the template's own).
    std::string m_TileAtlas;
    // Effect templates, each loaded by its default name at creation unless set before: the burst
    // "PF_TileExploEffect", the path-line segments "PF_TileBurstH" and "PF_TileBurstV", the combo
    // number "PF_ComboEffect", the added-time badge "PF_AddTimeEffect", the hammer "PF_HammerEffect"
    // and the bomb smoke "PF_BombSmoke". Without one the pool holds bare objects that keep the timing.
    std::shared_ptr<const ui::Prefab> goTileExploEffect;
    std::shared_ptr<const ui::Prefab> m_PrefabTileBurstH;
    std::shared_ptr<const ui::Prefab> m_PrefabTileBurstV;
    std::shared_ptr<const ui::Prefab> m_PrefabHammerEffect;
    std::shared_ptr<const ui::Prefab> m_PrefabBombSmoke;
    std::shared_ptr<const ui::Prefab> m_ComboEffect;
    std::shared_ptr<const ui::Prefab> m_AddTimeEffect;
    // The selection marker and the one shown during a combo, children of the board root made at the
    // first build from these templates ("PF_TileSelector", "PF_ComboTileSelector" unless set), or
    // scene objects set before it. `selecterTweener` is the marker's pop.
    std::shared_ptr<const ui::Prefab> m_PrefabTileSelector;
    std::shared_ptr<const ui::Prefab> m_PrefabComboTileSelector;
    engine::GameObject* m_TileSelector = nullptr;
    engine::GameObject* comboTileSelector = nullptr;
    ui::TweenHandle selecterTweener;
    std::vector<TileExploEffect*> exploPoolList;
    std::array<std::vector<BurstLine*>, 2> burstLineList;
    std::vector<ComboEffect*> comboEffectList;
    std::vector<HammerEffect*> hammerPoolList;
    std::vector<m_TileGuidePosition> guidePosition;
    std::vector<int> QuestTileNo;
    engine::RoutineHandle guideCoroutine;
    engine::RoutineHandle comboCoroutine;
    TutorialCtrBase* m_ScriptTutorialCtr = nullptr;
    float comboTimeLimitForTutorial = 3.0f;
    float comboTimeForTutorial = 3.0f;
    float comboTimeLimit = 1.5f;
    float comboTime = 1.5f;
    int comboCount = 0;
    static constexpr float addTime = 10.0f;
    int maxComboInThisGame = 1;
    std::string m_LabelRemovableCount;
    std::string m_LabelTimeCount;
    std::string m_LabelRemainCount;
    SachunsungAI* m_Algorithm = nullptr;
    TileInfo* m_SelectedTile = nullptr;
    std::array<std::array<TileInfo*, Constants::kMAX_COL>, Constants::kMAX_ROW> m_ArrMap{};
    float m_nRemainCount = 0;
    float m_nBreakableCount = 0;
    float totalTileCount = 0;
    int m_nShuffleCount = 0;
    bool m_bPlayGame = true;
    std::string nowStage;
    bool isWall = false;
    bool goWallActive = false;
    std::vector<TileInfo*> m_HintTileList;
    TileInfo* tmeTile1 = nullptr;
    TileInfo* tmeTile2 = nullptr;
    bool isItemBonus = false;
    bool beakItem = false;
    bool beak3Item = false;
    bool bombItem = false;
    bool isUnlocked = false;
    bool isHint = false;
    bool isItemBreakable = true;
    std::string lb_bomb;
    std::string lb_destroy;
    engine::RoutineHandle TimeRoutine;
    engine::RoutineHandle coroutine;  // the focus-time routine
    engine::Clock::TimePoint outFocusTime{};
    engine::Clock::TimePoint inFocusTime{};
    bool bFocus = true;
    engine::RoutineHandle BlindRoutine;
    float timeFloat = 0.0f;
    float timeLimit = 0.0f;
    bool gameStart = false;
    bool bStartAniEnd = false;
    float progressFill = 0.0f;
    std::array<float, 3> starOn = {1.0f, 1.0f, 1.0f};  // "On" alpha of markers 1, 2, 3
    std::array<bool, 3> goBarStarActive = {true, true, true};
    float stage_3To2_time = 0.0f;
    float stage_2To1_time = 0.0f;
    float star_3To2_x = 0.0f, star_2To1_x = 0.0f;
    bool isNowShuffle = false;
    bool isNowPause = false;
    bool isRevival = false;
    bool isAddtime = false;
    int stage_id = 0;
    std::optional<r_stage_info> refStageInfo;  // the stage row of a replay
    bool isNowHurryUp = false;
    bool isNow6SecondReamin = false;
    bool warningEffActive = true;
    int missionCombo = 0;
    std::vector<Coord> nodes;
    std::vector<TileInfo*> questTileList;
    int questIndex = 0;
    std::vector<TileInfo*> blindTileList;
    int blindIndex = 0;
    std::vector<TileInfo*> bombTileList;
    engine::Handle<ui::Sprite> goBombSmoke;  // the one bomb smoke, under m_RootEffect unless a lesson took it
    std::vector<TileInfo*> germTileList;
    float revivalFloat = 0.0f;
    static constexpr float revivalTime = 20.0f;
    float revivalPopupAlpha = 0.0f;
    std::vector<TileInfo*> bowlTileList;
    float bonus_rate = 0.0f;
    int targetTileCount = 0;  // letter target icons under "TargetTiles"
    // The stage-info popup's time and stage name, filled at the clear.
    std::string TimeText;
    std::string ResultlabelTitle;
    // The play scene's widgets that show the state above, where they exist.
    PlayWidgets widgets;

    // Results of the last finished stage, for the result panel and tests.
    struct StageResult {
        bool cleared = false;
        bool failed = false;
        int stars = 0;
        float clearTime = 0.0f;
        int clearScore = 0;
        int bonusScore = 0;
    } result;

    // Life cycle.
    void OnCreate() override;
    void OnStart() override;
    void OnAppFocus(bool focus) override;
    void OnLateUpdate() override;
    void RegisterEvent();
    void OnEvent(EVENT_TYPE aEventType, engine::Component* sender, const EventParams& params);
    void Restart();
    void ClickButtonClose();

    // Time away from the app is charged to the running countdown.
    engine::Routine CoTimeRegister();
    void TimeReInit();
    // The stage-info popup stops the clock while it shows.
    void PopupOnOff(bool OnOff);
    bool popupInfoActive = false;
    void Init();
    engine::Routine StartEffecter();
    engine::Routine initProccess();
    void InitValue();
    void StartOn();
    void PauseCloseTile();
    void PauseOpenTile();

    // Board build.
    void CreateTile();
    void CreateTileForTutorial(engine::GameObject* aRootObject);

    // Lesson boards.
    void PressLessonTile(TileInfo* tile);
    void ReleaseLessonTile(TileInfo* tile);
    void onBtnSelectedTileTest1Tutorial(TileInfo* info);
    void onBtnSelectedTileTest2Tutorial(TileInfo* info);
    void SelectedTileTest1Tutorial(TileInfo* info) { SelectedTileTest1(info); }
    void SelectedTileTest2Tutorial(TileInfo* info);
    void UnSelectedTileForTutorial();
    void BurstTileForTutorial(TileInfo* info1, TileInfo* info2);
    void BurstTileForTutorial(TileInfo* info1, bool sound);
    // Returns the pairs left to join.
    int DestroyTileForTutorial(TileInfo* info1, TileInfo* info2);
    engine::Routine UnLockForTutorial(int keyNum);
    engine::Routine comboCheckerForTutorial();
    void ComboEffecterForTutorial(TileInfo* tile, int comboCnt);
    engine::Routine RequestBombExplosion(engine::GameObject* root);
    engine::Routine BombExplosionForTutorial(engine::GameObject* root);
    // A lesson board's bombs count down as the stage's do, but wait at kLessonBombHold seconds
    // until the lesson runs them out; a bomb that runs out leaves the board. Started with the board.
    static constexpr float kLessonBombHold = 10.0f;
    engine::Routine LessonBombClock();
    void RunOutLessonBombs() { lessonBombsRunOut_ = true; }
    bool LessonBombsLeft() const;
    int lessonEffects = 0;  // unpooled effects made for lesson boards
    // Drops every reference the board keeps to the tile views under `list`, before a lesson
    // destroys them for its next map.
    void ForgetLessonTiles(const engine::GameObject& list);
    // The connectable count of a lesson board, for the play screen's counter: the lesson runs no
    // move listing (no guide, no shuffle), but the counter still tells the pairs that are there.
    // Returns that count.
    int ShowLessonPairCount();
    // Lesson 2's last board is played freely and waits for every tile to go; an order that leaves
    // no pair to join gets the board's faces mixed until one is there, as a stage's board would.
    engine::Routine ShuffleStuckLessonBoard();

    // Shuffles.
    engine::Routine StartTileShuffle();
    // One shuffle's exchanges: a random one each frame for 0.4 s of real time (faces only for a deal).
    engine::Routine ExchangeTiles(std::vector<TileInfo*>* targets, bool deal);
    void onBtnShuffle();
    void onBtnShuffle2();

    // Touches and removal.
    void PressCell(int row, int col);
    void ReleaseCell(int row, int col);
    void onBtnSelectedTileTest1(TileInfo* info);
    void onBtnSelectedTileTest2(TileInfo* info);
    void SelectedTileTest1(TileInfo* info);
    void SelectedTileTest2(TileInfo* info);
    void UnSelectedTile();
    void BurstTile(TileInfo* info1, TileInfo* info2);
    void BurstTile(TileInfo* info1, bool sound);
    void DestroyTile(TileInfo* info, TileInfo* info2);
    void DestroyTile(TileInfo* info);

    // Special tiles.
    void NextQuestTile();
    engine::Routine UnLock(int keyNum);
    engine::Routine StartBlindTimer();

    // Germs.
    engine::Routine GermShuffle(TileInfo* info1, TileInfo* info2, bool totalShuffle);
    engine::Routine GermShuffle();
    Coord GetPosInQuad(int quad);
    void MoveGermPos(TileInfo* info, const Coord& pos);

    // Move listing and guide.
    void CheckRemovableCount();
    void SelectGuidTile();
    void RestartGuideTile();
    engine::Routine GuideTile(m_TileGuidePosition guide, bool isItem);
    void LastGuideTile(const m_TileGuidePosition& guide);

    // Combos and match effects.
    engine::Routine comboChecker();
    void ComboEffecter(int comboCnt);
    engine::Routine SeventhComboEffecter(engine::GameObject* aTile);
    void CreateBurstLine(const std::vector<Coord>& path);
    void ExplosionEffect(TileInfo* info, TileInfo* info2);
    // The lesson boards' bursts: new copies each time, not pooled.
    void ExplosionEffectForTutorial(TileInfo* info, TileInfo* info2);
    TileExploEffect* CreateExplo();
    BurstLine* CreateBurstLinePool(int hv);
    ComboEffect* CreateCombo();
    HammerEffect* CreateHammer();
    TileExploEffect* ExploEffectPool();
    BurstLine* BurstLinePool(int hv);
    ComboEffect* ComboEffectPool();
    HammerEffect* HammerEffectPool();
    // A fresh bomb smoke under m_RootEffect, inactive, kept in goBombSmoke.
    void CreateBombSmoke();
    int addTimeBadges = 0;

    // Clock and bombs.
    void StartTimer();
    engine::Routine Timer();
    engine::Routine BombExplosion();

    // Items and skills.
    void ItemHintButtonClick(ITEM_HINT_USE_TYPE aItemUseType);
    void AddHintTile(const m_TileGuidePosition& pos);
    void HintTileClear();
    void ItemCountPopup();
    void ItemCountPopupClose();
    void ItemBeakButtonClick(ITEM_BEAK_USE_TYPE aItemUseType);
    engine::Routine UseBeakItem(TileInfo* info, bool isEraseNow, bool isHamer,
                                std::function<void()> onItemUseFinish);
    void ItemBeak3ButtonClick();
    engine::Routine UseBeak3Item(ITEM_BEAK_USE_TYPE aItemUseType);
    void ItemBombButtonClick();
    engine::Routine UseBomeItem(TileInfo* info);
    engine::Routine DestroyQuestionTile();
    engine::Routine DestroyAlphabetTile();
    engine::Routine DestroyBombTile();
    engine::Routine DestroyBlindTile();
    engine::Routine AttackGermTile();
    engine::Routine DestroyOnePair();
    // The stage's generator for skill rolls, seeded once per stage from the shared generator.
    engine::Random& SkillRandom() { return skillRandom_; }

    // Stage end.
    void TimeOver();
    engine::Routine ShowLastTile();
    void LoadFailResult();
    engine::Routine SetMissionFinish(int clearScore, int userGetStar, float clearTime, int stageID);
    static int CheckRevival(bool aIsRevival) { return aIsRevival ? 1 : 0; }
    void ShowGetRevivalPopup();
    void CloseGetRevivalPopup();
    void TimerForRevival();
    engine::Routine CoTimerForRevival();
    // The revival confirm's click: the press feedback, then the revival countdown.
    engine::Routine PlaySFX(engine::GameObject* goButton);
    engine::Routine SuccessGameOver();
    int SetClearScore();
    int ApplyBonus(int aScore);

    // Reading the board.
    TileInfo* At(int row, int col) const { return m_ArrMap[row][col]; }
    std::vector<TileInfo*> AllTiles() const { return tiles_; }
    int DealShuffleCount() const { return dealShuffles_; }

    // Posts on the scene's bus with this controller as sender.
    void Post(EVENT_TYPE type);

private:
    void HitGermPair(TileInfo* info1, TileInfo* info2);
    void CountRemoved(int code, int tiles);
    bool PressStarts(TileInfo* T, bool lesson);
    engine::Routine RunComboWindow(float* window, float limit);
    static void LayOutDigits(ComboEffect& effect, int comboCnt, const float (&places)[3][3]);
    // The bomb smoke's start (under the parent at the given depth) and its fade to an alpha.
    void ShowBombSmoke(engine::GameObject& parent, int depth);
    void FadeBombSmoke(float alpha, float duration);
    // The bomb smoke's whole show under the parent, the stage's or a lesson's.
    engine::Routine BombSmoke(engine::GameObject* parent, bool lesson);
    engine::Routine OpenLocks(int keyNum, bool lesson);
    void BuildBoard(engine::GameObject& root, bool lesson);
    // Touch handlers a tile view's press and release are bound to, by method name.
    using TileHandler = void (TileManager::*)(TileInfo*);
    static TileHandler TouchHandler(std::string_view name);
    void BindTouch(TileInfo& view, std::string_view onPress, std::string_view onRelease);
    void MakeSelectors();
    void ShowSelector(engine::GameObject* marker, TileInfo* at, engine::Vector3 offset);
    void SelectedTileTest2With(TileInfo* T, engine::GameObject* marker, engine::Vector3 offset);
    bool lessonBombsRunOut_ = false;
    engine::GameObject* LessonSelector(TileInfo* tile) const;
    static void HideLessonSelectorBeside(TileInfo* tile);
    static engine::GameObject* LessonRoot(TileInfo* tile);
    static bool IsLesson(engine::GameObject* root, const char* name);
    void ClickLesson(engine::GameObject* root);
    int NewWait();
    std::function<void()> WaitCallback(int wait);
    bool WaitDone(int wait) const;
    int RandomBelow(int n);
    bool HasShuffleTargets() const;
    void FinishDealWithoutShuffle();
    engine::Routine FinishDeal(std::vector<TileInfo*> targets);
    void ShowRemainCount();
    void LetterRemoved();
    void StopRoutineIfRunning(engine::RoutineHandle& handle);
    std::vector<TileInfo*> ListTiles(const std::function<bool(const TileInfo&)>& pick) const;
    using TilePick = bool (*)(const TileInfo&);
    engine::Routine EraseBySkill(TilePick pick, bool every);
    bool FindFreeCellFor(int quad, const Coord* other, Coord& out);
    void FallbackFreeCell(int avoidQuad, const Coord* other, Coord& out);
    static int QuadOf(const Coord& c);

    BoardServices* services_ = nullptr;
    std::vector<TileInfo*> tiles_;
    engine::Random skillRandom_;
    bool clearStarted_ = false;
    int dealShuffles_ = 0;
    int stuckShuffles_ = 0;  // play shuffles since the last listing that found a pair
    int germJumps_ = 0;
    TileInfo* lastPairTile_ = nullptr;  // the second tile of the last pair, where its combo shows
    double outFocusRealtime_ = 0;       // engine real time at outFocusTime
    std::vector<bool> waitsDone_;       // germ jumps of matched pairs under way
    std::vector<Coord> pathScratch_;
    ui::TweenHandle bombSmokeFade_;
};

}  // namespace volix
