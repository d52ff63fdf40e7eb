// Compressed sounds: Ogg Vorbis and MPEG audio made by the test's own encoders, decoded by the kit and
// played back through the capture output; the MPEG acceptance rule and the bad inputs.

#include <random>

#include "Platform/AudioKit/Tests/AudioKitEncoders.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
using namespace audiokittest;

// Feeds encoded bytes to the system from memory and captures what the mixer makes of them. The
// tests check samples as played, not a decoder's raw output.
class AudioKitCodecs : public CaptureFixture
{
protected:
    // In the open-memory mode the name argument carries the address of the data, and info.length
    // gives the size, since encoded bytes have no terminator. The type is a suggestion; the
    // content decides.
    AudioKit::Result FromBytes(const std::vector<unsigned char>& bytes, AudioKit::Sound** sound, int type = 0,
                               unsigned mode = 0)
    {
        AudioKit::CreateSoundExInfo info;
        info.length = unsigned(bytes.size());
        info.suggestedSoundType = type;
        return system->createSound(reinterpret_cast<const char*>(bytes.data()),
                                   mode | AudioKit::kModeOpenMemory | AudioKit::kMode2D, &info, sound);
    }

    // The left side of the sound as the mixer plays it (mono, centre, volume 1: the decoded samples).
    std::vector<float> PlayedLeft(AudioKit::Sound* sound, size_t count)
    {
        // Drops what earlier plays left behind, so that frame 0 of the capture is frame 0 of this
        // sound.
        system->clearCapturedFrames();
        AudioKit::Channel channel = Play(sound);
        system->update();
        // The division rounds down and the 1 makes up for it, so at least count frames are
        // captured; a count that fits whole blocks gets one block extra.
        system->mixBlocks(unsigned(count / kBlock + 1));
        channel.stop();
        // Lets the stop take effect before returning, so the next play in the test starts on its
        // own.
        system->update();
        const std::vector<float> frames = Frames();
        std::vector<float> left(count);
        for (size_t i = 0; i < count; ++i)
            left[i] = frames[2 * i];
        return left;
    }
};

// Compares shape, not loudness: a copy at half the level still gives 1. It reacts to shifts,
// though: a 440 Hz sine at 48 kHz that is one frame late gives cos(0.0576) = 0.9983. Silence gives
// 0 / 0, a NaN, which fails a greater-than check. Both inputs need at least count samples.
double Correlation(const std::vector<float>& a, const std::vector<float>& b, size_t count)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        ab += double(a[i]) * double(b[i]);
        aa += double(a[i]) * double(a[i]);
        bb += double(b[i]) * double(b[i]);
    }
    return ab / std::sqrt(aa * bb);
}

TEST_F(AudioKitCodecs, OggSineDecodesWithinTheCodecsToleranceAndExactLength)
{
    const std::vector<float> source = Sine(440.0, 48000, 0.5f);
    const std::vector<unsigned char> ogg = EncodeOgg(source, 1, 48000);
    ASSERT_FALSE(ogg.empty());
    // The WAV suggestion is wrong on purpose: the data must still be recognised as Ogg Vorbis.
    for (int type : {AudioKit::kSoundTypeUnknown, AudioKit::kSoundTypeOggVorbis, AudioKit::kSoundTypeWAV})
    {
        SCOPED_TRACE(type);
        AudioKit::Sound* sound = nullptr;
        ASSERT_EQ(FromBytes(ogg, &sound, type), AudioKit::kOk);
        unsigned length = 0;
        ASSERT_EQ(sound->getLength(&length, AudioKit::kTimeUnitPCM), AudioKit::kOk);
        // Exact, although a codec works in blocks: no padding may show up at the end.
        EXPECT_EQ(length, 48000u);
        int format = 0, channels = 0, bits = 0;
        // The loop variable is reused for the answer. Setting it to -1 keeps the suggested type
        // from passing as the reported one.
        type = -1;
        sound->getFormat(&type, &format, &channels, &bits);
        EXPECT_EQ(type, AudioKit::kSoundTypeOggVorbis);
        EXPECT_EQ(channels, 1);
        float frequency = 0.0f;
        sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
        EXPECT_EQ(frequency, 48000.0f);
        const std::vector<float> played = PlayedLeft(sound, 48000);
        // Strict enough to catch a start that is off by one frame, which would give about 0.9983.
        EXPECT_GT(Correlation(played, source, 48000), 0.999);
        sound->release();
    }
}

