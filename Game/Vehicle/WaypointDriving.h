#pragma once

// Automatic steering along a course of markers. WaypointCourse holds the scene's markers (its children in
// child order); WaypointDriver, beside a car's controller, marks the car as automatically driven, keeps the
// current marker red and the passed ones white, advances when the marker is near or behind the car, and
// turns its steering value toward the marker at a rate proportional to the bearing. The car's steering
// takes the value as its target; throttle and brakes are left to others.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarController;

struct WaypointCourse : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(WaypointCourse);
    using MarkerList = vantor::List<vantor::Ref<kavraengine::GameObject>>;

    vantor::Ref<MarkerList> markers;

    // The live course (set in Awake).
    static vantor::Ref<WaypointCourse> instance;

    void Construct();
    void Awake();
};

struct WaypointDriver : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(WaypointDriver);

    vantor::Ref<kavraengine::GameObject> currentMarker;
    float steer;    // [degrees] read by the car's steering
    float distance; // [m] from the body to the current marker
    vantor::Ref<CarController> car;
    vantor::Ref<WaypointCourse> course;
    vantor::Ref<kavraengine::Transform> leftRef; // first child of the front wheel objects
    vantor::Ref<kavraengine::Transform> rightRef;
    int32_t index;

    void Start();
    // No course raises System.NullReferenceException; an empty course System.IndexOutOfRangeException.
    void Update();
    void PickTarget();
    void SteerToTarget();
    void Advance();
    // [degrees] atan2(x, z) of the target's position in the reference's local frame.
    static float Bearing(kavraengine::Transform* reference, kavraengine::GameObject* target);
};
} // namespace game
