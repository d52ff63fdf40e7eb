/*
 * Collects the describe functions of the game's script-visible types in one constant table and
 * hands that table out as a read-only span. No describe function is called here: the code takes
 * their addresses, and whoever receives the span decides when to run them. The includes above the
 * table are needed because naming a member such as JsonNode::VantorDescribe requires the full
 * definition of its class. The table has internal linkage, so GameAppClasses is the way to reach
 * it from other source files.
 */
#include "Game/App/AppClasses.h"

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Demos/FrameRateCounter.h"
#include "Game/App/Demos/GradientNoise.h"
#include "Game/App/Demos/NoiseTweenDemo.h"
#include "Game/App/Demos/PropertyTweenDemo.h"
#include "Game/App/Demos/TweenChainDemo.h"
#include "Game/App/Demos/TweenDemo.h"
#include "Game/App/Demos/TweenSequenceDemo.h"
#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/App/Globals/AnimationScrubber.h"
#include "Game/App/Globals/AppManager.h"
#include "Game/App/Globals/FixedStepConstants.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Globals/TintBehaviours.h"
#include "Game/App/ImageEffects/Bloom.h"
#include "Game/App/ImageEffects/CameraEffectBase.h"
#include "Game/App/ImageEffects/ColorCorrection.h"
#include "Game/App/ImageEffects/DepthOfField.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/App/Tween/Easing.h"
#include "Game/App/Tween/PropertyTweens.h"
#include "Game/App/Tween/Tween.h"
#include "Game/App/Tween/TweenSequence.h"
#include "Game/App/Tween/TweenShake.h"
#include "Game/App/Web/LeaderboardScreen.h"
#include "Game/App/Web/LoadingOverlay.h"
#include "Game/App/Web/OnlineServiceClient.h"
#include "Game/App/Web/ServerConfig.h"
#include "Game/App/Web/WebRequestRunner.h"

namespace game
{
namespace
{
// Each entry is a plain function pointer, and the array is constexpr, so it is complete before any
// dynamic initialisation runs and can be read from another file's static initialiser. Enumerations
// cannot have member functions, so they enter through vantor::EnumSlot, as TweenKind does. Helper
// classes need an entry of their own beside their owner: NoiseTweenLoop is listed as well as
// NoiseTweenDemo. Removing a class without removing its line stops the build, but a new class left
// out of the list compiles without a message. DemoButtons and ObjectHelpers are absent because
// they are plain structs that declare no Vantor class.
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
    &GameGlobals::VantorDescribe,
    &Localisation::VantorDescribe,
    &LocalisedLabel::VantorDescribe,
    &ProfileValueAttribute::VantorDescribe,
    &FixedSettingAttribute::VantorDescribe,
    &DebugOnlyAttribute::VantorDescribe,
    &SceneDataAttribute::VantorDescribe,
    &ServerDataAttribute::VantorDescribe,
    &SettingNoteAttribute::VantorDescribe,
    &AppManager::VantorDescribe,
    &AnimationScrubber::VantorDescribe,
    &PlayerAccount::VantorDescribe,
    &MusicChange::VantorDescribe,
    &SoundManager::VantorDescribe,
    &FixedStepConstants::VantorDescribe,
    &TwoPartTint::VantorDescribe,
    &FivePartTint::VantorDescribe,
    &EmptyBehaviour::VantorDescribe,
    &SelfReference::VantorDescribe,
    // Scene navigation and the profile synchronisation scene.
    &vantor::EnumSlot<SceneId>::VantorDescribe,
    &SceneNavigator::VantorDescribe,
    &ProfileSync::VantorDescribe,
    &ProfileChoice::VantorDescribe,
    // The tween demonstrations, the frame-rate counter and gradient noise.
    &FrameRateCounter::VantorDescribe,
    &GradientNoise::VantorDescribe,
    &NoiseTweenDemo::VantorDescribe,
    &NoiseTweenLoop::VantorDescribe,
    &PropertyTweenDemo::VantorDescribe,
    &TweenChainDemo::VantorDescribe,
    &TweenDemo::VantorDescribe,
    &SequenceDemoStep::VantorDescribe,
    &TweenSequenceDemo::VantorDescribe,
    // The ghost recorder and the race carry-over.
    &GhostFrame::VantorDescribe,
    &GhostRecorder::VantorDescribe,
    &RaceCarryOver::VantorDescribe,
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
    // Web requests, the busy overlay and the online service client.
    &FormField::VantorDescribe,
    &ServerConfig::VantorDescribe,
    &TextDigest::VantorDescribe,
    &TextCallback::VantorDescribe,
    &PendingWebRequest::VantorDescribe,
    &WebRequestRunner::VantorDescribe,
    &LoadingOverlay::VantorDescribe,
    &OnlineServiceClient::VantorDescribe,
    &LeaderboardScreen::VantorDescribe,
};
} // namespace

// The span refers to the table itself and copies nothing. The table has static storage duration,
// so the span may be kept for the life of the program, and the caller has nothing to release. The
// elements are const, so a receiver cannot replace or reorder entries through it.
std::span<const vantor::DescribeFn> GameAppClasses()
{
    // The span takes its length from the array's type, which in turn comes from the initialiser
    // list, so adding or removing an entry leaves no separate count to update.
    return kAppClasses;
}
} // namespace game