TEST_F(AudioKitCodecs, OggStereoKeepsItsSides)
{
    // Interleaved, zero-filled: two values for each of the 24000 frames.
    std::vector<float> source(2 * 24000);
    const std::vector<float> tone = Sine(300.0, 24000, 0.5f);
    for (size_t i = 0; i < 24000; ++i)
        source[2 * i] = tone[i]; // right stays silent
    AudioKit::Sound* sound = nullptr;
    ASSERT_EQ(FromBytes(EncodeOgg(source, 2, 48000), &sound), AudioKit::kOk);
    system->clearCapturedFrames();
    Play(sound);
    system->update();
    system->mixBlocks(20);
    const std::vector<float> frames = Frames();
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2) = 0.354. With the sides swapped or mixed
    // together, at least one of the two checks fails.
    EXPECT_GT(Rms(frames, 0, 1000, 20000), 0.3);
    EXPECT_LT(Rms(frames, 1, 1000, 20000), 0.01);
}

TEST_F(AudioKitCodecs, OggStreamPlaysTheSameSamplesAsTheSample)
{
    const std::vector<unsigned char> ogg = EncodeOgg(Sine(700.0, 30000, 0.4f), 1, 48000);
    AudioKit::Sound* sample = nullptr;
    AudioKit::Sound* stream = nullptr;
    ASSERT_EQ(FromBytes(ogg, &sample), AudioKit::kOk);
    ASSERT_EQ(FromBytes(ogg, &stream, 0, AudioKit::kModeCreateStream), AudioKit::kOk);
    // Compared float for float, without a tolerance: streaming may change when the data is decoded
    // but not a single sample.
    EXPECT_EQ(PlayedLeft(sample, 30000), PlayedLeft(stream, 30000));
}

TEST_F(AudioKitCodecs, StreamsLoopAndSeekFrameForFrameLikeTheSample)
{
    // Both codecs run through the same steps, since each has its own way of going back to an
    // earlier frame.
    for (bool mp3 : {false, true})
    {
        SCOPED_TRACE(mp3 ? "MPEG" : "Ogg");
        const std::vector<float> tone = Sine(523.0, 20000, 0.4f);
        const std::vector<unsigned char> bytes = mp3 ? EncodeMp3(tone, 1, 48000) : EncodeOgg(tone, 1, 48000);
        AudioKit::Sound* sample = nullptr;
        AudioKit::Sound* stream = nullptr;
        ASSERT_EQ(FromBytes(bytes, &sample, 0, AudioKit::kModeLoopNormal), AudioKit::kOk);
        ASSERT_EQ(FromBytes(bytes, &stream, 0, AudioKit::kModeLoopNormal | AudioKit::kModeCreateStream), AudioKit::kOk);
        unsigned sampleLength = 0, streamLength = 0;
        sample->getLength(&sampleLength, AudioKit::kTimeUnitPCM);
        stream->getLength(&streamLength, AudioKit::kTimeUnitPCM);
        // The loop point depends on the length. If the two differed, the later rounds would drift
        // apart.
        EXPECT_EQ(streamLength, sampleLength);
        // Three rounds and more, at a pitch that reads between frames.
        auto played = [&](AudioKit::Sound* sound, unsigned from) {
            system->clearCapturedFrames();
            // Starts paused, so that pitch and position are set before the first frame is mixed.
            AudioKit::Channel channel = Play(sound, true);
            // 52000 / 48000 = 1.083 clip frames per output frame. Positions fall between frames,
            // also at the seam where the end of one round meets the start of the next.
            channel.setFrequency(52000.0f);
            if (from != 0)
            {
                EXPECT_EQ(channel.setPosition(from, AudioKit::kTimeUnitPCM), AudioKit::kOk);
            }
            channel.setPaused(false);
            system->update();
            system->mixBlocks(60);
            unsigned position = 0;
            channel.getPosition(&position, AudioKit::kTimeUnitPCM);
            // The position of a looping sound wraps; it must not go on counting past the length.
            EXPECT_LT(position, sampleLength);
            channel.stop();
            system->update();
            return Frames();
        };
        const std::vector<float> fromSample = played(sample, 0);
        // Without looping the clip would end after 20000 / 1.083, about 18460 output frames. More
        // than 59 of the 60 blocks sounding also rules out longer gaps between rounds.
        EXPECT_GT(CountSounding(fromSample), 59 * kBlock);
        EXPECT_EQ(played(stream, 0), fromSample);
        // Starts inside the clip, so the stream has to seek to an exact frame and not just to a
        // nearby page or packet.
        EXPECT_EQ(played(stream, 12345), played(sample, 12345));
        sample->release();
        stream->release();
    }
}

