// Sounds (creation from memory, paths, user callbacks and raw PCM; decoded to float32 frames at creation,
// Ogg and MPEG streams only to learn their length) and channel groups.

#include <algorithm>
#include <cstring>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// Longest path read from a UTF-16 name, in code units; a name without a terminator within it is refused.
constexpr size_t kMaxPathUnits = 4096;
// Largest file read into memory.
constexpr size_t kMaxFileBytes = size_t(1) << 30;

// Rebuilds each code point from one or two UTF-16 units and appends it as one to four UTF-8 bytes.
// On false, out may hold the part converted so far, so a caller must not use it.
bool Utf16ToUtf8(const char16_t* units, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < kMaxPathUnits; ++i)
    {
        uint32_t c = units[i];
        if (c == 0)
            return true;
        // A high surrogate must be followed by a low one. If the terminator follows instead, low
        // is 0 and the name is refused here, so the scan does not step over the end.
        if (c >= 0xd800 && c <= 0xdbff)
        {
            uint32_t low = units[i + 1];
            if (low < 0xdc00 || low > 0xdfff)
                return false;
            // Each surrogate carries ten bits above 0x10000: d83d de00 gives 0x10000 + (0x3d <<
            // 10) + 0x200 = 0x1f600, which the last branch below writes as f0 9f 98 80.
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            // The low surrogate is used up here; without this step the next round would take it
            // for a stray one and refuse the name.
            ++i;
        }
        else if (c >= 0xdc00 && c <= 0xdfff)
            return false;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
        {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
        else
        {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return false;
}

// The bytes [offset, offset + length) of a file (length 0: to the end), through the user file
// callbacks when the record has them.
Result ReadFileBytes(const char* name, bool unicode, const CreateSoundExInfo* exinfo, KitVector<unsigned char>& bytes)
{
    const unsigned offset = exinfo != nullptr ? exinfo->fileOffset : 0;
    const unsigned wanted = exinfo != nullptr ? exinfo->length : 0;
    if (exinfo != nullptr && exinfo->fileOpen != nullptr)
    {
        // Reading and closing are required together with opening; a missing seek callback matters
        // only when there is an offset to seek to.
        if (exinfo->fileRead == nullptr || exinfo->fileClose == nullptr)
            return kErrInvalidParam;
        unsigned size = 0;
        void* handle = nullptr;
        void* user = nullptr;
        // The callback gets the name as the caller passed it, with a flag for UTF-16; no
        // conversion happens on this path. If it fails, fileClose is not called.
        int result = exinfo->fileOpen(name, unicode ? 1 : 0, &size, &handle, &user);
        if (result != kOk)
            return Result(result);
        Result outcome = kOk;
        // The order matters: once offset <= size is known, size - offset in the next test cannot
        // wrap around. The seek comes last, so it is tried only for a range that lies within the
        // file.
        if (offset > size)
            outcome = kErrFileCouldNotSeek;
        else if (wanted > size - offset)
            outcome = kErrFileEOF;
        else if (offset > 0 && (exinfo->fileSeek == nullptr || exinfo->fileSeek(handle, offset, user) != kOk))
            outcome = kErrFileCouldNotSeek;
        // Computed even when the checks above failed, hence the std::min, which keeps the
        // subtraction from wrapping. With size 1000, offset 200 and length 0 the total is 800.
        const size_t total = wanted != 0 ? wanted : size - std::min(offset, size);
        // Tested before the resize below, so a huge size reported by the callback is answered with
        // an error instead of an allocation.
        if (outcome == kOk && total > kMaxFileBytes)
            outcome = kErrMemory;
        if (outcome == kOk)
        {
            bytes.resize(total);
            size_t done = 0;
            while (done < total)
            {
                unsigned got = 0;
                // At most 64 KiB is asked for at a time; a callback may return less, and the loop
                // asks again for the rest.
                const unsigned ask = unsigned(std::min<size_t>(total - done, 65536));
                result = exinfo->fileRead(handle, bytes.data() + done, ask, &got, user);
                // A callback that claims more than was asked would push done past total and make
                // total - done wrap, so its count is cut to the request.
                if (got > ask)
                    got = ask;
                // Counted before the result is looked at, so that bytes delivered together with
                // kErrFileEOF are kept.
                done += got;
                if (result == kErrFileEOF)
                {
                    // The end of the file, wherever it comes: the decoder judges what there is.
                    bytes.resize(done);
                    break;
                }
                // Success with no bytes makes no progress and would repeat forever, so it is taken
                // as an early end of the file. Unlike an explicit kErrFileEOF, this fails the
                // read.
                if (result == kOk && got == 0)
                {
                    outcome = kErrFileEOF;
                    break;
                }
                if (result != kOk)
                {
                    outcome = Result(result);
                    break;
                }
            }
        }
        // Reached on every path once the file is open, failed checks and reads included, so each
        // successful fileOpen is paired with one fileClose.
        exinfo->fileClose(handle, user);
        return outcome;
    }
    std::string path;
    if (unicode)
    {
        if (!Utf16ToUtf8(reinterpret_cast<const char16_t*>(name), path))
            return kErrInvalidParam;
    }
    else
        path = name;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return kErrFileNotFound;
    Result outcome = kOk;
    // Stays -1 if the seek fails, which is also what ftell returns on error, so one test below
    // covers both.
    long end = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        end = std::ftell(file);
    if (end < 0)
        outcome = kErrFileBad;
    else if (uint64_t(offset) > uint64_t(end))
        outcome = kErrFileCouldNotSeek;
    else if (uint64_t(wanted) > uint64_t(end) - offset)
        outcome = kErrFileEOF;
    // The subtraction is done only when the checks have passed, that is with offset <= end. A
    // failed check leaves 0, and nothing is read.
    const size_t total = outcome == kOk ? (wanted != 0 ? wanted : size_t(uint64_t(end) - offset)) : 0;
    if (outcome == kOk && total > kMaxFileBytes)
        outcome = kErrMemory;
    if (outcome == kOk)
    {
        bytes.resize(total);
        // Here a short read is an error, unlike the callback path, because the size was measured
        // just before.
        if (std::fseek(file, long(offset), SEEK_SET) != 0 || std::fread(bytes.data(), 1, total, file) != total)
            outcome = kErrFileEOF;
    }
    std::fclose(file);
    return outcome;
}

// A user PCM record: the facts of its sound and its length in frames (a stream's 0: no end).
Result CheckUserPCM(const CreateSoundExInfo& exinfo, DecodedSound& facts)
{
    // A format without a byte size gives 0 and is refused below, which also keeps frameBytes from
    // being 0 in the divisions.
    const int bytes = BytesOfFormat(exinfo.format);
    if (exinfo.pcmReadCallback == nullptr || bytes == 0 || exinfo.numChannels < 1 ||
        exinfo.numChannels > kMaxInputChannels || exinfo.defaultFrequency < 1 || exinfo.defaultFrequency > 768000)
        return kErrInvalidParam;
    const size_t frameBytes = size_t(bytes) * size_t(exinfo.numChannels);
    // The length must be whole frames: 16-bit stereo has 4 bytes a frame, so a length of 10 is
    // refused while 12 gives 3 frames.
    if (exinfo.length % frameBytes != 0)
        return kErrFileBad;
    if (exinfo.length / frameBytes > kMaxSoundFrames)
        return kErrFormat;
    facts.type = kSoundTypeRaw;
    facts.format = exinfo.format;
    facts.channels = exinfo.numChannels;
    facts.bits = bytes * 8;
    facts.frequency = float(exinfo.defaultFrequency);
    facts.frames = exinfo.length / frameBytes;
    return kOk;
}

// User PCM: the whole length through the read callback, on the calling thread.
Result ReadUserPCM(SoundObject* sound, const CreateSoundExInfo& exinfo, DecodedSound& decoded)
{
    // Also fills in the facts of decoded, so the sizes used below are already checked.
    if (Result checked = CheckUserPCM(exinfo, decoded); checked != kOk)
        return checked;
    const size_t frames = decoded.frames;
    const size_t frameBytes = size_t(BytesOfFormat(exinfo.format)) * size_t(exinfo.numChannels);
    Result result = decoded.Allocate(frames, exinfo.numChannels);
    if (result != kOk)
        return result;
    // The callback's buffer is counted in bytes here: without a decodeBufferSize, 16-bit stereo
    // gets 16384 / 4 = 4096 frames a call.
    size_t chunkFrames = (exinfo.decodeBufferSize != 0 ? exinfo.decodeBufferSize : 16384) / frameBytes;
    // A buffer smaller than one frame would give 0 frames, and the loop below would not advance;
    // the lower bound of 1 prevents that.
    chunkFrames = std::max<size_t>(1, std::min<size_t>(chunkFrames, 65536));
    KitVector<unsigned char> chunk(chunkFrames * frameBytes);
    for (size_t done = 0; done < frames;)
    {
        const size_t n = std::min(chunkFrames, frames - done);
        // Cleared before each call, so a callback that fills only part of the buffer leaves zeros
        // there and not the previous chunk's data.
        std::memset(chunk.data(), 0, n * frameBytes);
        // The callback receives a sound that is still being built: its system and user data are
        // set, but createSound gives it its data, id and format only after this function returns.
        int answer = exinfo.pcmReadCallback(sound, chunk.data(), unsigned(n * frameBytes));
        if (answer != kOk)
            return Result(answer);
        // The output is interleaved, so the write position is done frames times the channel count:
        // after 4096 stereo frames it is sample 8192.
        ConvertPCM(chunk.data(), n, exinfo.numChannels, exinfo.format, false, false,
                   decoded.samples + done * size_t(exinfo.numChannels));
        done += n;
    }
    return kOk;
}

// A user file stream's record: the facts the record gives (the channels, rate and format it names, else
// stereo 16-bit at 44.1 kHz; the type it suggests); its length is not known before it plays through.
Result CheckUserFile(const CreateSoundExInfo& exinfo, bool raw, DecodedSound& facts)
{
    if (exinfo.fileRead == nullptr || exinfo.fileClose == nullptr)
        return kErrInvalidParam;
    // Raw data has no header to correct the record later, so its layout is parsed now, only to
    // find errors; the result is dropped. UINT64_MAX stands in for the unknown file size.
    if (raw || exinfo.suggestedSoundType == kSoundTypeRaw)
    {
        PCMLayout layout;
        if (Result checked = ParseRawLayout(&exinfo, UINT64_MAX, layout); checked != kOk)
            return checked;
    }
    // Zero is allowed for channels and frequency and means not given; the defaults below replace
    // it.
    if (exinfo.numChannels < 0 || exinfo.numChannels > kMaxInputChannels || exinfo.defaultFrequency < 0 ||
        exinfo.defaultFrequency > 768000)
        return kErrInvalidParam;
    const int format = BytesOfFormat(exinfo.format) != 0 ? exinfo.format : kFormatPCM16;
    // The AudioQueue suggestion is tested first, so it is reported as MPEG even when the raw flag
    // is set.
    facts.type = exinfo.suggestedSoundType == kSoundTypeAudioQueue ? kSoundTypeMPEG
                 : raw                                            ? kSoundTypeRaw
                                                                  : exinfo.suggestedSoundType;
    facts.format = format;
    facts.channels = exinfo.numChannels != 0 ? exinfo.numChannels : 2;
    facts.bits = BytesOfFormat(format) * 8;
    facts.frequency = exinfo.defaultFrequency != 0 ? float(exinfo.defaultFrequency) : 44100.0f;
    facts.frames = 0;
    return kOk;
}

// Two bits that exclude each other in each mask. Having neither set means no choice was made,
// which createSound and setMode treat differently.
constexpr unsigned kLoopBits = kModeLoopOff | kModeLoopNormal;
constexpr unsigned kDimensionBits = kMode2D | kMode3D;

// Refuses a mode that asks for both sides of a pair, such as loop off together with loop normal.
// Neither bit of a pair is valid.
bool ValidPlayMode(unsigned mode)
{
    return (mode & kLoopBits) != kLoopBits && (mode & kDimensionBits) != kDimensionBits;
}
} // namespace

// Checks the arguments, builds the object as a stream or a fully decoded sound, and adds it to the
// system's list only when everything has succeeded. On failure after the first check, *sound is
// null.
Result System::createSound(const char* nameOrData, unsigned mode, CreateSoundExInfo* exinfo, Sound** sound)
{
    // The first argument is logged as text only when it is a plain path. For memory, user and
    // UTF-16 modes it may be data, null or wide units, so null is logged instead.
    AUDIOKIT_CALL("System::createSound", (mode & (kModeOpenMemory | kModeOpenMemoryPoint | kModeOpenUser | kModeUnicode)) == 0 ? nameOrData : nullptr, mode,
                  exinfo != nullptr ? exinfo->suggestedSoundType : -1, exinfo != nullptr ? exinfo->length : 0u);
    SystemState* s = StateOf(this);
    if (sound == nullptr)
        return call_.Done(kErrInvalidParam);
    *sound = nullptr;
    // The record carries its own size; a caller built with another layout of it is refused before
    // any other field is used by the sound.
    if (exinfo != nullptr && exinfo->size != int(sizeof(CreateSoundExInfo)))
        return call_.Done(kErrInvalidParam);
    if (!ValidPlayMode(mode))
        return call_.Done(kErrInvalidParam);
    const bool user = (mode & kModeOpenUser) != 0;
    const bool memory = (mode & (kModeOpenMemory | kModeOpenMemoryPoint)) != 0;
    const bool raw = (mode & kModeOpenRaw) != 0;
    const bool stream = (mode & kModeCreateStream) != 0;
    // A source must be one kind only: user PCM needs the record but no name, memory needs a record
    // with a length since the pointer alone does not tell it, and a file needs a name.
    if ((user && memory) || (!user && nameOrData == nullptr) || (user && exinfo == nullptr) ||
        (memory && (exinfo == nullptr || exinfo->length == 0)))
        return call_.Done(kErrInvalidParam);

    SoundObject* object = KitNew<SoundObject>(kMemoryNormal);
    if (object == nullptr)
        return call_.Done(kErrMemory);
    object->system = s;
    // Set before any decoding, so a callback called with this sound can already find its user
    // data.
    object->userData = exinfo != nullptr ? exinfo->userData : nullptr;
    // The memory type is chosen here because the samples of a stream are only temporary, while
    // those of other sounds stay with the sound.
    DecodedSound decoded(stream ? kMemoryStreamDecode : kMemorySample);
    KitVector<unsigned char> fileBytes;
    Result result;
    // Streams of the user's callbacks read nothing here: the stream thread opens and reads them as they
    // play. The record tells their layout until the data does.
    const bool userFile = !user && !memory && exinfo != nullptr && exinfo->fileOpen != nullptr;
    if (stream && (user || userFile))
    {
        result = user ? CheckUserPCM(*exinfo, decoded) : CheckUserFile(*exinfo, raw, decoded);
        // Filled in before MakeStream receives the object; the assignments near the end of the
        // function come too late for it.
        object->mode = mode;
        object->type = decoded.type;
        object->channels = decoded.channels;
        object->frequency = decoded.frequency;
        if (result == kOk)
            result = s->MakeStream(object, user ? StreamSourceKind::kUserPCM : StreamSourceKind::kUserFile, nullptr, 0,
                                   nameOrData, mode, exinfo);
    }
    else
    {
        if (user)
            result = ReadUserPCM(object, *exinfo, decoded);
        else if (memory)
        {
            result = DecodeSound(reinterpret_cast<const unsigned char*>(nameOrData), exinfo->length,
                                 exinfo->suggestedSoundType, exinfo, raw, mode, decoded);
            // The size of the encoded input, kept for getLength with kTimeUnitRawBytes.
            object->rawLength = exinfo->length;
        }
        else
        {
            result = ReadFileBytes(nameOrData, (mode & kModeUnicode) != 0, exinfo, fileBytes);
            if (result == kOk)
                result = DecodeSound(fileBytes.data(), fileBytes.size(),
                                     exinfo != nullptr ? exinfo->suggestedSoundType : 0, exinfo, raw, mode, decoded);
            object->rawLength = unsigned(fileBytes.size());
        }
        // Streams keep their bytes and decode as they play; the decode above gave their length.
        if (result == kOk && stream)
        {
            object->type = decoded.type;
            object->channels = decoded.channels;
            object->frequency = decoded.frequency;
            object->mode = mode;
            result = memory ? s->MakeStream(object, StreamSourceKind::kMemory,
                                            reinterpret_cast<const unsigned char*>(nameOrData), exinfo->length, nullptr,
                                            mode, exinfo)
                            : s->MakeStream(object, StreamSourceKind::kMemory, fileBytes.data(), fileBytes.size(),
                                            nullptr, mode, exinfo);
            // Only the frame count and format of this decode are still needed. The stream's
            // SoundData therefore ends up with null samples but a real length. This runs even if
            // MakeStream failed.
            KitFree(decoded.samples, decoded.memoryType);
            decoded.samples = nullptr;
        }
    }
    // Made for streams too, since getLength takes the frame count from it. A user file stream has
    // 0 frames.
    SoundData* data = result == kOk ? KitNew<SoundData>(decoded.memoryType) : nullptr;
    if (result == kOk && data == nullptr)
        result = kErrMemory;
    if (result != kOk)
    {
        // MakeStream may have succeeded before the SoundData allocation failed, so the stream is
        // ended before the object it belongs to is deleted.
        if (object->stream != nullptr)
            s->EndStream(object);
        KitDelete(object, kMemoryNormal);
        return call_.Done(result);
    }
    data->samples = decoded.samples;
    data->frames = uint32_t(decoded.frames);
    data->channels = uint16_t(decoded.channels);
    data->memoryType = decoded.memoryType;
    // The samples now belong to data; clearing the pointer leaves them a single owner.
    decoded.samples = nullptr;
    object->data = data;
    object->id = s->nextObjectId++;
    object->mode = mode;
    // A mode without a loop choice becomes loop off, so getMode later reports a definite setting.
    if ((object->mode & kLoopBits) == 0)
        object->mode |= kModeLoopOff;
    if ((object->mode & kDimensionBits) == 0)
        object->mode |= kMode3D;
    object->type = decoded.type;
    object->format = decoded.format;
    object->channels = decoded.channels;
    object->bits = decoded.bits;
    object->frequency = decoded.frequency;
    // Listed last, so the error paths above have nothing to take out of the list.
    s->sounds.push_back(object);
    *sound = object;
    call_.Args(static_cast<const Sound*>(object));
    return call_.Done(kOk);
}

// Only the frequency comes from the sound; the other defaults are the same for every sound. A null
// pointer skips that value.
Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority) const
{
    AUDIOKIT_CALL("Sound::getDefaults", static_cast<const Sound*>(this));
    const SoundObject* s = static_cast<const SoundObject*>(this);
    if (frequency != nullptr)
        *frequency = s->frequency;
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = 128;
    return call_.Done(kOk);
}

