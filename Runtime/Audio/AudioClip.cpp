/*
 * Turns encoded audio into kit sounds and hands out channels that play them. A clip's source is
 * its own bytes, a range of a resource file, a web request, a movie or managed callbacks; the
 * fields describing it must be set before LoadSound, because CreateKitSound and GetKitMode choose
 * the source and mode from them. CreateChannel then plays the one sample, makes a fresh stream, or
 * takes an idle entry from the pool of stream instances. Kit callbacks find their clip through the
 * sound's user data, and the movie PCM buffer is guarded by a mutex.
 */
#include "Runtime/Audio/AudioClip.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/Web/WWW.h"
#include "Runtime/Scripting/CallbackThreadTable.h"
#include "Runtime/Audio/ScriptAudioBuffer.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// Movie clips are mono at this rate; CreateKitSound writes both values into the clip before it
// asks the manager for the stream.
constexpr int kMovieFrequency = 22050;
// The streamed image of a serialized file ("resS"), the one whose bytes stay on disk.
constexpr int kStreamedResourceImage = 2;

// Tracker modules are scores played from embedded samples. InitWebStream refuses to stream them
// during a download, and GetKitMode asks for accurate time on them.
bool IsTrackerType(int type)
{
    return type == AudioKit::kSoundTypeIT || type == AudioKit::kSoundTypeMOD ||
           type == AudioKit::kSoundTypeS3M || type == AudioKit::kSoundTypeXM;
}

// Types the kit keeps compressed in memory rather than streaming.
bool IsCompressedSampleType(int type)
{
    switch (type)
    {
    case AudioKit::kSoundTypeAIFF:
    case AudioKit::kSoundTypeIT:
    case AudioKit::kSoundTypeMOD:
    case AudioKit::kSoundTypeMPEG:
    case AudioKit::kSoundTypeS3M:
    case AudioKit::kSoundTypeWAV:
    case AudioKit::kSoundTypeXM:
    case AudioKit::kSoundTypeXMA:
        return true;
    default:
        return false;
    }
}

// An MPEG file may have a variable bit rate and a tracker module is a score, so the byte size does
// not give an exact length or position for either.
bool NeedsAccurateTime(int type)
{
    return IsTrackerType(type) || type == AudioKit::kSoundTypeMPEG;
}

// Recovers the clip that BuildCreateInfo stored as user data. The cast is valid only while that
// field holds an AudioClip pointer or null, so other data must not be put there.
AudioClip* ClipOf(AudioKit::Sound* sound)
{
    void* user = nullptr;
    if (sound == nullptr || sound->getUserData(&user) != AudioKit::kOk)
        return nullptr;
    return static_cast<AudioClip*>(user);
}

// Static entry point with the signature the kit expects. A sound without a clip reports success
// and leaves the buffer as it was.
int ScriptPCMRead(AudioKit::Sound* sound, void* data, unsigned length)
{
    AudioClip* clip = ClipOf(sound);
    return clip != nullptr ? clip->RunScriptPCMReader(data, length) : AudioKit::kOk;
}

int ScriptPCMSetPosition(AudioKit::Sound* sound, int /*subsound*/, unsigned position, unsigned /*timeUnit*/)
{
    AudioClip* clip = ClipOf(sound);
    return clip != nullptr ? clip->RunScriptSetPosition(position) : AudioKit::kOk;
}

// Leaves every character outside A to Z alone and does not depend on the locale, so extensions
// compare the same on each machine.
char LowerASCII(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
} // namespace

int GetAudioTypeFromExtension(const char* extension)
{
    if (extension == nullptr)
        return AudioKit::kSoundTypeUnknown;
    char lower[8] = {};
    const size_t length = std::strlen(extension);
    // The longest accepted extension is 7 characters, which leaves the eighth byte of the zeroed
    // buffer as terminator for strcmp. Longer text matches no row anyway.
    if (length >= sizeof(lower))
        return AudioKit::kSoundTypeUnknown;
    for (size_t i = 0; i < length; ++i)
        lower[i] = LowerASCII(extension[i]);
    struct Row
    {
        const char* extension;
        int type;
    };
    static const Row kRows[] = {
        {"ogg", AudioKit::kSoundTypeOggVorbis}, {"mp2", AudioKit::kSoundTypeMPEG},
        {"mp3", AudioKit::kSoundTypeMPEG},      {"wav", AudioKit::kSoundTypeWAV},
        {"it", AudioKit::kSoundTypeIT},         {"xm", AudioKit::kSoundTypeXM},
        {"s3m", AudioKit::kSoundTypeS3M},       {"mod", AudioKit::kSoundTypeMOD},
    };
    for (const Row& row : kRows)
        if (std::strcmp(lower, row.extension) == 0)
            return row.type;
    return AudioKit::kSoundTypeUnknown;
}

