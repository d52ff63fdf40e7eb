// Stream sounds fed as they play: the user file callbacks and the user PCM callback on the stream side
// (the mixing thread under the capture output, the stream thread under a real-time one), WAV, AIFF and
// raw streams, the ring and the reads sized by the stream buffer, and the sources that fail.

#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/AudioKit/Tests/AudioKitEncoders.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
using namespace audiokittest;

// A file served to a stream through the user callbacks: reads of at most chunk bytes, "not ready" for
// the first notReady reads, end of file at endAt, the open and seek answering what they are told to.
struct StreamedFile
{
    // Borrowed, not copied: the vector and this struct are reached from the callbacks, so both
    // have to outlive the stream that reads them.
    const std::vector<unsigned char>* bytes = nullptr;
    unsigned position = 0;
    unsigned chunk = 4096;
    // The read takes the smaller of this and the vector's size, so the default means the whole
    // file and 3000 cuts it after 3000 bytes.
    unsigned endAt = UINT32_MAX;
    int notReady = 0;
    int openAnswer = 0;
    int seekAnswer = 0;
    bool overclaim = false; // reports 100 bytes more than it wrote
    // While set, each read calls release on this sound from inside the callback and keeps the
    // answer in releaseAnswer, where -1 means the call was never made. closeFromRead does the same
    // with a system's close and release.
    AudioKit::Sound* releaseFromRead = nullptr;
    int releaseAnswer = -1;
    AudioKit::System* closeFromRead = nullptr;
    int closeAnswer = -1, systemReleaseAnswer = -1;
    // Taken when the struct is constructed, so it has to be built on the thread that runs the test
    // for onMainThread to mean anything.
    std::thread::id mainThread = std::this_thread::get_id();
    // Atomic because under a real-time output the callbacks count on another thread while the test
    // reads the totals.
    std::atomic<int> opens{0}, closes{0}, reads{0}, seeks{0};
    std::atomic<int> onMainThread{0};
    std::atomic<unsigned> served{0};

    void Called()
    {
        if (std::this_thread::get_id() == mainThread)
            onMainThread.fetch_add(1);
    }
};

// The name is not a path: Streamed passes the address of a StreamedFile as the name, and it is
// cast back here. The same address then serves as the handle of the close, read and seek
// callbacks.
int StreamedOpen(const char* name, int, unsigned* size, void** handle, void** user)
{
    StreamedFile* file = reinterpret_cast<StreamedFile*>(const_cast<char*>(name));
    file->Called();
    file->opens.fetch_add(1);
    // A refused open is still counted, but leaves size, handle and user untouched, and the tests
    // expect no close to follow it.
    if (file->openAnswer != 0)
        return file->openAnswer;
    // Each open starts from byte 0 again; a loop over a file that cannot seek depends on this,
    // since it opens the file anew.
    file->position = 0;
    *size = unsigned(file->bytes->size());
    *handle = file;
    *user = file;
    return 0;
}
int StreamedClose(void* handle, void*)
{
    // Does not go through Called(), so onMainThread covers opens, reads and seeks but no closes.
    static_cast<StreamedFile*>(handle)->closes.fetch_add(1);
    return 0;
}
int StreamedRead(void* handle, void* buffer, unsigned size, unsigned* read, void*)
{
    StreamedFile* file = static_cast<StreamedFile*>(handle);
    file->Called();
    *read = 0;
    // These calls come before the not-ready check, so they are made even on a read that delivers
    // nothing.
    if (file->releaseFromRead != nullptr)
        file->releaseAnswer = file->releaseFromRead->release();
    if (file->closeFromRead != nullptr)
    {
        file->closeAnswer = file->closeFromRead->close();
        file->systemReleaseAnswer = file->closeFromRead->release();
    }
    // fetch_add gives the count before this read: with notReady at 30, reads 0 to 29 answer not
    // ready and the 31st is the first to deliver. Nothing moves in the meantime, so no bytes are
    // lost.
    if (file->reads.fetch_add(1) < file->notReady)
        return AudioKit::kErrNotReady;
    const unsigned end = std::min(unsigned(file->bytes->size()), file->endAt);
    // The inner min keeps the unsigned subtraction from wrapping when a seek has put the position
    // past the end: with end 3000 and position 5000 it gives 3000 - 3000 = 0 bytes instead of a
    // huge count.
    const unsigned n = std::min({size, file->chunk, end - std::min(end, file->position)});
    std::memcpy(buffer, file->bytes->data() + file->position, n);
    file->position += n;
    // Counts the bytes really written, not the count an overclaiming read reports.
    file->served.fetch_add(n);
    *read = file->overclaim ? n + 100 : n;
    // End of file comes along with the last bytes, not on a read after them: a 10000-byte file
    // read 4096 at a time gives 4096, 4096, then 1808 together with kErrFileEOF.
    return file->position >= end ? AudioKit::kErrFileEOF : 0;
}
int StreamedSeek(void* handle, unsigned position, void*)
{
    StreamedFile* file = static_cast<StreamedFile*>(handle);
    file->Called();
    file->seeks.fetch_add(1);
    // A refused seek leaves the position where it was, so reading can go on from there.
    if (file->seekAnswer != 0)
        return file->seekAnswer;
    file->position = position;
    return 0;
}

