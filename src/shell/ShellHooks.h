#pragma once

#include <functional>

namespace volix {

class OptionCtr;

// What the main-scene panels use of the title's sign-in manager. The game installs them at
// start; each may be empty, and a panel then only logs what it would have done.
struct ShellHooks {
    // The sign-in manager: Login and Logout by kind, the Google sign-out, and the options panel
    // to resume after a Google sign-in (null clears it).
    std::function<void(int kind)> login;
    std::function<void(int kind)> logout;
    std::function<void()> signOutGoogle;
    std::function<void(OptionCtr* panel)> setOptionCtr;

    static ShellHooks& Installed();
};

}  // namespace volix
