/*
 * Switches the race scene from one camera to another, moving rendering and the audio listener
 * together. Awake publishes the director and collects the cameras of its children, while AddView
 * fills the list of views. The view changes then share one path: the active camera goes off,
 * viewIndex moves, and ActivateCurrentView resolves that index to a camera, enables it and raises
 * onViewChanged. UpdateTrackside runs beside this and swaps trackside cameras as the target moves.
 * Both paths share activeCamera and tracksideIndex, so a change to either affects the name cache
 * and the liveness test of the race cameras.
 */
#include "Game/Race/Cameras/CameraDirector.h"

#include <string>

#include "Game/GameTexts.h"
#include "Game/Race/Cameras/CameraThunks.h"
#include "Game/Race/Cameras/FollowCameras.h"
#include "Game/Race/Cameras/TracksideCameras.h"
#include "Managed/KavraEngine/Audio/AudioListener.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

Ref<CameraDirector> CameraDirector::instance;

namespace
{
// The starting bound of the nearest search: a trackside camera this far from the target or farther
// cannot win, and the search then returns the camera that was already active.
constexpr float kNoCameraDistance = 999999.0f;

bool NameIs(ke::Object* object, const char* name)
{
    Ref<vantor::ManagedString> own = Ref<ke::Object>(object)->get_name();
    return vantor::StringEqualsUtf8(own.Get(), name);
}

// The listener first, then the camera, both ways.
void SwitchCamera(ke::Camera* camera, bool on)
{
    // The camera's object must also carry an AudioListener, because the component is used without
    // a test. This holds for each entry of both lists, since DisableAllCameras passes them all
    // through here.
    Ref<ke::Camera> held(camera);
    Ref<ke::AudioListener>(held->GetComponent<ke::AudioListener>())->set_enabled(on);
    held->set_enabled(on);
}
} // namespace

namespace
{
std::string CameraViewText(CameraView view)
{
    const auto index = static_cast<int32_t>(view);
    // The range test keeps an odd value from reading past the table: a view of -1 gives the text
    // "-1".
    if (index >= 0 && index < static_cast<int32_t>(std::size(texts::kCameraViewNames)))
        return texts::kCameraViewNames[index];
    return std::to_string(index);
}
} // namespace

vantor::ManagedString* CameraViewName(CameraView view)
{
    return vantor::StringNew(CameraViewText(view).c_str());
}

ke::Camera* CameraOf(ke::Component* self)
{
    return vantor::As<ke::Camera>(Ref<ke::Component>(self)->get_camera());
}

bool IsLiveCamera(ke::Component* self)
{
    Ref<CameraDirector> director = CameraDirector::instance;
    if (!director)
        return false;
    // Engine object equality is used here, not a comparison of pointers. With activeCamera cleared
    // by DisableAllCameras, a component that has a camera fails this test.
    if (ke::Object::NotEqual(director->activeCamera.Get(), CameraOf(self)))
        return false;
    // Tested last, so a caller that gets true may use the director and its target without checks
    // of its own, as the follow cameras do.
    return static_cast<bool>(director->target);
}

void CameraDirector::Construct()
{
    // AddView and Awake append without a null test, so both lists have to exist from construction
    // on.
    views = CameraList::New();
    tracksideCameras = CameraList::New();
    ke::ScriptBehaviour::Construct(this);
}

void CameraDirector::Awake()
{
    instance = this;
    Ref<ke::Transform> own = GetTransform();
    const int32_t count = own->get_childCount();
    // The child order fixes the index of each trackside camera. The list and tracksideNameStates
    // have one slot per child, so one index serves both.
    for (int32_t i = 0; i < count; ++i)
        tracksideCameras->Add(CameraOf(own->GetChild(i)));
    tracksideNameStates = vantor::ArrayOf<int32_t>::New(count);
}

void CameraDirector::AddView(ke::Camera* camera)
{
    views->Add(camera);
}

// Needs an active camera, as SwitchCamera does not test for null. After DisableAllCameras there is
// none until ActivateCurrentView sets one again.
void CameraDirector::DeactivateActive()
{
    SwitchCamera(activeCamera.Get(), false);
}

void CameraDirector::Enable()
{
    SwitchCamera(activeCamera.Get(), true);
}

void CameraDirector::RaiseViewChanged()
{
    if (onViewChanged)
        vantor::DelegateInvoke<void>(onViewChanged.Get());
}

void CameraDirector::NotifyTracksideActivated()
{
    Ref<TracksideCamera> trackside = Ref<ke::Camera>(activeCamera)->GetComponent<TracksideCamera>();
    if (trackside)
        trackside->CallOnActivated();
}