TEST_F(AudioKitCodecs, ASecondPlayOfAStreamStopsTheFirst)
{
    AudioKit::Sound* stream = nullptr;
    // The encoded bytes are a temporary that is gone after this statement, while the stream is
    // played further down.
    ASSERT_EQ(FromBytes(EncodeOgg(Sine(700.0, 30000, 0.4f), 1, 48000), &stream, 0, AudioKit::kModeCreateStream),
              AudioKit::kOk);
    AudioKit::Channel first = Play(stream);
    system->update();
    system->mixBlocks(3);
    // A stream serves one play at a time, so this play takes it from the first channel, whose
    // handle goes stale at once, before the next update.
    AudioKit::Channel second = Play(stream);
    bool playing = false;
    EXPECT_EQ(first.isPlaying(&playing), AudioKit::kErrInvalidChannel);
    EXPECT_EQ(second.isPlaying(&playing), AudioKit::kOk);
    EXPECT_TRUE(playing);
    // Starts at 1, so the 0 checked below must have been written by getPosition: the stream was
    // rewound for the new play.
    unsigned position = 1;
    second.getPosition(&position, AudioKit::kTimeUnitPCM);
    EXPECT_EQ(position, 0u);
    int count = 0;
    system->getChannelsPlaying(&count);
    EXPECT_EQ(count, 1);
    // Released while playing: its channel stops.
    system->update();
    system->mixBlocks(2);
    EXPECT_EQ(stream->release(), AudioKit::kOk);
    EXPECT_EQ(second.isPlaying(&playing), AudioKit::kErrInvalidChannel);
    system->update();
    // Nothing is compared after this. The blocks run the mixer once more with the stream gone,
    // where a leftover use of it could crash.
    system->mixBlocks(2);
}

// A file served by user callbacks: chunks of at most 1000 bytes, "not ready" for the first notReady reads,
// end of file reported at endAt bytes, a seek that answers seekAnswer.
struct ServedFile
{
    // Not owned; the vector must outlive the calls that read it.
    const std::vector<unsigned char>* bytes = nullptr;
    unsigned position = 0;
    int notReady = 0;
    // The largest value means no early end, as ServedRead takes the smaller of this and the real
    // size.
    unsigned endAt = UINT32_MAX;
    int seekAnswer = 0;
    // Counts reads over all opens; ServedOpen leaves it alone, so the "not ready" phase can span
    // several attempts.
    int reads = 0;
};

