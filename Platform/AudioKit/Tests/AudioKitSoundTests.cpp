// Sounds: the WAV, AIFF and raw decoders, user PCM, paths and user file callbacks, and the headers that
// lie.

#include <cstdio>

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
using namespace audiokittest;
using AudioKit::CreateSoundExInfo;
using AudioKit::Sound;

// Builds sound files byte by byte, has the kit decode them, and checks the reported format, the
// samples heard and the error codes for bad input. The bytes arrive from memory, through a path,
// or through user callbacks for file access or PCM. FromMemory() hands back the result code
// unchecked, so tests of good and bad input can both use it, while Played() mixes a sound and
// returns its left side. A derived fixture puts a WAV between junk bytes in a temporary file for
// the tests of offsets and paths.
class AudioKitSounds : public CaptureFixture
{
protected:
    AudioKit::Result FromMemory(const std::vector<unsigned char>& bytes, Sound** sound, int type = 0,
                                unsigned mode = AudioKit::kModeOpenMemory)
    {
        CreateSoundExInfo info;
        info.length = unsigned(bytes.size());
        info.suggestedSoundType = type;
        return system->createSound(reinterpret_cast<const char*>(bytes.data()), mode, &info, sound);
    }

    // The first samples of the sound as the mixer plays them (mono sounds, centre, volume 1).
    std::vector<float> Played(Sound* sound, size_t count)
    {
        AudioKit::Channel channel = Play(sound);
        system->update();
        // Cleared after earlier use, so index 0 is the sound's first frame even when a test calls
        // this several times.
        system->clearCapturedFrames();
        // Rounds up to cover count in any case: 100 frames take one block and 1024 take two.
        system->mixBlocks(unsigned(count / kBlock + 1));
        // A sound longer than the mixed blocks would otherwise go on and be added to the next one
        // played.
        channel.stop();
        std::vector<float> frames = Frames();
        std::vector<float> left;
        for (size_t i = 0; i < count; ++i)
            left.push_back(frames[2 * i]);
        return left;
    }
};

