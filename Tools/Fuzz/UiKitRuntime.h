#pragma once
// The managed runtime on the engine's image and the UI kit's, for the uikit_assets target and its seeds:
// the kit's record classes are read and written by the script field serializer of the real engine
// image. Once per process, after StartEngine; false (with the reason on standard error) when the runtime
// did not start.

namespace fuzz
{
bool StartUiKitRuntime();
// The managed runtime on the whole game image (its areas and the UI kit refer to each other) with the
// engine's internal calls (the game's readers log through the engine), for the game's targets. Once per
// process, after StartEngine; false when the runtime did not start.
bool StartGameRuntime();
} // namespace fuzz
