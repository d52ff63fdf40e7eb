/*
 * Fits a camera's viewport to the screen's aspect ratio, jitters an object around its start point
 * and orbits a camera about a target. The viewport part runs from Start or Update into Apply,
 * which picks one of three layouts and stores the scale, centre and reference width. The
 * coordinate conversions only read those stored values, so they need an earlier Apply. The shake
 * likewise depends on the origin that Start records. The orbit keeps its angles and distance
 * between frames and rebuilds the transform from them in each active Update. The tables at the end
 * bind the members to their registered names.
 */
#include "Game/Race/Cameras/ViewportCameras.h"

#include <cmath>

#include "Game/GameTexts.h"
#include "Game/Race/Cameras/CameraThunks.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/Random.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector2;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

// Zero-initialised to false, so orbit cameras stay idle until the class initialiser below sets it
// to true.
bool OrbitControlCamera::enabledForAll;

namespace
{
float ScreenAspect()
{
    // Both sizes are cast before dividing; an integer division would turn 1920 / 1080 into 1.
    return static_cast<float>(ke::Screen::get_width()) / static_cast<float>(ke::Screen::get_height());
}

// An axis value with the dead zone taken out.
float AxisBeyondDeadZone(const char* name)
{
    const float value = ke::Input::GetAxis(vantor::StringNew(name));
    // The remainder is not rescaled: 0.18 gives 0, while 0.19 gives 0.19, so the response starts
    // with a small step.
    return std::fabs(value) <= OrbitControlCamera::kDeadZone ? 0.0f : value;
}

bool KeyHeld(const char* name)
{
    return ke::Input::GetKey(vantor::StringNew(name));
}
} // namespace

void AspectViewport::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // Slightly above 16:9 (1.7778), so a 1920 x 1080 screen gets no side bars and falls into the
    // middle case of Apply.
    wideAspectLimit = 1.778125f;
    narrowAspectLimit = 1.5f;
}

void AspectViewport::Start()
{
    // Must come before Apply, which sets the rectangle through viewCamera.
    viewCamera = vantor::As<ke::Camera>(get_camera());
    const float aspect = ScreenAspect();
    lastAspect = aspect;
    Apply(aspect);
}

void AspectViewport::Apply(float aspect)
{
    screenWidth = static_cast<float>(ke::Screen::get_width());
    screenHeight = static_cast<float>(ke::Screen::get_height());
    screenCentre = Vector2{screenWidth * 0.5f, screenHeight * 0.5f};
    Ref<ke::Camera> camera = viewCamera;
    if (wideAspectLimit <= aspect)
    {
        // The excess width is split evenly between both sides. For 1280 x 640 the aspect is 2, x0
        // is about 0.055 and the view about 0.889 wide, or 1138 pixels. The full height stays in
        // use, so the scale comes from the height.
        const float x0 = (aspect - wideAspectLimit) / aspect * 0.5f;
        camera->set_rect(ke::Rect{x0, 0.0f, 1.0f - 2.0f * x0, 1.0f});
        layoutScale = kReferenceHeight / screenHeight;
        referenceWidth = kWideReferenceWidth;
    }
    else if (narrowAspectLimit >= aspect)
    {
        // Here the full width stays in use, so the scale comes from the width. For 1024 x 768, y0
        // is about 0.056 and the view about 683 pixels high; at a scale of 0.9375 that is again
        // 640 units.
        const float y0 = (1.0f - aspect / narrowAspectLimit) * 0.5f;
        camera->set_rect(ke::Rect{0.0f, y0, 1.0f, 1.0f - 2.0f * y0});
        layoutScale = kNarrowReferenceWidth / screenWidth;
        referenceWidth = kNarrowReferenceWidth;
    }
    else
    {
        camera->set_rect(ke::Rect{0.0f, 0.0f, 1.0f, 1.0f});
        layoutScale = kReferenceHeight / screenHeight;
        // Between the limits the layout height stays fixed and its width follows the screen: an
        // aspect of 1.6 gives 1024 units.
        referenceWidth = aspect * kReferenceHeight;
    }
}