// Takes ints so that values such as 0xc0 and character literals can be listed without casts. Only
// the low eight bits of each are kept.
std::vector<unsigned char> Bytes(std::initializer_list<int> values)
{
    std::vector<unsigned char> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// One file and what the sound made from it must report. The type doubles as the hint passed at
// creation, and the name only labels failures.
struct FormatCase
{
    const char* name;
    std::vector<unsigned char> file;
    int type, format, bits;
    std::vector<float> expected;
};


TEST_F(AudioKitSounds, DecodersReadEveryFormatToTheSameFloats)
{
    // Each file holds 0, 0.5 and -0.5 in its own coding. Unsigned 8-bit centres on 128, so 192 is
    // 64 / 128 = 0.5, while signed 8-bit writes -0.5 as 192, which is -64. In 16 bits 0x4000 is
    // 16384 / 32768 = 0.5. WAV and sowt put the low byte first, RIFX and the other AIFF forms the
    // high byte, as in 0x3f000000 for the float 0.5.
    const std::vector<FormatCase> cases = {
        {"WAV 8-bit unsigned", WavBytes(1, 1, 48000, 8, Bytes({128, 192, 64})), 20, 1, 8, {0.0f, 0.5f, -0.5f}},
        {"WAV 16-bit", WavBytes(1, 1, 48000, 16, Bytes({0, 0, 0, 0x40, 0, 0xc0})), 20, 2, 16, {0.0f, 0.5f, -0.5f}},
        {"WAV 24-bit", WavBytes(1, 1, 48000, 24, Bytes({0, 0, 0, 0, 0, 0x40, 0, 0, 0xc0})), 20, 3, 24, {0.0f, 0.5f, -0.5f}},
        {"WAV 32-bit", WavBytes(1, 1, 48000, 32, Bytes({0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0xc0})), 20, 4, 32,
         {0.0f, 0.5f, -0.5f}},
        {"WAV float", FloatWav({0.0f, 0.5f, -0.5f}), 20, 5, 32, {0.0f, 0.5f, -0.5f}},
        {"RIFX 16-bit", WavBytes(1, 1, 48000, 16, Bytes({0, 0, 0x40, 0, 0xc0, 0}), true), 20, 2, 16, {0.0f, 0.5f, -0.5f}},
        {"AIFF 16-bit", AiffBytes(false, "", 16, Bytes({0, 0, 0x40, 0, 0xc0, 0})), 2, 2, 16, {0.0f, 0.5f, -0.5f}},
        {"AIFF 8-bit signed", AiffBytes(false, "", 8, Bytes({0, 64, 192})), 2, 1, 8, {0.0f, 0.5f, -0.5f}},
        {"AIFC sowt", AiffBytes(true, "sowt", 16, Bytes({0, 0, 0, 0x40, 0, 0xc0})), 2, 2, 16, {0.0f, 0.5f, -0.5f}},
        {"AIFC fl32", AiffBytes(true, "fl32", 32, Bytes({0, 0, 0, 0, 0x3f, 0, 0, 0, 0xbf, 0, 0, 0})), 2, 5, 32,
         {0.0f, 0.5f, -0.5f}},
    };
    for (const FormatCase& entry : cases)
    {
        // Runs once without a hint, where the type must be found from the bytes, and once with the
        // right hint. Both must give the same sound.
        for (int suggested : {0, entry.type})
        {
            Sound* sound = nullptr;
            ASSERT_EQ(FromMemory(entry.file, &sound, suggested), AudioKit::kOk) << entry.name;
            int type = -1, format = -1, channels = -1, bits = -1;
            sound->getFormat(&type, &format, &channels, &bits);
            EXPECT_EQ(type, entry.type) << entry.name;
            EXPECT_EQ(format, entry.format) << entry.name;
            EXPECT_EQ(channels, 1) << entry.name;
            EXPECT_EQ(bits, entry.bits) << entry.name;
            float frequency = 0.0f;
            sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
            EXPECT_EQ(frequency, 48000.0f) << entry.name;
            unsigned length = 0;
            sound->getLength(&length, AudioKit::kTimeUnitPCM);
            EXPECT_EQ(length, 3u) << entry.name;
            // Raw bytes means the size of the whole file, headers included, not just of the sample
            // data.
            sound->getLength(&length, AudioKit::kTimeUnitRawBytes);
            EXPECT_EQ(length, entry.file.size()) << entry.name;
            // Exact equality holds because the clip is at the output rate and plays centred at
            // full volume, so nothing is interpolated or scaled.
            EXPECT_EQ(Played(sound, 3), entry.expected) << entry.name;
            sound->release();
        }
    }
}

TEST_F(AudioKitSounds, RawPcmTakesItsFormatFromTheRecord)
{
    // Raw data has no header: these four bytes are two mono 16-bit frames only because the record
    // says so.
    const std::vector<unsigned char> pcm = Bytes({0, 0x40, 0, 0xc0});
    CreateSoundExInfo info;
    info.length = unsigned(pcm.size());
    info.format = AudioKit::kFormatPCM16;
    info.numChannels = 1;
    info.defaultFrequency = 22050;
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(pcm.data()),
                                  AudioKit::kModeOpenMemory | AudioKit::kModeOpenRaw, &info, &sound),
              AudioKit::kOk);
    int type = 0;
    float frequency = 0.0f;
    sound->getFormat(&type, nullptr, nullptr, nullptr);
    sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    EXPECT_EQ(type, AudioKit::kSoundTypeRaw);
    EXPECT_EQ(frequency, 22050.0f);
    // Not a whole frame of stereo 16-bit PCM: refused.
    info.numChannels = 2;
    // A stereo 16-bit frame takes four bytes, so six bytes would be one and a half frames.
    info.length = 6;
    Sound* odd = nullptr;
    EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(pcm.data()),
                                  AudioKit::kModeOpenMemory | AudioKit::kModeOpenRaw, &info, &odd),
              AudioKit::kErrFileBad);
    EXPECT_EQ(odd, nullptr);
}

