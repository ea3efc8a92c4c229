/*
 * Loads the reference data in both ways GameDataManager offers: from a document passed as text,
 * and through a request to a loopback server. Each test starts from one small generated document
 * and alters it, then compares the ids and also the list pointers, since an untouched list must
 * remain the same object. The first way keeps the stage order; the second sorts it.
 */
#include <gtest/gtest.h>

#include "core/Define.h"
#include "core/RefDocument.h"
#include "server/FakePopups.h"
#include "server/GameDataManager.h"
#include "support/EngineTest.h"
#include "support/LoopbackServer.h"
#include "support/WebSteps.h"

namespace volix {
namespace {

// A whole document with three stages listed 3, 1, 2 and one tip.
nlohmann::json Document() {
    RefTables tables;
    for (int id : {3, 1, 2}) {
        r_stage_info stage;
        stage._stage_id(id);
        tables.RefStageInfoList.push_back(stage);
    }
    // One default tip and one default coupon give the tests a row to edit and a table to remove.
    tables.RefTipList.emplace_back();
    tables.RefGachaCouponList.emplace_back();
    return nlohmann::json::parse(WriteRefDocument(tables));
}

std::vector<int> StageIds(const GameDataManager& m) {
    std::vector<int> ids;
    for (const auto& stage : *m.RefStageInfoList) ids.push_back(stage._stage_id());
    return ids;
}

class RefDataTest : public test::EngineTest {
protected:
    // Member initializers run before this body, so `popups` already exists when it is handed over.
    RefDataTest() {
        GetEngine().RegisterScene("StartScene", [](engine::Engine&) {});
        LoadScene("StartScene");
        manager = &GameDataManager::Ins();
        manager->popups = popups;
    }
    GameDataManager* manager = nullptr;
    std::shared_ptr<test::FakePopups> popups = std::make_shared<test::FakePopups>();
};

TEST_F(RefDataTest, TheDocumentKeepsItsOrderAndABadValueLeavesEveryListAsItWas) {
    ASSERT_TRUE(manager->GetInitRefData(Document().dump()));
    EXPECT_EQ(StageIds(*manager), (std::vector<int>{3, 1, 2}));
    // Holding the old list also keeps it alive, so its address cannot be reused and the inequality
    // at the end is meaningful.
    const auto stagesBefore = manager->RefStageInfoList;

    // Numbers may come as JSON numbers or as text, with spaces around them: " -4 " is stored as
    // -4. A fraction, a null or 2147483648, one above the largest 32-bit int, makes the whole
    // document fail.
    const struct Case {
        nlohmann::json tipNo;
        bool takes;
        int stored;
    } cases[] = {{"12", true, 12}, {12, true, 12},      {" -4 ", true, -4},      {"1.5", false, 0},
                 {"", false, 0},   {nullptr, false, 0}, {"2147483648", false, 0}};
    for (const Case& c : cases) {
        nlohmann::json document = Document();
        document["r_tip"][0]["tip_no"] = c.tipNo;
        const auto tipsBefore = manager->RefTipList;
        EXPECT_EQ(manager->GetInitRefData(document.dump()), c.takes) << c.tipNo.dump();
        if (c.takes) {
            EXPECT_EQ(manager->RefTipList->front()._tip_no(), c.stored) << c.tipNo.dump();
        } else {
            // The tip list must be the very same object, not an equal copy.
            EXPECT_EQ(manager->RefTipList, tipsBefore) << c.tipNo.dump();
            EXPECT_NE(manager->RefStageInfoList, nullptr);
        }
    }
    EXPECT_NE(manager->RefStageInfoList, stagesBefore) << "each parse replaces the list objects";
}

// The server's variant of the document: the stages come sorted, the lists it lacks stay.
TEST_F(RefDataTest, TheServersCopySortsTheStagesAndKeepsTheCouponAndBoxLists) {
    nlohmann::json reply = Document();
    reply.erase("r_gacha_coupon");
    reply.erase("r_ranking_randombox");
    reply["b_assetbundle_info"] =
        nlohmann::json::array({{{"assetbundle_no", 1}, {"assetbundle_name", "tiles"}, {"version_no", 4}}});
    test::LoopbackServer server;
    const CipherKeys keys = Define::Ins();
    // httplib treats the path as a regular expression, hence the escaped dot.
    server.Http().Post(
        R"(/page/Init/GetInitData\.aspx)", [&](const httplib::Request& req, httplib::Response& res) {
            // The reply is encrypted with the time of day the client sent, so the handler must
            // first undo the `st` parameter: base64, then AES, then inflate. A reply prepared
            // beforehand could not match.
            const auto bytes = Base64DecodeBytes(req.get_param_value("st"));
            const auto st = InflateRaw(AesCbcDecrypt(bytes.text, keys.aesKey, keys.salt).text);
            const auto sent = ParseSendTime(st.text);
            res.set_content(cipher::EncryptReply(reply.dump(), UtcTimeOfDay(*sent), keys).text, "text/plain");
        });
    ASSERT_TRUE(server.Start());
    Define::Ins().serverPath = server.Url("/");

    // Two coupons, where the generated document has one. The reply lacks the table, so this same
    // list must still be in place afterwards.
    auto coupons = std::make_shared<std::vector<r_gacha_coupon>>(2);
    manager->RefGachaCouponList = coupons;
    bool done = false;
    manager->StartRoutine(manager->GetInitRefData(std::function<void()>([&done] { done = true; })));
    ASSERT_TRUE(test::StepFramesUntil(GetEngine(), [&done] { return done; }));
    // Sent as 3, 1, 2.
    EXPECT_EQ(StageIds(*manager), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(manager->RefGachaCouponList, coupons);
    ASSERT_TRUE(manager->GetAssetBundleInfoList);
    ASSERT_EQ(manager->GetAssetBundleInfoList->size(), 1u);
    EXPECT_EQ(manager->GetAssetBundleInfoList->front()._version_no(), 4);
    EXPECT_TRUE(popups->shown.empty());
}

}  // namespace
}  // namespace volix
