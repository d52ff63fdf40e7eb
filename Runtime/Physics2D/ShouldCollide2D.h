#pragma once

// The world's contact filter in place of Box2D's category and group filtering: whether two fixtures whose
// bounding boxes meet may collide. Called by Box2D inside the step (no world changes allowed there).

class b2Fixture;

// In this order: false when neither body is dynamic and neither fixture is a sensor; false when either
// collider (the fixture's user data) is disabled; false when the layer-collision matrix keeps the two
// layers apart (either row suffices, so the answer does not depend on fixture order); false for an
// ignored collider pair; else true. Fixtures without a collider (raw fixtures) pass the collider tests.
// The first three tests are the collision listener's ContactFixturesMayCollide2D.
bool ShouldCollide2D(b2Fixture& fixtureA, b2Fixture& fixtureB);