int s_UserReads = 0;
// Writes a ramp that continues from call to call, since the next value lives in the int behind the
// user data. The length is in bytes, four to a float. The kit calls this during createSound(), so
// the user data must already be set on the sound by then.
int UserRamp(Sound* sound, void* data, unsigned length)
{
    void* user = nullptr;
    sound->getUserData(&user);
    int* next = static_cast<int*>(user);
    float* out = static_cast<float*>(data);
    for (unsigned i = 0; i < length / 4; ++i)
        out[i] = float((*next)++) / 1024.0f;
    ++s_UserReads;
    return 0;
}

// Stands for a source with no data yet. Its code must come back unchanged from createSound().
int UserNotReady(Sound*, void*, unsigned)
{
    return AudioKit::kErrNotReady;
}

TEST_F(AudioKitSounds, UserPcmIsReadWholeAtCreation)
{
    int next = 0;
    CreateSoundExInfo info;
    info.length = 4 * 1000;
    info.format = AudioKit::kFormatPCMFloat;
    info.numChannels = 1;
    info.defaultFrequency = 48000;
    // Both sizes are in bytes: 4000 bytes read 1024 at a time take four calls, the last for only
    // 928 bytes.
    info.decodeBufferSize = 4 * 256;
    info.pcmReadCallback = UserRamp;
    info.userData = &next;
    // The count is global, so a repeated run in the same process would otherwise start from the
    // old total.
    s_UserReads = 0;
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(nullptr, AudioKit::kModeOpenUser | AudioKit::kMode2D, &info, &sound), AudioKit::kOk);
    EXPECT_EQ(s_UserReads, 4);
    // Exactly 1000 values were asked for, so the last call was cut to the remainder and not given
    // a full buffer of 256.
    EXPECT_EQ(next, 1000);
    std::vector<float> played = Played(sound, 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(played[size_t(i)], float(i) / 1024.0f);

    info.pcmReadCallback = UserNotReady;
    Sound* waiting = nullptr;
    EXPECT_EQ(system->createSound(nullptr, AudioKit::kModeOpenUser, &info, &waiting), AudioKit::kErrNotReady);
    EXPECT_EQ(waiting, nullptr);
}

// Adds a temporary file of 37 junk bytes, a 100-frame WAV and 20 more junk bytes. The WAV can be
// opened only when the read begins at offset 37. The base fixture is set up first and torn down
// last, and the file is removed in between.
class AudioKitSoundFiles : public AudioKitSounds
{
protected:
    void SetUp() override
    {
        AudioKitSounds::SetUp();
        // The two escaped bytes are one UTF-8 character outside ASCII, so the path tests cover
        // more than plain letters.
        path = ::testing::TempDir() + "audiokit_sound_\xc3\xa9.bin";
        // Junk, then a WAV of 100 frames, then more junk.
        std::vector<unsigned char> bytes(37, 0xab);
        wav = FloatWav(Ramp(100));
        bytes.insert(bytes.end(), wav.begin(), wav.end());
        bytes.insert(bytes.end(), 20, 0xcd);
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        fileSize = bytes.size();
    }
    void TearDown() override
    {
        std::remove(path.c_str());
        AudioKitSounds::TearDown();
    }
    std::string path;
    std::vector<unsigned char> wav;
    size_t fileSize = 0;
};