// Converts the stored frame count to the asked unit. A sound whose length is not known, such as a
// user file stream, has 0 frames and so a length of 0 in frames, milliseconds and PCM bytes.
Result Sound::getLength(unsigned* length, unsigned timeUnit) const
{
    AUDIOKIT_CALL("Sound::getLength", static_cast<const Sound*>(this), timeUnit);
    const SoundObject* s = static_cast<const SoundObject*>(this);
    if (length == nullptr)
        return call_.Done(kErrInvalidParam);
    const uint64_t frames = s->data != nullptr ? s->data->frames : 0;
    switch (timeUnit)
    {
    case kTimeUnitPCM:
        *length = unsigned(frames);
        break;
    // Rounded down to whole milliseconds: 66150 frames at 44100 Hz give 1500.
    case kTimeUnitMS:
        *length = unsigned(double(frames) * 1000.0 / double(s->frequency));
        break;
    // Counts the decoded float32 samples, 4 bytes each, whatever the source format: 1000 stereo
    // frames give 8000. The product is taken in 64 bits and capped at the largest 32-bit value.
    case kTimeUnitPCMBytes:
        *length = unsigned(std::min<uint64_t>(frames * uint64_t(s->channels) * 4, 0xffffffffu));
        break;
    case kTimeUnitRawBytes:
        *length = s->rawLength;
        break;
    default:
        return call_.Done(kErrInvalidParam);
    }
    return call_.Done(kOk);
}

