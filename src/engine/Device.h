#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace volix::engine {

enum class Reachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// "$XDG_DATA_HOME/volix", else "~/.local/share/volix"; empty when neither can be told.
std::filesystem::path DefaultDataDir();
// Makes the folder if needed and checks that files can be written in it; the reason if not.
std::optional<std::string> PrepareDataDir(const std::filesystem::path& dir);
// The language of the desktop session, by the names the game uses ("Korean", "English", ...).
std::string SystemLanguageFromEnvironment();

// The device as the game sees it. Effects outside the program (opening a page) are carried out
// on the desktop, or only recorded when the engine runs for tests.
class Device {
public:
    Device() = default;
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    void Open(std::filesystem::path dataDir, bool desktopEffects);

    // The persistent data folder; empty when the engine runs without one.
    const std::filesystem::path& DataDir() const { return dataDir_; }
    // Made once and kept in the data folder ("device_id").
    const std::string& UniqueIdentifier();

    const std::string& SystemLanguage() const { return language_; }
    void SetSystemLanguage(std::string language) { language_ = std::move(language); }

    Reachability GetReachability() const { return reachability_; }
    void SetReachability(Reachability reachability) { reachability_ = reachability; }

    void Vibrate() { ++vibrations_; }
    int VibrationCount() const { return vibrations_; }

    // Opens an http, https or mailto address with the desktop's opener; other schemes are refused.
    bool OpenUrl(std::string_view url);
    const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }

    // Reaps finished opener processes; the engine calls it once per frame.
    void Poll();

private:
    std::filesystem::path dataDir_;
    bool desktopEffects_ = false;
    std::string identifier_;
    std::string language_ = "English";
    Reachability reachability_ = Reachability::ViaLocalAreaNetwork;
    int vibrations_ = 0;
    std::vector<std::string> openedUrls_;
    std::vector<pid_t> openers_;
};

}  // namespace volix::engine
