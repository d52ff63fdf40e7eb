/*
 * Drives the audio engine through the interface from GetIAudio() and checks format support, clips
 * made from web requests and movies, and the filter and bypass calls. The clip tests pair a
 * working input with a refused one and compare the number of live clips around the refused call,
 * so a half-made clip left behind shows as a changed count. Refused inputs run inside a
 * ScopedLogCapture. The filter test reaches past the interface to the manager's kit system,
 * because it needs a real DSP unit to read the bypass state back from.
 */
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <string>

#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Platform/AudioKit/Tests/AudioKitEncoders.h"

namespace
{
using audiotest::AudioEngineTest;
using audiotest::TestWWW;

class AudioModuleTest : public AudioEngineTest
{
protected:
    // Tests compare this with an earlier result instead of a fixed number, so clips that were
    // already alive do not matter.
    static int ClipCount()
    {
        std::vector<Object*> clips;
        Object::FindAllDerivedObjects(ClassID::AudioClip, &clips, false);
        return int(clips.size());
    }
};

TEST_F(AudioModuleTest, FormatSupportFollowsTheExtension)
{
    IAudio* audio = GetIAudio();
    ASSERT_NE(audio, nullptr);
    struct Row
    {
        const char* extension;
        bool supported;
    };
    // Extensions are passed without a dot and matched without regard to case, so "MP3" answers the
    // same as "mp3".
    for (const Row& row : {Row{"mp3", true}, Row{"MP3", true}, Row{"wav", true}, Row{"ogg", false},
                           Row{"flac", false}, Row{"", false}})
        EXPECT_EQ(audio->IsFormatSupported(row.extension), row.supported) << row.extension;
    EXPECT_FALSE(audio->IsFormatSupported(nullptr));
}

TEST_F(AudioModuleTest, AClipFromAWebRequestIsMadeOrDestroyed)
{
    MakeManager();
    IAudio* audio = GetIAudio();
    const std::vector<uint8_t> wav = audiotest::SquareWav(4800);
    auto* request = new TestWWW("http://host/music.wav");
    request->SetBytes(wav, int(wav.size()), 1.0f, true);
    const int before = ClipCount();
    AudioClip* clip = audio->CreateAudioClipFromWWW(*request, true, false, false, 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_NE(clip->GetInstanceID(), 0);
    EXPECT_TRUE(clip->Get3D());
    ASSERT_TRUE(clip->EnsureLoaded());
    EXPECT_EQ(clip->GetSampleCount(), 4800u);
    EXPECT_EQ(ClipCount(), before + 1);

    // A type this player does not take from the web: no clip is left behind.
    auto* ogg = new TestWWW("http://host/music.ogg");
    // These are the same bytes that loaded above, so the refusal cannot come from damaged audio
    // data.
    ogg->SetBytes(wav, int(wav.size()), 1.0f, true);
    {
        ScopedLogCapture log;
        EXPECT_EQ(audio->CreateAudioClipFromWWW(*ogg, false, true, false, 0), nullptr);
    }
    EXPECT_EQ(ClipCount(), before + 1);
    ogg->Release();
    request->Release();
}

TEST_F(AudioModuleTest, AClipFromAMovieIsNamedAfterItsURLAndPlaysItsOggTrack)
{
    MakeManager();
    IAudio* audio = GetIAudio();
    const std::vector<unsigned char> ogg =
        audiokittest::EncodeOgg(audiokittest::Sine(440.0, 4800, 0.5f), 1, 48000);
    // The clip name is the last path segment with the query dropped: "/films/trailer.mp4?v=2"
    // gives "trailer.mp4", extension kept.
    MovieAudioSource movie{"http://host/films/trailer.mp4?v=2", std::vector<uint8_t>(ogg.begin(), ogg.end())};
    AudioClip* clip = audio->CreateAudioClipFromMovie(movie);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(std::string(clip->GetName()), "trailer.mp4");
    EXPECT_FALSE(clip->Get3D());
    EXPECT_NE(clip->GetSound(), nullptr);

    // Bytes that are no Ogg Vorbis: nothing is left behind.
    const int before = ClipCount();
    // An Ogg page begins with the bytes "OggS", which a run of 0x5a cannot contain.
    MovieAudioSource broken{"file:///broken.mp4", std::vector<uint8_t>(64, 0x5a)};
    {
        ScopedLogCapture log;
        EXPECT_EQ(audio->CreateAudioClipFromMovie(broken), nullptr);
    }
    EXPECT_EQ(ClipCount(), before);
}
} // namespace

namespace
{
using AudioModuleFilterTest = audiotest::AudioEngineTest;

TEST_F(AudioModuleFilterTest, TheFilterSlotsTakeOnlyScriptBehavioursAndBypassAnyUnit)
{
    AudioManager* manager = MakeManager();
    IAudio* audio = GetIAudio();
    GameObject* gameObject = CreateGameObjectWithComponents("Plain", "Transform", nullptr);
    // Only a script behaviour gets a script filter.
    EXPECT_EQ(audio->CreateAudioCustomFilter(*gameObject), nullptr);
    // Destroying a null filter must be harmless, as must the bypass call on a null unit below.
    audio->DestroyAudioCustomFilter(nullptr);
    // A built-in unit is bypassed through the same slot.
    AudioKit::DSP* unit = nullptr;
    ASSERT_EQ(manager->GetKitSystem()->createDSPByType(AudioKit::kDSPTypeLowPass, &unit), AudioKit::kOk);
    bool bypassed = false;
    // Both directions are tried, so a call that can switch bypass on but not off again fails.
    for (bool bypass : {true, false})
    {
        audio->SetDSPBypass(unit, bypass);
        ASSERT_EQ(unit->getBypass(&bypassed), AudioKit::kOk);
        EXPECT_EQ(bypassed, bypass);
    }
    audio->SetDSPBypass(nullptr, true);
    unit->release();
}
} // namespace
