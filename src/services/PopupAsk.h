#pragma once

#include <functional>

namespace volix {

// Shows a popup that must not be lost: `ask` makes one display call of the popup service and
// returns whether the popup came up. A refused call (another popup is open) is made again each
// time no popup is open, until one succeeds. Whatever must follow the showing goes inside `ask`,
// after a successful call. The retries run on the popup service, which outlives scene loads, so
// `ask` must hold handles, not pointers, to anything of a scene.
void AskPopupUntilShown(std::function<bool()> ask);

}  // namespace volix