TEST_F(AudioKitSoundFiles, OffsetAndLengthBoundTheReadOfAPath)
{
    CreateSoundExInfo info;
    info.fileOffset = 37;
    info.length = unsigned(wav.size());
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(path.c_str(), AudioKit::kMode2D, &info, &sound), AudioKit::kOk);
    // The comparison also shows that the junk on either side was not taken for samples.
    EXPECT_EQ(Played(sound, 100), Ramp(100));

    struct Bad
    {
        unsigned offset, length;
        AudioKit::Result expected;
    };
    // The first start lies one byte past the end, so the seek fails. The second asks for a full
    // file's length from byte 37, which runs out 37 bytes early. The third starts on the junk,
    // where no decoder finds its format.
    for (const Bad& bad : {Bad{unsigned(fileSize) + 1, 0, AudioKit::kErrFileCouldNotSeek},
                           Bad{37, unsigned(fileSize), AudioKit::kErrFileEOF}, Bad{0, 0, AudioKit::kErrFormat}})
    {
        info.fileOffset = bad.offset;
        info.length = bad.length;
        Sound* refused = nullptr;
        EXPECT_EQ(system->createSound(path.c_str(), 0, &info, &refused), bad.expected) << bad.offset;
        EXPECT_EQ(refused, nullptr);
    }
    Sound* missing = nullptr;
    EXPECT_EQ(system->createSound((path + ".none").c_str(), 0, nullptr, &missing), AudioKit::kErrFileNotFound);
}

// Handles one-byte and two-byte UTF-8 only, up to U+07FF, which is enough for the fixture's path
// as long as the temporary directory has no longer sequences.
std::u16string Utf16(const std::string& utf8)
{
    std::u16string out;
    for (size_t i = 0; i < utf8.size();)
    {
        unsigned char c = uint8_t(utf8[i]);
        if (c < 0x80)
        {
            out += char16_t(c);
            i += 1;
        }
        else
        {
            // Joins five bits of the first byte with six of the second: 0xc3 0xa9 gives 3 * 64 +
            // 41 = 233, or 0xe9.
            out += char16_t(((c & 0x1f) << 6) | (uint8_t(utf8[i + 1]) & 0x3f));
            i += 2;
        }
    }
    return out;
}

TEST_F(AudioKitSoundFiles, UnicodePathsAreUtf16AndMustEnd)
{
    std::u16string name = Utf16(path);
    CreateSoundExInfo info;
    info.fileOffset = 37;
    info.length = unsigned(wav.size());
    Sound* sound = nullptr;
    // The parameter is still a char pointer, and the Unicode mode tells the kit to read it as
    // 16-bit units. Without it, the zero high byte of the first ASCII letter would end the path.
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(name.c_str()), AudioKit::kModeUnicode, &info, &sound),
              AudioKit::kOk);
    // No terminator within the longest path: refused (the buffer itself ends safely further on).
    std::u16string endless(5000, u'a');
    Sound* refused = nullptr;
    EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(endless.c_str()), AudioKit::kModeUnicode, &info, &refused),
              AudioKit::kErrInvalidParam);
    // A lone surrogate is no path either.
    std::u16string lone = u"a\xd800";
    EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(lone.c_str()), AudioKit::kModeUnicode, &info, &refused),
              AudioKit::kErrInvalidParam);
}

// A read position over bytes it does not own. The vector must live as long as a sound may read
// through the callbacks.
struct MemoryFile
{
    const std::vector<unsigned char>* bytes;
    unsigned position;
};
MemoryFile s_File;
// Ignores the name and rewinds the one shared file, so only one sound can read through these
// callbacks at a time. The size reported here is how the kit learns the length, as the test leaves
// it unset.
int FileOpen(const char*, int, unsigned* size, void** handle, void** user)
{
    s_File.position = 0;
    *size = unsigned(s_File.bytes->size());
    *handle = &s_File;
    *user = nullptr;
    return 0;
}
int FileClose(void*, void*)
{
    return 0;
}
int FileRead(void* handle, void* buffer, unsigned size, unsigned* read, void*)
{
    MemoryFile* file = static_cast<MemoryFile*>(handle);
    // Clips the request to what is left after the current position.
    unsigned n = std::min<unsigned>(size, unsigned(file->bytes->size()) - file->position);
    std::memcpy(buffer, file->bytes->data() + file->position, n);
    file->position += n;
    *read = n;
    // A short read still delivers its bytes and their count along with the end-of-file code. With
    // 64 bytes left and 100 asked for, the caller gets 64 and kErrFileEOF.
    return n < size ? AudioKit::kErrFileEOF : 0;
}
int FileSeek(void* handle, unsigned position, void*)
{
    static_cast<MemoryFile*>(handle)->position = position;
    return 0;
}

