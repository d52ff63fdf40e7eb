#include "Game/App/Tests/AppRuntime.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Game/GameImage.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorRuntime.h"

namespace apptest
{
bool StartAppRuntime()
{
    static const bool s_Started = []
    {
        // The game's classes build on the engine's (behaviours, engine objects, colours) and the UI kit's
        // (labels), and refer to each other across the game's areas: the whole game image.
        if (!game::HandOverGameImage() || !uikit::HandOverUiKitImage())
            return false;
        kavraengine::RegisterManagedImages();
        char pattern[] = "/tmp/kavra-app-runtime-XXXXXX";
        const char* folder = mkdtemp(pattern);
        const bool started = folder != nullptr && vantor::WriteGlobalMetadataToFolder(folder) &&
                             vantor::RuntimeInitialize(folder, folder, 1, nullptr);
        if (!started)
            std::fprintf(stderr, "the managed runtime did not start\n");
        if (folder != nullptr)
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        return started;
    }();
    return s_Started;
}
} // namespace apptest
