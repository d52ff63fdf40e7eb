#pragma once

// The classes of the rendering pipeline, entered into the class registry in one list that the host hands
// to start-up as a class list.
void RegisterCameraClasses();
