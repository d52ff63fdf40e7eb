#include "Runtime/Audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptAudioBuffer.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Scripting/CallbackThreadTable.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptMethodCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// Held by every read callback for its whole run and by the main thread while it takes a filter away. The
// kit runs the callbacks one at a time, so the mixer thread never waits on itself.
std::mutex& CallbackLock()
{
    static std::mutex s_Lock;
    return s_Lock;
}
} // namespace

AudioCustomFilter::AudioCustomFilter(ScriptBehaviour& behaviour)
    : m_Behaviour(behaviour), m_Method(behaviour.GetMethod(kAudioFilterReadSlot)),
      m_BehaviourInstanceID(behaviour.GetInstanceID())
{
    m_Enabled.store(behaviour.GetEnabled(), std::memory_order_release);
    CreateDSP();
    m_Domain = ScriptingGetRootDomain();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
}

void AudioCustomFilter::CreateDSP()
{
    if (m_DSP != nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::System* system = GetLiveAudioKitSystem();
    if (manager == nullptr || system == nullptr)
        return;
    // The shared filter array is made here, on the main thread, so that the mixer thread only reads it.
    manager->GetScriptAudioBuffer();
    AudioKit::DSPDescription description;
    description.read = &AudioCustomFilter::ReadCallback;
    description.userData = this;
    AudioKit::DSP* dsp = nullptr;
    const int result = system->createDSP(&description, &dsp);
    if (result != AudioKit::kOk || dsp == nullptr)
    {
        ErrorString(KitErrorText(result));
        return;
    }
    dsp->setBypass(true);
    m_DSP = dsp;
}

AudioKit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    // A rebuilt script class brings a new method record.
    const ScriptingMethod method = m_Behaviour.GetMethod(kAudioFilterReadSlot);
    if (!(method == m_Method))
    {
        std::lock_guard<std::mutex> lock(CallbackLock());
        m_Method = method;
    }
    CreateDSP();
    if (m_DSP != nullptr && !m_JoinedUsers)
    {
        // Set before joining: collecting the game object's filters asks for this unit again.
        m_JoinedUsers = true;
        JoinUsers();
    }
    return m_DSP;
}

// A behaviour gets its script only after its game object told the other components of the new one, so a
// filter added while its source plays (or its listener listens) joins them here.
void AudioCustomFilter::JoinUsers()
{
    GameObject* gameObject = m_Behaviour.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (AudioSource* source = gameObject->QueryComponent<AudioSource>())
        source->AttachFiltersToWetGroup();
    if (AudioListener* listener = gameObject->QueryComponent<AudioListener>())
        if (listener->GetEnabled() && gameObject->IsActiveInHierarchy())
            listener->ApplyFilters();
}

void AudioCustomFilter::SetBypass(bool bypass)
{
    m_Enabled.store(!bypass, std::memory_order_release);
    if (m_DSP != nullptr)
        m_DSP->setBypass(bypass);
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    m_PlayingSource = nullptr;
    std::lock_guard<std::mutex> lock(CallbackLock());
    if (GetLiveAudioKitSystem() != nullptr)
    {
        // A callback the mixer still has queued finds no filter.
        m_DSP->setUserData(nullptr);
        const int result = m_DSP->release();
        if (result != AudioKit::kOk)
            ErrorString(KitErrorText(result));
    }
    m_DSP = nullptr;
    m_JoinedUsers = false;
}

AudioCustomFilter* AudioCustomFilter::FromDSP(AudioKit::DSP* dsp)
{
    int type = 0;
    void* user = nullptr;
    if (dsp == nullptr || dsp->getType(&type) != AudioKit::kOk || type != AudioKit::kDSPTypeCustom ||
        dsp->getUserData(&user) != AudioKit::kOk)
        return nullptr;
    return static_cast<AudioCustomFilter*>(user);
}

int AudioCustomFilter::ReadCallback(AudioKit::DSP* dsp, float* in, float* out, unsigned length, int channels)
{
    std::lock_guard<std::mutex> lock(CallbackLock());
    void* user = nullptr;
    if (dsp == nullptr || dsp->getUserData(&user) != AudioKit::kOk || user == nullptr)
        return 0;
    return static_cast<AudioCustomFilter*>(user)->Process(in, out, length, channels);
}

// The kit handed out holding a copy of in: whatever is not written passes the block through.
int AudioCustomFilter::Process(const float* in, float* out, unsigned length, int channels)
{
    if (!m_Enabled.load(std::memory_order_acquire))
        return 0;
    m_InCallback.store(true, std::memory_order_release);
    {
        AttachCallbackThreadIfNotMain attach;
        AudioManager* manager = GetAudioManagerPtr();
        ScriptAudioBuffer* buffer = manager != nullptr ? manager->GetStoredScriptAudioBuffer() : nullptr;
        const ScriptingObjectPtr instance = ToVantor(m_Behaviour.GetCachedScriptingObjectAcquire());
        const int64_t count = int64_t(length) * channels;
        if (attach.CanRunManagedCode() && buffer != nullptr && instance != nullptr && !m_Method.IsNull() &&
            channels > 0 && count <= INT32_MAX)
        {
            const int n = int(count);
            ScriptingArrayPtr array = buffer->GetFilterArray(n);
            if (array != nullptr)
            {
                if (n > 0)
                    std::memcpy(ScriptingArrayElementAddress(array, 0, 4), in, size_t(n) * 4);
                ScriptingInvocation invocation(m_Method);
                invocation.object = instance;
                invocation.objectInstanceIDContextForException = m_BehaviourInstanceID;
                invocation.logException = false;
                invocation.arguments.AddArray(array);
                invocation.arguments.AddInt(channels);
                ScriptingExceptionPtr exception = nullptr;
                invocation.Invoke(&exception);
                if (exception != nullptr)
                {
                    m_FailedBlocks.fetch_add(1, std::memory_order_relaxed);
                    LogManagedException(exception, m_BehaviourInstanceID, "");
                }
                else
                {
                    // The array handed in, however the script treated its parameter.
                    const int copied = std::min<int64_t>(n, ScriptingArrayGetLength(array));
                    if (copied > 0)
                        std::memcpy(out, ScriptingArrayElementAddress(array, 0, 4), size_t(copied) * 4);
                }
            }
        }
    }
    m_InCallback.store(false, std::memory_order_release);
    return 0;
}
