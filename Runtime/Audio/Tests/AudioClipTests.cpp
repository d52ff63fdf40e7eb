/*
 * Drives clips from the file extension to a playing channel and checks what the kit, the log and
 * the stored bytes show on the way. The two table tests of extensions and URLs need no engine; the
 * others use the engine fixture, and where a sound is made the manager comes first, then the clip,
 * then its load. Clip data comes from small generated WAV or Ogg buffers, a fake web request whose
 * arrived bytes and progress the test sets by hand, or a movie source. Several tests run a table
 * of rows under a scoped trace that tells which row failed.
 */
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include "Platform/AudioKit/Tests/AudioKitEncoders.h"

#include <cstdio>
#include <fstream>

#include "Runtime/Audio/WebSoundFile.h"
#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

namespace
{
using audiotest::AudioEngineTest;
using audiotest::TakeRecordedNames;
using audiotest::TestWWW;

using AudioClipTest = AudioEngineTest;

// At 48000 frames a second, the frame count of 48000 used below gives a clip of one second.
std::vector<uint8_t> OggClip(size_t frames)
{
    const std::vector<unsigned char> bytes =
        audiokittest::EncodeOgg(audiokittest::Sine(440.0, frames, 0.5f), 1, 48000);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(AudioClipTypes, ExtensionsMapToTheKitsSoundTypes)
{
    struct Row
    {
        const char* extension;
        int type;
        bool supported;
    };
    // Case is ignored but the whole string must match: "oggx", "waveform" and "mp3 " with its
    // trailing space all give 0. Type and support are separate answers, since "ogg" has type 14
    // and is still unsupported.
    const Row rows[] = {
        {"ogg", 14, false}, {"OGG", 14, false}, {"mp2", 13, true},  {"mp3", 13, true},
        {"Mp3", 13, true},  {"wav", 20, true},  {"it", 10, true},   {"xm", 21, true},
        {"s3m", 17, true},  {"mod", 12, true},  {"MOD", 12, true},  {"aif", 0, false},
        {"", 0, false},     {"oggx", 0, false}, {"mp3 ", 0, false}, {"waveform", 0, false},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(GetAudioTypeFromExtension(row.extension), row.type) << row.extension;
        EXPECT_EQ(IsFormatSupported(row.extension), row.supported) << row.extension;
    }
    EXPECT_EQ(GetAudioTypeFromExtension(nullptr), 0);
}

TEST(AudioClipTypes, TheURLExtensionIsThatOfTheLastPathElementBeforeAnyQuery)
{
    struct Row
    {
        const char* url;
        const char* extension;
    };
    // The query or fragment is cut off before the dot is looked for, so "music.mp3?x=y.ogg" gives
    // "mp3" and "get?x=y.mp3" gives nothing. A dot in a folder name, as in "a.b/music", does not
    // count, and the answer comes back in lower case.
    const Row rows[] = {
        {"http://host/sounds/music.MP3", "mp3"},
        {"http://host/sounds/music", ""},
        {"http://host/a.b/music", ""},
        {"http://host/music.ogg", "ogg"},
        {"http://host/music.mp3?x=y.ogg", "mp3"},
        {"http://host/get?x=y.mp3", ""},
        {"http://host/music.wav#start", "wav"},
        {"music.xm", "xm"},
        {"http://host/music.", ""},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(std::string(GetURLExtension(row.url).c_str()), row.extension) << row.url;
}

TEST_F(AudioClipTest, KitModeFollowsTheLoadModeAndType)
{
    // These four flags are expected in every row, so the rows differ only in dimension, source and
    // the way the sound is created.
    constexpr unsigned kBase = AudioKit::kModeLoopNormal | AudioKit::kModeSoftware |
                               AudioKit::kModeMPEGSearch | AudioKit::kMode3DCustomRolloff;
    struct Row
    {
        int stream;
        int type;
        bool threeD;
        bool resource;
        unsigned mode;
    };
    // Load mode 1 splits by type: 20 and 13 stay compressed samples, while 14 and 0 become
    // streams. Modes 0 and 7 add neither flag. Types 13 and 10 also ask for accurate time. The
    // resource row is the one without kModeOpenMemory, because its bytes come from a file range.
    const Row rows[] = {
        {0, 20, true, false, kBase | AudioKit::kMode3D | AudioKit::kModeOpenMemory},
        {0, 20, false, false, kBase | AudioKit::kMode2D | AudioKit::kModeOpenMemory},
        {7, 20, false, false, kBase | AudioKit::kMode2D | AudioKit::kModeOpenMemory},
        {1, 20, false, false,
         kBase | AudioKit::kMode2D | AudioKit::kModeOpenMemory | AudioKit::kModeCreateCompressedSample},
        {1, 13, false, false,
         kBase | AudioKit::kMode2D | AudioKit::kModeOpenMemory | AudioKit::kModeCreateCompressedSample |
             AudioKit::kModeAccurateTime},
        {1, 14, false, false,
         kBase | AudioKit::kMode2D | AudioKit::kModeOpenMemory | AudioKit::kModeCreateStream},
        {2, 14, false, false,
         kBase | AudioKit::kMode2D | AudioKit::kModeOpenMemory | AudioKit::kModeCreateStream},
        {1, 0, false, false,
         kBase | AudioKit::kMode2D | AudioKit::kModeOpenMemory | AudioKit::kModeCreateStream},
        {2, 20, false, true, kBase | AudioKit::kMode2D | AudioKit::kModeCreateStream},
        {0, 10, true, false,
         kBase | AudioKit::kMode3D | AudioKit::kModeOpenMemory | AudioKit::kModeAccurateTime},
    };
    MakeManager();
    for (const Row& row : rows)
    {
        // Load mode and type in one number: mode 1 with type 13 shows as 113.
        SCOPED_TRACE(row.stream * 100 + row.type);
        AudioClip* clip = MakeClip({}, row.stream, row.type, row.threeD);
        if (row.resource)
            clip->SetResourceStream("Data/level0.resS", 64, 128);
        EXPECT_EQ(clip->GetKitMode(), row.mode);
        AudioKit::CreateSoundExInfo info;
        clip->BuildCreateInfo(info);
        EXPECT_EQ(info.size, 216);
        EXPECT_EQ(info.suggestedSoundType, row.type);
        EXPECT_EQ(info.userData, clip);
        // The clips here are made with no bytes, so both fields are 0 unless the row sets a
        // resource; then they repeat the offset 64 and the size 128 given above.
        EXPECT_EQ(info.fileOffset, row.resource ? 64u : 0u);
        EXPECT_EQ(info.length, row.resource ? 128u : 0u);
    }
}

TEST_F(AudioClipTest, ADecompressedClipBecomesASampleAndDropsItsBytesWhenItsFileHasThem)
{
    AudioManager* manager = MakeManager();
    const std::vector<uint8_t> wav = audiotest::SquareWav(2000, 22050);
    // 2000 mono frames of 16 bits are 4000 bytes before any header is counted.
    ASSERT_GE(wav.size(), 4000u);
    // Stands for a clip read from a file: its bytes can be read again.
    AudioClip* clip = MakeClip(wav, AudioClip::kDecompressOnLoad);
    // Must be set before LoadSound, because that is where the decompressed clip decides whether
    // its bytes can go.
    clip->SetIsPersistent(true);
    EXPECT_EQ(clip->GetLoadState(), AudioClip::kNotLoaded);
    ASSERT_TRUE(clip->LoadSound());
    EXPECT_EQ(clip->GetLoadState(), AudioClip::kLoaded);
    ASSERT_NE(clip->GetSound(), nullptr);
    EXPECT_TRUE(clip->GetAudioData().empty());
    EXPECT_TRUE(clip->GetStreamInstances().empty());
    EXPECT_EQ(clip->GetSampleCount(), 2000u);
    EXPECT_EQ(clip->GetFrequency(), 22050);
    EXPECT_EQ(clip->GetChannelCount(), 1);
    EXPECT_EQ(clip->GetBitsPerSample(), 16);
    EXPECT_EQ(clip->GetType(), AudioKit::kSoundTypeWAV);
    EXPECT_FALSE(clip->Get3D());

    // It plays paused on a channel of its own, 2D as the clip is.
    AudioKit::Channel channel = clip->CreateChannel();
    ASSERT_TRUE(channel);
    bool paused = false;
    channel.getPaused(&paused);
    EXPECT_TRUE(paused);
    unsigned mode = 0;
    channel.getMode(&mode);
    // Tested as a bit, since the channel's mode word carries other flags as well.
    EXPECT_NE(mode & AudioKit::kMode2D, 0u);

    // The manager's close releases the sound; the reload goes to the persistent manager for the bytes.
    manager->CloseAudioSystem();
    EXPECT_EQ(clip->GetSound(), nullptr);
    // Cleared before the reload further down: this clip has dropped its bytes, and no real file
    // stands behind it to read them from again.
    clip->SetIsPersistent(false);

    // A clip tied to no file keeps its bytes: a reload makes the sample again from them.
    AudioClip* made = MakeClip(wav, AudioClip::kDecompressOnLoad);
    // The system was closed above, so it has to be started again before the new clip can make a
    // sound.
    manager->InitAudioSystem();
    ASSERT_TRUE(made->LoadSound());
    // The full size is still there after the load, which is what lets the reload rebuild the
    // sample without a file.
    EXPECT_EQ(made->GetAudioData().size(), wav.size());
    manager->ReloadAudioSystem();
    ASSERT_NE(made->GetSound(), nullptr);
    EXPECT_EQ(made->GetSampleCount(), 2000u);
}

TEST_F(AudioClipTest, AStreamedClipKeepsOneInstancePerConcurrentPlay)
{
    AudioManager* manager = MakeManager();
    AudioClip* clip = MakeClip(OggClip(48000), AudioClip::kCompressedInMemory, AudioKit::kSoundTypeOggVorbis);
    ASSERT_TRUE(clip->LoadSound());
    EXPECT_FALSE(clip->GetAudioData().empty());
    // Loading already makes the first instance, and the first play takes it. Two plays at once
    // therefore end with two instances, not three.
    ASSERT_EQ(clip->GetStreamInstances().size(), 1u);

    AudioKit::Channel first = clip->CreateChannel();
    AudioKit::Channel second = clip->CreateChannel();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    ASSERT_EQ(clip->GetStreamInstances().size(), 2u);
    EXPECT_NE(clip->GetStreamInstances()[0].first, clip->GetStreamInstances()[1].first);

    // The first play ends: the third play takes its instance again.
    first.stop();
    // The update has to run between the stop and the next play, so that the ended channel's
    // instance counts as free when the third play looks for one.
    manager->Update();
    AudioKit::Channel third = clip->CreateChannel();
    ASSERT_TRUE(third);
    ASSERT_EQ(clip->GetStreamInstances().size(), 2u);
    // The second member of each pair is the channel now using that instance: slot 0 has passed
    // from the first play to the third, and slot 1 is untouched.
    EXPECT_EQ(clip->GetStreamInstances()[0].second, third);
    EXPECT_EQ(clip->GetStreamInstances()[1].second, second);

    // A reload after a device change makes the stream again from the bytes it kept.
    manager->ReloadAudioSystem();
    EXPECT_NE(clip->GetSound(), nullptr);
    // Back to the state right after a first load: the instances that served the earlier plays do
    // not come back.
    EXPECT_EQ(clip->GetStreamInstances().size(), 1u);
}

TEST_F(AudioClipTest, DataTheKitRejectsIsTriedOnceMoreAsMPEG)
{
    AudioManager* manager = MakeManager();
    std::vector<uint8_t> random(25);
    // A fixed seed gives the same 25 bytes on every run. The unsigned state wraps at 32 bits by
    // definition, and each byte is taken from bits 16 to 23 because the low bits of such a
    // generator repeat after short periods.
    uint32_t state = 12345;
    for (uint8_t& byte : random)
    {
        state = state * 1103515245u + 12345u;
        byte = uint8_t(state >> 16);
    }
    struct Row
    {
        std::vector<uint8_t> bytes;
        int type;
        int stream;
    };
    const Row rows[] = {{random, 0, 0}, {{1, 2, 3}, 0, 0}, {random, 99, 7}, {random, 20, 1}};
    for (const Row& row : rows)
    {
        // Byte count and type in one number: 25 bytes with type 20 show as 25020, three bytes with
        // type 0 as 3000.
        SCOPED_TRACE(row.bytes.size() * 1000 + size_t(row.type));
        AudioClip* clip = MakeClip(row.bytes, row.stream, row.type);
        // Switched on only after the clip is made, so the recorded lines are those of LoadSound;
        // they are taken out before recording stops.
        AudioKit::TestHooks::SetRecording(true);
        ScopedLogCapture log;
        EXPECT_FALSE(clip->LoadSound());
        std::vector<std::string> lines;
        const std::vector<std::string> names = TakeRecordedNames(&lines);
        AudioKit::TestHooks::SetRecording(false);
        std::vector<std::string> creates;
        for (const std::string& line : lines)
            if (line.rfind("System::createSound(", 0) == 0)
                creates.push_back(line);
        ASSERT_FALSE(creates.empty());
        // The kit's answer to the first create decides which case applies, so the table need not
        // say which bytes lead to a retry. A result of 25 must be followed by exactly one more
        // create; any other failure ends after the first.
        if (creates.front().find(" = 25") != std::string::npos)
        {
            // One retry, as MPEG.
            ASSERT_EQ(creates.size(), 2u);
            // The second create must carry 13 as its suggested type, the number the extension
            // table gives for "mp3".
            EXPECT_NE(creates[1].find(", 13, "), std::string::npos) << creates[1];
        }
        else
        {
            EXPECT_EQ(creates.size(), 1u);
        }
        EXPECT_EQ(clip->GetSound(), nullptr);
        EXPECT_EQ(clip->GetLoadState(), AudioClip::kNotLoaded);
        // Kit failures are not logged; the bytes stay for another try.
        EXPECT_EQ(log.Count(), 0u);
        // With nothing in the log, the manager's last error code is where a caller can see that
        // the kit refused the data.
        EXPECT_NE(manager->GetLastErrorCode(), 0);
        EXPECT_EQ(clip->GetAudioData().size(), row.bytes.size());
        EXPECT_FALSE(clip->CreateChannel());
    }
}

TEST_F(AudioClipTest, StoredFormRoundTripsAndWritesTheShortFormForTargets18And20)
{
    MakeManager();
    const std::vector<uint8_t> wav = audiotest::SquareWav(100);
    AudioClip* clip = MakeClip(wav, AudioClip::kCompressedInMemory, AudioKit::kSoundTypeWAV, true);
    clip->SetFormat(2);
    clip->SetUseHardware(true);
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*clip);

    AudioClip* loaded = MakeClip({}, 0);
    // The read answers how many bytes it used. Using exactly all of them shows that reader and
    // writer agree on every field and its padding.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*loaded, bytes), bytes.size());
    EXPECT_EQ(std::string(loaded->GetName()), "clip");
    EXPECT_EQ(loaded->GetFormat(), 2);
    EXPECT_EQ(loaded->GetType(), AudioKit::kSoundTypeWAV);
    EXPECT_TRUE(loaded->Get3D());
    EXPECT_TRUE(loaded->GetUseHardware());
    EXPECT_EQ(loaded->GetStreamMode(), AudioClip::kCompressedInMemory);
    EXPECT_EQ(std::vector<uint8_t>(loaded->GetAudioData().begin(), loaded->GetAudioData().end()), wav);

    // Targets 18 and 20: name, sample count, m_3D, (align for 20), data, align.
    ASSERT_TRUE(clip->LoadSound());
    const size_t kept = clip->GetAudioData().size();
    for (int32_t target : {18, 20})
    {
        serialize_test::VectorCacheWriter cache(256);
        BinaryWriteTransfer transfer;
        transfer.BeginTransfer(cache, kTransferNone, target);
        clip->VirtualTransferWrite(transfer);
        transfer.EndTransfer();
        const size_t name = 4 + 4; // "clip", already aligned
        // A four-byte length and the bytes, rounded up to a multiple of 4. With 8 bytes kept this
        // is 12; target 20 then totals 8 + 4 + 4 + 12 = 28, and target 18, whose flag takes one
        // byte, has 25 and is padded to 28 as well.
        const size_t data = (4 + kept + 3) / 4 * 4;
        const size_t flag = target == 20 ? 4 : 1;
        ASSERT_EQ(cache.bytes.size(), (name + 4 + flag + data + 3) / 4 * 4 + (target == 18 ? 0 : 0))
            << target;
        uint32_t samples = 0;
        // The count follows the eight bytes of the name, at offset 8, and the 3D flag is the byte
        // at offset 12 for both targets.
        std::memcpy(&samples, cache.bytes.data() + name, 4);
        EXPECT_EQ(samples, 100u);
        EXPECT_EQ(cache.bytes[name + 4], 1);
    }

    TypeTreeNode root;
    TypeTreeBuildTransfer tree(root, kTransferNone, clip, sizeof(AudioClip));
    clip->VirtualTransferTypeTree(tree);
    EXPECT_EQ(root.m_Version, 4);
    for (const TypeTreeNode& child : root.m_Children)
    {
        const std::string name = child.m_Name.c_str();
        if (name == "m_Name")
            continue;
        // Checked in both directions: "m_AudioData" must not be read-only, and each other child
        // must be, apart from the name skipped above.
        EXPECT_EQ((child.m_MetaFlag & kMetaReadOnly) != 0, name != "m_AudioData") << name;
    }
}

// Load mode 2 with a streamed resource image holds (size, offset) in the image: the kit opens the file
// there. Offsets past the file leave the clip without a sound.
TEST_F(AudioClipTest, AStreamedResourceClipReadsItsBytesFromTheImage)
{
    MakeManager();
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/level0.resS";
    const std::vector<uint8_t> wav = audiotest::SquareWav(1000);
    {
        std::ofstream out(path, std::ios::binary);
        // The padding puts the WAV at offset 100, so opening the file without the offset would
        // meet 'x' bytes instead of a header.
        const std::vector<char> padding(100, 'x');
        out.write(padding.data(), std::streamsize(padding.size()));
        out.write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    }
    struct Row
    {
        uint32_t size;
        uint32_t offset;
        bool sound;
    };
    // One good range and two bad ones: an offset of 1073741824, far beyond this small file, and a
    // size of 2147483648, one more than a signed 32-bit number can hold.
    for (const Row& row : {Row{uint32_t(wav.size()), 100, true}, Row{uint32_t(wav.size()), 1u << 30, false},
                           Row{0x80000000u, 100, false}})
    {
        SCOPED_TRACE(row.offset);
        // The stored form of a load-mode-2 clip: name, format, type, 3D, hardware, align, mode, size, offset.
        std::vector<uint8_t> bytes;
        auto put32 = [&](uint32_t v)
        {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
            bytes.insert(bytes.end(), p, p + 4);
        };
        // The name is its length, 4, and four letters. That is eight bytes, so no padding follows
        // it.
        put32(4);
        bytes.insert(bytes.end(), {'c', 'l', 'i', 'p'});
        put32(0);
        put32(AudioKit::kSoundTypeWAV);
        // Two one-byte flags, 3D and hardware, both false, then two bytes of padding up to the
        // load mode.
        bytes.insert(bytes.end(), {0, 0, 0, 0});
        put32(AudioClip::kStreamFromDisk);
        put32(row.size);
        put32(row.offset);

        ResourceImage image(EngineString(path.c_str()), true);
        ResourceImageGroup group;
        // The clip's read takes its image from slot 2 of the group, as the path check below
        // confirms.
        group.images[2] = &image;
        AudioClip* clip = MakeClip({}, 0);
        serialize_test::VectorCacheReader cache(bytes, 256);
        BinaryReadTransfer transfer;
        transfer.BeginTransfer(cache, 0, bytes.size(), kTransferNone);
        transfer.GetCachedReader().SetResourceImageGroup(group);
        clip->VirtualTransferRead(transfer);
        EXPECT_EQ(transfer.EndTransfer(), bytes.size());
        EXPECT_FALSE(transfer.GetCachedReader().HasPendingResourceImage());
        EXPECT_EQ(std::string(clip->GetResourcePath().c_str()), path);
        // Offset and size are kept just as read, even in the two bad rows; the read itself
        // succeeds and only LoadSound fails.
        EXPECT_EQ(clip->GetResourceOffset(), row.offset);
        EXPECT_EQ(clip->GetResourceSize(), row.size);
        EXPECT_TRUE(clip->GetAudioData().empty());
        EXPECT_EQ(clip->LoadSound(), row.sound);
        if (row.sound)
        {
            EXPECT_EQ(clip->GetSampleCount(), 1000u);
        }
    }
}

TEST_F(AudioClipTest, WebClipsCheckTheirTypeBeforeLoading)
{
    MakeManager();
    struct Row
    {
        const char* url;
        int type;
        bool stream;
        bool ok;
        int storedType;
        const char* error;
    };
    // Type 0 means that the type is taken from the URL, while a given type such as 20 makes up for
    // a missing extension. "ogg" is refused streamed or not, "xm" only when streamed. A refused
    // clip still keeps the type that was found, 14 or 21.
    const Row rows[] = {
        {"http://host/music.MP3", 0, false, true, 13, nullptr},
        {"http://host/music", 0, false, false, 0,
         "Unable to determine the audio type from the URL (http://host/music) . Please specify the type."},
        {"http://host/music", 20, false, true, 20, nullptr},
        {"http://host/music.ogg", 0, false, false, 14,
         "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/music.ogg", 0, true, false, 14, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/music.xm", 0, true, false, 21,
         "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before "
         "they can "
         "play."},
        {"http://host/music.xm", 0, false, true, 21, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.url);
        auto* request = new TestWWW(row.url);
        AudioClip* clip = MakeClip({}, 0);
        ScopedLogCapture log;
        EXPECT_EQ(clip->InitWebStream(request, nullptr, row.stream, false, row.type), row.ok);
        EXPECT_EQ(clip->GetType(), row.storedType);
        if (row.error != nullptr)
        {
            ASSERT_EQ(log.Count(), 1u);
            EXPECT_NE(log.All().find(row.error), std::string::npos) << log.All();
            EXPECT_EQ(log.Entries()[0].level, 0);
            // A refused clip has taken no reference and left no link, so the request still belongs
            // to the test alone.
            EXPECT_EQ(request->GetReferenceCount(), 1);
            EXPECT_EQ(request->GetAudioClip(), nullptr);
        }
        else
        {
            // Linked both ways, with the clip's own reference.
            EXPECT_EQ(request->GetReferenceCount(), 2);
            EXPECT_EQ(request->GetAudioClip(), clip);
            EXPECT_TRUE(clip->IsFromWebOrMovie());
        }
        DestroySingleObject(clip);
        // Destroying an accepted clip takes the count from 2 to 1 and clears the link back; for a
        // refused one both were so already. The test's own reference goes last.
        EXPECT_EQ(request->GetReferenceCount(), 1);
        EXPECT_EQ(request->GetAudioClip(), nullptr);
        request->Release();
    }
}

TEST_F(AudioClipTest, WebSoundFileCallbacksReadOnlyWhatHasArrived)
{
    TestWWW request("http://host/music.wav");
    std::vector<uint8_t> bytes(4000);
    // Seven is odd, so the pattern repeats only after 256 bytes and a read from a slightly wrong
    // position shows: byte 10 is 70, byte 1000 is 88.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    // The callbacks take the request's address in place of a file name; it is never text.
    const char* name = reinterpret_cast<const char*>(&request);

    unsigned size = 0;
    void* handle = nullptr;
    void* user = nullptr;
    // Nothing downloaded yet.
    request.SetBytes(bytes, 0, 0.0f, false);
    EXPECT_EQ(WebSoundFileOpen(name, 0, &size, &handle, &user), AudioKit::kErrNotReady);
    EXPECT_EQ(WebSoundFileOpen(nullptr, 0, &size, &handle, &user), AudioKit::kErrInvalidParam);

    struct SizeRow
    {
        float progress;
        unsigned size;
    };
    // The total size is estimated as arrived bytes divided by progress: 1000 / 0.25 = 4000 and
    // 1000 / 1 = 1000. With progress 0, or so small that the quotient does not fit, the answer is
    // the largest unsigned value.
    for (const SizeRow& row : {SizeRow{0.25f, 4000u}, SizeRow{0.0f, 4294967295u},
                               SizeRow{1e-30f, 4294967295u}, SizeRow{1.0f, 1000u}})
    {
        request.SetBytes(bytes, 1000, row.progress, false);
        ASSERT_EQ(WebSoundFileOpen(name, 0, &size, &handle, &user), AudioKit::kOk);
        EXPECT_EQ(size, row.size) << row.progress;
        EXPECT_EQ(user, &request);
        EXPECT_EQ(WebSoundFileClose(handle, user), AudioKit::kOk);
    }

    request.SetBytes(bytes, 1000, 0.25f, false);
    ASSERT_EQ(WebSoundFileOpen(name, 0, &size, &handle, &user), AudioKit::kOk);
    std::vector<uint8_t> out(600);
    unsigned got = 0;
    EXPECT_EQ(WebSoundFileRead(handle, out.data(), 600, &got, user), AudioKit::kOk);
    EXPECT_EQ(got, 600u);
    EXPECT_EQ(out[599], bytes[599]);
    // The rest of what arrived, short of what was asked.
    EXPECT_EQ(WebSoundFileRead(handle, out.data(), 600, &got, user), AudioKit::kErrFileEOF);
    EXPECT_EQ(got, 400u);
    EXPECT_EQ(out[399], bytes[999]);
    // Past the downloaded 1000 bytes: not ready.
    EXPECT_EQ(WebSoundFileRead(handle, out.data(), 600, &got, user), AudioKit::kErrNotReady);
    EXPECT_EQ(got, 0u);
    // Seeking past the arrived bytes is refused; within them it moves the position.
    EXPECT_EQ(WebSoundFileSeek(handle, 2000, user), AudioKit::kErrFileCouldNotSeek);
    EXPECT_EQ(WebSoundFileSeek(handle, 10, user), AudioKit::kOk);
    EXPECT_EQ(WebSoundFileRead(handle, out.data(), 1, &got, user), AudioKit::kOk);
    EXPECT_EQ(out[0], bytes[10]);
    // More arrives: the read goes on.
    request.SetBytes(bytes, 4000, 1.0f, true);
    EXPECT_EQ(WebSoundFileSeek(handle, 1000, user), AudioKit::kOk);
    EXPECT_EQ(WebSoundFileRead(handle, out.data(), 600, &got, user), AudioKit::kOk);
    EXPECT_EQ(out[0], bytes[1000]);
    // At the end of a finished download: the end of the file.
    EXPECT_EQ(WebSoundFileSeek(handle, 4000, user), AudioKit::kOk);
    EXPECT_EQ(WebSoundFileRead(handle, out.data(), 10, &got, user), AudioKit::kErrFileEOF);
    EXPECT_EQ(WebSoundFileClose(handle, user), AudioKit::kOk);
    EXPECT_EQ(WebSoundFileClose(nullptr, nullptr), AudioKit::kErrInvalidParam);
    // Each callback that touches the bytes is expected to lock the request. Only a lower bound is
    // checked, so the number of locks per call may change.
    EXPECT_GT(request.LockCount(), 5);
}

TEST_F(AudioClipTest, AWebClipMakesItsSoundOnceTheDownloadIsDone)
{
    MakeManager();
    const std::vector<uint8_t> wav = audiotest::SquareWav(4800);
    auto* request = new TestWWW("http://host/music.wav");
    // Half of the bytes at half progress, with the last argument saying that the download is not
    // done.
    request->SetBytes(wav, int(wav.size() / 2), 0.5f, false);
    AudioClip* clip = MakeClip({}, 0);
    ASSERT_TRUE(clip->InitWebStream(request, nullptr, false, false, 0));
    // Not streamed and not done: the sound is made at the first play.
    EXPECT_EQ(clip->GetSound(), nullptr);
    // Being too early is no lasting failure: the state stays kNotLoaded, so the same call succeeds
    // once the bytes are there.
    EXPECT_FALSE(clip->EnsureLoaded());
    EXPECT_EQ(clip->GetLoadState(), AudioClip::kNotLoaded);

    request->SetBytes(wav, int(wav.size()), 1.0f, true);
    ASSERT_TRUE(clip->EnsureLoaded());
    EXPECT_EQ(clip->GetLoadState(), AudioClip::kLoaded);
    EXPECT_EQ(clip->GetSampleCount(), 4800u);
    // The clip's reference keeps the request alive after its owner lets go.
    request->Release();
    // The count falls from 2 to 1, and the channel made next shows that the clip works without the
    // first owner.
    EXPECT_EQ(request->GetReferenceCount(), 1);
    EXPECT_TRUE(clip->CreateChannel());
}

TEST_F(AudioClipTest, MoviePCMIsTakenFromTheFrontOnceEnoughIsBuffered)
{
    MakeManager();
    AudioClip* clip = MakeClip({}, 0);
    MovieAudioSource movie{"file:///movie.mp4"};
    EXPECT_TRUE(clip->InitWebStream(nullptr, &movie, true, false, 0));
    EXPECT_TRUE(clip->IsFromWebOrMovie());
    // Rate and channel count are set by the initialisation, before a single byte of PCM has
    // arrived.
    EXPECT_EQ(clip->GetFrequency(), 22050);
    EXPECT_EQ(clip->GetChannelCount(), 1);

    uint8_t out[4] = {};
    EXPECT_EQ(clip->ReadMovieStreamBuffer(out, 4), AudioKit::kErrNotReady);
    const uint8_t first[3] = {1, 2, 3};
    clip->AppendMovieStreamBuffer(first, 3);
    // A read is all or nothing. With 3 bytes buffered and 4 asked for, none is taken, which is why
    // the next successful read still begins with 1.
    EXPECT_EQ(clip->ReadMovieStreamBuffer(out, 4), AudioKit::kErrNotReady);
    const uint8_t second[3] = {4, 5, 6};
    clip->AppendMovieStreamBuffer(second, 3);
    // This read runs across the two appended blocks, giving 1, 2, 3, 4 and leaving 5 and 6 for the
    // next.
    ASSERT_EQ(clip->ReadMovieStreamBuffer(out, 4), AudioKit::kOk);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[3], 4);
    ASSERT_EQ(clip->ReadMovieStreamBuffer(out, 2), AudioKit::kOk);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 6);
    // An empty buffer means not ready rather than the end, since the movie may append more.
    EXPECT_EQ(clip->ReadMovieStreamBuffer(out, 1), AudioKit::kErrNotReady);
}
} // namespace