// The name is really the address of a ServedFile, cast back here. This works as long as the
// pointer arrives unchanged.
int ServedOpen(const char* name, int, unsigned* size, void** handle, void** user)
{
    ServedFile* file = reinterpret_cast<ServedFile*>(const_cast<char*>(name));
    // Each open starts from the beginning, which is what lets a repeated createSound read the
    // headers again.
    file->position = 0;
    *size = unsigned(file->bytes->size());
    *handle = file;
    *user = nullptr;
    return 0;
}
int ServedClose(void*, void*)
{
    // Nothing to free: the handle points at the test's own local object.
    return 0;
}
int ServedRead(void* handle, void* buffer, unsigned size, unsigned* read, void*)
{
    ServedFile* file = static_cast<ServedFile*>(handle);
    *read = 0;
    // The old count is compared: with notReady = 3, reads 0, 1 and 2 are refused and read 3 is
    // served.
    if (file->reads++ < file->notReady)
        return AudioKit::kErrNotReady;
    const unsigned end = std::min(unsigned(file->bytes->size()), file->endAt);
    // The inner min keeps the unsigned subtraction from wrapping when a seek went past the end:
    // end 5 and position 9 give 5 - 5 = 0 and not a huge number. The limit of 1000 forces callers
    // to cope with short reads.
    const unsigned n = std::min({size, 1000u, end - std::min(end, file->position)});
    std::memcpy(buffer, file->bytes->data() + file->position, n);
    file->position += n;
    *read = n;
    // End of file comes together with the last bytes, not on the read after them. A file of 2500
    // bytes answers 1000, 1000, then 500 with the end-of-file code, and those 500 still count.
    return file->position >= end ? AudioKit::kErrFileEOF : 0;
}
int ServedSeek(void* handle, unsigned position, void*)
{
    ServedFile* file = static_cast<ServedFile*>(handle);
    // A refused seek leaves the position where it was.
    if (file->seekAnswer != 0)
        return file->seekAnswer;
    // No range check here; ServedRead copes with a position past the end.
    file->position = position;
    return 0;
}

TEST_F(AudioKitCodecs, UserFileCallbacksServeCompressedSamples)
{
    const std::vector<unsigned char> ogg = EncodeOgg(Sine(440.0, 24000, 0.5f), 1, 48000);
    AudioKit::Sound* reference = nullptr;
    ASSERT_EQ(FromBytes(ogg, &reference), AudioKit::kOk);
    // The same bytes loaded from memory set the expectation, so the callback path is compared
    // sample for sample.
    const std::vector<float> expected = PlayedLeft(reference, 24000);

    ServedFile file;
    file.bytes = &ogg;
    file.notReady = 3;
    AudioKit::CreateSoundExInfo info;
    info.fileOpen = ServedOpen;
    info.fileClose = ServedClose;
    info.fileRead = ServedRead;
    info.fileSeek = ServedSeek;
    // Without the open-memory mode, this pointer is handed to fileOpen as the name.
    const char* name = reinterpret_cast<const char*>(&file);
    AudioKit::Sound* sound = nullptr;
    // Not ready: the clip asks again later, each time from the start.
    int tries = 0;
    AudioKit::Result result;
    while ((result = system->createSound(name, AudioKit::kMode2D, &info, &sound)) == AudioKit::kErrNotReady)
        ++tries;
    // Each refused attempt uses up exactly one read, so three unready reads make three tries. A
    // wait or retry inside createSound would give a smaller number.
    EXPECT_EQ(tries, 3);
    ASSERT_EQ(result, AudioKit::kOk);
    EXPECT_EQ(PlayedLeft(sound, 24000), expected);

    // End of file at byte 0: nothing to decode. A seek answering "could not seek" to reach an offset.
    file.notReady = 0;
    file.reads = 0;
    // The first read now delivers 0 bytes together with the end-of-file code.
    file.endAt = 0;
    AudioKit::Sound* refused = nullptr;
    EXPECT_EQ(system->createSound(name, AudioKit::kMode2D, &info, &refused), AudioKit::kErrFormat);
    file.endAt = UINT32_MAX;
    file.seekAnswer = AudioKit::kErrFileCouldNotSeek;
    // A non-zero offset makes a seek necessary, and the callback's own error code must come back
    // from createSound unchanged.
    info.fileOffset = 10;
    EXPECT_EQ(system->createSound(name, AudioKit::kMode2D, &info, &refused), AudioKit::kErrFileCouldNotSeek);
    // Not ready forever: answered every time, never a hang.
    file.seekAnswer = 0;
    info.fileOffset = 0;
    // More refusals than the test can use up, so each createSound must return instead of waiting
    // for data.
    file.notReady = INT32_MAX;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(system->createSound(name, AudioKit::kMode2D, &info, &refused), AudioKit::kErrNotReady);
    // Holds for the earlier failures too: none of them may leave a sound behind.
    EXPECT_EQ(refused, nullptr);
}