void AspectViewport::Update()
{
    const float aspect = ScreenAspect();
    // Compares with the last applied aspect, not the previous frame's, so small changes add up
    // until they pass the gap.
    if (std::fabs(aspect - lastAspect) > kReapplyGap)
    {
        Apply(aspect);
        // Stored after Apply, so if Apply raises, the next frame tries again.
        lastAspect = aspect;
    }
}

Vector2 AspectViewport::ScreenToCentred(float x, float y)
{
    return Vector2{layoutScale * (x - screenCentre.x), layoutScale * (y - screenCentre.y)};
}

Vector2 AspectViewport::AnchorOffset(float x, float y, float ax, float ay)
{
    // Anchors are fractions of the layout measured from its centre: with a referenceWidth of 1136,
    // (568, 320) and anchors of 0.5 give (0, 0).
    return Vector2{x - ax * referenceWidth, y - kReferenceHeight * ay};
}

Vector2 AspectViewport::ScreenToAnchored(float x, float y, float ax, float ay)
{
    const Vector2 centred = ScreenToCentred(x, y);
    return AnchorOffset(centred.x, centred.y, ax, ay);
}

void CameraShake::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    amplitude = 1.0f;
    rate = 10.0f;
}

void CameraShake::Start()
{
    // Taken once, so an object moved elsewhere later is drawn back toward this point.
    origin = Ref<ke::Transform>(GetTransform())->get_position();
}

void CameraShake::Update()
{
    jitterTarget = Vector3::Add(origin, Vector3::MultiplyByScalar(ke::Random::get_insideUnitSphere(), amplitude));
    Ref<ke::Transform> own = GetTransform();
    // At the default rate a frame of 0.02 s covers 0.2 of the way to the new target; from 0.1 s on
    // the object lands on it.
    own->set_position(Vector3::Lerp(own->get_position(), jitterTarget, ke::Time::get_deltaTime() * rate));
}

void OrbitControlCamera::Construct()
{
    // minPitch, the starting angles and the target get no value here.
    ke::ScriptBehaviour::Construct(this);
    rotateSpeed = 50.0f;
    zoomStepSpeed = 5.0f;
    maxDistance = 15.0f;
    minDistance = 5.0f;
    orbitDistance = 10.0f;
    maxPitch = 45.0f;
}

void OrbitControlCamera::Update()
{
    if (!enabledForAll || !target)
        return;
    Ref<ke::Transform> own = GetTransform();
    // Puts the camera on the orbit centre first; the last step reads this position back and moves
    // away from it.
    own->set_position(target->get_position());
    const float dt = ke::Time::get_deltaTime();
    const float turn = rotateSpeed * dt;
    // Axis input is subtracted while the "up" keys add, and both can act in one frame. With a
    // rotateSpeed of 50 and a frame of 0.02 s, a held key turns 1 degree and an axis at 0.5 turns
    // half a degree.
    orbitYaw -= AxisBeyondDeadZone(texts::kOrbitHorizontalAxis) * rotateSpeed * dt;
    orbitPitch -= AxisBeyondDeadZone(texts::kOrbitVerticalAxis) * rotateSpeed * dt;
    if (KeyHeld(texts::kOrbitYawUpKey))
        orbitYaw += turn;
    if (KeyHeld(texts::kOrbitYawDownKey))
        orbitYaw -= turn;
    if (KeyHeld(texts::kOrbitPitchUpKey))
        orbitPitch += turn;
    if (KeyHeld(texts::kOrbitPitchDownKey))
        orbitPitch -= turn;
    // Distance limits apply only while a key is held, so an orbitDistance set outside them stays
    // until then. Pitch is limited in every active frame.
    if (KeyHeld(texts::kOrbitDistanceOutKey))
        orbitDistance = std::fmin(orbitDistance + zoomStepSpeed * dt, maxDistance);
    if (KeyHeld(texts::kOrbitDistanceInKey))
        orbitDistance = std::fmax(orbitDistance - zoomStepSpeed * dt, minDistance);
    if (orbitPitch > maxPitch)
        orbitPitch = maxPitch;
    // Tested last, so minPitch wins if the two limits ever cross.
    if (orbitPitch < minPitch)
        orbitPitch = minPitch;
    // The angles must be set before the forward axis is read, or the camera would be offset along
    // the previous frame's direction.
    own->SetEulerAngles(Vector3{orbitPitch, orbitYaw, 0.0f});
    own->set_position(
        Vector3::Subtract(own->get_position(), Vector3::MultiplyByScalar(own->GetForwardAxis(), orbitDistance)));
}