// Reports the format recorded at creation, not that of the samples in memory: 16-bit user PCM
// answers 16 bits although it is held as float32. Null pointers are skipped.
Result Sound::getFormat(int* type, int* format, int* channels, int* bits) const
{
    AUDIOKIT_CALL("Sound::getFormat", static_cast<const Sound*>(this));
    const SoundObject* s = static_cast<const SoundObject*>(this);
    if (type != nullptr)
        *type = s->type;
    if (format != nullptr)
        *format = s->format;
    if (channels != nullptr)
        *channels = s->channels;
    if (bits != nullptr)
        *bits = s->bits;
    return call_.Done(kOk);
}

// Changes only the loop and dimension choices; a mode with any other bit is refused whole. A pair
// the mode leaves out keeps its setting, so a mode of 0 succeeds and changes nothing.
Result Sound::setMode(unsigned mode)
{
    AUDIOKIT_CALL("Sound::setMode", static_cast<const Sound*>(this), mode);
    SoundObject* s = static_cast<SoundObject*>(this);
    if ((mode & ~(kLoopBits | kDimensionBits)) != 0 || !ValidPlayMode(mode))
        return call_.Done(kErrInvalidParam);
    // The old bits of the pair are cleared first; just adding the new one could leave both set,
    // which ValidPlayMode forbids.
    if ((mode & kLoopBits) != 0)
        s->mode = (s->mode & ~kLoopBits) | (mode & kLoopBits);
    if ((mode & kDimensionBits) != 0)
        s->mode = (s->mode & ~kDimensionBits) | (mode & kDimensionBits);
    return call_.Done(kOk);
}