bool IsFormatSupported(const char* extension)
{
    const int type = GetAudioTypeFromExtension(extension);
    return type != AudioKit::kSoundTypeUnknown && type != AudioKit::kSoundTypeOggVorbis;
}

// Finds the end of the path first, then searches backwards for a dot. For "dir/a.mp3?x=1" the "?"
// gives end = 9, the dot is at 5, and the 9 - 5 - 1 = 3 characters from index 6 give "mp3".
EngineString GetURLExtension(const char* url)
{
    if (url == nullptr)
        return EngineString();
    size_t end = 0;
    while (url[end] != '\0' && url[end] != '?' && url[end] != '#')
        ++end;
    // A dot position equal to end means "none found"; a real dot always lies before end.
    size_t dot = end;
    for (size_t i = end; i > 0; --i)
    {
        const char c = url[i - 1];
        // A slash ends the search, so a dot in a directory name is not taken for an extension:
        // "v1.2/song" gives an empty string.
        if (c == '/')
            break;
        if (c == '.')
        {
            dot = i - 1;
            break;
        }
    }
    if (dot == end)
        return EngineString();
    EngineString extension(url + dot + 1, end - dot - 1);
    for (char& c : extension)
        c = LowerASCII(c);
    return extension;
}

AudioClip::AudioClip(MemoryLabel label, ObjectCreateMode mode)
    : NamedObject(label, mode), m_AudioData(kMemAudioData)
{
}

AudioClip::~AudioClip()
{
    // The sounds go before the collector handle because the PCM callbacks reach the managed target
    // through that handle.
    ReleaseSound();
    if (m_ScriptTarget != 0)
        ScriptingGCHandleFree(m_ScriptTarget);
    if (m_WebRequest != nullptr)
    {
        // The request's pointer back to this clip is cleared while the clip's reference still
        // keeps the request alive. Release may drop the last reference, so the request must not be
        // touched after it.
        m_WebRequest->SetAudioClip(nullptr);
        m_WebRequest->Release();
        m_WebRequest = nullptr;
    }
}

void AudioClip::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    LoadSound();
}

// Field order is the stored format: moving a field or an Align call breaks the reading of existing
// data. Writing for two of the build targets uses a shorter layout and returns early.
template <class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::IsWriting())
    {
        const int target = transfer.GetBuildTarget();
        if (target == 18 || target == 20)
        {
            // A movie clip stores a count of 0; others ask the kit sound, which also gives 0 when
            // there is no sound.
            uint32_t sampleCount = m_Movie != nullptr ? 0u : GetSampleCount();
            transfer.Transfer(sampleCount, "m_SampleCount");
            transfer.Transfer(m_3D, "m_3D");
            if (target == 20)
                transfer.Align();
            transfer.Transfer(m_AudioData, "m_AudioData");
            transfer.Align();
            return;
        }
    }
    transfer.Transfer(m_Format, "m_Format", kMetaReadOnly);
    transfer.Transfer(m_Type, "m_Type", kMetaReadOnly);
    transfer.Transfer(m_3D, "m_3D", kMetaReadOnly);
    transfer.Transfer(m_UseHardware, "m_UseHardware", kMetaReadOnly);
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream", kMetaReadOnly);
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        BufferedCacheReader& reader = transfer.GetCachedReader();
        ResourceImage* image = reader.GetResourceImageGroup().images[kStreamedResourceImage];
        // Here the slot of the byte array holds two 32-bit numbers, size first and then offset.
        // They must be read in that order, and the branch returns so that the array read below
        // does not consume them again.
        if (m_Stream == kStreamFromDisk && image != nullptr)
        {
            // The bytes stay in the streamed image: the kit opens the file at the offset.
            reader.RequestResourceImage(image);
            uint32_t size = 0;
            uint32_t offset = 0;
            transfer.Transfer(size, "size");
            transfer.Transfer(offset, "offset");
            StreamedResourceInfo info;
            if (reader.GetStreamedResourceInfo(offset, size, info))
                SetResourceStream(info.path, info.offset, info.size);
            reader.ClearPendingResourceImage();
            // The clip holds no bytes of its own now; the resource path tells GetKitMode and
            // CreateKitSound to open the file instead.
            m_AudioData.clear_dealloc();
            transfer.Align();
            return;
        }
    }
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

