/*
 * Converts between scene values and their names through one table indexed by the value, so that a
 * name written by SceneIdText can be read back by ParseSceneId.
 */
#include "Game/App/Navigation/SceneId.h"

#include <string>

#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
// Checks only the length; the names must also stand in the order of the enum values, since both
// functions use the value as the index.
static_assert(sizeof(texts::kSceneNames) / sizeof(texts::kSceneNames[0]) == kSceneCount);

vantor::ManagedString* SceneIdText(SceneId scene)
{
    const int32_t value = static_cast<int32_t>(scene);
    if (value >= 0 && value < kSceneCount)
        return vantor::StringNew(texts::kSceneNames[value]);
    return vantor::StringNew(std::to_string(value).c_str());
}

SceneId ParseSceneId(vantor::ManagedString* text)
{
    vantor::Ref<vantor::ManagedString> held(text);
    if (held.Get() == nullptr)
        vantor::RaiseByClass(vantor::ClassOf<vantor::ArgumentNullException>(), "Value cannot be null.");
    // The index of the first matching name is the scene value itself.
    for (int32_t value = 0; value < kSceneCount; ++value)
        if (vantor::StringEqualsUtf8(held.Get(), texts::kSceneNames[value]))
            return static_cast<SceneId>(value);
    char name[256];
    vantor::StringToUtf8(held.Get(), name, sizeof(name));
    vantor::RaiseArgumentException("Requested value '%s' was not found.", name);
}
} // namespace game

VANTOR_ENUM_BEGIN(game::SceneId, "", "SceneId")
VANTOR_CLASS_END()
