// Script-generated clips: a test image with a reader class whose managed methods fill the reader array
// and record the set-position calls, run by the kit's PCM callbacks.

#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <mutex>

#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Audio/ScriptAudioBuffer.h"
#include "Runtime/Foundation/Tests/Files/ProcessTemporaryFolder.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace audioscripttest
{
using vantor::Method;

// The managed reader object as native code sees it. The reader methods leave their traces in these
// fields, and the tests read them directly through the pointer: reads counts the Read calls,
// lastLength keeps the array length of the latest one.
struct ClipReader : vantor::Object
{
    VANTOR_DECLARE_CLASS(ClipReader);
    int32_t reads;
    int32_t lastPosition;
    int32_t lastLength;
};

namespace
{
// Fills the whole array, whatever its length, with one constant, so the test can recognise the
// reader's output in the captured mix by value.
void Reader_Read(ClipReader* self, vantor::ArrayOf<float>* data, const Method*)
{
    vantor::Ref<ClipReader> reader(self);
    ++reader->reads;
    reader->lastLength = data->Count();
    for (int32_t i = 0; i < data->Count(); ++i)
        (*data)[i] = 0.25f;
}
// Takes the same parameters as Reader_Read, so it can be given to a clip in its place. It raises
// before touching the array.
void Reader_Fail(ClipReader*, vantor::ArrayOf<float>*, const Method*)
{
    vantor::RaiseByName("System", "InvalidOperationException", "the reader failed");
}
void Reader_SetPosition(ClipReader* self, int32_t position, const Method*)
{
    vantor::Ref<ClipReader>(self)->lastPosition = position;
}

const vantor::DescribeFn kAudioScriptImage[] = {&ClipReader::VantorDescribe};
} // namespace
} // namespace audioscripttest

// The strings here are what the fixture looks up: the class by "AudioTest" and "ClipReader", the
// methods by name. Renaming one means changing the lookups too.
VANTOR_CLASS_BEGIN(audioscripttest::ClipReader, "AudioTest", "ClipReader", vantor::Object,
                   vantor::kTypePublic)
VANTOR_FIELD(reads, vantor::kFieldPublic)
VANTOR_FIELD(lastPosition, vantor::kFieldPublic)
VANTOR_FIELD(lastLength, vantor::kFieldPublic)
VANTOR_METHOD("Read", &audioscripttest::Reader_Read)
VANTOR_METHOD("Fail", &audioscripttest::Reader_Fail)
VANTOR_METHOD("SetPosition", &audioscripttest::Reader_SetPosition)
VANTOR_CLASS_END()

namespace audioscripttest
{
namespace
{
// Starts the scripting runtime once per process; later tests reuse it. The order matters: the
// image is registered before the metadata is written, and the metadata must be in the folder
// before the runtime is initialised from it.
void EnsureScriptRuntime()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       vantor::RegisterImage("AudioTest.dll", kAudioScriptImage);
                       const std::string folder = MakeProcessTemporaryFolder("kavra-audio-scripts");
                       ASSERT_TRUE(vantor::WriteGlobalMetadataToFolder(folder.c_str()));
                       ASSERT_TRUE(ScriptingRuntimeInitialize(folder.c_str(), folder.c_str(), 0, nullptr));
                   });
}

class AudioScriptClipTest : public audiotest::AudioEngineTest
{
protected:
    void SetUp() override
    {
        EnsureScriptRuntime();
        // TearDown clears this record, so each SetUp has to put the float class back. It is set
        // before the manager is made, whose script buffer hands out the sample arrays.
        GetScriptManagerRecord().commonClasses.floatSingle =
            ScriptingClassFromName(ScriptingGetCoreLibraryImage(), "System", "Single");
        audiotest::AudioEngineTest::SetUp();
        manager = MakeManager();
        readerClass =
            ScriptingClassFromName(ScriptingFindAssemblyImage("AudioTest"), "AudioTest", "ClipReader");
        ASSERT_NE(readerClass, nullptr);
        reader = reinterpret_cast<ClipReader*>(ScriptingObjectNew(readerClass));
        // The fixture's plain pointer is no managed reference, so this handle is what keeps the
        // reader from being collected during a test.
        handle = ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(reader));
    }
    void TearDown() override
    {
        // The engine is torn down while the handle still holds the reader, so a clip that refers
        // to it cannot meet a collected object.
        audiotest::AudioEngineTest::TearDown();
        ScriptingGCHandleFree(handle);
        ClearScriptManagerRecord();
    }

    // The 1 is the number of managed parameters: the array for Read and Fail, the position for
    // SetPosition. The object itself and the trailing Method pointer do not count.
    ScriptingMethod Method(const char* name) { return ScriptingFindMethod(readerClass, name, 1); }

    AudioManager* manager = nullptr;
    ScriptingClassPtr readerClass = nullptr;
    ClipReader* reader = nullptr;
    uint64_t handle = 0;
};

