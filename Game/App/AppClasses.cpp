#include "Game/App/AppClasses.h"

#include "Game/App/ImageEffects/Bloom.h"
#include "Game/App/ImageEffects/CameraEffectBase.h"
#include "Game/App/ImageEffects/ColorCorrection.h"
#include "Game/App/ImageEffects/DepthOfField.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Tween/Easing.h"
#include "Game/App/Tween/PropertyTweens.h"
#include "Game/App/Tween/Tween.h"
#include "Game/App/Tween/TweenSequence.h"
#include "Game/App/Tween/TweenShake.h"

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
    &EaseFunction::VantorDescribe,
    &Easing::VantorDescribe,
    &vantor::EnumSlot<TweenKind>::VantorDescribe,
    &vantor::EnumSlot<TweenLoopMode>::VantorDescribe,
    &TweenValueSetter::VantorDescribe,
    &TweenCompleteCallback::VantorDescribe,
    &TweenReceiver::VantorDescribe,
    &Tween::VantorDescribe,
    &TweenManager::VantorDescribe,
    &FloatGetter::VantorDescribe,
    &FloatSetter::VantorDescribe,
    &Float2Getter::VantorDescribe,
    &Float2Setter::VantorDescribe,
    &Float3Getter::VantorDescribe,
    &Float3Setter::VantorDescribe,
    &ColorGetter::VantorDescribe,
    &ColorSetter::VantorDescribe,
    &PropertyAccessor::VantorDescribe,
    &FloatPropertyTween::VantorDescribe,
    &Float2PropertyTween::VantorDescribe,
    &Float3PropertyTween::VantorDescribe,
    &ColorPropertyTween::VantorDescribe,
    &TweenShake::VantorDescribe,
    &TweenFactory::VantorDescribe,
    &TweenSequenceEntry::VantorDescribe,
    &TweenSequence::VantorDescribe,
    // The camera image effects.
    &CameraEffectBase::VantorDescribe,
    &ShaderEffectBase::VantorDescribe,
    &ColorRampEffect::VantorDescribe,
    &EffectBlitHelpers::VantorDescribe,
    &Bloom::VantorDescribe,
    &BloomAndFlares::VantorDescribe,
    &BloomOptimized::VantorDescribe,
    &ColorCorrectionCurves::VantorDescribe,
    &ColorCorrectionLookup::VantorDescribe,
    &DepthOfFieldScatter::VantorDescribe,
};
} // namespace

std::span<const vantor::DescribeFn> GameAppClasses()
{
    return kAppClasses;
}
} // namespace game