void AudioClip::SetAudioData(const uint8_t* bytes, size_t length)
{
    // The old contents go before the copy, so the source must not point into this clip's own
    // array. A length of 0 skips memcpy, which allows a null source.
    m_AudioData.clear_dealloc();
    m_AudioData.resize(length);
    if (length > 0)
        std::memcpy(m_AudioData.data(), bytes, length);
}

void AudioClip::SetResourceStream(const EngineString& path, uint64_t offset, uint64_t size)
{
    m_ResourcePath = path;
    m_ResourceOffset = offset;
    m_ResourceSize = size;
}

// The first matching source wins: web or movie, managed callbacks, resource file, then bytes in
// memory by load mode. For bytes in memory with kCompressedInMemory, a WAV clip becomes a
// compressed sample, while an Ogg Vorbis clip, absent from IsCompressedSampleType, becomes a
// stream over the memory. IsStreamMode relies on this result, so a change here also changes how
// CreateChannel plays the clip.
unsigned AudioClip::GetKitMode() const
{
    const unsigned base = AudioKit::kModeLoopNormal | AudioKit::kModeSoftware | AudioKit::kModeMPEGSearch |
                          AudioKit::kMode3DCustomRolloff | (m_3D ? AudioKit::kMode3D : AudioKit::kMode2D);
    unsigned mode = base;
    if (m_FromWebOrMovie)
        mode |= AudioKit::kModeCreateStream;
    else if (m_ScriptGenerated)
        mode |= AudioKit::kModeOpenUser | (m_ScriptStream ? AudioKit::kModeCreateStream : 0u);
    else if (!m_ResourcePath.empty())
        mode |= AudioKit::kModeCreateStream;
    else if (m_Stream != kCompressedInMemory && m_Stream != kStreamFromDisk)
        mode |= AudioKit::kModeOpenMemory;
    else if (IsCompressedSampleType(m_Type))
        mode |= AudioKit::kModeOpenMemory | AudioKit::kModeCreateCompressedSample;
    else
        mode |= AudioKit::kModeOpenMemory | AudioKit::kModeCreateStream;
    if (NeedsAccurateTime(m_Type))
        mode |= AudioKit::kModeAccurateTime;
    return mode;
}

void AudioClip::BuildCreateInfo(AudioKit::CreateSoundExInfo& info)
{
    info = AudioKit::CreateSoundExInfo();
    info.suggestedSoundType = m_Type;
    info.format = m_Format;
    info.length = unsigned(m_AudioData.size());
    info.defaultFrequency = m_Frequency;
    info.numChannels = m_Channels;
    // ClipOf reads this back in the PCM callbacks, so the clip must outlive each sound made from
    // this record.
    info.userData = this;
    if (m_ScriptGenerated)
    {
        // The length is in bytes, with 4 per float sample: 2 channels of 44100 frames give 2 *
        // 44100 * 4 = 352800.
        info.length = unsigned(m_Channels) * m_ScriptSampleCount * 4u;
        info.pcmReadCallback = &ScriptPCMRead;
        info.pcmSetPositionCallback = &ScriptPCMSetPosition;
    }
    else if (!m_ResourcePath.empty())
    {
        // Beyond 32 bits the kit cannot reach the bytes: the size reads as "to the end" and the offset
        // as past every file, which the kit refuses.
        info.length = m_ResourceSize <= UINT32_MAX ? unsigned(m_ResourceSize) : 0u;
        info.fileOffset = m_ResourceOffset <= UINT32_MAX ? unsigned(m_ResourceOffset) : UINT32_MAX;
    }
}