// Sets no length here: a user file tells its size through the open callback.
AudioKit::CreateSoundExInfo StreamedInfo(int type, int channels = 1, int rate = 48000)
{
    AudioKit::CreateSoundExInfo info;
    info.fileOpen = StreamedOpen;
    info.fileClose = StreamedClose;
    info.fileRead = StreamedRead;
    info.fileSeek = StreamedSeek;
    info.suggestedSoundType = type;
    info.numChannels = channels;
    info.defaultFrequency = rate;
    return info;
}

class AudioKitStreams : public CaptureFixture
{
protected:
    // Opens an image held in memory, whose address goes in as the name. The length and type fields
    // of a given layout are overwritten by the vector's size and the type argument, so a layout
    // only contributes its other fields.
    AudioKit::Sound* FromMemory(const std::vector<unsigned char>& bytes, unsigned mode, int type = 0,
                                const AudioKit::CreateSoundExInfo* layout = nullptr)
    {
        AudioKit::CreateSoundExInfo info = layout != nullptr ? *layout : AudioKit::CreateSoundExInfo();
        info.length = unsigned(bytes.size());
        info.suggestedSoundType = type;
        AudioKit::Sound* sound = nullptr;
        // An EXPECT, since a gtest ASSERT cannot be used in a function that returns a value; a
        // caller that depends on the sound checks it for null itself.
        EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(bytes.data()),
                                      mode | AudioKit::kModeOpenMemory | AudioKit::kMode2D, &info, &sound),
                  AudioKit::kOk);
        return sound;
    }

    // The address of file becomes the sound's name, so file must stay in place until the sound is
    // released.
    AudioKit::Sound* Streamed(StreamedFile& file, AudioKit::CreateSoundExInfo info, unsigned mode = 0)
    {
        AudioKit::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(&file),
                                      mode | AudioKit::kModeCreateStream | AudioKit::kMode2D, &info, &sound),
                  AudioKit::kOk);
        return sound;
    }

    // The left side of blocks blocks of the sound's play (from frame from when not 0).
    std::vector<float> PlayedLeft(AudioKit::Sound* sound, unsigned blocks, unsigned from = 0,
                                  AudioKit::Channel* played = nullptr)
    {
        // The capture holds this play alone afterwards, which is why callers can look at Frames()
        // right after this method.
        system->clearCapturedFrames();
        // Started paused so that the position is set before any frame is mixed; otherwise the
        // capture could begin with frames from the start of the sound.
        AudioKit::Channel channel = Play(sound, true);
        if (from != 0)
        {
            EXPECT_EQ(channel.setPosition(from, AudioKit::kTimeUnitPCM), AudioKit::kOk);
        }
        channel.setPaused(false);
        system->update();
        system->mixBlocks(blocks);
        // A caller that asks for the channel gets it still alive, to query it or mix further.
        // Otherwise it is stopped, so that it does not sound into the next capture.
        if (played != nullptr)
            *played = channel;
        else
        {
            channel.stop();
            system->update();
        }
        const std::vector<float> frames = Frames();
        // The captured frames are interleaved stereo, so left sample i sits at 2 * i.
        std::vector<float> left(frames.size() / 2);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = frames[2 * i];
        return left;
    }
};