TEST_F(AudioScriptClipTest, TheReaderFillsTheClipsSamplesThroughTheReaderArray)
{
    ScriptAudioBuffer* buffer = manager->GetScriptAudioBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(buffer->GetStoredReaderArray()), 4096u);
    unsigned length = 0;
    int count = 0;
    manager->GetKitSystem()->getDSPBufferSize(&length, &count);
    // The filter array holds one block of the mix (the output's channels).
    EXPECT_EQ(ScriptingArrayGetLength(buffer->GetStoredFilterArray()),
              length * unsigned(AudioKit::kOutputChannels));
    // The stored array answers its own length; any other length gets an array for that call.
    EXPECT_EQ(buffer->GetReaderArray(4096), buffer->GetStoredReaderArray());
    // With 4096 floats stored, a request for 100 must not return the longer array, since a reader
    // fills as many samples as the array's length says.
    EXPECT_NE(buffer->GetReaderArray(100), buffer->GetStoredReaderArray());
    EXPECT_EQ(ScriptingArrayGetLength(buffer->GetReaderArray(100)), 100u);

    AudioClip* clip = MakeClip({}, 0);
    // 4800 mono samples at 48000 Hz last 0.1 s. The clip is made without streaming, as the mode
    // check below confirms.
    ASSERT_TRUE(clip->InitScriptGenerated(4800, 1, 48000, false, reinterpret_cast<ScriptingObjectPtr>(reader),
                                          Method("Read"), Method("SetPosition")));
    EXPECT_TRUE(clip->IsScriptGenerated());
    EXPECT_EQ(clip->GetKitMode() & AudioKit::kModeOpenUser, AudioKit::kModeOpenUser);
    EXPECT_EQ(clip->GetKitMode() & AudioKit::kModeCreateStream, 0u);
    EXPECT_EQ(clip->GetSampleCount(), 4800u);
    // Nothing has been played yet, so these reads come from making the clip.
    EXPECT_GT(reader->reads, 0);
    // The kit asks by bytes: a quarter as many floats.
    EXPECT_GT(reader->lastLength, 0);

    AudioKit::Channel channel = manager->PlaySound(clip->GetSound(), false);
    ASSERT_TRUE(channel);
    // Played as 2D, the clip's level does not depend on a position or distance, so the captured
    // value can be compared with the reader's constant.
    channel.setMode(AudioKit::kMode2D);
    manager->Update();
    // 1024 frames are fewer than the clip's 4800, so frame 100 lies well inside the sound.
    Mix(*manager, 1024);
    size_t frames = 0;
    const float* captured = manager->GetKitSystem()->capturedFrames(&frames);
    ASSERT_GT(frames, 100u);
    // The capture interleaves two channels, so index 200 is the first channel of frame 100.
    EXPECT_FLOAT_EQ(captured[2 * 100], 0.25f);
}

TEST_F(AudioScriptClipTest, AManagedExceptionIsLoggedWithTheClip)
{
    AudioClip* clip = MakeClip({}, 0);
    // The capture must be open before the clip is initialised, because the reader already runs
    // during that call.
    ScopedLogCapture log;
    clip->InitScriptGenerated(480, 1, 48000, false, reinterpret_cast<ScriptingObjectPtr>(reader),
                              Method("Fail"), kNullScriptingMethod);
    EXPECT_TRUE(audiotest::AnyTextContains(log, "the reader failed")) << log.All();
    // Without a reader method nothing is made.
    AudioClip* none = MakeClip({}, 0);
    // A refused clip stays an object without a sound, so the test checks both the result and
    // GetSound().
    EXPECT_FALSE(
        none->InitScriptGenerated(480, 1, 48000, false, nullptr, kNullScriptingMethod, kNullScriptingMethod));
    EXPECT_EQ(none->GetSound(), nullptr);
}
} // namespace
} // namespace audioscripttest
