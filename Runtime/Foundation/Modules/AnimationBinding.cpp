#include "Runtime/Foundation/Modules/AnimationBinding.h"

#include <map>
#include <utility>

namespace
{
std::map<std::pair<int, int>, IAnimationBinding*>& Bindings()
{
    static std::map<std::pair<int, int>, IAnimationBinding*> s_Bindings;
    return s_Bindings;
}
} // namespace

void AnimationBindingCache::RegisterBinding(int classID, int customType, IAnimationBinding* binding)
{
    Bindings()[{classID, customType}] = binding;
}

void AnimationBindingCache::UnregisterBinding(int classID, int customType, IAnimationBinding* binding)
{
    auto it = Bindings().find({classID, customType});
    if (it != Bindings().end() && it->second == binding)
        Bindings().erase(it);
}

IAnimationBinding* AnimationBindingCache::FindCustomBinding(int classID, int customType) const
{
    auto it = Bindings().find({classID, customType});
    return it != Bindings().end() ? it->second : nullptr;
}

AnimationBindingCache& GetAnimationBindingCache()
{
    static AnimationBindingCache s_Cache;
    return s_Cache;
}