// from + count must not go past the end of frames; nothing here checks it.
std::vector<float> Tail(const std::vector<float>& frames, size_t from, size_t count)
{
    return std::vector<float>(frames.begin() + std::ptrdiff_t(from), frames.begin() + std::ptrdiff_t(from + count));
}

// Compares with exact zero, so a sound whose first sample is 0 is found one frame late. SIZE_MAX
// means that nothing sounded at all.
size_t FirstSoundingLeft(const std::vector<float>& left)
{
    for (size_t i = 0; i < left.size(); ++i)
        if (left[i] != 0.0f)
            return i;
    return SIZE_MAX;
}

TEST_F(AudioKitStreams, UserFileStreamStartsLateWhileNotReadyThenPlaysOn)
{
    // 96000 frames outlast the 80 blocks of 1024 (81920 frames) mixed below, so neither play gets
    // to the end of the file.
    const std::vector<unsigned char> mp3 = EncodeMp3(Sine(440.0, 96000, 0.4f), 1, 48000);
    const std::vector<float> expected = PlayedLeft(FromMemory(mp3, 0), 80);
    ASSERT_GT(CountSounding(Frames()), 70 * kBlock);

    StreamedFile file;
    file.bytes = &mp3;
    file.notReady = 30;
    // The suggested type is only a label here: the sound reports itself as MPEG below, before a
    // byte has been read.
    AudioKit::Sound* stream = Streamed(file, StreamedInfo(AudioKit::kSoundTypeAudioQueue));
    ASSERT_NE(stream, nullptr);
    // Nothing is opened or read at creation; the record tells the facts until the data does.
    EXPECT_EQ(file.opens.load(), 0);
    int type = 0, format = 0, channels = 0, bits = 0;
    stream->getFormat(&type, &format, &channels, &bits);
    EXPECT_EQ(type, AudioKit::kSoundTypeMPEG);
    EXPECT_EQ(channels, 1);

    AudioKit::Channel channel;
    const std::vector<float> played = PlayedLeft(stream, 80, 0, &channel);
    EXPECT_GE(AudioKit::TestHooks::StreamNotReadyTurns(stream), 30u);
    const size_t start = FirstSoundingLeft(played);
    ASSERT_NE(start, SIZE_MAX);
    // A turn that meets a not-ready read yields no audio, so 30 of them cost at least 30 silent
    // blocks, and the sound then starts exactly on a block boundary.
    EXPECT_GE(start, 30 * kBlock);
    EXPECT_EQ(start % kBlock, 0u);
    // Once started it plays on: the sample's frames from the first, no block missing.
    const size_t count = played.size() - start;
    EXPECT_EQ(Tail(played, start, count), Tail(expected, 0, count));
    // One underrun for each silent block before the start, and none after it.
    EXPECT_EQ(AudioKit::TestHooks::StreamUnderruns(channel), start / kBlock);
    EXPECT_EQ(file.onMainThread.load(), file.reads.load() + file.opens.load() + file.seeks.load())
        << "the capture output reads its streams on the mixing thread, the caller's";
    EXPECT_EQ(stream->release(), AudioKit::kOk);
    EXPECT_EQ(file.closes.load(), 1);
}