AudioKit::Sound* AudioClip::CreateKitSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    if (m_FromWebOrMovie)
    {
        if (m_WebRequest != nullptr)
        {
            // A clip that is not streamed during the download needs the complete data. Null leaves
            // it unloaded, and EnsureLoaded tries again at a later play.
            if (!m_StreamWhileDownloading && !m_WebRequest->IsDone())
                return nullptr;
            return manager->CreateWebStreamSound(*m_WebRequest, m_3D, m_Type, m_Format, m_Frequency,
                                                 m_Channels, m_StreamWhileDownloading, m_KeepCompressed);
        }
        if (m_Movie != nullptr)
        {
            m_Frequency = kMovieFrequency;
            m_Channels = 1;
            return manager->CreateMovieStreamSound(*this, m_3D);
        }
        return nullptr;
    }
    AudioKit::CreateSoundExInfo info;
    BuildCreateInfo(info);
    const unsigned mode = GetKitMode();
    // There are no source bytes to pass, only the clip's name; the kit pulls the PCM through the
    // callbacks in the creation record.
    if (m_ScriptGenerated)
        return manager->CreateSound(GetName(), info, mode, m_UseHardware);
    if (m_ResourcePath.empty())
    {
        if (m_AudioData.empty())
            return nullptr;
        AudioKit::Sound* sound = manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), info,
                                                      mode, m_UseHardware);
        // A sample holds its own decoded frames: the encoded bytes go when the clip can read them from its
        // file again (a reload after a device change does). A clip tied to no file (made in code, or
        // detached from its file after a level load) keeps them, or it could never sound again after a
        // reload; a failed creation keeps them for the next try.
        if (sound != nullptr && (mode & AudioKit::kModeCreateStream) == 0 && IsPersistent())
            m_AudioData.clear_dealloc();
        return sound;
    }
    return manager->CreateSound(m_ResourcePath.c_str(), info, mode, m_UseHardware);
}

bool AudioClip::LoadSound()
{
    // The old sounds go first, so a failed creation leaves the clip without a sound rather than
    // with the previous one.
    ReleaseSound();
    m_Sound = CreateKitSound();
    if (m_Sound == nullptr)
        return false;
    m_LoadState = kLoaded;
    // Taken before a type of 0 is replaced below: GetKitMode depends on the type, so this answer
    // matches the creation that has just happened.
    const bool stream = IsStreamMode();
    // The first stream seeds the pool with an empty channel, which marks it idle for the first
    // play. Hardware streams and streams of a running download stay out because CreateChannel
    // makes a new one for each play.
    if (stream && !m_UseHardware && !m_StreamWhileDownloading)
        m_StreamInstances.emplace_back(m_Sound, AudioKit::Channel());
    int type = 0, format = 0, channels = 0, bits = 0;
    m_Sound->getFormat(&type, &format, &channels, &bits);
    // Type and format are filled in only when still 0, so a value given by the asset or the caller
    // is kept. Channel count, bit depth and frequency are taken from the sound each time.
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    m_Channels = channels;
    m_BitsPerSample = bits;
    float frequency = 0.0f;
    m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    // Converting a float outside the int range is undefined. The literal rounds to 2147483648.0f,
    // so the strict comparison excludes the first value that does not fit; NaN fails both tests
    // and also gives 0.
    m_Frequency = frequency > 0.0f && frequency < 2147483647.0f ? int(frequency) : 0;
    unsigned soundMode = 0;
    m_Sound->getMode(&soundMode);
    m_3D = (soundMode & AudioKit::kMode3D) != 0;
    // This sound served only to read the properties above. It is in no pool, so releasing it here
    // is its single release; GetSampleCount returns 0 until a play creates the next one.
    if (m_UseHardware && stream)
    {
        // Every play makes its own stream.
        m_Sound->release();
        m_Sound = nullptr;
    }
    return true;
}

