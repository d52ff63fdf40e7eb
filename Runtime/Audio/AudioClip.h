#pragma once

// AudioClip: encoded audio bytes (or a place in a resource file, a web download or a movie's PCM) with
// the kit sound made from them. The load mode decides how the kit opens the data: decompressed into
// memory (the bytes are freed once the sound exists when the clip's file can give them again), kept
// compressed, or streamed; a streamed clip keeps
// a pool of stream instances so that several sources can play it at once. Creation, play and release run
// on the main thread; the kit's stream threads read web data and movie PCM through the callbacks.

#include "Platform/AudioKit/AudioKit.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class WWW;

// The kit's sound type for a file extension (ASCII letters compared without case): "ogg" 14, "mp2" and
// "mp3" 13, "wav" 20, "it" 10, "xm" 21, "s3m" 17, "mod" 12, anything else 0.
int GetAudioTypeFromExtension(const char* extension);
// Known and not Ogg Vorbis (which this player does not stream from the web).
bool IsFormatSupported(const char* extension);
// The extension of a URL: the text after the last "." of the last path element, the path ending at the
// first "?" or "#" (so ".../get?x=y.mp3" has none, ".../a.mp3?x=1" has "mp3"); "" when there is none.
EngineString GetURLExtension(const char* url);

// A movie's audio in this player: the movie's URL, its encoded audio track (what a clip made from the
// movie plays) and the PCM appended to the clip's stream buffer.
struct MovieAudioSource
{
    EngineString url;
    std::vector<uint8_t> audioBytes = {};
};

class AudioClip : public NamedObject
{
    DECLARE_OBJECT_CLASS(AudioClip, NamedObject)