TEST_F(AudioKitStreams, PcmFilesStreamFrameForFrameLikeTheirSamples)
{
    const std::vector<float> tone = Sine(523.0, 20000, 0.4f);
    std::vector<unsigned char> pcm16, pcm16Big;
    for (float v : tone)
    {
        // The mask keeps the low 16 bits of the two's complement value, so negative samples
        // survive the unsigned type: -1 becomes 0xffff.
        Put16(pcm16, uint32_t(int32_t(std::lround(v * 32767.0f)) & 0xffff));
        Put16(pcm16Big, uint32_t(int32_t(std::lround(v * 32767.0f)) & 0xffff), true);
    }
    // Raw bytes carry no header, so format, channels and rate have to come from this layout.
    AudioKit::CreateSoundExInfo raw;
    raw.format = AudioKit::kFormatPCM16;
    raw.numChannels = 1;
    raw.defaultFrequency = 48000;
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        unsigned mode;
        const AudioKit::CreateSoundExInfo* layout;
    };
    const Case cases[] = {
        {"WAV 16-bit", WavBytes(1, 1, 48000, 16, pcm16), 0, nullptr},
        {"WAV float", FloatWav(tone), 0, nullptr},
        {"AIFF 16-bit", AiffBytes(false, "", 16, pcm16Big), 0, nullptr},
        {"raw 16-bit", pcm16, AudioKit::kModeOpenRaw, &raw},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioKit::Sound* sample = FromMemory(c.bytes, c.mode | AudioKit::kModeLoopNormal, 0, c.layout);
        AudioKit::Sound* stream =
            FromMemory(c.bytes, c.mode | AudioKit::kModeLoopNormal | AudioKit::kModeCreateStream, 0, c.layout);
        ASSERT_NE(stream, nullptr);
        // A non-zero ring shows that the sound really streams; without this check two plain
        // samples would compare equal and prove nothing.
        EXPECT_GT(AudioKit::TestHooks::StreamRingFrames(stream), 0u);
        unsigned sampleLength = 0, streamLength = 0;
        sample->getLength(&sampleLength, AudioKit::kTimeUnitPCM);
        stream->getLength(&streamLength, AudioKit::kTimeUnitPCM);
        EXPECT_EQ(streamLength, 20000u);
        EXPECT_EQ(sampleLength, 20000u);
        // Three rounds and more, and from a frame.
        const std::vector<float> fromSample = PlayedLeft(sample, 60);
        // Checked before the stream plays, while Frames() still holds the sample's 60 blocks:
        // 61440 frames, three rounds of 20000 and 1440 more.
        EXPECT_GT(CountSounding(Frames()), 59 * kBlock);
        EXPECT_EQ(PlayedLeft(stream, 60), fromSample);
        // From frame 12345, 30 blocks run to 43065, so the loop point is crossed at 20000 and
        // again at 40000.
        EXPECT_EQ(PlayedLeft(stream, 30, 12345), PlayedLeft(sample, 30, 12345));
        sample->release();
        stream->release();
    }
    // A WAV served by the user file callbacks plays the same from its first block.
    const std::vector<unsigned char> wav = WavBytes(1, 1, 48000, 16, pcm16);
    StreamedFile file;
    file.bytes = &wav;
    AudioKit::Sound* sample = FromMemory(wav, 0);
    AudioKit::Sound* stream = Streamed(file, StreamedInfo(AudioKit::kSoundTypeUnknown));
    // 22 blocks are 22528 frames, so the comparison takes in the end of the 20000-frame sound and
    // the silence behind it.
    EXPECT_EQ(PlayedLeft(stream, 22), PlayedLeft(sample, 22));
    stream->release(); // before the file it reads goes
}

