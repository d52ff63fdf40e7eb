/*
 * Finds what lies under the pointer and turns the change since the last frame into mouse messages.
 * DoSendMouseEvents empties the current hits, lets the cameras fill the three slots, then hands
 * each slot to SendEvents. That method compares the hit with two remembered ones, the object the
 * button went down on and the object hovered last, and updates both for the next frame. The slots
 * are independent, so an object found in two of them gets its messages twice. The arrays must
 * exist first, which is why both methods begin with EnsureInitialized.
 */
#include "Managed/KavraEngine/Application/SendMouseEvents.h"

#include <cmath>

#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/GUI/GUIElement.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Physics/Physics.h"
#include "Managed/KavraEngine/Physics/Physics2D.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Managed/KavraEngine/Physics/Rigidbody2D.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"

namespace kavraengine
{
using vantor::ArrayOf;
using vantor::Method;
using vantor::Ref;

// Hit of each slot in the previous call; SendEvents compares against it to detect entering and
// leaving.
Ref<ArrayOf<SendMouseEvents::HitInfo>> SendMouseEvents::m_LastHit;
// Filled on a press over an object and emptied on release, so it is what drag and release messages
// go to.
Ref<ArrayOf<SendMouseEvents::HitInfo>> SendMouseEvents::m_MouseDownHit;
Ref<ArrayOf<SendMouseEvents::HitInfo>> SendMouseEvents::m_CurrentHit;
Ref<ArrayOf<RaycastHit2D>> SendMouseEvents::m_MouseRayHits2D;
// Reused between frames and replaced only when the number of cameras changes. The class
// constructor does not create it.
Ref<ArrayOf<Ref<Camera>>> SendMouseEvents::m_Cameras;

namespace
{
// Layer 2 ("Ignore Raycast") never takes part.
constexpr int32_t kIgnoreRaycastBit = 4;

// Runs the class constructor if it has not run yet; the hit arrays are null before that.
void EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<SendMouseEvents>());
}

// Decides what a physics miss means. A camera that fills its background wipes the hit of an
// earlier camera, while with other clear flags the earlier hit stays.
bool ClearsHitsOnMiss(Camera* camera)
{
    const CameraClearFlags flags = camera->get_clearFlags();
    return flags == CameraClearFlags::Skybox || flags == CameraClearFlags::SolidColor;
}

// The body's game object when the hit has a body, else the collider's (null when neither exists).
GameObject* TargetOf(Component* body, Component* collider)
{
    // The body comes first, so a collider on a child object reports to the object that carries the
    // body.
    if (kavraengine::Object::Exists(body))
        return body->GetGameObject();
    return kavraengine::Object::Exists(collider) ? collider->GetGameObject() : nullptr;
}

void Send(SendMouseEvents::HitInfo& hit, const char* name)
{
    hit.SendMessage(vantor::StringNew(name));
}
} // namespace

void SendMouseEvents::HitInfo::SendMessage(vantor::ManagedString* name)
{
    target->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
}

SendMouseEvents::HitInfo::operator bool() const
{
    return kavraengine::Object::Exists(target.Get()) && kavraengine::Object::Exists(camera.Get());
}

// The camera counts too: the same object found by another camera is a different hit and causes an
// exit and an enter. Two empty hits are equal, so callers test for presence separately.
bool SendMouseEvents::HitInfo::Compare(const HitInfo& a, const HitInfo& b)
{
    return kavraengine::Object::Equal(a.target.Get(), b.target.Get()) &&
           kavraengine::Object::Equal(a.camera.Get(), b.camera.Get());
}

