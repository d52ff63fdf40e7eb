// A ghost recording as text (UTF-8): read by the ghost reader, then played back on plain values (the
// playback's frame search and blend over a clock of fixed steps, and a seek to every frame). The reader
// may refuse a text only with System.IndexOutOfRangeException (a short record) or System.FormatException (a
// value that is no finite float); every frame it returns must write a record that reads back. A playback
// index outside the frames, another exception or a crash is a finding.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/GameImage.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
[[noreturn]] void GhostFinding(const char* what)
{
    std::fprintf(stderr, "fuzz: ghost text: %s\n", what);
    std::abort();
}

bool Refusal(const vantor::ManagedException& e)
{
    const char* name = e.GetObject()->klass->name;
    return std::strcmp(name, "IndexOutOfRangeException") == 0 || std::strcmp(name, "FormatException") == 0;
}

// The playback of the frames on values: a clock in steps of 0.05 s (a bounded number of steps), then a
// seek to every frame.
void PlayBack(game::GhostFrame::List* list)
{
    using game::GhostFrame;
    using game::GhostRecorder;
    vantor::Ref<GhostFrame::List> frames(list);
    const int32_t count = frames->Count();
    int32_t index = 0;
    float clock = 0.0f;
    for (int32_t step = 0; step < 4 * count + 4; ++step)
    {
        clock += 0.05f;
        const int32_t before = GhostRecorder::FrameBefore(frames.Get(), count, index, clock);
        if (before < 0)
            break;
        if (before < index || before + 1 >= count)
            GhostFinding("the playback left the frames");
        vantor::Ref<GhostFrame> blended =
            GhostRecorder::Blend(frames->At(before).Get(), frames->At(before + 1).Get(), clock);
        (void)blended->Get(GhostFrame::kValueCount - 1);
        index = before;
    }
    for (int32_t i = 0; i + 1 < count; ++i)
    {
        vantor::Ref<GhostFrame> frame = frames->At(i);
        const int32_t before = GhostRecorder::FrameBefore(frames.Get(), count, i, frame->Time);
        if (before >= 0)
            (void)GhostRecorder::Blend(frames->At(before).Get(), frames->At(before + 1).Get(), frame->Time);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    game::HandOverGameImage();
    uikit::HandOverUiKitImage();
    kavraengine::RegisterManagedImages();
    InstallMainInternalCallList();
    char pattern[] = "/tmp/kavra-fuzz-ghost-text-XXXXXX";
    const char* folder = mkdtemp(pattern);
    const bool started = folder != nullptr && vantor::WriteGlobalMetadataToFolder(folder) &&
                         ScriptingRuntimeInitialize(folder, folder, 0, nullptr);
    if (folder != nullptr)
        DeleteFileOrDirectory(folder);
    if (!started)
        GhostFinding("the managed runtime did not start on the game image");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vantor::Ref<vantor::ManagedString> text =
        vantor::StringNewWithLength(reinterpret_cast<const char*>(data), size);
    vantor::Ref<game::GhostFrame::List> frames;
    try
    {
        frames = game::GhostRecorder::Parse(text.Get());
    }
    catch (const vantor::ManagedException& e)
    {
        if (Refusal(e))
            return 0; // the reader's own refusal
        GhostFinding(e.GetObject()->klass->name);
    }
    if (!frames)
        GhostFinding("the reader returned no list");
    try
    {
        PlayBack(frames.Get());
        // Every frame read writes a record that reads back.
        for (int32_t i = 0; i < frames->Count(); ++i)
        {
            vantor::Ref<vantor::ManagedString> record = frames->At(i)->ToRecord();
            std::string again = "\n";
            char buffer[64 * 40];
            again += vantor::StringToUtf8(record.Get(), buffer, sizeof buffer);
            if (game::GhostRecorder::Parse(vantor::StringNew(again.c_str()))->Count() != 1)
                GhostFinding("a written record does not read back as one frame");
        }
    }
    catch (const vantor::ManagedException& e)
    {
        char message[vantor::kExceptionMessageBufferSize];
        vantor::ExceptionGetMessageUtf8(e.GetObject(), message, sizeof message);
        std::fprintf(stderr, "fuzz: ghost text: raised %s: %s\n", e.GetObject()->klass->name, message);
        std::abort();
    }
    return 0;
}
