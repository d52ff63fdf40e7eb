/*
 * Plays a fixed table of camera shots. A subclass's Start hands its table to Fill, which copies it
 * into five parallel lists and puts the camera on the first shot. Each Update then runs Move,
 * which adds a small step to the pose the transform already has, and NextShot sets the pose afresh
 * from the next entry. The transform and shotIndex are the whole running state, so anything else
 * that moves this transform shifts the rest of the shot.
 */
#include "Game/Race/Cameras/CameraMotions.h"

#include <iterator>

#include "Game/Race/Cameras/CameraThunks.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorDelegate.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr float kDriftShare = 4.0f; // the camera moves by a quarter of the drift per second

// Each row gives position, Euler angles, drift, spin and forward speed, in that order. Over 8
// seconds the second row turns the camera by 1.5 * 8 = 12 degrees, and the last row carries it 2 *
// 8 = 16 units forward.
constexpr MotionShot kMotionA[] = {
    {{0.0f, 3.5f, -186.3f}, {6.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
    {{75.5f, 9.2f, 420.0f}, {1.4f, 144.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.5f, 0.0f}, 0.0f},
    {{460.36f, 5.6f, -112.4f}, {2.9f, -163.7f, 0.0f}, {-2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
    {{241.9f, 2.4f, -442.87f}, {0.5f, 120.0f, 0.0f}, {0.0f, 0.4f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
    {{173.9f, 2.4f, -940.5f}, {0.5f, 62.0f, 0.0f}, {0.0f, 0.1f, 0.0f}, {0.0f, 0.0f, 0.0f}, 2.0f},
};
// Drift is quartered when applied: -2 in the second row moves the camera 0.5 units per second
// along negative X, or 4 units in 8 seconds.
constexpr MotionShot kMotionB[] = {
    {{0.0f, 3.49f, -1.94f}, {6.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
    {{16.26f, 18.5f, 72.4f}, {3.8f, -163.6f, 0.0f}, {-2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
    {{-118.4f, 7.17f, -211.0f}, {6.1f, 9.62f, 0.0f}, {0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
};
// A negative forward speed backs the camera away from what it looks at, here by 0.1 units per
// second. The same row stands in kMotionE as a separate copy, so an edit here does not reach that
// table.
constexpr MotionShot kMotionC[] = {
    {{-13.43f, 4.0f, -20.2f}, {6.0f, 19.64f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -0.1f},
    {{36.8f, 16.3f, 103.7f}, {10.0f, 152.77f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.8f, 0.0f}, 0.0f},
    {{120.4f, 15.3f, -17.9f}, {7.32f, -86.2f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.6f, 0.0f, 0.0f}, 0.0f},
};
// The last row combines both travels: in 8 seconds it goes 32 units along its own forward axis and
// rises 2 units by drift.
constexpr MotionShot kMotionD[] = {
    {{19.1f, -1.68f, 253.0f}, {0.6f, -150.94f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
    {{-38.7f, -1.68f, 1105.2f}, {0.64f, 10.2f, 0.0f}, {0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
    {{487.0f, 25.1f, 450.2f}, {0.6f, 179.5f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 4.0f},
};
constexpr MotionShot kMotionE[] = {
    {{-13.43f, 4.0f, -20.2f}, {6.0f, 19.64f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -0.1f},
    {{349.0f, 5.4f, 499.9f}, {-1.5f, -50.2f, 0.0f}, {-1.4f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
    {{-28.43f, 16.3f, 103.7f}, {10.0f, 152.77f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.8f, 0.0f}, 0.0f},
};
constexpr MotionShot kMotionF[] = {
    {{0.0f, 3.49f, 150.0f}, {6.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
    {{-387.4f, 19.0f, 262.6f}, {4.6f, 64.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
    {{-95.2f, 5.0f, -0.7f}, {4.6f, -61.8f, 0.0f}, {-2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
};

// Taking the table by reference keeps its array type, so its length is known from the type and
// each motion class gets a Start of its own.
template <const auto& Table> void StartWith(CameraMotionBase* self, const Method*)
{
    Ref<CameraMotionBase>(self)->Fill(Table, static_cast<int32_t>(std::size(Table)));
}
} // namespace

void CameraMotionBase::Construct()
{
    shotPositions = VectorList::New();
    shotEulers = VectorList::New();
    shotDrifts = VectorList::New();
    shotSpins = VectorList::New();
    shotForwardSpeeds = FloatList::New();
    ke::ScriptBehaviour::Construct(this);
}

// Appends without clearing, so it is meant to run once per object: a second call would double the
// shots. The count must be at least 1, because entry 0 is read at the end.
void CameraMotionBase::Fill(const MotionShot* shots, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        shotPositions->Add(shots[i].position);
        shotEulers->Add(shots[i].euler);
        shotDrifts->Add(shots[i].drift);
        shotSpins->Add(shots[i].spin);
        shotForwardSpeeds->Add(shots[i].forward);
    }
    Ref<ke::Transform> own = GetTransform();
    own->set_position(shotPositions->At(0));
    own->SetEulerAngles(shotEulers->At(0));
}

void CameraMotionBase::Move()
{
    const int32_t i = shotIndex;
    const float dt = ke::Time::get_deltaTime();
    Ref<ke::Transform> own = GetTransform();
    // Drift follows the world axes whatever way the camera faces. A drift of 1 with a dt of 0.02
    // moves it 1 / 4 * 0.02 = 0.005 units.
    Vector3 position =
        Vector3::Add(own->get_position(),
                     Vector3::MultiplyByScalar(Vector3::DivideByScalar(shotDrifts->At(i), kDriftShare), dt));
    // The forward axis is read before this frame's spin is applied, so travel follows the view of
    // the previous frame.
    position = Vector3::Add(position,
                            Vector3::MultiplyByScalar(own->GetForwardAxis(), shotForwardSpeeds->At(i) * dt));
    own->set_position(position);
    own->SetEulerAngles(Vector3::Add(own->GetEulerAngles(), Vector3::MultiplyByScalar(shotSpins->At(i), dt)));
}

// With 5 shots, index 4 steps to 5 and is past the end. If a handler is set, the camera stays on
// shot 4 and each further call fires the handler again. Without one, the motion starts over at
// shot 0.
void CameraMotionBase::NextShot()
{
    ++shotIndex;
    if (shotIndex >= shotPositions->Count())
    {
        if (onSequenceEnd)
        {
            // The index is put back before the handler runs, so the handler sees a valid shot and
            // Move can go on reading the lists.
            --shotIndex;
            vantor::DelegateInvoke<void>(onSequenceEnd.Get());
            return;
        }
        shotIndex = 0;
    }
    Ref<ke::Transform> own = GetTransform();
    own->set_position(shotPositions->At(shotIndex));
    own->SetEulerAngles(shotEulers->At(shotIndex));
}

namespace
{
void CameraMotionBase_Move(CameraMotionBase* self, const Method*)
{
    Ref<CameraMotionBase>(self)->Move();
}
void CameraMotionBase_NextShot(CameraMotionBase* self, const Method*)
{
    Ref<CameraMotionBase>(self)->NextShot();
}
} // namespace

// Update and Move share one entry point, so calling Move by name on top of the engine's Update
// advances the shot twice in that frame. The subclass records below add a constructor and a Start
// and take the rest from here.
VANTOR_CLASS_BEGIN(CameraMotionBase, "", "CameraMotionBase", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onSequenceEnd, vantor::kFieldPublic)
VANTOR_FIELD(shotPositions, vantor::kFieldPublic)
VANTOR_FIELD(shotEulers, vantor::kFieldPublic)
VANTOR_FIELD(shotDrifts, vantor::kFieldPublic)
VANTOR_FIELD(shotSpins, vantor::kFieldPublic)
VANTOR_FIELD(shotForwardSpeeds, vantor::kFieldPublic)
VANTOR_FIELD(shotIndex, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<CameraMotionBase>)
VANTOR_METHOD("Update", &CameraMotionBase_Move)
VANTOR_METHOD("Move", &CameraMotionBase_Move)
VANTOR_METHOD("NextShot", &CameraMotionBase_NextShot)
VANTOR_CLASS_END()

#define KAVRA_CAMERA_MOTION(T, TABLE)                                                                        \
    VANTOR_CLASS_BEGIN(T, "", #T, CameraMotionBase, vantor::kTypePublic)                                     \
    VANTOR_METHOD(".ctor", &camerathunks::Construct<T>)                                                      \
    VANTOR_METHOD("Start", &StartWith<TABLE>)                                                                \
    VANTOR_CLASS_END()
KAVRA_CAMERA_MOTION(CameraMotionA, kMotionA)
KAVRA_CAMERA_MOTION(CameraMotionB, kMotionB)
KAVRA_CAMERA_MOTION(CameraMotionC, kMotionC)
KAVRA_CAMERA_MOTION(CameraMotionD, kMotionD)
KAVRA_CAMERA_MOTION(CameraMotionE, kMotionE)
KAVRA_CAMERA_MOTION(CameraMotionF, kMotionF)
#undef KAVRA_CAMERA_MOTION
} // namespace game