Result Sound::getMode(unsigned* mode) const
{
    AUDIOKIT_CALL("Sound::getMode", static_cast<const Sound*>(this));
    if (mode == nullptr)
        return call_.Done(kErrInvalidParam);
    *mode = static_cast<const SoundObject*>(this)->mode;
    return call_.Done(kOk);
}

Result Sound::getUserData(void** userData) const
{
    AUDIOKIT_CALL("Sound::getUserData", static_cast<const Sound*>(this));
    if (userData == nullptr)
        return call_.Done(kErrInvalidParam);
    *userData = static_cast<const SoundObject*>(this)->userData;
    return call_.Done(kOk);
}

// Stores the pointer only; the previous one is replaced without being freed, so its owner must
// deal with it.
Result Sound::setUserData(void* userData)
{
    AUDIOKIT_CALL("Sound::setUserData", static_cast<const Sound*>(this), static_cast<const void*>(userData));
    static_cast<SoundObject*>(this)->userData = userData;
    return call_.Done(kOk);
}

Result Sound::release()
{
    AUDIOKIT_CALL("Sound::release", static_cast<const Sound*>(this));
    SoundObject* s = static_cast<SoundObject*>(this);
    // A stream's own callback would wait on the decode it is part of.
    if (t_InStreamCallback)
        return call_.Done(kErrInvalidParam);
    if (!s->system->IsSound(s))
        return call_.Done(kErrInvalidHandle);
    s->system->ReleaseSound(s);
    return call_.Done(kOk);
}

