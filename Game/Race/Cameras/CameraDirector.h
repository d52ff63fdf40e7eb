#pragma once

// The camera director decides which of the race scene's cameras renders: exactly one at a time, with its
// audio listener. It keeps the views (the player-selectable cameras the race set-up registers, the intro
// cameras the start sequence drops, and one placeholder that stands for the trackside cameras) and the
// trackside cameras (the cameras of its own direct children). While the placeholder is the current view
// the nearest trackside camera renders, and the director switches every frame to another one as soon as
// that one is strictly nearer to the target.
//
// Every race camera finds the director through `instance` and is live only while the director's
// `activeCamera` is its own camera and the director has a `target` (the player car's body).

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// The selectable views, numbered as the view list stands during a race (after the intro entries are
// dropped). Their names are texts::kCameraViewNames.
enum class CameraView : int32_t
{
    Chase = 0,
    Bumper = 1,
    Cockpit = 2,
    Side = 3,
    Trackside = 4,
};

// The text form of a view (its CameraView name); a value outside the enumeration gives its number.
vantor::ManagedString* CameraViewName(CameraView view);

struct CameraDirector : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CameraDirector);
    using CameraList = vantor::List<vantor::Ref<kavraengine::Camera>>;

    static vantor::Ref<CameraDirector> instance; // set in Awake; read by every race camera

    vantor::Ref<vantor::Action> onViewChanged; // after every activation (multicast)
    vantor::Ref<kavraengine::Camera> activeCamera;
    vantor::Ref<kavraengine::Transform> target; // the player car's body
    vantor::Ref<CameraList> views;
    vantor::Ref<CameraList> tracksideCameras; // the direct children's cameras (null for a child without)
    int32_t viewIndex;
    int32_t tracksideIndex;
    // What UpdateTrackside read of object names (each read makes a new string): the camera read last and
    // whether it had the trackside name, and per trackside camera 0 (not read), 1 (the trackside name) or 2.
    // A camera's name is read once; the scene's cameras keep their names.
    vantor::Ref<kavraengine::Camera> nameTestedCamera;
    bool nameTestedTrackside;
    vantor::Ref<vantor::ArrayOf<int32_t>> tracksideNameStates;

    void Construct();
    void Awake();
    // The per-frame switch between trackside cameras (the Update message).
    void UpdateTrackside();

    void AddView(kavraengine::Camera* camera);
    // Enables the camera of viewIndex, or the nearest trackside camera when that entry is the placeholder;
    // disables nothing. An empty list raises System.ArgumentOutOfRangeException.
    void ActivateCurrentView();
    void NextView();
    // The first entry of that object name (ordinal); no entry of it changes nothing.
    void SelectViewByName(vantor::ManagedString* name);
    void SelectView(CameraView view);
    void FirstView();
    // Removes entry 0 and activates the entry that now stands at viewIndex; the dropped camera is left as
    // it is (its caller destroys it).
    void DropFirstView();
    int32_t GetViewIndex() { return viewIndex; }
    void ActivateNearestTrackside();
    // Snaps the chase camera of entry 0, whatever the current view.
    void ResetActiveCamera();
    void NotifyActiveCamera();
    void DisableAllCameras();

    // From activeCamera at 999999, the first strictly nearer trackside camera wins (tracksideIndex is its
    // index); a child without camera raises System.NullReferenceException.
    kavraengine::Camera* FindNearestTracksideCamera();
    // The neighbours of the last choice only (the previous wins when both are nearer); null without target.
    kavraengine::Camera* StepTracksideNeighbour();

    void DeactivateActive();
    void Enable();
    void NotifyTracksideActivated();
    void RaiseViewChanged();
    bool HasTracksideName(kavraengine::Camera* camera);
};

// The base of the trackside cameras: the director link and the long far clip, and the activation hook the
// director calls through the class record (a managed virtual operation, empty here).
struct DirectorCameraBase : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(DirectorCameraBase);

    static constexpr float kFarClip = 15000.0f;

    vantor::Ref<CameraDirector> director;

    void Start();
    // The override of the object's class.
    void CallOnActivated();
};

// The liveness test of the race cameras: the director exists, its active camera is the camera of `self`'s
// object and it has a target.
bool IsLiveCamera(kavraengine::Component* self);
// The camera component of the component's object, or null.
kavraengine::Camera* CameraOf(kavraengine::Component* self);
} // namespace game

VANTOR_DECLARE_ENUM(game::CameraView);