TEST_F(AudioKitCodecs, OggHeadersThatLieAreRefused)
{
    const std::vector<unsigned char> ogg = EncodeOgg(Sine(440.0, 9600, 0.5f), 1, 48000);
    ASSERT_GT(ogg.size(), 200u);
    // Pins the layout that the offsets below rely on: a page header of 27 bytes and one segment
    // length make 28, byte 28 is the packet type, and the signature fills 29 to 34. The version
    // follows at 35, the channel count at 39 and the rate at 40 to 43.
    ASSERT_EQ(std::memcmp(&ogg[29], "vorbis", 6), 0);
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    std::vector<unsigned char> channels = ogg;
    channels[39] = 255;
    // With the checksum renewed the page itself is valid, so the refusal has to come from looking
    // at the channel count.
    FixOggPageChecksum(channels, 0);
    cases.push_back({"255 channels", channels});
    std::vector<unsigned char> rate = ogg;
    std::memset(&rate[40], 0, 4);
    FixOggPageChecksum(rate, 0);
    cases.push_back({"rate 0", rate});
    // The first page is 28 bytes of header plus the 30 bytes of the identification packet, 58 in
    // all. The other headers and the audio are missing.
    cases.push_back({"first page only", std::vector<unsigned char>(ogg.begin(), ogg.begin() + 58)});
    cases.push_back({"signature only", std::vector<unsigned char>(ogg.begin(), ogg.begin() + 4)});
    std::vector<unsigned char> header = ogg;
    // Flipping bits turns the only valid version, 0, into another number.
    header[35] ^= 0x5a; // the identification header's version
    FixOggPageChecksum(header, 0);
    cases.push_back({"bad identification header", header});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioKit::Sound* sound = nullptr;
        // Ogg is suggested outright, so even the cases that start with a good signature must fail
        // in the headers.
        EXPECT_EQ(FromBytes(c.bytes, &sound, AudioKit::kSoundTypeOggVorbis), AudioKit::kErrFormat);
        EXPECT_EQ(sound, nullptr);
    }
}

TEST_F(AudioKitCodecs, TruncatedOrCorruptOggPagesEndTheSoundEarly)
{
    const std::vector<unsigned char> ogg = EncodeOgg(Sine(440.0, 4 * 48000, 0.5f), 1, 48000);
    // Past the header pages: the audio pages.
    const size_t size = ogg.size();
    // Three quarters of the file: the headers are whole and the cut falls among the audio pages.
    std::vector<unsigned char> truncated(ogg.begin(), ogg.begin() + std::ptrdiff_t(size * 3 / 4));
    std::vector<unsigned char> corrupt = ogg;
    // Damages 64 bytes at 60 percent of the file. Unlike in the header test, the checksum is not
    // renewed, so the page no longer matches it.
    for (size_t i = size * 6 / 10; i < size * 6 / 10 + 64; ++i)
        corrupt[i] ^= 0xa5;
    for (const auto* bytes : {&truncated, &corrupt})
    {
        AudioKit::Sound* sound = nullptr;
        ASSERT_EQ(FromBytes(*bytes, &sound), AudioKit::kOk);
        unsigned length = 0;
        sound->getLength(&length, AudioKit::kTimeUnitPCM);
        // More than one of the four seconds must remain, since the damage begins well past the
        // first quarter; the length may never exceed the source.
        EXPECT_GT(length, 48000u);
        EXPECT_LE(length, 4u * 48000u);
        // Plays the whole reported length, so the frames just before the damage are checked as
        // well.
        const std::vector<float> played = PlayedLeft(sound, length);
        for (float v : played)
            ASSERT_TRUE(std::isfinite(v));
        sound->release();
    }
}

