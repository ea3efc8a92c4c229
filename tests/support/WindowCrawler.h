#pragma once

#include <functional>
#include <string>
#include <vector>

namespace volix::engine {
class Engine;
class GameObject;
}  // namespace volix::engine

namespace volix::test {

// Walks the windows a player can reach from where the scene stands: taps every visible enabled
// control of the top window by screen point (the first row only of a grid or table), depth first,
// and checks each state it meets. A fault names the state (the taps that led there), the check and
// what it saw.
struct CrawlFault {
    std::string state;    // "entry > control > control"
    // "unreachable", "tap failed", "beneath", "under opener", "stack top", "escape", "error",
    // "layout", "replay", "no change"
    std::string check;
    std::string detail;
};

class WindowCrawler {
public:
    struct Hooks {
        // Brings the scene back to the entry state (the crawl replays its taps from there).
        std::function<void()> reset;
        // The navigation stack's keys, bottom first.
        std::function<std::vector<std::string>()> stack;
        // Called at every state with the top window's object (none on the bare map), e.g. a layout
        // check; returns its complaints.
        std::function<std::vector<std::string>(const engine::GameObject* top)> atState;
    };

    WindowCrawler(engine::Engine& engine, Hooks hooks) : engine_(engine), hooks_(std::move(hooks)) {}

    // Controls never tapped: a path fragment and why (sign-out, deletion, start of play, ...).
    struct Deny {
        std::string pathPart;
        std::string reason;
    };
    std::vector<Deny> deny;
    // Controls whose tap by design changes nothing a player sees (a sound, a list already at its
    // end): a path fragment and why. Any other tap that changes nothing is a fault.
    std::vector<Deny> inert;
    int maxDepth = 3;
    // With no window shown, the controls under these roots are the entry's (the bare map's menus).
    std::vector<std::string> bareRoots;
    // Told of each state and tap, when set.
    std::function<void(const std::string&)> trace;

    // Crawls from the present state, which `reset` restores; the name labels the faults.
    std::vector<CrawlFault> Crawl(const std::string& entry);
    // How many taps the crawl made (a crawl that taps nothing crawled nothing).
    int Taps() const { return taps_; }

private:
    void Visit(const std::vector<std::string>& taps, int depth);
    bool Replay(const std::vector<std::string>& taps);
    std::vector<engine::GameObject*> Controls(const engine::GameObject* top) const;
    void CheckState(const std::vector<std::string>& taps, const engine::GameObject* top);
    void Fault(const std::vector<std::string>& taps, std::string check, std::string detail);
    void Settle(double seconds);
    static const Deny* Listed(const std::vector<Deny>& list, const std::string& path);

    engine::Engine& engine_;
    Hooks hooks_;
    std::string entry_;
    std::vector<CrawlFault> faults_;
    std::vector<std::string> seen_;  // stacks already crawled
    int taps_ = 0;
};

// Steps the game time a tap's show takes, then until no request has been in flight for 40 frames:
// a reply comes in real time, so on a loaded machine a fixed stretch of frames can end before it.
void SettleRequests(engine::Engine& engine, double seconds);

// Whether everything `upper` draws comes after everything `lower` draws; else why not.
bool DrawnAbove(const engine::GameObject& upper, const engine::GameObject& lower, std::string& why);

// The points of a 9x16 grid over the screen whose tap reaches something outside `window` (with
// `nothingCounts`, also those that reach nothing), as "x,y -> path".
std::vector<std::string> GridPointsOutside(const engine::GameObject& window, bool nothingCounts);

// The keys of the shown windows, bottom first.
std::vector<std::string> ShownWindowKeys();

}  // namespace volix::test
