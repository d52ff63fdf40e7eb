#pragma once

// What a test or a harness does to a race car before the waypoint driver steers it round a course.
//
// The driver turns its value toward the marker at a rate proportional to the bearing, bounded only by the
// garage car's steering angle (45-50 degrees in the game data), whatever the speed: at the data's angle it
// swings the car off the road. A race that builds its own garage car (game mode 1 makes a fresh car of the
// selected model) never sees a set-up given to the selected car, so the angle is given to the race car's
// own garage car once the controller has spawned it.

namespace game
{
struct CarController;
struct WaypointDriver;
} // namespace game

namespace gametest
{
// [degrees] the steering angle the tests and the game bundle's race drive with.
inline constexpr float kDrivenSteeringAngle = 10.0f;

// The race car's garage car gets the steering angle the waypoint driver steers up to.
void SetDrivenSteeringAngle(game::CarController& car, float degrees = kDrivenSteeringAngle);

// Points the driver at the nearest marker of the scene's course lying at least `ahead` metres in front of
// the car's body (the driver starts at the course's first marker, which lies behind a car on the grid, and
// keeps its marker when the car is put back elsewhere). Nothing when no marker lies ahead; no course raises
// System.NullReferenceException.
void PointDriverAhead(game::WaypointDriver& driver, float ahead = 5.0f);
} // namespace gametest
