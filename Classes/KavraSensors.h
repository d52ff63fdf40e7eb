#pragma once

// The shell's sensors: the motion manager and its sample queue, the per-frame poll of gyroscope and
// device motion, sensor compensation for the content orientation, the game controllers (polled at the
// end of every touch step) and the location-service delegate. Main thread, except the accelerometer
// handler, which runs on the sample queue's thread.

class GameController;
class LocationManagerDelegate;

// Graphics start, and scripts enabling the gyroscope. The accelerometer starts only with the manager's
// creation and a player frequency of at least 1 sample per second.
void KavraStartMotionSensors();
// Gyroscope and device motion stop; the accelerometer goes on.
void KavraStopGyro();
// Everything stops and the manager and queue are released.
void KavraStopMotionSensors();
// [Limit: 1/60 to 1 s; NaN counts as 1/60] Stored only while the manager exists.
void KavraSetGyroUpdateInterval(float seconds);
// The stored interval [s]; 0 until set with a manager.
float KavraGetGyroUpdateInterval();
bool KavraIsGyroAvailable();
// Input.compensateSensors (on at start).
void KavraSetCompensateSensors(bool compensate);
bool KavraGetCompensateSensors();
void KavraPollMotionSensors();

// Once; later calls return at once.
void KavraLoadGameControllerFramework();
void KavraPollGameControllers();
// The key of "joystick J button B" and of "joystick button B".
void KavraReportJoystickButton(int joystick, int button, bool pressed);
// Flips the pause flag of the controller's index when it is 0-3.
void KavraToggleControllerPause(const GameController* controller);

// The orientation turns of the sensor values (z never changes), for content orientation 1-4.
void KavraCompensateAxes(int orientation, float& x, float& y);
// q ⊗ c with the orientation's compensation quaternion; orientations other than 2-4 leave q.
void KavraCompensateAttitude(int orientation, float q[4]);
// fmod(h + 360 + offset, 360) with the orientation's offset [degrees].
float KavraCompensateHeading(int orientation, float heading);

// The location-service delegate and its states: 0 none, 2 updated, 3 failed.
LocationManagerDelegate& KavraGetLocationServiceDelegate();
int KavraGetLocationStatus();
int KavraGetHeadingStatus();

// Everything released and back to its start values (a new run in the same process).
void KavraResetSensors();
