#pragma once

// Every place where the 2D physics meets Box2D 2.4.1 in a way that differs from the library the 2D
// components were designed against, and every guard against Box2D's own assertions (the Debian library
// is built with them on: a failed one aborts the process). No other file of the module calls the Box2D
// operations listed here directly.
//
// - User data is a struct: it is set in the body, fixture and joint definitions and read as
//   GetUserData().pointer. b2Body::SetUserData is declared but missing from the library.
// - "active" is "enabled" (b2BodyDef::enabled, b2Body::IsEnabled).
// - The tuning values are compiled in. The velocity threshold is a per-fixture value
//   (restitutionThreshold) and the polygon skin radius is the shape's radius, set after Set; the other
//   tuning values keep the library's compiled values.
// - Box2D recomputes a body's mass from its fixtures in CreateFixture, DestroyFixture, SetType,
//   SetFixedRotation and ResetMassData. The engine's mass rule replaces that result: the adapter runs
//   those calls with every fixture's density held at 0 (so Box2D's own sum cannot trip its inertia
//   assertion) and then hands the rule's mass data over with SetMassData.
// - Waking is SetAwake(true); an awake body's sleep time cannot be reset.
// - Body, fixture and joint changes are refused by Box2D while the world steps: the adapter defers them
//   until RunDeferredChanges after the step; creations inside a step are refused with an error.
// - Joints: there is no rope joint and springs take stiffness and damping, not frequency and damping
//   ratio. A rope is a distance joint with minimum 0 and maximum its length, a rigid distance joint has
//   minimum = maximum = length, and springs and the wheel's suspension get b2LinearStiffness of the
//   bodies' masses at creation. A spring's maximum length must stay finite (see SpringJoint2D).
// - b2_maxRotation (a quarter turn per step) is compiled in: a body cannot turn more than 90 degrees in
//   one step, so a MoveRotation by more than that completes over several steps.
//
// Main thread only.

#include <box2d/box2d.h>

#include <cstdint>
#include <functional>