TEST_F(AudioKitSounds, UserFileCallbacksFeedASample)
{
    std::vector<unsigned char> wav = FloatWav(Ramp(64));
    s_File.bytes = &wav;
    CreateSoundExInfo info;
    info.fileOpen = FileOpen;
    info.fileClose = FileClose;
    info.fileRead = FileRead;
    info.fileSeek = FileSeek;
    Sound* sound = nullptr;
    // The name is no real path: opening goes through FileOpen, so the disk is not touched.
    ASSERT_EQ(system->createSound("request", AudioKit::kMode2D | AudioKit::kModeCreateSample, &info, &sound), AudioKit::kOk);
    EXPECT_EQ(Played(sound, 64), Ramp(64));
}

// A WAV header with one field changed: the headers that lie.
std::vector<unsigned char> Patched(std::vector<unsigned char> bytes, size_t at, std::initializer_list<int> values)
{
    // The vector came in by value, so the caller's good file stays intact for the next case. The
    // patch must fit inside it, as nothing is appended.
    for (int v : values)
        bytes[at++] = uint8_t(v);
    return bytes;
}

TEST_F(AudioKitSounds, LyingHeadersAreRefusedWithTheirCodes)
{
    const std::vector<unsigned char> good = WavBytes(1, 1, 48000, 16, Bytes({0, 0, 0, 0x40}));
    // Offsets in the WAV: fmt size 16, channels 22, rate 24, bits 34, data size 40.
    struct Case
    {
        const char* name;
        std::vector<unsigned char> file;
        int type;
        AudioKit::Result expected;
    };
    std::vector<unsigned char> noFmt = good;
    // Offset 12 holds the id of the fmt chunk. Renamed, it becomes an unknown chunk, and the data
    // arrives with no format to read it by.
    std::memcpy(noFmt.data() + 12, "junk", 4);
    // Drops one 16-bit sample while the header still promises four bytes of data.
    std::vector<unsigned char> truncated(good.begin(), good.end() - 2);
    // Damage to the layout gives kErrFileBad: a chunk of 256 bytes in a much smaller file, or
    // three bytes of 16-bit data. A well-formed header with values the kit does not take gives
    // kErrFormat, and so do bytes that no decoder recognises, even when a type is suggested.
    const std::vector<Case> cases = {
        {"chunk past the end", Patched(good, 16, {0x00, 0x01, 0, 0}), 0, AudioKit::kErrFileBad},
        {"data size odd", Patched(good, 40, {3, 0, 0, 0}), 0, AudioKit::kErrFileBad},
        {"zero channels", Patched(good, 22, {0, 0}), 0, AudioKit::kErrFormat},
        {"200 channels", Patched(good, 22, {200, 0}), 0, AudioKit::kErrFormat},
        {"rate 0", Patched(good, 24, {0, 0, 0, 0}), 0, AudioKit::kErrFormat},
        {"bits 7", Patched(good, 34, {7, 0}), 0, AudioKit::kErrFormat},
        {"fmt missing", noFmt, 0, AudioKit::kErrFileBad},
        {"data of 2^32-1", Patched(good, 40, {0xff, 0xff, 0xff, 0xff}), 20, AudioKit::kErrFileBad},
        {"truncated data", truncated, 0, AudioKit::kErrFileBad},
        {"not audio", Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), 0, AudioKit::kErrFormat},
        {"too short", Bytes({'R', 'I', 'F', 'F'}), 0, AudioKit::kErrFormat},
        {"not audio, suggested as MPEG", Bytes({0xff, 0xfb, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), 13, AudioKit::kErrFormat},
        {"AIFF frames past SSND", AiffBytes(false, "", 16, Bytes({0, 0}), 1, 1000), 0, AudioKit::kErrFileBad},
        {"AIFC compressed", AiffBytes(true, "ima4", 16, Bytes({0, 0})), 0, AudioKit::kErrFormat},
    };
    for (const Case& entry : cases)
    {
        // Starts as a pointer that is not null and is never followed, so the null check below
        // shows that a failed creation clears the caller's pointer.
        Sound* sound = reinterpret_cast<Sound*>(this);
        EXPECT_EQ(FromMemory(entry.file, &sound, entry.type), entry.expected) << entry.name;
        EXPECT_EQ(sound, nullptr) << entry.name;
    }
    // The space at the end is part of the expected text.
    EXPECT_STREQ(AudioKit::ErrorString(AudioKit::kErrFormat), "Unsupported file or audio format. ");
    EXPECT_STREQ(AudioKit::ErrorString(96), "Unknown error.");
    EXPECT_STREQ(AudioKit::ErrorString(-1), "Unknown error.");
    // Every code from 0 to the last known one needs a text of its own, so a new result code
    // without one fails here. The two codes tried above lie outside that range.
    for (int code = 0; code <= AudioKit::kLastKnownResult; ++code)
        EXPECT_STRNE(AudioKit::ErrorString(code), "Unknown error.") << code;
}

