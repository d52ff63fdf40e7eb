/*
 * Keeps custom animation bindings in an array indexed by custom type, plus a list of the class and
 * type pairs that registered them. Callers reach the current cache through
 * GetAnimationBindingCache, which falls back to a plain registry until
 * InstallAnimationBindingCache supplies another and moves the registrations over.
 */
#include "Runtime/Foundation/Modules/AnimationBinding.h"

#include <algorithm>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

namespace
{
AnimationBindingCache* s_Installed = nullptr;

AnimationBindingCache& PlainRegistry()
{
    // Built on first call, so registration works even during static initialisation.
    static AnimationBindingCache s_Plain;
    return s_Plain;
}
} // namespace

void AnimationBindingCache::RegisterBinding(int classID, int customType, IAnimationBinding* binding)
{
    if (customType < 0 || customType >= kCustomBindingCount)
    {
        ErrorString(FormatString("Animation binding of class %d refused: custom type %d is outside 0-%d", classID,
                           customType, kCustomBindingCount - 1));
        return;
    }
    m_Pairs.push_back(RegisteredPair{classID, customType});
    // One slot serves all classes of a custom type; a later registration replaces the binding,
    // while both pairs stay listed.
    m_CustomBindings[customType] = binding;
}

void AnimationBindingCache::UnregisterBinding(int classID, int customType, IAnimationBinding* binding)
{
    if (customType < 0 || customType >= kCustomBindingCount || m_CustomBindings[customType] != binding)
        return;
    m_CustomBindings[customType] = nullptr;
    m_Pairs.erase(std::remove_if(m_Pairs.begin(), m_Pairs.end(),
                                 [&](const RegisteredPair& pair) {
                                     return pair.classID == classID && pair.customType == customType;
                                 }),
                  m_Pairs.end());
}

IAnimationBinding* AnimationBindingCache::GetCustomBinding(int customType) const
{
    if (customType < 0 || customType >= kCustomBindingCount)
        return nullptr;
    return m_CustomBindings[customType];
}

IAnimationBinding* AnimationBindingCache::FindCustomBinding(int classID, int customType) const
{
    for (const RegisteredPair& pair : m_Pairs)
        if (pair.classID == classID && pair.customType == customType)
            return GetCustomBinding(customType);
    return nullptr;
}

void AnimationBindingCache::TakeRegistrationsOf(AnimationBindingCache& other)
{
    // Without this test the loop would append to the list it is iterating, and the clearing below
    // would drop everything.
    if (&other == this)
        return;
    for (const RegisteredPair& pair : other.m_Pairs)
        RegisterBinding(pair.classID, pair.customType, other.m_CustomBindings[pair.customType]);
    other.m_Pairs.clear();
    std::fill(std::begin(other.m_CustomBindings), std::end(other.m_CustomBindings), nullptr);
}

AnimationBindingCache& GetAnimationBindingCache()
{
    return s_Installed != nullptr ? *s_Installed : PlainRegistry();
}

void InstallAnimationBindingCache(AnimationBindingCache* cache)
{
    // Must run before s_Installed changes, while the getter still returns the old cache.
    // Installing null moves nothing back.
    if (cache != nullptr)
        cache->TakeRegistrationsOf(GetAnimationBindingCache());
    s_Installed = cache;
}
