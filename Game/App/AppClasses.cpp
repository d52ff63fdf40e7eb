#include "Game/App/AppClasses.h"

#include "Game/App/Json/JsonNode.h"

namespace game
{
namespace
{
constexpr vantor::DescribeFn kAppClasses[] = {
    &vantor::EnumSlot<JsonBinaryTag>::VantorDescribe,
    &JsonNode::VantorDescribe,
    &JsonArray::VantorDescribe,
    &JsonObject::VantorDescribe,
    &JsonValue::VantorDescribe,
    &JsonPlaceholder::VantorDescribe,
    &Json::VantorDescribe,
};
} // namespace

std::span<const vantor::DescribeFn> GameAppClasses()
{
    return kAppClasses;
}
} // namespace game
