#pragma once

namespace volix {

// A sample traveller for the showcase and the tests: four countries of ten cities, the first
// three cities of the first country cleared with mixed stars, the fourth half way with its
// target stage, a main and one sub character, a few boosters. Replaces the data manager's lists.
void LoadWorldSample();

// The map text every sample stage uses: a frame of faces around stones, walls and a letter
// run, 13 rows of 12 codes after a title line.
const char* WorldSampleMapText();

}  // namespace volix
