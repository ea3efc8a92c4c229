#pragma once

#include <functional>
#include <string>
#include <vector>

#include "server/ServerRequest.h"

namespace volix::test {

// Records what the server link shows and keeps the buttons' actions for the test to press. Like
// the popup service, a popup asked while another is open waits and shows once that one closes.
class FakePopups final : public RequestPopups {
public:
    struct Shown {
        std::string kind;  // "message", "maintenance" or "yesno"
        std::string text;
        std::function<void()> confirm;  // the one button, or yes
        std::function<void()> no;
        int labelType = 0;
    };

    bool IsPopupShown() const override { return open; }
    void displayPopupMessage(const std::string& text, std::function<void()> onConfirm) override {
        Add({"message", text, std::move(onConfirm), nullptr, 0});
    }
    void DisplayMaintenancePopupMessage(const std::string& text, std::function<void()> onConfirm) override {
        Add({"maintenance", text, std::move(onConfirm), nullptr, 0});
    }
    void PopUp_YesORNo(const std::string& text, std::function<void()> onClickYes,
                       std::function<void()> onClickNo, int labelType) override {
        Add({"yesno", text, std::move(onClickYes), std::move(onClickNo), labelType});
    }

    // Presses the last popup's confirm (or yes) button, closing it first.
    void PressYes() {
        auto action = shown.back().confirm;
        Close();
        if (action) action();
    }
    void PressNo() {
        auto action = shown.back().no;
        Close();
        if (action) action();
    }
    // Closes the open popup; the first waiting one shows then.
    void Close() {
        open = false;
        if (waiting.empty()) return;
        Shown next = std::move(waiting.front());
        waiting.erase(waiting.begin());
        Add(std::move(next));
    }

    // When set, a shown popup stays open until a button is pressed.
    bool keepOpen = false;
    bool open = false;
    std::vector<Shown> shown;
    std::vector<Shown> waiting;

private:
    void Add(Shown popup) {
        if (open) {
            waiting.push_back(std::move(popup));
            return;
        }
        shown.push_back(std::move(popup));
        open = keepOpen;
    }
};

}  // namespace volix::test