TEST_F(AudioKitCodecs, Mp3DecodesAtItsRateAndChannels)
{
    const std::vector<float> source = Sine(440.0, 44100, 0.5f, 44100);
    const std::vector<unsigned char> mp3 = EncodeMp3(source, 1, 44100);
    ASSERT_FALSE(mp3.empty());
    // Three suggestions, one answer: the audio queue type is also reported as MPEG.
    for (int type : {AudioKit::kSoundTypeUnknown, AudioKit::kSoundTypeMPEG, AudioKit::kSoundTypeAudioQueue})
    {
        SCOPED_TRACE(type);
        AudioKit::Sound* sound = nullptr;
        ASSERT_EQ(FromBytes(mp3, &sound, type, AudioKit::kModeAccurateTime), AudioKit::kOk);
        int got = -1, channels = 0;
        sound->getFormat(&got, nullptr, &channels, nullptr);
        EXPECT_EQ(got, AudioKit::kSoundTypeMPEG);
        EXPECT_EQ(channels, 1);
        float frequency = 0.0f;
        sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
        EXPECT_EQ(frequency, 44100.0f);
        unsigned length = 0;
        sound->getLength(&length, AudioKit::kTimeUnitPCM);
        // Gapless: the encoder's delay and padding are cut by the info frame.
        EXPECT_EQ(length, 44100u);
        sound->release();
    }
    // Played at its own rate, the tone comes back (correlated with the source at 48 kHz).
    AudioKit::Sound* sound = nullptr;
    // Encoded at 48 kHz, so that the mixer does not resample and the codec alone accounts for the
    // difference.
    ASSERT_EQ(FromBytes(EncodeMp3(Sine(440.0, 48000, 0.5f), 1, 48000), &sound), AudioKit::kOk);
    const std::vector<float> played = PlayedLeft(sound, 48000);
    // Looser than for Ogg: a shift of two frames would still pass at about 0.993, one of three
    // would not, at about 0.985.
    EXPECT_GT(Correlation(played, Sine(440.0, 48000, 0.5f), 48000), 0.99);
}