// Callers that leave a running view must call DeactivateActive first: activeCamera is overwritten
// here, and the old camera would otherwise go on rendering beside the new one.
void CameraDirector::ActivateCurrentView()
{
    Ref<ke::Camera> entry = views->At(viewIndex);
    if (!NameIs(entry.Get(), texts::kTracksideEntryName))
    {
        activeCamera = entry;
    }
    else
    {
        activeCamera = FindNearestTracksideCamera();
        // The hook runs before Enable here but after it in UpdateTrackside, so an OnActivated
        // override cannot count on its camera being enabled already.
        NotifyTracksideActivated();
    }
    Enable();
    RaiseViewChanged();
}

// Scans the whole list and leaves the winner's index in tracksideIndex as a side effect, which
// HasTracksideName and StepTracksideNeighbour read. The target is used untested, so it must be set
// before this call.
ke::Camera* CameraDirector::FindNearestTracksideCamera()
{
    Ref<ke::Camera> best = activeCamera;
    float bestDistance = kNoCameraDistance;
    const Vector3 to = Ref<ke::Transform>(target)->get_position();
    const int32_t count = tracksideCameras->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::Camera> camera = tracksideCameras->At(i);
        const float d = Vector3::Distance(Ref<ke::Transform>(camera->GetTransform())->get_position(), to);
        // The strict test gives a tie to the lower index: distances 40, 25 and 25 choose index 1.
        // An active camera at index 2 would therefore give way to an equally distant one at index
        // 1.
        if (d < bestDistance)
        {
            best = camera;
            tracksideIndex = i;
            bestDistance = d;
        }
    }
    return best.Get();
}

void CameraDirector::UpdateTrackside()
{
    if (!activeCamera)
        return;
    // Cameras without the trackside name, such as a chase view, stop here, so the distance search
    // runs only while a trackside camera renders.
    if (!HasTracksideName(activeCamera.Get()))
        return;
    if (ke::Object::Equal(activeCamera.Get(), FindNearestTracksideCamera()))
        return;
    DeactivateActive();
    // This repeats the search made by the test above. The old camera has to be switched off before
    // this assignment, because DeactivateActive works on activeCamera.
    activeCamera = FindNearestTracksideCamera();
    Enable();
    NotifyTracksideActivated();
    RaiseViewChanged();
}

// Answers from the last tested camera first, then from the state slot at tracksideIndex, and reads
// the name only if both miss. Going from trackside camera 3 to 4 and back to 3 finds state 1 in
// slot 3 and makes no string. A camera that does not stand at tracksideIndex has its name read
// again each time it replaces the last tested one.
bool CameraDirector::HasTracksideName(ke::Camera* camera)
{
    if (nameTestedCamera.Get() == camera)
        return nameTestedTrackside;
    const int32_t i = tracksideIndex;
    // The identity test at the end matters because StepTracksideNeighbour can move tracksideIndex
    // while activeCamera stays the same. Without it the answer would be stored under another
    // camera's slot.
    const bool indexed = tracksideNameStates && i >= 0 && i < tracksideNameStates->Count() &&
                         i < tracksideCameras->Count() && tracksideCameras->At(i).Get() == camera;
    if (indexed && (*tracksideNameStates)[i] != 0)
        nameTestedTrackside = (*tracksideNameStates)[i] == 1;
    else
        nameTestedTrackside = NameIs(camera, texts::kTracksideCameraName);
    // A negative answer is stored as 2, since 0 means that the name has not been read.
    if (indexed)
        (*tracksideNameStates)[i] = nameTestedTrackside ? 1 : 2;
    nameTestedCamera = camera;
    return nameTestedTrackside;
}

// Moves tracksideIndex by at most one place and returns that camera, but enables nothing and
// leaves activeCamera alone.
ke::Camera* CameraDirector::StepTracksideNeighbour()
{
    if (!target)
        return nullptr;
    const int32_t count = tracksideCameras->Count();
    const int32_t cur = tracksideIndex;
    // The neighbours wrap round the list: with 5 cameras, index 0 has 4 and 1 beside it, and index
    // 4 has 3 and 0.
    const int32_t prev = cur <= 0 ? count - 1 : cur - 1;
    const int32_t next = cur < count - 1 ? cur + 1 : 0;
    const Vector3 to = target->get_position();
    auto distance = [&](int32_t i)
    {
        return Vector3::Distance(Ref<ke::Transform>(tracksideCameras->At(i)->GetTransform())->get_position(),
                                 to);
    };
    const float dCur = distance(cur);
    const float dPrev = distance(prev);
    const float dNext = distance(next);
    // The previous camera is tested first and wins even if the next is nearer still: with 30 for
    // the current, 28 for the previous and 10 for the next, the previous is taken.
    if (dPrev < dCur)
        tracksideIndex = prev;
    else if (dNext < dCur)
        tracksideIndex = next;
    else
        tracksideIndex = cur;
    return tracksideCameras->At(tracksideIndex).Get();
}