    enum LoadState : int
    {
        kLoaded = 0,
        kNotLoaded = 3,
    };
    enum StreamMode : int
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreamFromDisk = 2,
    };
    static constexpr size_t kWebStreamBufferReserve = 65536;

    AudioClip(MemoryLabel label, ObjectCreateMode mode);
    // Releases the sounds and the link to the web request (dropping the clip's reference on it).
    ~AudioClip() override;

    // Creates the kit sound (the kit runs on the main thread only: a load on the loading thread makes the
    // sound in this main-thread hook).
    void OnAfterLoad(int awakeMode) override;

    // Stored form (version 4) after the name: "m_Format", "m_Type", "m_3D", "m_UseHardware", align,
    // "m_Stream", "m_AudioData", align; the clip's own fields carry meta flag 16 except "m_AudioData".
    // Load mode 2 read with a resource image attached holds (size, offset) in the image in place of the
    // bytes. Targets 18 and 20 write name, sample count, "m_3D", (align for 20), "m_AudioData", align.
    DECLARE_OBJECT_SERIALIZE()

    // Releases the old sound(s) and makes a new one; false without one (the load state stays).
    bool LoadSound();
    // Stops and releases every stream instance (or the current sound); forgets the current sound.
    void ReleaseSound();
    // A paused channel playing this clip, or no channel.
    AudioKit::Channel CreateChannel();
    // Web and movie clips load at their first play; other clips are loaded.
    bool EnsureLoaded();
    void Set3D(bool threeD);
    bool Get3D() const { return m_3D; }
    // The manager's reload: from the encoded bytes when the clip holds them, else from its file.
    void Reload();
    // Length of the kit sound in PCM frames (0 without one).
    unsigned GetSampleCount() const;

    // Set-up of clips the audio module makes from a web request or a movie.
    bool InitWebStream(WWW* request, MovieAudioSource* movie, bool stream, bool keepCompressed,
                       int audioType);
    bool InitFromMemory(const uint8_t* bytes, size_t length, bool threeD, bool hardware, int loadMode,
                        bool fromWeb, int type, int format);

    // A clip whose float PCM (sampleCount frames of channels at frequency) comes from managed methods of
    // target (null for static ones): reader(float[]) fills the array it is given, setPosition(int) is
    // told where the kit goes; a null setPosition is not called. Held alive by a collector handle. Makes
    // the sound; false without one.
    bool InitScriptGenerated(int sampleCount, int channels, int frequency, bool stream,
                             ScriptingObjectPtr target, ScriptingMethod reader, ScriptingMethod setPosition);
    bool IsScriptGenerated() const { return m_ScriptGenerated; }
    // The kit's PCM callbacks of a script-generated clip (any thread: attached to the script runtime when
    // not the main thread). A managed exception is logged with the clip as context. Always 0.
    int RunScriptPCMReader(void* data, unsigned length);
    int RunScriptSetPosition(unsigned position);

    // The kit's mode bits for this clip and the creation record of an asset clip.
    unsigned GetKitMode() const;
    void BuildCreateInfo(AudioKit::CreateSoundExInfo& info);
    AudioKit::Sound* CreateKitSound();

    // Movie PCM: appended by the movie's reader, taken from the front by the kit (54 until enough bytes
    // are buffered).
    void AppendMovieStreamBuffer(const void* data, size_t length);
    int ReadMovieStreamBuffer(void* data, unsigned length);

    int GetFormat() const { return m_Format; }
    void SetFormat(int format) { m_Format = format; }
    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    bool GetUseHardware() const { return m_UseHardware; }
    void SetUseHardware(bool hardware) { m_UseHardware = hardware; }
    int GetStreamMode() const { return m_Stream; }
    void SetStreamMode(int mode) { m_Stream = mode; }
    const DynamicArray<uint8_t>& GetAudioData() const { return m_AudioData; }
    void SetAudioData(const uint8_t* bytes, size_t length);
    int GetFrequency() const { return m_Frequency; }
    int GetChannelCount() const { return m_Channels; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    int GetLoadState() const { return m_LoadState; }
    AudioKit::Sound* GetSound() const { return m_Sound; }
    const std::vector<std::pair<AudioKit::Sound*, AudioKit::Channel>>& GetStreamInstances() const
    {
        return m_StreamInstances;
    }
    const EngineString& GetResourcePath() const { return m_ResourcePath; }
    uint64_t GetResourceOffset() const { return m_ResourceOffset; }
    uint64_t GetResourceSize() const { return m_ResourceSize; }
    void SetResourceStream(const EngineString& path, uint64_t offset, uint64_t size);
    WWW* GetWebRequest() const { return m_WebRequest; }
    bool IsFromWebOrMovie() const { return m_FromWebOrMovie; }
    bool IsFromWeb() const { return m_FromWeb; }
    bool IsMovie() const { return m_Movie != nullptr; }
    bool IsStreamWhileDownloading() const { return m_StreamWhileDownloading; }

private:
    bool IsStreamMode() const { return (GetKitMode() & AudioKit::kModeCreateStream) != 0; }

    // Stored.
    int m_Format = 0;
    int m_Type = 0;
    bool m_3D = true;
    bool m_UseHardware = false;
    int m_Stream = kDecompressOnLoad;
    DynamicArray<uint8_t> m_AudioData;

    // Run-time.
    int m_Frequency = 0;
    int m_Channels = 0;
    int m_BitsPerSample = 0;
    EngineString m_ResourcePath;
    uint64_t m_ResourceOffset = 0;
    uint64_t m_ResourceSize = 0;
    WWW* m_WebRequest = nullptr;
    MovieAudioSource* m_Movie = nullptr;
    bool m_FromWebOrMovie = false;
    // Made by the audio module from a web request's finished bytes.
    bool m_FromWeb = false;
    bool m_StreamWhileDownloading = false;
    bool m_KeepCompressed = false;
    std::mutex m_StreamBufferMutex;
    std::vector<uint8_t> m_StreamBuffer;
    AudioKit::Sound* m_Sound = nullptr;
    int m_LoadState = kNotLoaded;
    bool m_ScriptGenerated = false;
    bool m_ScriptStream = true;
    unsigned m_ScriptSampleCount = 0;
    ScriptingMethod m_ScriptReader = {nullptr, 0};
    ScriptingMethod m_ScriptSetPosition = {nullptr, 0};
    uint64_t m_ScriptTarget = 0;
    std::vector<std::pair<AudioKit::Sound*, AudioKit::Channel>> m_StreamInstances;
};