namespace Box2DAdapter
{
// User data ------------------------------------------------------------------------------------------
inline void SetUserData(b2BodyDef& def, const void* data)
{
    def.userData.pointer = reinterpret_cast<uintptr_t>(data);
}
inline void SetUserData(b2FixtureDef& def, const void* data)
{
    def.userData.pointer = reinterpret_cast<uintptr_t>(data);
}
inline void SetUserData(b2JointDef& def, const void* data)
{
    def.userData.pointer = reinterpret_cast<uintptr_t>(data);
}
template <class T> T* GetUserData(const b2Body& body)
{
    // 2.4.1 reads user data only through a non-const accessor.
    return reinterpret_cast<T*>(const_cast<b2Body&>(body).GetUserData().pointer);
}
template <class T> T* GetUserData(const b2Fixture& fixture)
{
    // 2.4.1 reads user data only through a non-const accessor.
    return reinterpret_cast<T*>(const_cast<b2Fixture&>(fixture).GetUserData().pointer);
}
template <class T> T* GetUserData(const b2Joint& joint)
{
    // 2.4.1 reads user data only through a non-const accessor.
    return reinterpret_cast<T*>(const_cast<b2Joint&>(joint).GetUserData().pointer);
}

// Enabled (formerly "active") ------------------------------------------------------------------------
inline void SetEnabled(b2BodyDef& def, bool enabled)
{
    def.enabled = enabled;
}
inline bool IsEnabled(const b2Body& body)
{
    return body.IsEnabled();
}

// Waking: sets the awake flag; the sleep time of a body that is already awake stays as it is.
inline void WakeUp(b2Body& body)
{
    body.SetAwake(true);
}

// Tuning values in effect --------------------------------------------------------------------------
// The velocity below which contacts do not bounce [m/s], per fixture.
inline void SetVelocityThreshold(b2FixtureDef& def, float threshold)
{
    def.restitutionThreshold = threshold;
}

// World -----------------------------------------------------------------------------------------------
// Steps the world, then applies the changes deferred while it was locked.
void Step(b2World& world, float timeStep, int velocityIterations, int positionIterations);
// Body and fixture changes requested inside a step run here, in request order.
void RunDeferredChanges(b2World& world);
// While the body's world steps: queues change to run after the step and answers true. Otherwise false
// (the caller makes the change at once).
bool DeferWhileStepping(b2Body& body, std::function<void()> change);
// The same for changes that concern the world as a whole (joint re-creation).
bool DeferWhileStepping(b2World& world, std::function<void()> change);
// Deletes the world and forgets its deferred changes.
void DeleteWorld(b2World* world);

// Bodies ----------------------------------------------------------------------------------------------
// A non-finite position or angle is reported (context: contextID) and replaced by (0, 0) and 0. Inside
// a step the body is not made: an error, null.
b2Body* CreateBody(b2World& world, b2BodyDef def, int contextID);
// Deferred inside a step; the body's other deferred changes are dropped with it.
void DestroyBody(b2World& world, b2Body* body);
// A non-finite position or angle is reported and the body keeps its pose. Deferred inside a step.
void SetTransform(b2Body& body, const b2Vec2& position, float angle, int contextID);
// The mass rule (mass [Limit: > 0], the body's fixed rotation) is applied afterwards. Deferred inside a
// step.
void SetType(b2Body& body, b2BodyType type, float mass);
void SetFixedRotation(b2Body& body, bool fixedRotation, float mass);
void SetEnabled(b2Body& body, bool enabled);
// Applies the mass rule: mass `mass`; centre the mass-weighted centre of the fixtures that are neither
// sensors (triggers) nor of zero density; rotational inertia about that centre the fixtures' scaled by
// mass / their mass, 1 when they give none, 0 with a fixed rotation. Deferred inside a step. When
// single precision cannot carry the inertia about the body origin (a small fixture far from it), the
// smallest inertia it can carry is used and a warning is logged.
void ApplyMassRule(b2Body& body, float mass, int contextID);
// The rule's mass data without applying it (for tests and the reference scenes).
b2MassData ComputeMassRule(const b2Body& body, float mass);

// Fixtures and shapes -----------------------------------------------------------------------------------
// Creates the fixture and applies the mass rule. Inside a step nothing is made: an error, null.
b2Fixture* CreateFixture(b2Body& body, const b2FixtureDef& def, float mass, int contextID);
// Destroys the fixture and applies the mass rule. Deferred inside a step.
void DestroyFixture(b2Body& body, b2Fixture* fixture, float mass);
// [Limit: 10^6] How far from its body's origin a polygon corner or edge point may lie (the polygon
// collider's path rule). Box2D's distance and time-of-impact computations square coordinates: a shape
// reaching farther overflows single precision there and ends in one of Box2D's assertions.
constexpr float kMaxShapeReach = 1e6f;
// Box2D's convex hull of the points, with skinRadius as the shape's radius. False, with an error
// (context: contextID) and the shape untouched, for fewer than 3 or more than 8 points, non-finite
// points, or points whose hull Box2D would reject (points closer than half the linear slop merged, a
// hull of fewer than 3 corners or of no area), and for a point farther than kMaxShapeReach.
bool SetPolygon(b2PolygonShape& shape, const b2Vec2* points, int count, float skinRadius, int contextID);
// A two-sided edge with skinRadius as its radius. False, with an error, for non-finite points or a point
// farther than kMaxShapeReach.
bool SetEdge(b2EdgeShape& shape, const b2Vec2& a, const b2Vec2& b, float skinRadius, int contextID);

// Joints ----------------------------------------------------------------------------------------------
// Inside a step, or for a definition with a non-finite number or without two bodies, nothing is made:
// an error (context: contextID), null. Inverted revolute and prismatic limits are swapped (Box2D asserts
// lower <= upper).
b2Joint* CreateJoint(b2World& world, const b2JointDef& def, int contextID);
// Deferred inside a step, where a second request for the same joint does nothing.
void DestroyJoint(b2World& world, b2Joint* joint);
} // namespace Box2DAdapter