// Groups ------------------------------------------------------------------------------------------------------

Result ChannelGroup::setVolume(float volume)
{
    AUDIOKIT_CALL("ChannelGroup::setVolume", static_cast<const ChannelGroup*>(this), volume);
    volume = Finite(volume);
    // Written as a negated range so that a NaN, for which both comparisons are false, would be
    // refused too. Both 0 and 16 are allowed.
    if (!(volume >= 0.0f && volume <= 16.0f))
        return call_.Done(kErrInvalidParam);
    static_cast<GroupObject*>(this)->volume = volume;
    return call_.Done(kOk);
}

Result ChannelGroup::getVolume(float* volume) const
{
    AUDIOKIT_CALL("ChannelGroup::getVolume", static_cast<const ChannelGroup*>(this));
    if (volume == nullptr)
        return call_.Done(kErrInvalidParam);
    *volume = static_cast<const GroupObject*>(this)->volume;
    return call_.Done(kOk);
}

// Moves a group under this one. A group has one parent at a time, and its parent pointer and the
// parent's list of children must change together.
Result ChannelGroup::addGroup(ChannelGroup* group)
{
    AUDIOKIT_CALL("ChannelGroup::addGroup", static_cast<const ChannelGroup*>(this), static_cast<const ChannelGroup*>(group));
    GroupObject* parent = static_cast<GroupObject*>(this);
    if (group == nullptr)
        return call_.Done(kErrInvalidParam);
    if (!parent->system->IsGroup(group))
        return call_.Done(kErrInvalidHandle);
    GroupObject* child = static_cast<GroupObject*>(group);
    // The master group is the root of the tree and cannot be placed under another group.
    if (child->master)
        return call_.Done(kErrInvalidParam);
    // Prevents a cycle, which would make walks up the tree endless. With A over B over C, adding A
    // to C visits C, B and then A, and is refused. Adding a group to itself is caught in the first
    // step.
    for (GroupObject* above = parent; above != nullptr; above = above->parent)
        if (above == child)
            return call_.Done(kErrInvalidParam);
    if (child->parent != nullptr)
    {
        auto& siblings = child->parent->children;
        // Relies on the child being in its parent's list, since erase must not be given the end.
        // Adding a group to its present parent is allowed and moves it to the end of the list.
        siblings.erase(std::find(siblings.begin(), siblings.end(), child));
    }
    child->parent = parent;
    parent->children.push_back(child);
    return call_.Done(kOk);
}

