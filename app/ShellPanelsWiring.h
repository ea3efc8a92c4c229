#pragma once

namespace volix {

// Gives the main scene's panels the sign-in manager of the title screens.
void InstallShellPanelsWiring();

}  // namespace volix
