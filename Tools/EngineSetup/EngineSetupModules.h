#pragma once
// Every optional engine module the player can register (the 2D and the 3D physics), for the programs that
// must see all registered classes: pass RegisterEveryModule to StartObjectModelWithAllClasses. A module
// added to the player's start-up is added here too.

namespace enginesetup
{
// Hands each module's classes over and registers them with the module list. The 2D physics module starts
// its world when its settings class initialises.
void RegisterEveryModule();
} // namespace enginesetup
