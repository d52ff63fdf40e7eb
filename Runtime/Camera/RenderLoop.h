#pragma once

// The per-camera render loop lives with the render loops.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