TEST_F(AudioKitSounds, CreationArgumentsAreChecked)
{
    const std::vector<unsigned char> good = FloatWav(Ramp(10));
    CreateSoundExInfo info;
    info.length = unsigned(good.size());
    Sound* sound = nullptr;
    const char* data = reinterpret_cast<const char*>(good.data());
    // Without a place to store the sound the call is refused, although everything else about it is
    // valid.
    EXPECT_EQ(system->createSound(data, AudioKit::kModeOpenMemory, &info, nullptr), AudioKit::kErrInvalidParam);
    info.size = 100;
    EXPECT_EQ(system->createSound(data, AudioKit::kModeOpenMemory, &info, &sound), AudioKit::kErrInvalidParam);
    // Puts back an accepted record size, so the refusals that follow have only their own cause.
    info.size = 216;
    // Memory has no length of its own, so this mode cannot work without the record.
    EXPECT_EQ(system->createSound(data, AudioKit::kModeOpenMemory, nullptr, &sound), AudioKit::kErrInvalidParam);
    EXPECT_EQ(system->createSound(data, AudioKit::kModeOpenMemory | AudioKit::kMode2D | AudioKit::kMode3D, &info, &sound),
              AudioKit::kErrInvalidParam);
    EXPECT_EQ(system->createSound(nullptr, 0, nullptr, &sound), AudioKit::kErrInvalidParam);
    // Open-memory-point decodes at creation too: the caller's bytes may go at once.
    ASSERT_EQ(system->createSound(data, AudioKit::kModeOpenMemoryPoint | AudioKit::kMode2D, &info, &sound), AudioKit::kOk);
    unsigned mode = 0;
    sound->getMode(&mode);
    // No loop mode was passed, yet loop-off is reported: it is the default. The mask leaves out
    // other bits the kit may report.
    EXPECT_EQ(mode & (AudioKit::kModeLoopOff | AudioKit::kMode2D), AudioKit::kModeLoopOff | AudioKit::kMode2D);
    ASSERT_EQ(sound->setMode(AudioKit::kModeLoopNormal | AudioKit::kMode3D), AudioKit::kOk);
    sound->getMode(&mode);
    EXPECT_EQ(mode & (AudioKit::kModeLoopNormal | AudioKit::kMode3D), AudioKit::kModeLoopNormal | AudioKit::kMode3D);
    // How the data is opened is settled at creation, so setMode() refuses such a flag, while loop
    // and 2D or 3D flags may still change.
    EXPECT_EQ(sound->setMode(AudioKit::kModeOpenRaw), AudioKit::kErrInvalidParam);
}
} // namespace
