/*
 * Builds a scene that shows the six reward windows over made-up rows. The registered callback
 * fills the shared data manager, attaches each window and its controller under "UI Root", and adds
 * RewardsShowcaseCtr last. Two frames later that component reads the setting and has OpenPanel
 * show the one window asked for. The windows read the same data manager as in the game, so the
 * sample rows must be there before a panel is opened.
 */
#include <memory>
#include <string>
#include <vector>

#include "core/MailRow.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "rewards/AttendanceEventCtr.h"
#include "rewards/DailyMissionCtr.h"
#include "rewards/MailBoxCtr.h"
#include "rewards/OpenEventCtr.h"
#include "rewards/PlannerEventCtr.h"
#include "rewards/RewardSave.h"
#include "rewards/RewardWindows.h"
#include "rewards/TodayCheckCtr.h"
#include "server/GameDataManager.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"

namespace volix {

namespace {

using engine::GameObject;

r_currency Currency(int id, const std::string& name, int cap) {
    r_currency c;
    c._currency_id(id);
    c._currency_name(name);
    c._target_currency_max(cap);
    return c;
}

// The shard id is the character id plus 100000: 1111002 gives 1211002, the id used by the shard
// row in the currency table and by the fourth sample mail.
r_character_norm Norm(int id, const std::string& name, int grade) {
    r_character_norm n;
    n._character_id(id);
    n._piece_id(id + 100000);
    n._character_name(name);
    n._character_grade(grade);
    return n;
}

// Despite its name, daysLeft is counted in hours, as it is multiplied by 3600 seconds. A value of
// 36 is a day and a half, and 24 * 30 is thirty days. The product is formed in 64 bits, so long
// lifetimes do not overflow an int.
p_mailbox_info Mail(int uid, int item, const std::string& name, int amount, const std::string& title,
                    const DateTime& now, int daysLeft) {
    p_mailbox_info m;
    m._mail_uid(uid);
    m._item_id(item);
    m._item_name(name);
    m._amount(amount);
    m._item_title(MailTitle(title));
    m._send_date(now);
    m._item_get_date(now);
    m._expiration_date(now.AddSeconds(std::int64_t{daysLeft} * 3600));
    return m;
}

// Sample rows in memory only: the showcase has no save and no server.
void FillSampleData() {
    // This is the shared instance, and the assignments below replace whatever lists it held.
    GameDataManager& d = GameDataManager::Ins();
    // Taken once, so the server time and the dates of all sample mails agree exactly.
    const DateTime now = LocalNow();
    d.serverTime = now;
    // Holds every reward id used by the rows below except 1114001, which is a character and has
    // its row in RefCharacterNorm instead.
    d.RefCurrency = NewRowList<r_currency>();
    *d.RefCurrency = {Currency(4110101, "캐리어", 99),      Currency(4110102, "보석", 99999),
                      Currency(4110103, "골드", 9999999),   Currency(4110104, "별", 9999),
                      Currency(4110201, "일반 뽑기권", 99), Currency(4110202, "고급 뽑기권", 99),
                      Currency(4310101, "힌트", 99),        Currency(4310102, "섞기", 99),
                      Currency(4310103, "지우개", 99),      Currency(4310104, "멀티 지우개", 99),
                      Currency(4310501, "랜덤 상자", 99),   Currency(4110225, "캐릭터 쿠폰 2~5성", 99),
                      Currency(1211002, "탐험가 조각", 300)};
    d.RefCharacterNorm = NewRowList<r_character_norm>();
    *d.RefCharacterNorm = {Norm(1111002, "탐험가", 1), Norm(1114001, "여행 요정", 4),
                           Norm(1113001, "사진가", 3)};
    // Left empty on purpose of the sample: the list exists but names no shard needs.
    d.RefNeedPiece = NewRowList<r_need_piece>();
    // CurrentClaimLists gives nothing unless both the player and the character list exist, so both
    // are made here. The character list stays empty, so the sample player owns none.
    d.PlayerInfo = std::make_shared<p_info>();
    d.PlayerInfo->_player_uid(7);
    d.PlayerInfo->_gold(9800);
    d.PlayerCharacterInfoList = NewRowList<p_character_info>();
    const Message& text = Message::Ins();
    // One mail of each sort: currency, box, coupon, shards and a character, with lifetimes from
    // one hour to 200 days. The order matters, because the "claimall" panel drops two of them by
    // position.
    d.PlayerMailBoxInfoList = NewRowList<p_mailbox_info>();
    *d.PlayerMailBoxInfoList = {
        Mail(1, 4110103, "골드", 12345, text.MAIL_COLLECTION_REWARD, now, 24 * 200),
        Mail(2, 4310501, "랜덤 상자", 3, text.MAIL_RANKING_RANDOM, now, 5),
        Mail(3, 4110225, "캐릭터 쿠폰 2~5성", 1, text.MAIL_PACKAGE_SHOP, now, 36),
        Mail(4, 1211002, "탐험가 조각", 40, text.MAIL_GACHA_PIECE_OVER, now, 1),
        Mail(5, 1114001, "여행 요정", 1, text.MAIL_VPOINT_SHOP, now, 24 * 30),
    };

    d.RefMissionList = NewRowList<r_mission>();
    d.PlayerMissionProgressList = NewRowList<p_mission_progress>();
    // The rows cover the states a mission can show: under way (2 of 5), reached but not rewarded
    // (3 of 3), rewarded (10 of 10) and not begun (0 of 2).
    const struct {
        int id, condition, reward, amount, current, rewarded;
        const char* text;
    } missions[] = {{6401010, 5, 4110102, 30, 2, 0, "일일 미션 5개 완료하기"},
                    {6401011, 3, 4110103, 500, 3, 0, "5콤보 3번 달성하기"},
                    {6401012, 2000, 4110102, 5, 1200, 0, "골드 2,000 모으기"},
                    {6401013, 10, 4110103, 1000, 10, 1, "보석 10개 모으기"},
                    {6401014, 3, 4110104, 3, 1, 0, "아이템을 사용해 스테이지 3번 플레이하기"},
                    {6401015, 5, 4110103, 800, 5, 0, "스테이지 5번 클리어하기"},
                    {6401016, 2, 4110104, 2, 0, 0, "캐릭터 뽑기 2번 하기"}};
    // One table row makes both the mission and the player's progress, so their id and condition
    // cannot drift apart.
    for (const auto& m : missions) {
        r_mission r;
        r._mission_id(m.id);
        r._condition_amount(m.condition);
        r._reward_id(m.reward);
        r._reward_amount(m.amount);
        r._mission_text(m.text);
        d.RefMissionList->push_back(r);
        p_mission_progress p;
        p._mission_id(m.id);
        p._current_amount(m.current);
        p._condition_amount(m.condition);
        p._isRewarded(m.rewarded);
        d.PlayerMissionProgressList->push_back(p);
    }

    const int days[][2] = {{4110103, 500}, {4110101, 3},  {4310101, 2},    {4110103, 1000}, {4310102, 2},
                           {4110201, 1},   {4110102, 20}, {4110103, 1500}, {4310103, 1},    {4110202, 1}};
    d.RefAttendanceList = NewRowList<r_attendance>();
    // The ten rewards repeat three times, with amounts doubled in the second ten days and tripled
    // in the third. Day 11 gives 500 * 2 = 1000 of 4110103, and day 30 gives 1 * 3 of 4110202.
    for (int day = 1; day <= 30; ++day) {
        r_attendance a;
        a._reward_day(static_cast<std::uint8_t>(day));
        a._reward_id(days[(day - 1) % 10][0]);
        a._reward_amount(days[(day - 1) % 10][1] * (1 + (day - 1) / 10));
        d.RefAttendanceList->push_back(a);
    }
    d.PlayerTodayCheck = std::make_shared<p_today_check>();
    d.PlayerTodayCheck->_accumulate_days(5);
    d.PlayerTodayCheck->_isdaycheck(1);

    // The three sample events share one fixed period, which does not follow the clock as the mail
    // dates do.
    auto event = [](int id, const char* title, const char* sub, const char* explanation) {
        r_event e;
        e._event_id(id);
        e._event_main_title(title);
        e._event_sub_title(sub);
        e._event_explanation(explanation);
        e._event_startTime({2026, 12, 1, 0, 0, 0});
        e._event_finishTime({2027, 1, 31, 23, 59, 59});
        return e;
    };
    d.RefEventList = NewRowList<r_event>();
    *d.RefEventList = {event(6510100, "신규 여행자 환영 이벤트", "첫 여행을 응원해요!",
                             "이벤트 기간 동안 세 가지 여행 미션에 도전해 보세요."),
                       event(6520100, "14일 출석 이벤트", "", ""),
                       event(6540100, "여행 플래너", "여행 계획을 하나씩 완성해 보세요.",
                             "플래너의 목표를 하나씩 달성해 보세요.")};
    d.RefEventAttendanceList = NewRowList<r_event_attendance>();
    // Only seven of the fourteen days have a reward row; days such as 4 and 6 have none.
    const int slots[][3] = {{1, 4110103, 1000}, {2, 4310101, 3},  {3, 4110102, 20}, {5, 4110201, 2},
                            {7, 4110202, 1},    {10, 4310104, 2}, {14, 1114001, 1}};
    for (const auto& s : slots) {
        r_event_attendance a;
        a._event_id(6520100);
        a._reward_day(s[0]);
        a._reward_id(s[1]);
        a._reward_amount(s[2]);
        d.RefEventAttendanceList->push_back(a);
    }
    d.PlayerEventAttendance = std::make_shared<p_event_attendance>();
    // Four days fall between the rewards of day 3 and day 5, so the board has slots on both sides
    // of the player's count.
    d.PlayerEventAttendance->_accumulate_days(4);

    d.RefEventMissionList = NewRowList<r_event_mission>();
    d.PlayerEventMissionList = NewRowList<p_event_mission>();
    // Three rows belong to event 6510100 and seven to 6540100, one for each planner slot. Texts
    // are blank where the planner board does not read them: it takes names from its rows 0, 2 and
    // 4, and stage names from row 2 on. Id 6401016 is also a daily mission above, but its progress
    // is kept in a separate list, 5 of 5 here against 0 of 2 there.
    const struct {
        int id, event;
        const char *name, *explanation, *stage;
        int condition, r1, a1, r2, a2, r3, a3, current, rewarded;
    } rows[] = {
        {6511001, 6510100, "첫 번째 여행", "스테이지를 클리어할 때마다 여행이 이어져요.",
         "스테이지 10번 클리어", 10, 4110103, 3000, 0, 0, 0, 0, 10, 1},
        {6511002, 6510100, "", "", "스테이지 50번 클리어", 50, 4110102, 50, 0, 0, 0, 0, 50, 0},
        {6511003, 6510100, "", "", "스테이지 100번 클리어", 100, 4110202, 3, 0, 0, 0, 0, 64, 0},
        {6541001, 6540100, "여행 준비", "스테이지를 클리어하세요.", "", 10, 4110103, 2000, 0, 0, 0, 0, 3, 0},
        {6541002, 6540100, "", "", "", 30, 4110103, 3000, 0, 0, 0, 0, 10, 0},
        {6401016, 6540100, "새 친구 만나기", "캐릭터 뽑기를 하세요.", "뽑기 5번", 5, 4110102, 30, 0, 0, 0, 0,
         5, 1},
        {6541004, 6540100, "", "", "뽑기 10번", 10, 4110102, 50, 0, 0, 0, 0, 7, 0},
        {6541005, 6540100, "콤보 마스터", "5콤보를 10번 달성하세요.", "5콤보", 10, 4110103, 5000, 4110102, 30,
         4110225, 1, 1, 0},
        {6541006, 6540100, "", "5콤보를 30번 달성하세요.", "5콤보", 30, 4110202, 2, 4110103, 3000, 4110225, 1,
         5, 0},
        {6541007, 6540100, "", "5콤보를 1,200번 달성하세요.", "5콤보", 1200, 4110102, 100, 4110103, 10000,
         4110225, 2, 1200, 1},
    };
    // As with the daily missions, each table row yields the event's mission and the matching
    // progress row. A reward id of 0 fills the places a one-reward mission does not use.
    for (const auto& r : rows) {
        r_event_mission m;
        m._mission_id(r.id);
        m._event_id(r.event);
        m._mission_name(r.name);
        m._mission_explanation(r.explanation);
        m._mission_stage_name(r.stage);
        m._mission_condition(r.condition);
        m._reward1_id(r.r1);
        m._reward1_amount(r.a1);
        m._reward2_id(r.r2);
        m._reward2_amount(r.a2);
        m._reward3_id(r.r3);
        m._reward3_amount(r.a3);
        d.RefEventMissionList->push_back(m);
        p_event_mission p;
        p._mission_id(r.id);
        p._current_amount(r.current);
        p._condition_amount(r.condition);
        p._isRewarded(r.rewarded);
        d.PlayerEventMissionList->push_back(p);
    }
}

// Active at first, as the main scene has them, so that each controller starts and hides itself.
GameObject& Window(GameObject& root, const char* name) {
    return root.AddChild(name);
}

// All six windows are hidden before one is shown, so a name that matches no branch leaves them all
// hidden. A window or controller that is not there ends its branch quietly.
void OpenPanel(engine::Engine& engine, const std::string& which) {
    GameObject* root = engine.FindObject("UI Root");
    if (root == nullptr) return;
    for (const char* name :
         {"MailBox", "DailyMission", "TodayCheck", "AttendanceEvent", "OpenEvent", "PlannerEvent"})
        if (GameObject* w = root->Find(name)) w->SetActive(false);
    auto show = [root](const char* name) -> GameObject* {
        GameObject* w = root->Find(name);
        if (w) w->SetActive(true);
        return w;
    };
    if (which == "mailbox" || which == "claimall") {
        GameObject* w = show("MailBox");
        MailBoxCtr* mail = w ? w->Get<MailBoxCtr>() : nullptr;
        if (mail == nullptr) return;
        mail->Init();
        if (which == "claimall") {
            // A copy, so that dropping entries for this panel leaves the player's mailbox as it
            // is.
            std::vector<p_mailbox_info> got = *GameDataManager::Ins().PlayerMailBoxInfoList;
            // Removes the second and third mail, the random box and the coupon, and keeps mails 1,
            // 4 and 5. The list must hold at least three mails, which the five sample rows
            // provide.
            got.erase(got.begin() + 1, got.begin() + 3);
            mail->OpenMultItemGetNoticePanel(got);
        }
    } else if (which == "missions") {
        GameObject* w = show("DailyMission");
        if (DailyMissionCtr* ctr = w ? w->Get<DailyMissionCtr>() : nullptr) ctr->InitMissionBox();
    } else if (which == "checkin") {
        GameObject* w = show("TodayCheck");
        if (TodayCheckCtr* ctr = w ? w->Get<TodayCheckCtr>() : nullptr) {
            // The player's row is passed in directly from the sample data, so this panel opens
            // without a check-in being made first.
            ctr->FillBoard(*GameDataManager::Ins().PlayerTodayCheck, false);
            if (ui::Grid* g = ctr->grid.Get()) g->Reposition();
        }
    } else if (which == "attendance") {
        GameObject* w = show("AttendanceEvent");
        if (AttendanceEventCtr* ctr = w ? w->Get<AttendanceEventCtr>() : nullptr) {
            // The controller keeps the attendance row in a field of its own, so it is filled here
            // before Init runs.
            ctr->playerEventAttendance = *GameDataManager::Ins().PlayerEventAttendance;
            ctr->Init();
        }
    } else if (which == "openevent") {
        GameObject* w = show("OpenEvent");
        if (OpenEventCtr* ctr = w ? w->Get<OpenEventCtr>() : nullptr) ctr->Init();
    } else if (which == "planner") {
        GameObject* w = show("PlannerEvent");
        if (PlannerEventCtr* ctr = w ? w->Get<PlannerEventCtr>() : nullptr) ctr->Init();
    }
}

// Opens the asked panel once the windows have started (and hidden themselves).
class RewardsShowcaseCtr : public engine::Component {
public:
    void OnStart() override { StartRoutine(Open()); }

private:
    engine::Routine Open() {
        co_await engine::NextFrame();
        co_await engine::NextFrame();
        // The setting is read once, after the waits; changing it later does not switch panels.
        OpenPanel(GetEngine(), GetEngine().GetSettings().GetString("showcase_panel"));
    }
};

}  // namespace

// The work is in the callback. Without a "UI Root" it returns before FillSampleData, so the data
// manager is then left untouched.
void RegisterRewardsShowcaseScene(engine::Engine& engine) {
    ui::RegisterSceneFile(engine, "RewardsShowcase", [](engine::Engine& e) {
        GameObject* root = e.FindObject("UI Root");
        if (root == nullptr) return;
        FillSampleData();
        // No links are passed, as this scene has none of the neighbouring screens; LinksOr turns a
        // null pointer into links that do nothing.
        if (MailBoxCtr* mail = AttachMailBox(Window(*root, "MailBox"), nullptr))
            mail->fetchServerTime = false;
        AttachDailyMission(Window(*root, "DailyMission"));
        AttachTodayCheck(Window(*root, "TodayCheck"), nullptr);
        AttachAttendanceEvent(Window(*root, "AttendanceEvent"));
        AttachOpenEvent(Window(*root, "OpenEvent"));
        AttachPlannerEvent(Window(*root, "PlannerEvent"));
        // Added after the windows, since the panel it opens is looked up by name among them.
        root->Add<RewardsShowcaseCtr>();
    });
}

}  // namespace volix