namespace
{
void OrbitControlCamera_cctor(void*, const Method*)
{
    OrbitControlCamera::enabledForAll = true;
}
// Methods with arguments need their own thunks, taking the object first and a trailing Method
// pointer; those without use the camerathunks templates.
void AspectViewport_Apply(AspectViewport* self, float aspect, const Method*)
{
    Ref<AspectViewport>(self)->Apply(aspect);
}
Vector2 AspectViewport_ScreenToCentred(AspectViewport* self, float x, float y, const Method*)
{
    return Ref<AspectViewport>(self)->ScreenToCentred(x, y);
}
Vector2 AspectViewport_AnchorOffset(AspectViewport* self, float x, float y, float ax, float ay, const Method*)
{
    return Ref<AspectViewport>(self)->AnchorOffset(x, y, ax, ay);
}
Vector2 AspectViewport_ScreenToAnchored(AspectViewport* self, float x, float y, float ax, float ay, const Method*)
{
    return Ref<AspectViewport>(self)->ScreenToAnchored(x, y, ax, ay);
}
} // namespace

VANTOR_CLASS_BEGIN(AspectViewport, "", "AspectViewport", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(wideAspectLimit, vantor::kFieldPublic)
VANTOR_FIELD(narrowAspectLimit, vantor::kFieldPublic)
VANTOR_FIELD(screenWidth, vantor::kFieldPublic)
VANTOR_FIELD(screenHeight, vantor::kFieldPublic)
VANTOR_FIELD(screenCentre, vantor::kFieldPublic)
VANTOR_FIELD(layoutScale, vantor::kFieldPublic)
VANTOR_FIELD(referenceWidth, vantor::kFieldPublic)
VANTOR_FIELD(lastAspect, vantor::kFieldPrivate)
VANTOR_FIELD(viewCamera, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::Construct<AspectViewport>)
VANTOR_METHOD("Start", &camerathunks::Start<AspectViewport>)
VANTOR_METHOD("Update", &camerathunks::Update<AspectViewport>)
VANTOR_METHOD("Apply", &AspectViewport_Apply)
VANTOR_METHOD("ScreenToCentred", &AspectViewport_ScreenToCentred)
VANTOR_METHOD("AnchorOffset", &AspectViewport_AnchorOffset)
VANTOR_METHOD("ScreenToAnchored", &AspectViewport_ScreenToAnchored)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CameraShake, "", "CameraShake", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(amplitude, vantor::kFieldPublic)
VANTOR_FIELD(rate, vantor::kFieldPublic)
VANTOR_FIELD(origin, vantor::kFieldPrivate)
VANTOR_FIELD(jitterTarget, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::Construct<CameraShake>)
VANTOR_METHOD("Start", &camerathunks::Start<CameraShake>)
VANTOR_METHOD("Update", &camerathunks::Update<CameraShake>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(OrbitControlCamera, "", "OrbitControlCamera", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(enabledForAll, vantor::kFieldPublic)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_FIELD(rotateSpeed, vantor::kFieldPublic)
VANTOR_FIELD(zoomStepSpeed, vantor::kFieldPublic)
VANTOR_FIELD(maxDistance, vantor::kFieldPublic)
VANTOR_FIELD(minDistance, vantor::kFieldPublic)
VANTOR_FIELD(orbitDistance, vantor::kFieldPublic)
VANTOR_FIELD(orbitPitch, vantor::kFieldPublic)
VANTOR_FIELD(orbitYaw, vantor::kFieldPublic)
VANTOR_FIELD(minPitch, vantor::kFieldPublic)
VANTOR_FIELD(maxPitch, vantor::kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &OrbitControlCamera_cctor)
VANTOR_METHOD(".ctor", &camerathunks::Construct<OrbitControlCamera>)
VANTOR_METHOD("Update", &camerathunks::Update<OrbitControlCamera>)
VANTOR_CLASS_END()
} // namespace game