void AudioClip::ReleaseSound()
{
    // While the pool has entries, m_Sound is an alias of one of them, so releasing it as well
    // would release the same sound twice.
    if (!m_StreamInstances.empty())
    {
        for (auto& [sound, channel] : m_StreamInstances)
        {
            if (channel)
                channel.stop();
            if (sound != nullptr)
                sound->release();
        }
    }
    else if (m_Sound != nullptr)
        m_Sound->release();
    m_StreamInstances.clear();
    m_Sound = nullptr;
}

AudioKit::Channel AudioClip::CreateChannel()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return AudioKit::Channel();
    AudioKit::Channel channel;
    // A sample, unlike a stream, can play on several channels at once, so the one sound serves
    // every source.
    if (!IsStreamMode())
        channel = manager->PlaySound(m_Sound, true);
    else if (m_FromWebOrMovie && m_StreamWhileDownloading && m_WebRequest != nullptr)
    {
        // A fresh stream from the start for every play.
        if (m_Sound != nullptr)
            m_Sound->release();
        m_Sound = CreateKitSound();
        channel = manager->PlaySound(m_Sound, true);
    }
    else if (m_UseHardware)
    {
        if (m_Sound != nullptr)
            m_Sound->release();
        AudioKit::CreateSoundExInfo info;
        BuildCreateInfo(info);
        const char* source = !m_ResourcePath.empty() ? m_ResourcePath.c_str()
                                                     : reinterpret_cast<const char*>(m_AudioData.data());
        // With neither bytes nor a path there is nothing to open, so creation is skipped.
        m_Sound = m_AudioData.empty() && m_ResourcePath.empty()
                      ? nullptr
                      : manager->CreateSound(source, info, GetKitMode(), true);
        channel = manager->PlaySound(m_Sound, true);
    }
    else
    {
        bool found = false;
        // Looks for the first instance that is neither playing nor paused. With instance 0 playing
        // and instance 1 finished, instance 1 is used again. A paused instance counts as busy
        // because its source may resume it.
        for (auto& [sound, instanceChannel] : m_StreamInstances)
        {
            m_Sound = sound;
            bool playing = false;
            bool paused = false;
            if (instanceChannel && ((instanceChannel.isPlaying(&playing) == AudioKit::kOk && playing) ||
                                    (instanceChannel.getPaused(&paused) == AudioKit::kOk && paused)))
                continue;
            // A finished channel may still belong to the source that played it. It is detached
            // first, so that source does not go on controlling a stream now handed to another
            // play.
            if (AudioSource* owner = AudioSource::FromChannel(instanceChannel))
                owner->RemoveChannel(instanceChannel);
            instanceChannel = manager->PlaySound(sound, true);
            if (instanceChannel)
            {
                channel = instanceChannel;
                found = true;
                break;
            }
        }
        // Every instance was busy or would not play, so the pool grows by one. It shrinks only in
        // ReleaseSound, and its size therefore follows the largest number of overlapping plays
        // since the last load.
        if (!found)
        {
            AudioKit::Sound* sound = CreateKitSound();
            if (sound != nullptr)
            {
                m_Sound = sound;
                channel = manager->PlaySound(sound, true);
                // The sound is stored even if it got no channel: the pool owns it from here, and a
                // later play can try it again.
                m_StreamInstances.emplace_back(sound, channel);
            }
        }
    }
    // The clip's current setting is put on the channel, since Set3D may have been called after the
    // sound was made.
    if (channel)
        channel.setMode(m_3D ? AudioKit::kMode3D : AudioKit::kMode2D);
    return channel;
}

bool AudioClip::EnsureLoaded()
{
    // Clips from other sources return true without a check of their sound, so true does not
    // promise that one exists.
    if (!m_FromWebOrMovie || m_LoadState == kLoaded)
        return true;
    if (!LoadSound())
    {
        m_LoadState = kNotLoaded;
        return false;
    }
    m_LoadState = kLoaded;
    return true;
}

void AudioClip::Set3D(bool threeD)
{
    m_3D = threeD;
    const unsigned mode = threeD ? AudioKit::kMode3D : AudioKit::kMode2D;
    if (m_Sound != nullptr)
        m_Sound->setMode(mode);
    // Channels carry their own mode, so plays already under way are switched here; later ones get
    // the mode in CreateChannel.
    for (auto& instance : m_StreamInstances)
        if (instance.second)
            instance.second.setMode(mode);
}

