#pragma once

#include "server/PlaySceneLink.h"

namespace volix::test {

// The play scene as the stage-end requests see it: set answers, counted calls.
class FakePlayScene : public PlaySceneLink {
public:
    bool rankPlay = false;
    float goldBonus = 0.0f;
    float pieceProb = 0.0f;
    int feverStops = 0;
    int hintOffs = 0;

    bool GetIsRankPlay() const override { return rankPlay; }
    void StopFeverEffect() override { ++feverStops; }
    void BeakItemHintOff() override { ++hintOffs; }
    float CheckGoldBonus() const override { return goldBonus; }
    float CheckPieceProb() const override { return pieceProb; }
};

}  // namespace volix::test