// Gives null for a group that has no parent.
Result ChannelGroup::getParentGroup(ChannelGroup** parent) const
{
    AUDIOKIT_CALL("ChannelGroup::getParentGroup", static_cast<const ChannelGroup*>(this));
    if (parent == nullptr)
        return call_.Done(kErrInvalidParam);
    *parent = static_cast<const GroupObject*>(this)->parent;
    return call_.Done(kOk);
}

// Counts the direct children only, not the groups below them.
Result ChannelGroup::getNumGroups(int* count) const
{
    AUDIOKIT_CALL("ChannelGroup::getNumGroups", static_cast<const ChannelGroup*>(this));
    if (count == nullptr)
        return call_.Done(kErrInvalidParam);
    *count = int(static_cast<const GroupObject*>(this)->children.size());
    return call_.Done(kOk);
}

Result ChannelGroup::getName(char* name, int length) const
{
    AUDIOKIT_CALL("ChannelGroup::getName", static_cast<const ChannelGroup*>(this), length);
    if (name == nullptr || length <= 0)
        return call_.Done(kErrInvalidParam);
    // Cuts a name that does not fit and still terminates it: with length 4, "Music" becomes "Mus".
    // The call succeeds either way, so the caller is not told of the cut.
    std::snprintf(name, size_t(length), "%s", static_cast<const GroupObject*>(this)->name.c_str());
    return call_.Done(kOk);
}

Result ChannelGroup::release()
{
    AUDIOKIT_CALL("ChannelGroup::release", static_cast<const ChannelGroup*>(this));
    GroupObject* group = static_cast<GroupObject*>(this);
    // The master group cannot be released by this call; the rest of the tree hangs from it.
    if (group->master)
        return call_.Done(kErrInvalidParam);
    if (!group->system->IsGroup(group))
        return call_.Done(kErrInvalidHandle);
    group->system->ReleaseGroup(group);
    return call_.Done(kOk);
}
} // namespace AudioKit