// A user PCM stream: 16-bit mono frames whose values count up from where the callback stands, "not
// ready" for the first notReady calls; the position callback takes it back.
struct CountingPcm
{
    int position = 0;
    int notReady = 0;
    std::atomic<int> reads{0}, setPositions{0};
};
// length is in bytes, hence length / 2 mono frames. The values run from 1 to 20000, never 0, so a
// delivered frame cannot be mistaken for silence. A not-ready call leaves the position alone, so
// the count goes on without a gap.
int CountingPcmRead(AudioKit::Sound* sound, void* data, unsigned length)
{
    void* user = nullptr;
    sound->getUserData(&user);
    CountingPcm* pcm = static_cast<CountingPcm*>(user);
    if (pcm->reads.fetch_add(1) < pcm->notReady)
        return AudioKit::kErrNotReady;
    int16_t* out = static_cast<int16_t*>(data);
    for (unsigned i = 0; i < length / 2; ++i)
        out[i] = int16_t(pcm->position++ % 20000 + 1);
    return 0;
}
// Takes the position as frames, whatever unit it is called with.
int CountingPcmSetPosition(AudioKit::Sound* sound, int, unsigned position, unsigned)
{
    void* user = nullptr;
    sound->getUserData(&user);
    CountingPcm* pcm = static_cast<CountingPcm*>(user);
    pcm->setPositions.fetch_add(1);
    pcm->position = int(position);
    return 0;
}

TEST_F(AudioKitStreams, UserPcmStreamsReadAsTheyPlayAndLoopThroughTheirPositionCallback)
{
    CountingPcm pcm;
    pcm.notReady = 5;
    AudioKit::CreateSoundExInfo info;
    // In bytes: 30000 frames of 2 bytes each, which getLength reports as 30000 PCM frames below.
    info.length = 30000 * 2;
    info.numChannels = 1;
    info.defaultFrequency = 48000;
    info.format = AudioKit::kFormatPCM16;
    info.decodeBufferSize = 4096;
    info.userData = &pcm;
    info.pcmReadCallback = CountingPcmRead;
    info.pcmSetPositionCallback = CountingPcmSetPosition;
    AudioKit::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(nullptr,
                                  AudioKit::kModeOpenUser | AudioKit::kModeCreateStream | AudioKit::kModeLoopNormal |
                                      AudioKit::kMode2D,
                                  &info, &sound),
              AudioKit::kOk);
    // Creating the sound does not call the read callback; the first read comes with the play.
    EXPECT_EQ(pcm.reads.load(), 0);
    unsigned length = 0;
    sound->getLength(&length, AudioKit::kTimeUnitPCM);
    EXPECT_EQ(length, 30000u);
    const std::vector<float> played = PlayedLeft(sound, 50);
    const size_t start = FirstSoundingLeft(played);
    ASSERT_NE(start, SIZE_MAX);
    // One callback a block while it answers not ready, so five refusals give exactly five silent
    // blocks.
    EXPECT_EQ(start, 5 * kBlock);
    // Frame k of the sound is (k % 30000) % 20000 + 1: the loop goes back through the position callback.
    for (size_t i = start; i < played.size(); ++i)
    {
        // 30000 is not a multiple of 20000, so a missing reposition would show: frame 30000 has to
        // be 1 again, where a callback that merely counted on would give 30000 % 20000 + 1 =
        // 10001.
        const size_t k = (i - start) % 30000;
        // Exact comparison is fine, since a 16-bit integer divided by 32768 has an exact float
        // value.
        ASSERT_EQ(played[i], float(int(k % 20000) + 1) / 32768.0f) << i;
    }
    EXPECT_GE(pcm.setPositions.load(), 1);

    // A second play starts again from the beginning; without a position callback it cannot be placed.
    pcm.notReady = 0;
    const int before = pcm.setPositions.load();
    const std::vector<float> again = PlayedLeft(sound, 4);
    // The very first frame has the value 1, so the replay neither resumes where the last play
    // stopped nor loses a block.
    EXPECT_EQ(again[0], 1.0f / 32768.0f);
    EXPECT_GT(pcm.setPositions.load(), before);
    sound->release();
    info.pcmSetPositionCallback = nullptr;
    ASSERT_EQ(system->createSound(nullptr, AudioKit::kModeOpenUser | AudioKit::kModeCreateStream | AudioKit::kMode2D,
                                  &info, &sound),
              AudioKit::kOk);
    AudioKit::Channel channel = Play(sound);
    // Even position 0 is refused, as there is no callback to take the source back.
    EXPECT_EQ(channel.setPosition(0, AudioKit::kTimeUnitPCM), AudioKit::kErrFileCouldNotSeek);
}