void CameraDirector::NextView()
{
    DeactivateActive();
    ++viewIndex;
    // With 5 views, index 4 becomes 5 and wraps to 0.
    if (viewIndex == views->Count())
        viewIndex = 0;
    ActivateCurrentView();
}

void CameraDirector::SelectViewByName(vantor::ManagedString* name)
{
    Ref<vantor::ManagedString> wanted(name);
    const int32_t count = views->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<vantor::ManagedString> own = Ref<ke::Camera>(views->At(i))->get_name();
        if (vantor::StringEquals(own.Get(), wanted.Get()))
        {
            // The old camera goes off only once a match is found, so an unknown name leaves the
            // current view rendering.
            DeactivateActive();
            viewIndex = i;
            ActivateCurrentView();
            return;
        }
    }
}

// Goes by object name, not by list position, so it finds the right entry even while intro entries
// still shift the numbering.
void CameraDirector::SelectView(CameraView view)
{
    SelectViewByName(vantor::StringNew((texts::kCameraViewPrefix + CameraViewText(view)).c_str()));
}

void CameraDirector::FirstView()
{
    DeactivateActive();
    viewIndex = 0;
    ActivateCurrentView();
}

void CameraDirector::DropFirstView()
{
    // viewIndex is not adjusted, so an entry must still stand at that index afterwards. With
    // viewIndex 0 and two entries, the former second one becomes active.
    CameraList::RemoveAt(views.Get(), 0, nullptr);
    ActivateCurrentView();
}

void CameraDirector::ActivateNearestTrackside()
{
    activeCamera = FindNearestTracksideCamera();
    ActivateCurrentView();
}

// Relies on entry 0 carrying a ChaseCamera, which is the order that CameraView describes for a
// running race.
void CameraDirector::ResetActiveCamera()
{
    Ref<ChaseCamera>(Ref<ke::Camera>(views->At(0))->GetComponent<ChaseCamera>())->Snap();
}

void CameraDirector::NotifyActiveCamera()
{
    NotifyTracksideActivated();
}

void CameraDirector::DisableAllCameras()
{
    for (CameraList* list : {views.Get(), tracksideCameras.Get()})
    {
        Ref<CameraList> held(list);
        for (int32_t i = 0; i < held->Count(); ++i)
            SwitchCamera(held->At(i).Get(), false);
    }
    // Clearing the reference also stops UpdateTrackside, which would otherwise find a nearer
    // trackside camera and switch it on again.
    activeCamera = nullptr;
}

namespace
{
// The empty default also identifies the virtual slot: CallOnActivated looks up the override
// through this function's method record.
void DirectorCameraBase_OnActivated(DirectorCameraBase*, const Method*) {}
} // namespace

void DirectorCameraBase::Start()
{
    // The link is read once, so the director's Awake must have run before this Start.
    director = CameraDirector::instance;
    Ref<ke::Camera>(CameraOf(this))->set_farClipPlane(kFarClip);
}

void DirectorCameraBase::CallOnActivated()
{
    const Method* own =
        vantor::ResolveVirtualMethod(this, vantor::MethodOf<&DirectorCameraBase_OnActivated>());
    vantor::detail::CallEntry<void>(own, this);
}

