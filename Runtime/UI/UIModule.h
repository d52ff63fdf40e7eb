#pragma once

// The UI module hands the callbacks of its classes to the engine's module table; the engine's module
// registration enters them.
void RegisterUIModule();
