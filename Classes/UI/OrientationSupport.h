#pragma once

// The engine's ScreenOrientation codes against the platform's interface orientations, their masks and
// the content transforms. Codes 1 to 4 equal the interface orientations (1 portrait, 2 upside down,
// 3 landscape left = the platform's landscape right, 4 landscape right = its landscape left);
// 5 is automatic rotation. Main thread only.

#include "Platform/Host/View.h"

class ViewController;

struct KavraOrientation
{
    int code;
    // The engine's allowed-autorotation bit, 1 << (code - 1).
    int autorotationBit;
};

// An interface orientation 1-4 as the same code; anything else as code 1 with bit 1.
KavraOrientation KavraOrientationFromUIKit(int interfaceOrientation);
// A code 1-4 as the same interface orientation; anything else as 1.
int KavraOrientationToUIKit(int code);
// The interface-orientation mask bit of a code 1-4 (2, 4, 8, 16); 0 for anything else.
unsigned KavraOrientationMask(int code);
// Identity, rotation by pi, pi/2 and -pi/2 for 1 to 4; identity for other codes.
CGAffineTransform KavraOrientationTransform(int code);
// The inverse of from's transform concatenated with to's.
CGAffineTransform KavraTransformBetweenOrientations(int from, int to);
// Turns the view to the target code under the controller: the new transform and the bounds the turn
// gives its present size.
void KavraApplyOrientationTransform(ViewController& controller, View& view, int target);
// The platform's attemptRotationToDeviceOrientation (called by the engine's screen manager).
void KavraAttemptRotationToDeviceOrientation();
