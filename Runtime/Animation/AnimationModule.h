#pragma once

// The animation module's side of start-up: hands the callbacks of its classes (the motion base, then the
// clip) to the engine's module list. Call before the engine registers its classes.
void RegisterAnimationModule();
