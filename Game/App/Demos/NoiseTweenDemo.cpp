/*
 * Keeps a field of cubes drifting around fixed base positions. Start builds the cubes, records
 * their bases and starts a coroutine; each step of that coroutine calls back into SendEveryCube
 * and then yields a pause. The counter that feeds the noise lives in the demo object rather than
 * in the loop, so each pass carries on where the previous one stopped.
 */
#include "Game/App/Demos/NoiseTweenDemo.h"

#include "Game/App/Tween/Tween.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ArrayOf;
using vantor::Method;
using vantor::Ref;

namespace
{
// KavraEngine.PrimitiveType.Cube.
constexpr int32_t kPrimitiveCube = 3;
} // namespace

void NoiseTweenDemo::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    noise = GradientNoise::New();
}

void NoiseTweenDemo::Start()
{
    TweenManager::GetInstance();
    ke::Application::set_targetFrameRate(kTargetFrameRate);
    cubes = ArrayOf<Ref<ke::Transform>>::New(kCubeCount);
    basePositions = ArrayOf<ke::Vector3>::New(kCubeCount);
    for (int32_t i = 0; i < kCubeCount; ++i)
    {
        Ref<ke::GameObject> cube(ke::GameObject::CreatePrimitive(kPrimitiveCube));
        ke::Object::Destroy(cube->GetComponent<ke::BoxCollider>());
        Ref<ke::Transform> transform(cube->get_transform());
        // The height is kept from the new primitive. Cube 1234 gets x = 123.4 - 10 = 113.4 and z =
        // 4.
        const ke::Vector3 position{static_cast<float>(i) * 0.1f - 10.0f, transform->get_position().y,
                                   static_cast<float>(i % 10)};
        transform->set_position(position);
        (*cubes)[i] = transform;
        (*basePositions)[i] = position;
    }
    // Started last because a pass of the loop reads both arrays for all the cubes.
    StartCoroutine(NoiseTweenLoop::New(this));
}

void NoiseTweenDemo::SendEveryCube()
{
    Ref<GradientNoise> field(noise);
    for (int32_t i = 0; i < kCubeCount; ++i)
    {
        // Targets are computed from the recorded base, not from where the cube is now, so offsets
        // do not add up from pass to pass.
        const ke::Vector3 base = (*basePositions)[i];
        TweenManager::MoveTo((*cubes)[i].Get(), nullptr, false, kMoveSeconds,
                             base.x + kReach * field->Noise1(counter * 0.15f),
                             base.y + kReach * field->Noise1(counter * 0.3f),
                             base.z + kReach * field->Noise1(counter * 3.0f), 0.0f);
        // Advancing inside the loop gives each cube its own point in the noise. With a frame time
        // of 0.02 s the counter grows by 2 per cube, which moves the x, y and z inputs by 0.3, 0.6
        // and 6.
        counter += kCounterRate * ke::Time::get_deltaTime();
    }
}

NoiseTweenLoop* NoiseTweenLoop::New(NoiseTweenDemo* owner)
{
    Ref<NoiseTweenLoop> loop = vantor::New<NoiseTweenLoop>();
    // The reference to the owner gives the loop access to the cubes and the counter; it holds no
    // progress of its own.
    loop->owner = owner;
    return loop.Get();
}

// Returning true each time means the loop never ends by itself. The wait object is stored in
// current, where get_Current hands it to whoever steps the enumerator.
bool NoiseTweenLoop::MoveNext()
{
    Ref<NoiseTweenDemo>(owner)->SendEveryCube();
    current = ke::WaitForSeconds::New(NoiseTweenDemo::kPauseSeconds);
    return true;
}

void NoiseTweenLoop::Reset()
{
    vantor::RaiseByClass(vantor::ClassOf<vantor::NotSupportedException>(),
                         "Specified method is not supported.");
}

namespace
{
void NoiseTweenDemo_ctor(NoiseTweenDemo* self, const Method*)
{
    Ref<NoiseTweenDemo>(self)->Construct();
}
void NoiseTweenDemo_Start(NoiseTweenDemo* self, const Method*)
{
    Ref<NoiseTweenDemo>(self)->Start();
}
bool Loop_MoveNext(NoiseTweenLoop* self, const Method*)
{
    return Ref<NoiseTweenLoop>(self)->MoveNext();
}
Ref<vantor::Object> Loop_get_Current(NoiseTweenLoop* self, const Method*)
{
    return Ref<NoiseTweenLoop>(self)->GetCurrent();
}
void Loop_Reset(NoiseTweenLoop* self, const Method*)
{
    Ref<NoiseTweenLoop>(self)->Reset();
}
} // namespace

VANTOR_CLASS_BEGIN(NoiseTweenDemo, "", "NoiseTweenDemo", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(cubes, vantor::kFieldPrivate)
VANTOR_FIELD(basePositions, vantor::kFieldPrivate)
VANTOR_FIELD(noise, vantor::kFieldPrivate)
VANTOR_FIELD(counter, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &NoiseTweenDemo_ctor)
VANTOR_METHOD("Start", &NoiseTweenDemo_Start)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(NoiseTweenLoop, "", "NoiseTweenDemo/NoiseTweenLoop", vantor::Object, vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IEnumerator)
VANTOR_FIELD(owner, vantor::kFieldPrivate)
VANTOR_FIELD(current, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("MoveNext", &Loop_MoveNext)
VANTOR_VIRTUAL_METHOD("get_Current", &Loop_get_Current)
VANTOR_VIRTUAL_METHOD("Reset", &Loop_Reset)
VANTOR_CLASS_END()
} // namespace game
