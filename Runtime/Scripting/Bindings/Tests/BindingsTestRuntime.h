#pragma once

// The script runtime of the bindings tests: started once per process with the engine image and the
// test images of managed stand-in classes (one per test file), before the runtime reads its metadata.

// Registers the 3D physics stand-ins' image (PhysicsScriptObjectsTests.cpp).
void RegisterPhysicsStandInImage();
// Registers every test image and starts the runtime, once.
void StartBindingsTestRuntimeOnce();