namespace
{
// The engine's Update message arrives here and goes to UpdateTrackside. The entry points that
// follow forward to the member of the same name.
void CameraDirector_Update(CameraDirector* self, const Method*)
{
    Ref<CameraDirector>(self)->UpdateTrackside();
}
void CameraDirector_AddView(CameraDirector* self, ke::Camera* camera, const Method*)
{
    Ref<CameraDirector>(self)->AddView(camera);
}
void CameraDirector_ActivateCurrentView(CameraDirector* self, const Method*)
{
    Ref<CameraDirector>(self)->ActivateCurrentView();
}
void CameraDirector_NextView(CameraDirector* self, const Method*)
{
    Ref<CameraDirector>(self)->NextView();
}
void CameraDirector_SelectViewByName(CameraDirector* self, vantor::ManagedString* name, const Method*)
{
    Ref<CameraDirector>(self)->SelectViewByName(name);
}
void CameraDirector_SelectView(CameraDirector* self, CameraView view, const Method*)
{
    Ref<CameraDirector>(self)->SelectView(view);
}
void CameraDirector_FirstView(CameraDirector* self, const Method*)
{
    Ref<CameraDirector>(self)->FirstView();
}
void CameraDirector_DropFirstView(CameraDirector* self, const Method*)
{
    Ref<CameraDirector>(self)->DropFirstView();
}
int32_t CameraDirector_GetViewIndex(CameraDirector* self, const Method*)
{
    return Ref<CameraDirector>(self)->GetViewIndex();
}
void CameraDirector_ActivateNearestTrackside(CameraDirector* self, const Method*)
{
    Ref<CameraDirector>(self)->ActivateNearestTrackside();
}
void CameraDirector_ResetActiveCamera(CameraDirector* self, const Method*)
{
    Ref<CameraDirector>(self)->ResetActiveCamera();
}
void CameraDirector_NotifyActiveCamera(CameraDirector* self, const Method*)
{
    Ref<CameraDirector>(self)->NotifyActiveCamera();
}
void CameraDirector_DisableAllCameras(CameraDirector* self, const Method*)
{
    Ref<CameraDirector>(self)->DisableAllCameras();
}
Ref<ke::Camera> CameraDirector_FindNearestTracksideCamera(CameraDirector* self, const Method*)
{
    return Ref<CameraDirector>(self)->FindNearestTracksideCamera();
}
Ref<ke::Camera> CameraDirector_StepTracksideNeighbour(CameraDirector* self, const Method*)
{
    return Ref<CameraDirector>(self)->StepTracksideNeighbour();
}
} // namespace

// Binds the names that the engine and managed callers use to the entry points above. A new message
// or callable method needs a line here as well as its function.
VANTOR_CLASS_BEGIN(CameraDirector, "", "CameraDirector", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_FIELD(onViewChanged, vantor::kFieldPublic)
VANTOR_FIELD(activeCamera, vantor::kFieldPublic)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_FIELD(views, vantor::kFieldPublic)
VANTOR_FIELD(tracksideCameras, vantor::kFieldPublic)
VANTOR_FIELD(viewIndex, vantor::kFieldPublic)
VANTOR_FIELD(tracksideIndex, vantor::kFieldPublic)
VANTOR_FIELD(nameTestedCamera, vantor::kFieldPrivate)
VANTOR_FIELD(nameTestedTrackside, vantor::kFieldPrivate)
VANTOR_FIELD(tracksideNameStates, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::Construct<CameraDirector>)
VANTOR_METHOD("Awake", &camerathunks::Awake<CameraDirector>)
VANTOR_METHOD("Update", &CameraDirector_Update)
VANTOR_METHOD("AddView", &CameraDirector_AddView)
VANTOR_METHOD("ActivateCurrentView", &CameraDirector_ActivateCurrentView)
VANTOR_METHOD("NextView", &CameraDirector_NextView)
VANTOR_METHOD("SelectViewByName", &CameraDirector_SelectViewByName)
VANTOR_METHOD("SelectView", &CameraDirector_SelectView)
VANTOR_METHOD("FirstView", &CameraDirector_FirstView)
VANTOR_METHOD("DropFirstView", &CameraDirector_DropFirstView)
VANTOR_METHOD("GetViewIndex", &CameraDirector_GetViewIndex)
VANTOR_METHOD("ActivateNearestTrackside", &CameraDirector_ActivateNearestTrackside)
VANTOR_METHOD("ResetActiveCamera", &CameraDirector_ResetActiveCamera)
VANTOR_METHOD("NotifyActiveCamera", &CameraDirector_NotifyActiveCamera)
VANTOR_METHOD("DisableAllCameras", &CameraDirector_DisableAllCameras)
VANTOR_METHOD("FindNearestTracksideCamera", &CameraDirector_FindNearestTracksideCamera)
VANTOR_METHOD("StepTracksideNeighbour", &CameraDirector_StepTracksideNeighbour)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(DirectorCameraBase, "", "DirectorCameraBase", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(director, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::BaseConstruct<DirectorCameraBase>)
VANTOR_METHOD("Start", &camerathunks::Start<DirectorCameraBase>)
VANTOR_VIRTUAL_METHOD("OnActivated", &DirectorCameraBase_OnActivated)
VANTOR_CLASS_END()
} // namespace game

VANTOR_ENUM_BEGIN(game::CameraView, "", "CameraView")
VANTOR_CLASS_END()
