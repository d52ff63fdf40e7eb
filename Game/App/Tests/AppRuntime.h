#pragma once
// The managed runtime started with the engine's image and the application library's classes registered (as
// the game's script image lists them), from a temporary managed folder holding the metadata written from the
// same registrations: for the tests, the fuzz target and the benchmark. Once per process.

namespace apptest
{
// False (with the reason on stderr) when the runtime did not start; later calls return the first answer.
bool StartAppRuntime();
} // namespace apptest