TEST_F(AudioKitCodecs, MpegNeedsThreeChainedFrames)
{
    const std::vector<unsigned char> mp3 = EncodeMp3(Sine(440.0, 48000, 0.5f), 1, 48000);
    // The data starts with a frame, not a tag, so cutting at multiples of the frame size from the
    // start hits frame borders.
    ASSERT_EQ(mp3[0], 0xff);
    // 128 kbit/s at 48 kHz, MPEG 1 layer III: 384 bytes a frame (no padding at this rate).
    const size_t frame = 384;
    // A fixed seed, so the noise is the same in each run and a chance match cannot come and go.
    std::mt19937 random(7);
    std::vector<unsigned char> twoFrames(mp3.begin(), mp3.begin() + 2 * frame);
    for (int i = 0; i < 20000; ++i)
        twoFrames.push_back(uint8_t(random() & 0x7f)); // never a sync byte
    // Large enough that bytes looking like a frame header are bound to turn up; one such match
    // must not be enough.
    std::vector<unsigned char> noise(10u << 20);
    for (auto& b : noise)
        b = uint8_t(random());
    // Junk without a sync byte: the same data is refused without the search mode and accepted with
    // it.
    std::vector<unsigned char> junkFirst(1000, 0x11);
    junkFirst.insert(junkFirst.end(), mp3.begin(), mp3.end());
    // An ID3v2 tag that claims the largest size a tag can hold, with frames after 20 bytes only.
    std::vector<unsigned char> hugeTag = {'I', 'D', '3', 4, 0, 0, 0x7f, 0x7f, 0x7f, 0x7f};
    // Tag sizes use 7 bits per byte, so four times 0x7f is 2^28 - 1 = 268435455 bytes, far past
    // the end of this data. The frames right behind the header must not rescue it.
    hugeTag.insert(hugeTag.end(), mp3.begin(), mp3.end());
    std::vector<unsigned char> taggedMp3 = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 20};
    // The 20 bytes the tag announces. The size leaves out the 10 header bytes, so the first frame
    // sits at offset 30.
    taggedMp3.insert(taggedMp3.end(), 20, 0);
    taggedMp3.insert(taggedMp3.end(), mp3.begin(), mp3.end());
    struct Case
    {
        const char* name;
        // Points at the vectors above, which saves copying 10 MiB into the table.
        const std::vector<unsigned char>* bytes;
        unsigned mode;
        AudioKit::Result expected;
    };
    const Case cases[] = {
        {"two frames then noise", &twoFrames, 0, AudioKit::kErrFormat},
        {"two frames then noise, searching", &twoFrames, AudioKit::kModeMPEGSearch, AudioKit::kErrFormat},
        {"10 MiB of random bytes", &noise, 0, AudioKit::kErrFormat},
        {"junk before the frames", &junkFirst, 0, AudioKit::kErrFormat},
        {"junk before the frames, searching", &junkFirst, AudioKit::kModeMPEGSearch, AudioKit::kOk},
        {"a tag claiming more than there is", &hugeTag, 0, AudioKit::kErrFormat},
        {"a tag, then frames", &taggedMp3, 0, AudioKit::kOk},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // With no type suggested, the kit's own detection has to reach the same verdict as the
        // MPEG suggestion.
        for (int type : {AudioKit::kSoundTypeMPEG, AudioKit::kSoundTypeUnknown})
        {
            AudioKit::Sound* sound = nullptr;
            EXPECT_EQ(FromBytes(*c.bytes, &sound, type, c.mode), c.expected);
            if (sound != nullptr)
                sound->release();
        }
    }
}

TEST_F(AudioKitCodecs, TrackerModulesAndXmaAreUnsupported)
{
    const std::vector<unsigned char> bytes(4096, 0x20);
    // These types can be named as a suggestion, but the answer is the ordinary format error, the
    // same as for damaged data.
    for (int type : {AudioKit::kSoundTypeIT, AudioKit::kSoundTypeMOD, AudioKit::kSoundTypeS3M, AudioKit::kSoundTypeXM,
                     AudioKit::kSoundTypeXMA})
    {
        AudioKit::Sound* sound = nullptr;
        EXPECT_EQ(FromBytes(bytes, &sound, type), AudioKit::kErrFormat) << type;
    }
}

TEST_F(AudioKitCodecs, SuggestedTypeFallsBackToTheContent)
{
    // A WAV file suggested as MPEG (the engine's retry) still decodes as WAV.
    const std::vector<unsigned char> wav = FloatWav(Ramp(100));
    AudioKit::Sound* sound = nullptr;
    // The wrong suggestion must cost nothing: no error, and the type reported below is the real
    // one.
    ASSERT_EQ(FromBytes(wav, &sound, AudioKit::kSoundTypeMPEG), AudioKit::kOk);
    int type = 0;
    sound->getFormat(&type, nullptr, nullptr, nullptr);
    EXPECT_EQ(type, AudioKit::kSoundTypeWAV);
}
} // namespace
