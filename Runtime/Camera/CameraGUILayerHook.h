#pragma once

// What a camera's render calls once its scene and image filters are drawn: the GUI library's layer step
// (the enabled GUILayer of the camera's game object draws the GUI elements). Null: no GUI is drawn.
// Installed on the main thread by the GUI library's class start-up.

class Camera;

using CameraGUILayerHook = void (*)(Camera& camera);
void SetCameraGUILayerHook(CameraGUILayerHook hook);
CameraGUILayerHook GetCameraGUILayerHook();