void SendMouseEvents::DoSendMouseEvents(int32_t mouseUsed, int32_t skipTextureCameras)
{
    EnsureInitialized();
    const Vector3 mousePosition = Input::get_mousePosition();
    const int32_t count = Camera::get_allCamerasCount();
    if (m_Cameras.Get() == nullptr || m_Cameras->Count() != count)
        m_Cameras = ArrayOf<Ref<Camera>>::New(count);
    // Used only to see whether there are cameras at all; the loop walks the whole array and skips
    // entries that do not exist.
    const int32_t cameraCount = Camera::GetAllCameras(m_Cameras.Get());

    // Hits must not survive from the last call, or an object the pointer has left would never get
    // its exit message.
    for (int32_t i = 0; i < kHitCount; ++i)
        (*m_CurrentHit)[i] = HitInfo{};

    if (mouseUsed == 0 && cameraCount != 0)
    {
        ArrayOf<Ref<Camera>>& cameras = *m_Cameras;
        for (int32_t c = 0; c < cameras.Count(); ++c)
        {
            Camera* camera = cameras[c].Get();
            if (!kavraengine::Object::Exists(camera) ||
                (skipTextureCameras != 0 && kavraengine::Object::Exists(camera->get_targetTexture())))
                continue;
            if (!camera->get_pixelRect().ContainsPoint(mousePosition))
                continue;

            // With a GUI layer, a miss clears slot 0 whatever the clear flags; without one, the
            // slot keeps an earlier camera's hit.
            if (GUILayer* layer = camera->GetComponent<GUILayer>(); kavraengine::Object::Exists(layer))
            {
                GUIElement* element = layer->HitTest(mousePosition);
                if (kavraengine::Object::Exists(element))
                    (*m_CurrentHit)[0] = HitInfo{element->GetGameObject(), camera};
                else
                    (*m_CurrentHit)[0] = HitInfo{};
            }

            // Stands after the GUI test, so a zero event mask switches off only the two physics
            // look-ups.
            const int32_t eventMask = camera->get_eventMask();
            if (eventMask == 0)
                continue;

            const Ray ray = camera->ScreenPointToRay(mousePosition);
            const float z = ray.m_Direction.z;
            // Stretches the depth between the clip planes to a length along the ray. With planes
            // at 1 and 101 and z = 0.5 this is 100 / 0.5 = 200. A z near 0 gives infinity in place
            // of the division.
            const float distance =
                Mathf::NearlyEqual(z, 0.0f)
                    ? INFINITY
                    : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / z);
            // A layer must be both drawn and listening. A culling mask of 7 with all event bits
            // set leaves 7 & ~4 = 3, layers 0 and 1.
            const int32_t mask = camera->get_cullingMask() & eventMask & ~kIgnoreRaycastBit;

            RaycastHit hit{};
            if (Physics::Raycast(ray, hit, distance + 1.0f, mask))
                (*m_CurrentHit)[1] = HitInfo{TargetOf(hit.GetRigidbody(), hit.GetCollider()), camera};
            else if (ClearsHitsOnMiss(camera))
                (*m_CurrentHit)[1] = HitInfo{};

            // The result array has one element, so 1 means a hit. The 3D query above reaches one
            // unit further than this one.
            if (Physics2D::GetRayIntersectionNonAlloc(ray, m_MouseRayHits2D.Get(), distance, mask) == 1)
            {
                const RaycastHit2D& hit2D = (*m_MouseRayHits2D)[0];
                (*m_CurrentHit)[2] = HitInfo{TargetOf(hit2D.GetRigidbody(), hit2D.GetCollider()), camera};
            }
            else if (ClearsHitsOnMiss(camera))
                (*m_CurrentHit)[2] = HitInfo{};
        }
    }

    // Runs even when nothing was searched; the empty hits then produce the exits and releases.
    for (int32_t i = 0; i < kHitCount; ++i)
        SendEvents(i, (*m_CurrentHit)[i]);
}

void SendMouseEvents::SendEvents(int32_t i, HitInfo hit)
{
    EnsureInitialized();
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    HitInfo& mouseDown = (*m_MouseDownHit)[i];
    if (down)
    {
        // A press over nothing leaves the remembered object as it was.
        if (hit)
        {
            mouseDown = hit;
            Send(mouseDown, "OnMouseDown");
        }
    }
    else if (!held)
    {
        // Reached in every frame with the button up; emptying the slot after the release keeps the
        // messages from repeating.
        if (mouseDown)
        {
            if (HitInfo::Compare(hit, mouseDown))
                Send(mouseDown, "OnMouseUpAsButton");
            Send(mouseDown, "OnMouseUp");
            (*m_MouseDownHit)[i] = HitInfo{};
        }
    }
    else if (mouseDown)
        Send(mouseDown, "OnMouseDrag");

    // Hover messages follow the button messages. Moving from A to B sends exit to A, then enter
    // and over to B; the next frame sends only over to B.
    HitInfo& last = (*m_LastHit)[i];
    if (HitInfo::Compare(hit, last))
    {
        if (hit)
            Send(hit, "OnMouseOver");
    }
    else
    {
        // A remembered object or camera that no longer exists gets no exit message.
        if (last)
            Send(last, "OnMouseExit");
        if (hit)
        {
            Send(hit, "OnMouseEnter");
            Send(hit, "OnMouseOver");
        }
    }
    (*m_LastHit)[i] = hit;
}

namespace
{
// Creates the arrays of fixed size: three slots each for the hits, and one element for the 2D
// query, which needs only a single result.
void SendMouseEvents_cctor(void*, const Method*)
{
    SendMouseEvents::m_LastHit = ArrayOf<SendMouseEvents::HitInfo>::New(SendMouseEvents::kHitCount);
    SendMouseEvents::m_MouseDownHit = ArrayOf<SendMouseEvents::HitInfo>::New(SendMouseEvents::kHitCount);
    SendMouseEvents::m_CurrentHit = ArrayOf<SendMouseEvents::HitInfo>::New(SendMouseEvents::kHitCount);
    SendMouseEvents::m_MouseRayHits2D = ArrayOf<RaycastHit2D>::New(1);
}

void DoSendMouseEvents_m(void*, int32_t mouseUsed, int32_t skipTextureCameras, const Method*)
{
    SendMouseEvents::DoSendMouseEvents(mouseUsed, skipTextureCameras);
}
} // namespace

VANTOR_CLASS_BEGIN(SendMouseEvents, "KavraEngine", "SendMouseEvents", vantor::Object, vantor::kTypeSealed)
VANTOR_STATIC_FIELD(m_LastHit, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(m_MouseDownHit, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(m_CurrentHit, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(m_MouseRayHits2D, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(m_Cameras, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD(".cctor", &SendMouseEvents_cctor)
VANTOR_STATIC_METHOD("DoSendMouseEvents", &DoSendMouseEvents_m)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SendMouseEvents::HitInfo, "KavraEngine", "SendMouseEvents/HitInfo", vantor::ValueType,
                   vantor::kTypeSealed)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_FIELD(camera, vantor::kFieldPublic)
VANTOR_CLASS_END()
} // namespace kavraengine
