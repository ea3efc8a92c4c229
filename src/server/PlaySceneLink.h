#pragma once

// What the stage-end requests need of the play scene that runs the stage. The play scene
// installs it on the data manager while it is loaded; tests install a fake.

namespace volix {

class PlaySceneLink {
public:
    virtual ~PlaySceneLink() = default;
    // True while the stage being played is a world-rank stage.
    virtual bool GetIsRankPlay() const = 0;
    // Stops and hides the fever frame's particles.
    virtual void StopFeverEffect() = 0;
    // Hides the eraser hint.
    virtual void BeakItemHintOff() = 0;
    // The extra gold of one clear from the characters' options and the collection buff.
    virtual float CheckGoldBonus() const = 0;
    // The extra piece-drop chance, in percentage points.
    virtual float CheckPieceProb() const = 0;
};

}  // namespace volix
