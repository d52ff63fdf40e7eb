#pragma once

// The immediate-mode GUI's clip stack and GUI matrix: one record per nested area (scroll views, windows),
// the matrix scripts set to scale or rotate the whole GUI, and what both make of the current event (its
// mouse position and delta in local coordinates, whether the mouse lies inside the area) and, while a
// repaint is processed, of the device (the projection of the area and the clip-texture matrix that masks
// everything outside it). Main thread only.

#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"

struct InputEvent;

struct GUIClipRecord
{
    Rectf clippedRect;  // absolute, cut to the parent's area; width and height never negative
    Rectf screenRect;   // as pushed, relative to the parent
    Vector2f offset;    // scroll offset, corrected by what was cut away on the left or top
    Vector2f globalOffset;
    Vector2f renderOffset;
};

class GUIClipState
{
public:
    GUIClipState();

    // Start of a pass or OnGUI call: the event's position taken as absolute, the matrix reset, the stack
    // re-rooted at (-10000, -10000, 40000, 40000) with offset (10000, 10000), applied.
    void Begin(InputEvent& event);
    // The balance check (not for ignored or used events), one record popped, the event's absolute mouse
    // position and delta put back.
    void End(InputEvent& event);
    // Empties the stack (after an exception in OnGUI).
    void Reset();
    // Pushes an area relative to the current one (see GUIClip.cpp); a rect that is not finite is an empty
    // area at the parent's origin.
    void Push(InputEvent& event, const Rectf& screenRect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    void Pop(InputEvent& event);
    // Refuses a matrix that cannot be inverted (NaN included) with an error and keeps the old one.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    // The absolute point in the current area's local coordinates; (0, 0) with an empty stack.
    Vector2f ToLocal(const Vector2f& absolute) const;
    // The top record's view of the event (and of the device on a repaint).
    void Apply(InputEvent& event);

    const std::vector<GUIClipRecord>& GetStack() const { return m_Stack; }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    const Matrix4x4f& GetInverseMatrix() const { return m_InverseMatrix; }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInside() const { return m_MouseInside != 0; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }

private:
    std::vector<GUIClipRecord> m_Stack;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsolutePreviousMousePosition;
    Rectf m_VisibleRect;
    int m_MouseInside = 0;
};

// The device's built-in GUI clip-texture matrix ("_GUIClipTextureMatrix") for a rect in local
// coordinates: x, y scaled by 0.875 / size and moved by 0.0625 - origin × scale so that the rect covers
// texels 1 to 15 of the 16 x 16 clip texture; z scale 0, z translation 1. An axis without a positive size
// gets scale 0 and translation -1: everything lands on the texture's transparent border.
Matrix4x4f ComputeGUIClipTextureMatrix(const Rectf& rect);
void SetGUIClipTextureRect(const Rectf& rect);
