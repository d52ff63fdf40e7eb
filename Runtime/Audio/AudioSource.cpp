#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioManager.h"

AudioSource::AudioSource(MemoryLabel label, ObjectCreateMode mode) : AudioBehaviour(label, mode) {}

AudioSource::~AudioSource()
{
    m_PlayingNode.Unlink();
    m_ScheduledNode.Unlink();
}

void AudioSource::Play(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetKitSystem() == nullptr || manager->IsAudioDisabled())
        return;
    if (!m_Channel)
        return;
    bool paused = false;
    if (m_Channel.getPaused(&paused) != AudioKit::kOk || !paused)
        return;
    // The resume path: the channel keeps its place and goes on with the manager's pause state.
    m_Channel.setPaused(manager->GetPause());
    manager->MoveToPlayingOrPausedList(*this, manager->GetPause());
    (void)time;
}

void AudioSource::Stop(bool stopOneShots)
{
    if (m_Channel)
        m_Channel.stop();
    m_Channel = AudioKit::Channel();
    if (stopOneShots)
    {
        for (OneShot& shot : m_OneShots)
            shot.channel.stop();
        m_OneShots.clear();
    }
    if (!m_OneShots.empty())
        return;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveSource(*this);
}

bool AudioSource::IsPlaying() const
{
    if (!m_Channel)
        return false;
    bool paused = false;
    if (m_Channel.getPaused(&paused) != AudioKit::kOk)
        return false;
    if (!m_PausedByManager)
        return true;
    bool playing = false;
    return m_Channel.isPlaying(&playing) == AudioKit::kOk && playing && !paused;
}

void AudioSource::Cleanup()
{
    Stop(true);
}

void AudioSource::RemoveChannel(AudioKit::Channel channel)
{
    if (channel == m_Channel)
    {
        m_Channel.stop();
        m_Channel = AudioKit::Channel();
    }
    else
    {
        for (size_t i = 0; i < m_OneShots.size(); ++i)
            if (m_OneShots[i].channel == channel)
            {
                m_OneShots[i].channel.stop();
                m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(i));
                break;
            }
    }
    if (!m_Channel && m_OneShots.empty())
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveSource(*this);
}

AudioSource* AudioSource::FromChannel(AudioKit::Channel channel)
{
    void* user = nullptr;
    if (!channel || channel.getUserData(&user) != AudioKit::kOk || user == nullptr)
        return nullptr;
    const uintptr_t bits = reinterpret_cast<uintptr_t>(user);
    if ((bits & 1u) != 0)
        return reinterpret_cast<OneShot*>(bits & ~uintptr_t(1))->owner;
    return static_cast<AudioSource*>(user);
}

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioSource)