void AudioClip::Reload()
{
    if (!m_AudioData.empty())
    {
        LoadSound();
        return;
    }
    // Clips whose bytes were freed after decoding and clips that stream from a resource file both
    // hold no bytes, so both come this way.
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->ReloadFromDisk(this);
}

unsigned AudioClip::GetSampleCount() const
{
    AudioKit::Sound* sound = m_Sound;
    // Any pool entry will do for the length, as all are made from the same source.
    if (sound == nullptr && !m_StreamInstances.empty())
        sound = m_StreamInstances.front().first;
    unsigned length = 0;
    if (sound == nullptr || sound->getLength(&length, AudioKit::kTimeUnitPCM) != AudioKit::kOk)
        return 0;
    return length;
}

bool AudioClip::InitWebStream(WWW* request, MovieAudioSource* movie, bool stream, bool keepCompressed,
                              int audioType)
{
    if (request != nullptr)
    {
        const EngineString extension = GetURLExtension(request->GetUrl());
        // A type given by the caller wins over the extension, which lets a URL without a usable
        // extension still load.
        const int type = audioType != 0 ? audioType : GetAudioTypeFromExtension(extension.c_str());
        m_Type = type;
        if (type == AudioKit::kSoundTypeUnknown)
        {
            LogEngineMessageFormat(
                kLogError, GetInstanceID(), __LINE__,
                "Unable to determine the audio type from the URL (%s) . Please specify the type.",
                request->GetUrl());
            return false;
        }
        if (stream && IsTrackerType(type))
        {
            ErrorStringObject(
                "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully "
                "downloaded before they can play.",
                GetInstanceID());
            return false;
        }
        if (type == AudioKit::kSoundTypeOggVorbis)
        {
            LogEngineMessageFormat(kLogError, GetInstanceID(), __LINE__,
                                   "Streaming of '%s' on this platform is not supported", extension.c_str());
            return false;
        }
        m_WebRequest = request;
        // The link runs both ways: the clip holds a reference on the request, and the request
        // holds a pointer to the clip. The destructor undoes both.
        request->SetAudioClip(this);
        request->Retain();
        m_FromWebOrMovie = true;
        m_StreamWhileDownloading = stream;
        m_KeepCompressed = keepCompressed;
        {
            // Reserving up front saves regrowth on the first appends. The lock is needed because
            // the buffer is shared with the kit's threads.
            std::lock_guard<std::mutex> lock(m_StreamBufferMutex);
            m_StreamBuffer.reserve(kWebStreamBufferReserve);
        }
        // The result is ignored on purpose: an unfinished download has no sound yet, and
        // EnsureLoaded makes it at a later play. The true returned below means the set-up was
        // accepted, not that a sound exists.
        LoadSound();
    }
    // Must be set before LoadSound, because CreateKitSound picks the movie branch by this pointer.
    // The clip does not take ownership, so the movie must outlive its use here.
    m_Movie = movie;
    if (movie != nullptr)
    {
        m_FromWebOrMovie = true;
        LoadSound();
    }
    return true;
}

bool AudioClip::InitFromMemory(const uint8_t* bytes, size_t length, bool threeD, bool hardware, int loadMode,
                               bool fromWeb, int type, int format)
{
    // All settings are stored before LoadSound, which derives the kit mode from them. A type or
    // format of 0 is replaced by what the kit detects.
    m_FromWeb = fromWeb;
    m_Stream = loadMode;
    m_3D = threeD;
    m_UseHardware = hardware;
    m_Type = type;
    m_Format = format;
    SetAudioData(bytes, length);
    return LoadSound();
}

