#pragma once

namespace volix {

namespace GameState {
enum class PLAY_STATE : int { MAIN = 0, PLAY = 1, GAME_OVER = 2 };
}

// The process-wide play state; GAME_OVER from a time-out or a clear on.
struct GameData {
    GameState::PLAY_STATE playState = GameState::PLAY_STATE::MAIN;

    static GameData& GetInstance() {
        static GameData m_GameData;
        return m_GameData;
    }
};

}  // namespace volix