TEST_F(AudioKitStreams, StreamBufferSizeSizesTheRingAndTheReadsOfATurn)
{
    struct Case
    {
        unsigned size, unit;
        int channels;
        unsigned ring;
    };
    // At least eight blocks and two frames (16384 at 1024-frame blocks); raw bytes count as 16-bit PCM.
    const Case cases[] = {
        {64000, AudioKit::kTimeUnitRawBytes, 1, 32768},  {64000, AudioKit::kTimeUnitRawBytes, 2, 16384},
        {100, AudioKit::kTimeUnitRawBytes, 1, 16384},    {100000, AudioKit::kTimeUnitPCM, 2, 131072},
        {2000, AudioKit::kTimeUnitMS, 1, 131072},        {800000, AudioKit::kTimeUnitPCMBytes, 2, 131072},
        {0xFFFFFFFFu, AudioKit::kTimeUnitPCM, 2, 1u << 20}, // at most 2^20 frames
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        // The setting belongs to the system and is taken up by streams created after it, so it has
        // to come before MakeSound.
        ASSERT_EQ(system->setStreamBufferSize(c.size, c.unit), AudioKit::kOk);
        AudioKit::Sound* stream = MakeSound(Sine(300.0, 4800 * size_t(c.channels)),
                                            AudioKit::kModeCreateStream | AudioKit::kMode2D, c.channels);
        EXPECT_EQ(AudioKit::TestHooks::StreamRingFrames(stream), c.ring);
        stream->release();
    }
    EXPECT_EQ(system->setStreamBufferSize(0, AudioKit::kTimeUnitRawBytes), AudioKit::kErrInvalidParam);

    // 6000 raw bytes a turn (a turn a block under the capture output) keep ahead of 2048 bytes a block.
    ASSERT_EQ(system->setStreamBufferSize(6000, AudioKit::kTimeUnitRawBytes), AudioKit::kOk);
    std::vector<unsigned char> pcm16;
    for (float v : Sine(440.0, 96000, 0.3f))
        Put16(pcm16, uint32_t(int32_t(std::lround(v * 32767.0f)) & 0xffff));
    const std::vector<unsigned char> wav = WavBytes(1, 1, 48000, 16, pcm16);
    StreamedFile file;
    file.bytes = &wav;
    AudioKit::Sound* stream = Streamed(file, StreamedInfo(AudioKit::kSoundTypeWAV));
    AudioKit::Channel channel = Play(stream);
    system->update();
    unsigned served = 0;
    for (int block = 0; block < 80; ++block)
    {
        // One block at a time, so that the growth of served between two passes is what a single
        // turn has read.
        system->mixBlocks(1);
        const unsigned now = file.served.load();
        ASSERT_LE(now - served, 6000u) << block;
        served = now;
    }
    // 80 blocks use up 163840 bytes, while the file holds 192000 bytes of samples, so the reads
    // are not cut short by its end.
    EXPECT_GT(served, 80u * 2048u);
    EXPECT_EQ(AudioKit::TestHooks::StreamUnderruns(channel), 0u);
    const std::vector<float> frames = Frames();
    EXPECT_EQ(FirstSounding(frames), 1u); // the sine's first frame is 0
    stream->release();
}