bool AudioClip::InitScriptGenerated(int sampleCount, int channels, int frequency, bool stream,
                                    ScriptingObjectPtr target, ScriptingMethod reader,
                                    ScriptingMethod setPosition)
{
    // The positive checks also make the casts to unsigned below exact. The reader is required,
    // while a missing setPosition is accepted.
    if (sampleCount <= 0 || channels <= 0 || frequency <= 0 || reader.method == nullptr)
        return false;
    m_ScriptGenerated = true;
    m_ScriptSampleCount = unsigned(sampleCount);
    m_Channels = channels;
    m_Frequency = frequency;
    m_ScriptStream = stream;
    m_Format = AudioKit::kFormatPCMFloat;
    m_ScriptReader = reader;
    m_ScriptSetPosition = setPosition;
    // Frees the handle of an earlier set-up, which would otherwise keep its managed object alive.
    if (m_ScriptTarget != 0)
        ScriptingGCHandleFree(m_ScriptTarget);
    m_ScriptTarget = ScriptingGCHandleNew(target);
    return LoadSound();
}

int AudioClip::RunScriptPCMReader(void* data, unsigned length)
{
    AttachCallbackThreadIfNotMain attach;
    AudioManager* manager = GetAudioManagerPtr();
    ScriptAudioBuffer* buffer = manager != nullptr ? manager->GetScriptAudioBuffer() : nullptr;
    // Without a runtime, an array or a destination the request is answered with success, and the
    // kit's buffer keeps whatever it held.
    if (!attach.CanRunManagedCode() || buffer == nullptr || data == nullptr)
        return AudioKit::kOk;
    // The kit counts bytes and the managed reader counts floats: 4096 bytes become an array of
    // 1024 elements.
    const int count = int(length / 4);
    ScriptingArrayPtr array = buffer->GetReaderArray(count);
    if (array == nullptr)
        return AudioKit::kOk;
    ScriptingInvocation invocation(m_ScriptReader);
    invocation.object = ScriptingGCHandleGetTarget(m_ScriptTarget);
    invocation.objectInstanceIDContextForException = GetInstanceID();
    // Logging inside the call is turned off because the exception is caught and logged below with
    // the clip as context, so it appears once.
    invocation.logException = false;
    invocation.arguments.AddArray(array);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // After an exception the array may be only partly filled, so nothing is copied to the kit.
    if (exception != nullptr)
        LogManagedException(exception, GetInstanceID(), "");
    else if (count > 0)
        std::memcpy(data, ScriptingArrayElementAddress(array, 0, 4), size_t(count) * 4);
    return AudioKit::kOk;
}

int AudioClip::RunScriptSetPosition(unsigned position)
{
    // Checked before the thread is attached, so a clip without this callback costs the kit's
    // thread nothing more.
    if (m_ScriptSetPosition.method == nullptr)
        return AudioKit::kOk;
    AttachCallbackThreadIfNotMain attach;
    if (!attach.CanRunManagedCode())
        return AudioKit::kOk;
    ScriptingInvocation invocation(m_ScriptSetPosition);
    invocation.object = ScriptingGCHandleGetTarget(m_ScriptTarget);
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.logException = false;
    invocation.arguments.AddInt(int32_t(position));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
        LogManagedException(exception, GetInstanceID(), "");
    return AudioKit::kOk;
}

void AudioClip::AppendMovieStreamBuffer(const void* data, size_t length)
{
    if (data == nullptr || length == 0)
        return;
    // The movie's reader and the kit's reads may run on different threads, so each access to the
    // buffer holds this lock.
    std::lock_guard<std::mutex> lock(m_StreamBufferMutex);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_StreamBuffer.insert(m_StreamBuffer.end(), bytes, bytes + length);
}

int AudioClip::ReadMovieStreamBuffer(void* data, unsigned length)
{
    std::lock_guard<std::mutex> lock(m_StreamBufferMutex);
    // A read is all or nothing. With 3000 bytes buffered, a request for 4096 fails and removes
    // nothing; with 5000 it copies 4096 and leaves 904 for the next read.
    if (m_StreamBuffer.size() < length)
        return AudioKit::kErrNotReady;
    if (length > 0)
    {
        std::memcpy(data, m_StreamBuffer.data(), length);
        // Erasing from the front moves the remaining bytes down, so the cost of a read grows with
        // the amount still buffered.
        m_StreamBuffer.erase(m_StreamBuffer.begin(), m_StreamBuffer.begin() + std::ptrdiff_t(length));
    }
    return AudioKit::kOk;
}
