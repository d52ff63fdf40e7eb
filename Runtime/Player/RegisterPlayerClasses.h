#pragma once

// The player library's one class list: time and input managers, player, quality and build settings, and
// asset bundles. Call it after RegisterAllClasses and before RunClassRegisterCallbacks.
void RegisterPlayerClasses();
