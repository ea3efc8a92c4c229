/*
 * Checks how a lesson's tutorial record becomes tiles in the map loader's grid. Lesson builds a
 * record, ConvertLesson runs the conversion routine to its end, and the tests read lastResult and
 * m_MapArray. The loader is a single shared instance, so its grid carries over from one conversion
 * to the next, which the failure test relies on.
 */
#include <gtest/gtest.h>

#include <memory>

#include "BoardTestMaps.h"
#include "board/MapLoader.h"
#include "engine/Log.h"
#include "support/EngineTest.h"

namespace volix {
namespace {

class MapLoaderTest : public test::EngineTest {
protected:
    // Runs the lesson conversion to its end.
    MapLoader& ConvertLesson(std::shared_ptr<const g_IntoTutorial> record, bool worldRank) {
        MapLoader& loader = MapLoader::Instance();
        // The handle is kept so the check below can prove that the routine finished within two
        // frames.
        engine::RoutineHandle handle =
            loader.StartRoutine(loader.ConvertMapFormTextFormatForTutorial(std::move(record), worldRank));
        StepFrames(2);
        EXPECT_FALSE(handle.IsRunning());
        return loader;
    }
    static std::shared_ptr<g_IntoTutorial> Lesson(const std::string& mapInfo, int blockCount) {
        r_tutorial_stage_info row;
        row._block_count(blockCount);
        row._map_info(mapInfo);
        auto record = std::make_shared<g_IntoTutorial>();
        record->g_IntoTutorialSet("", row);
        return record;
    }
};

TEST_F(MapLoaderTest, LessonMapDealsFromTheTutorialRecord) {
    std::vector<int> codes = test::EmptyCodes();
    for (int i = 0; i < 8; ++i) codes[i] = 0;
    // Codes run row by row, 12 to a row, so index 12 is row 1, column 0.
    codes[12] = 500;
    struct Case {
        bool worldRank;
        int faces[8];
    };
    // Each two tiles share a face, and a block count of 3 starts the cycle again at the fourth
    // pair: 27, 28, 29, 27. World rank only moves the first face to 1.
    for (const Case& c :
         {Case{false, {27, 27, 28, 28, 29, 29, 27, 27}}, Case{true, {1, 1, 2, 2, 3, 3, 1, 1}}}) {
        SCOPED_TRACE(c.worldRank);
        MapLoader& loader = ConvertLesson(Lesson(test::MakeMapText(codes), 3), c.worldRank);
        ASSERT_TRUE(loader.lastResult.ok) << loader.lastResult.error;
        for (int col = 0; col < 8; ++col) {
            ASSERT_TRUE(loader.m_MapArray[0][col]);
            EXPECT_EQ(loader.m_MapArray[0][col]->m_nNo, c.faces[col]) << col;
        }
        ASSERT_TRUE(loader.m_MapArray[1][0]);
        EXPECT_EQ(loader.m_MapArray[1][0]->m_nNo, 500);
        EXPECT_FALSE(loader.m_MapArray[1][1]);
    }
}

TEST_F(MapLoaderTest, LessonRecordWithoutAStageIsLoggedAndLeavesTheGrid) {
    std::vector<int> codes = test::EmptyCodes();
    codes[0] = codes[1] = 0;
    MapLoader& loader = ConvertLesson(Lesson(test::MakeMapText(codes), 3), false);
    // A good conversion must fill this cell first, or the later check that it survived would be
    // empty.
    ASSERT_TRUE(loader.m_MapArray[0][0]);
    // Both a null record and one that was never filled must fail.
    for (auto record : {std::shared_ptr<g_IntoTutorial>(), std::make_shared<g_IntoTutorial>()}) {
        // Clearing first ensures the error found below comes from this conversion.
        engine::ClearLogHistory();
        ConvertLesson(record, false);
        EXPECT_FALSE(loader.lastResult.ok);
        EXPECT_TRUE(loader.m_MapArray[0][0]) << "the grid keeps the last conversion";
        ASSERT_FALSE(engine::LogHistory().empty());
        EXPECT_EQ(engine::LogHistory().back().level, engine::LogLevel::Error);
    }
}

}  // namespace
}  // namespace volix
