#pragma once

// The kit on the capture output around each test, an audio manager made in its context slot, and a web
// request whose bytes and progress a test sets. Shared by the audio tests.

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Tests/AudioEngineStart.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Player/Web/WWW.h"

namespace audiotest
{
// A stand-in for the 3D physics module's rigid body (class 54): only its class ID matters to audio, and
// its velocity comes from the IPhysics the test installs.
class Rigidbody : public Component
{
    DECLARE_OBJECT_CLASS(Rigidbody, Component)
    Rigidbody(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

inline void RegisterStandInBodyClass()
{
    SetModuleClassCallbacks(Rigidbody::kClassID,
                            ClassCallbacks{&Rigidbody::RegisterClass, nullptr, nullptr, nullptr});
}

// The names of the recorded kit calls, in order ("System::init", ...).
inline std::vector<std::string> TakeRecordedNames(std::vector<std::string>* lines = nullptr)
{
    std::vector<char> text(1 << 20);
    const size_t length = AudioKit::TestHooks::TakeRecording(text.data(), text.size());
    std::vector<std::string> names;
    size_t start = 0;
    const std::string all(text.data(), std::min(length, text.size()));
    while (start < all.size())
    {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string line = all.substr(start, end - start);
        if (lines != nullptr)
            lines->push_back(line);
        names.push_back(line.substr(0, line.find('(')));
        start = end + 1;
    }
    return names;
}

inline std::vector<std::string> ErrorTexts(const ScopedLogCapture& log)
{
    std::vector<std::string> out;
    for (const ScopedLogCapture::Entry& entry : log.Entries())
        out.push_back(entry.text);
    return out;
}

inline bool AnyTextContains(const ScopedLogCapture& log, const std::string& wanted)
{
    for (const std::string& text : log.Texts())
        if (text.find(wanted) != std::string::npos)
            return true;
    return false;
}

// A mono 16-bit WAV of frames samples of a square wave.
inline std::vector<uint8_t> SquareWav(size_t frames, uint32_t rate = 48000)
{
    std::vector<unsigned char> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i)
    {
        const int16_t value = (i / 24) % 2 == 0 ? 8000 : -8000;
        std::memcpy(&samples[i * 2], &value, 2);
    }
    return audiokittest::WavBytes(1, 1, rate, 16, samples);
}

// A web request whose downloaded bytes, progress and completion the test sets. Data access is locked, as a
// real back end's is, and counted.
class TestWWW : public WWW
{
public:
    explicit TestWWW(std::string url) : WWW(false, 0, 0), m_URL(std::move(url)) {}

    void SetBytes(std::vector<uint8_t> bytes, int downloaded, float progress, bool done)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Bytes = std::move(bytes);
        m_Downloaded = downloaded;
        m_Progress = progress;
        m_Done = done;
    }

    const uint8_t* GetData() override { return m_Bytes.data(); }
    const uint8_t* GetPartialData() override { return m_Bytes.data(); }
    int GetSize() override { return int(m_Bytes.size()); }
    int GetPartialSize() override { return m_Downloaded; }
    double GetETA() override { return 0.0; }
    void LockPartialData() override
    {
        m_Mutex.lock();
        ++m_Locks;
    }
    void UnlockPartialData() override { m_Mutex.unlock(); }
    void Cancel() override {}
    float GetProgress() override { return m_Progress; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return m_URL.c_str(); }
    bool IsDownloadFinished() override { return m_Done; }
    void StopWebStream() override {}
    int GetType() override { return 1; }
    bool IsPlatformDone() override { return m_Done; }

    int LockCount() const { return m_Locks; }

private:
    std::string m_URL;
    std::mutex m_Mutex;
    std::vector<uint8_t> m_Bytes;
    int m_Downloaded = 0;
    float m_Progress = 0.0f;
    bool m_Done = false;
    int m_Locks = 0;
};

// The engine with the audio module, the kit's test hooks cleared, the host's output the capture output
// (frames kept, blocks mixed by the test).
class AudioEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AudioKit::TestHooks::Reset();
        AudioKit::HostAudioChoice choice;
        choice.output = AudioKit::HostOutput::kCaptureVirtual;
        AudioKit::SetHostAudioBackend(choice);
        StartAudioEngine(extraClasses);
    }
    void TearDown() override
    {
        StopAudioEngine();
        AudioKit::ResetHostAudioBackend();
        AudioKit::TestHooks::Reset();
    }

    void (*extraClasses)() = nullptr;

    // A manager in its context slot, configured before its after-load sets the kit up.
    AudioManager* MakeManager(const std::function<void(AudioManager&)>& configure = nullptr)
    {
        auto* manager = static_cast<AudioManager*>(
            Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        if (configure)
            configure(*manager);
        SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
        manager->OnAfterLoad(0);
        return manager;
    }

    AudioClip* MakeClip(const std::vector<uint8_t>& bytes, int streamMode, int type = 0, bool threeD = false)
    {
        auto* clip = static_cast<AudioClip*>(
            Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetName("clip");
        clip->SetStreamMode(streamMode);
        clip->SetType(type);
        clip->Set3D(threeD);
        clip->SetAudioData(bytes.data(), bytes.size());
        return clip;
    }

    // Mixes frames of the capture output (whole blocks).
    void Mix(AudioManager& manager, unsigned frames)
    {
        ASSERT_EQ(
            manager.GetKitSystem()->mixBlocks((frames + audiokittest::kBlock - 1) / audiokittest::kBlock),
            AudioKit::kOk);
    }

    // Runs play, reads the clock (into clock), runs the manager's update and mixes frames; answers the
    // first frame from the clock on whose left side sounds, SIZE_MAX when none does.
    size_t FirstSoundingAfter(AudioManager& manager, const std::function<void()>& play, uint64_t& clock,
                              unsigned frames)
    {
        play();
        clock = manager.GetDSPClock();
        manager.Update();
        Mix(manager, frames);
        size_t count = 0;
        const float* captured = manager.GetKitSystem()->capturedFrames(&count);
        for (size_t i = size_t(clock); i < count; ++i)
            if (captured[2 * i] != 0.0f)
                return i;
        return SIZE_MAX;
    }
};
} // namespace audiotest
