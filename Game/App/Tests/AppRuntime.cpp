#include "Game/App/Tests/AppRuntime.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "Game/App/AppClasses.h"
#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Platform/Vantor/VantorRuntime.h"

namespace apptest
{
bool StartAppRuntime()
{
    static const bool s_Started = []
    {
        // The tween engine's classes build on the engine's (behaviours, engine objects, colours).
        kavraengine::RegisterKavraEngineImage();
        const std::span<const vantor::DescribeFn> classes = game::GameAppClasses();
        vantor::RegisterImage("KavraGame.dll", classes.data(), classes.size());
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
