/*
 * Fills the manager's reference lists, either from a document passed in as text or from the
 * server's reply. Both routes parse the whole input before InstallRefTables moves the tables into
 * the manager, so a failed parse leaves the current lists as they were. The text route finishes
 * within the call and reports by its return value; the server route is a routine that runs the
 * caller's action from `done`.
 */
#include "core/RefDocument.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;

namespace {

// Puts the rows in a new vector, so holders of the old list keep the old data. The source rows are
// moved out, which means a parsed set of tables can be installed only once.
template <class Row>
void Install(RowList<Row>& field, std::vector<Row>& rows) {
    field = std::make_shared<std::vector<Row>>(std::move(rows));
}

// The parsed tables become the manager's lists; the server's variant leaves the coupon and
// random-box lists alone, since it does not carry them.
void InstallRefTables(GameDataManager& m, RefTables& t, bool withCouponAndBox) {
    Install(m.RefTutorialStageInfoList, t.RefTutorialStageInfoList);
    Install(m.RefTipList, t.RefTipList);
    Install(m.RefMissionList, t.RefMissionList);
    Install(m.RefDialogueList, t.RefDialogueList);
    Install(m.RefStageInfoList, t.RefStageInfoList);
    Install(m.RefGachaDetailList, t.RefGachaDetailList);
    Install(m.RefCurrency, t.RefCurrency);
    Install(m.RefCharacterNorm, t.RefCharacterNorm);
    Install(m.RefNeedPiece, t.RefNeedPiece);
    Install(m.RefCharacterSkill, t.RefCharacterSkill);
    Install(m.RefCollectionReward, t.RefCollectionReward);
    Install(m.RefGacha, t.RefGacha);
    Install(m.RefItemCurrency, t.RefItemCurrency);
    Install(m.RefPackageItem, t.RefPackageItem);
    Install(m.RefLandmarkInfo, t.RefLandmarkInfo);
    Install(m.RefAttendanceList, t.RefAttendanceList);
    Install(m.RefRankingReward, t.RefRankingReward);
    Install(m.RefBuff, t.RefBuff);
    Install(m.RefEventList, t.RefEventList);
    Install(m.RefEventMissionList, t.RefEventMissionList);
    Install(m.RefEventAttendanceList, t.RefEventAttendanceList);
    Install(m.RefWorldRankPriceList, t.RefWorldRankPriceList);
    Install(m.RefVpointShopList, t.RefVpointShopList);
    Install(m.RefPlayitem, t.RefPlayitem);
    if (withCouponAndBox) {
        Install(m.RefGachaCouponList, t.RefGachaCouponList);
        Install(m.RefRankingRandomboxList, t.RefRankingRandomboxList);
    }
}

}  // namespace

bool GameDataManager::GetInitRefData(std::string_view aCoreData) {
    auto parsed = ParseRefDocument(aCoreData);
    if (!parsed) {
        engine::LogError("reference data: " + parsed.error().ToString());
        return false;
    }
    // The document carries the coupon and random-box tables too, so all lists are replaced.
    InstallRefTables(*this, parsed.value(), true);
    return true;
}

Routine GameDataManager::GetInitRefData(std::function<void()> OnInitRefDataFinish) {
    ServerCall call;
    call.page = "Init/GetInitData";
    call.gated = false;
    // Copies the action, so it survives for the new attempt after this routine has ended.
    call.retry = [this, OnInitRefDataFinish] { StartRoutine(ReGetInitRefData(OnInitRefDataFinish)); };
    call.parts = {{"", [this](const nlohmann::json& whole) -> PartResult {
                       // The parser takes text, so the already parsed reply is written out again
                       // as a string.
                       auto parsed = ParseRefInitDataReply(whole.dump());
                       if (!parsed) return parsed.error();
                       // std::function needs a copyable callable. Sharing the reply lets copies of
                       // the function point at one set of tables instead of duplicating them, and
                       // the rows are moved out when it is applied.
                       auto read = std::make_shared<RefInitDataReply>(std::move(parsed).value());
                       return std::function<void()>([this, read] {
                           InstallRefTables(*this, read->tables, false);
                           GetAssetBundleInfoList = std::make_shared<std::vector<b_assetbundle_info>>(
                               std::move(read->GetAssetBundleInfoList));
                       });
                   }}};
    // Capturing by reference works because the action is a parameter kept in this routine's frame
    // until Send finishes.
    call.done = [&] {
        if (OnInitRefDataFinish) OnInitRefDataFinish();
    };
    co_await Send(call);
}

Routine GameDataManager::ReGetInitRefData(std::function<void()> OnInitRefDataFinish) {
    // Selects the overload taking an action, which returns a routine, not the one that parses
    // text.
    return Restart([this, OnInitRefDataFinish] { return GetInitRefData(OnInitRefDataFinish); });
}

}  // namespace volix
