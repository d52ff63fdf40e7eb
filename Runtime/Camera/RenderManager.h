#pragma once

// The render manager as far as the platform layer needs it today: the window (display surface)
// rectangle in pixels. Created by the class initialisation of GraphicsSettings at engine start and
// destroyed by its clean-up; the camera lists and passes come with the camera class.

#include "Runtime/Foundation/Math/Rectf.h"

class RenderManager
{
public:
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    // Stores the rectangle; the registered on-screen cameras are told that the window size changed.
    void SetWindowRect(const Rectf& rect);
    // Window-size notifications sent so far (one per SetWindowRect).
    int GetWindowSizeChangeCount() const { return m_WindowSizeChanges; }

private:
    Rectf m_WindowRect{0.0f, 0.0f, 128.0f, 128.0f};
    int m_WindowSizeChanges = 0;
};

// Null before creation and after destruction; callers test it before use. The two are the same.
RenderManager* GetRenderManager();
RenderManager* GetRenderManagerPtr();
void CreateRenderManager();
void DestroyRenderManager();

// x and y rounded to nearest; width = round(x + width) - x and height = round(y + height) - y of the
// rounded origin.
Rectf RectToPixelRect(const Rectf& rect);