TEST_F(AudioKitStreams, FailingUserFilesEndOrSilenceTheirStreamsWithoutAHang)
{
    const std::vector<unsigned char> ogg = EncodeOgg(Sine(440.0, 48000, 0.4f), 1, 48000);
    struct Case
    {
        const char* name;
        int openAnswer, notReady;
        unsigned endAt;
        bool overclaim;
        int sounds, ends; // -1: either
    };
    // A failed open and an early end of file both finish the channel, whereas a file that is never
    // ready keeps it playing in silence. The 3000 bytes are too few to bring out any audio.
    const Case cases[] = {
        {"open answers 37", AudioKit::kErrInvalidParam, 0, UINT32_MAX, false, 0, 1},
        {"not ready forever", 0, INT32_MAX, UINT32_MAX, false, 0, 0},
        {"end of file at byte 0", 0, 0, 0, false, 0, 1},
        {"truncated after 3000 bytes", 0, 0, 3000, false, 0, 1},
        // Bytes it did not write: whatever they decode to, finite samples and a defined end.
        {"reads claim more than they wrote", 0, 0, UINT32_MAX, true, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamedFile file;
        file.bytes = &ogg;
        file.openAnswer = c.openAnswer;
        file.notReady = c.notReady;
        file.endAt = c.endAt;
        file.overclaim = c.overclaim;
        // Creation succeeds even for the file whose open fails, since the open callback runs only
        // once the stream is played.
        AudioKit::Sound* stream = Streamed(file, StreamedInfo(AudioKit::kSoundTypeOggVorbis));
        ASSERT_NE(stream, nullptr);
        AudioKit::Channel channel;
        const std::vector<float> played = PlayedLeft(stream, 20, 0, &channel);
        for (float v : played)
            ASSERT_TRUE(std::isfinite(v));
        if (c.sounds >= 0)
        {
            EXPECT_EQ(CountSounding(Frames()) > 0, c.sounds == 1);
        }
        system->update();
        bool playing = false;
        // An ended channel may answer with an invalid-channel error or report that it is not
        // playing; the check below takes either as the end.
        const AudioKit::Result answer = channel.isPlaying(&playing);
        if (c.ends >= 0)
        {
            EXPECT_EQ(answer == AudioKit::kErrInvalidChannel || !playing, c.ends == 1);
        }
        stream->release();
        // Each successful open is paired with exactly one close, also after a failed or truncated
        // decode, and a refused open with none.
        EXPECT_EQ(file.closes.load(), c.openAnswer == 0 ? 1 : 0);
    }
}

TEST_F(AudioKitStreams, AFileThatCannotSeekPlaysButCannotBePlaced)
{
    const std::vector<unsigned char> ogg = EncodeOgg(Sine(440.0, 24000, 0.4f), 1, 48000);
    const std::vector<float> expected = PlayedLeft(FromMemory(ogg, 0), 20);
    StreamedFile file;
    file.bytes = &ogg;
    file.seekAnswer = AudioKit::kErrFileCouldNotSeek;
    AudioKit::Sound* stream = Streamed(file, StreamedInfo(AudioKit::kSoundTypeOggVorbis), AudioKit::kModeLoopNormal);
    AudioKit::Channel channel;
    const std::vector<float> played = PlayedLeft(stream, 20, 0, &channel);
    // 20 blocks are 20480 of the 24000 frames, so this compares within the first round only.
    EXPECT_EQ(played, expected);
    EXPECT_EQ(channel.setPosition(100, AudioKit::kTimeUnitPCM), AudioKit::kErrInvalidParam); // past the unknown length
    // Position 0 passes the range check that refuses 100 and gets as far as the seek, which gives
    // the file's own error.
    EXPECT_EQ(channel.setPosition(0, AudioKit::kTimeUnitPCM), AudioKit::kErrFileCouldNotSeek);
    // Its loop opens the file again: the second round plays the first's frames.
    system->mixBlocks(20);
    // The capture was not cleared, so it now holds 40 blocks, 40960 frames. The second round
    // starts at 24000, which puts the window from 26000 to 40000 wholly inside it.
    const std::vector<float> frames = Frames();
    EXPECT_GT(file.opens.load(), 1);
    EXPECT_GT(Rms(frames, 0, 26000, 40000), 0.2);
    stream->release();
    // A file opened at an offset it cannot seek to ends at once.
    StreamedFile offset;
    offset.bytes = &ogg;
    offset.seekAnswer = AudioKit::kErrFileCouldNotSeek;
    AudioKit::CreateSoundExInfo info = StreamedInfo(AudioKit::kSoundTypeOggVorbis);
    // An offset has to be reached by a seek before the first read, and this file refuses every
    // seek.
    info.fileOffset = 10;
    AudioKit::Sound* ended = Streamed(offset, info);
    PlayedLeft(ended, 4);
    EXPECT_EQ(CountSounding(Frames()), 0u);
    ended->release();
    EXPECT_EQ(offset.closes.load(), 1);
}

TEST_F(AudioKitStreams, ReleasingAStreamOrItsSystemFromItsOwnCallbackIsRefused)
{
    const std::vector<unsigned char> ogg = EncodeOgg(Sine(440.0, 24000, 0.4f), 1, 48000);
    StreamedFile file;
    file.bytes = &ogg;
    AudioKit::Sound* stream = Streamed(file, StreamedInfo(AudioKit::kSoundTypeOggVorbis));
    // Set after creation, which reads nothing, and before the play, so the first read already
    // makes the calls.
    file.releaseFromRead = stream;
    file.closeFromRead = system;
    PlayedLeft(stream, 2);
    // The answers began as -1, so these values also prove that the calls were made from the
    // callback and came back.
    EXPECT_EQ(file.releaseAnswer, AudioKit::kErrInvalidParam);
    EXPECT_EQ(file.closeAnswer, AudioKit::kErrInvalidParam);
    EXPECT_EQ(file.systemReleaseAnswer, AudioKit::kErrInvalidParam);
    // Cleared so that no later read calls back into the sound or the system while they are being
    // released.
    file.releaseFromRead = nullptr;
    file.closeFromRead = nullptr;
    EXPECT_EQ(stream->release(), AudioKit::kOk);
    EXPECT_EQ(file.closes.load(), 1);
}

TEST(AudioKitRealTimeStreams, UserCallbacksRunOnTheStreamThreadAndReleaseJoinsThem)
{
    // Does not use the capture fixture: this test starts its own system and has to release it at
    // the end.
    AudioKit::System* system = StartRealTimeSystem(512, 8);
    ASSERT_NE(system, nullptr);
    const std::vector<unsigned char> ogg = EncodeOgg(Sine(440.0, 48000, 0.4f), 1, 48000, 0.1f);
    StreamedFile file;
    file.bytes = &ogg;
    file.notReady = 10;
    AudioKit::CreateSoundExInfo info = StreamedInfo(AudioKit::kSoundTypeOggVorbis);
    AudioKit::Sound* stream = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(&file),
                                  AudioKit::kModeCreateStream | AudioKit::kModeLoopNormal | AudioKit::kMode2D, &info,
                                  &stream),
              AudioKit::kOk);
    AudioKit::Channel channel;
    ASSERT_EQ(system->playSound(AudioKit::kChannelFree, stream, false, &channel), AudioKit::kOk);
    ASSERT_GT(WaitForPosition(system, channel), 0u);
    // The first ten reads answer not ready, so a position above 0 takes at least an eleventh.
    EXPECT_GE(file.reads.load(), 11);
    // Released while it plays: the decode is joined, the file closed, nothing is read after.
    EXPECT_EQ(stream->release(), AudioKit::kOk);
    EXPECT_EQ(file.closes.load(), 1);
    // Taken after release has returned; an equal count 20 ms later shows that no read was still on
    // its way.
    const int reads = file.reads.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(file.reads.load(), reads);
    // The reverse of the capture output: no open, read or seek ran on the thread that made the
    // calls.
    EXPECT_EQ(file.onMainThread.load(), 0);
    system->update();
    system->release();
}
} // namespace
