/*
 * Keeps a stack of nested clip rectangles for GUI events and rewrites the event's mouse position
 * and movement into the innermost one's coordinates. Begin saves the absolute mouse positions and
 * pushes a root record; Push, Pop and SetMatrix then call Apply, which derives the local values
 * anew from the saved ones and, for one event type, sets the device's viewport, projection and
 * clip texture matrix; End restores the event.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Player/Input/InputEvent.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"

namespace
{
constexpr float kRootOrigin = -10000.0f;
constexpr float kRootSize = 40000.0f;

// Halves round upwards for either sign: 2.5 gives 3 and -2.5 gives -2.
float Nearest(float value)
{
    return std::floor(value + 0.5f);
}

bool IsFinite(const Rectf& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

Vector2f FiniteOrZero(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) ? v : Vector2f(0.0f, 0.0f);
}

// The matrix applied to (x, y, 0, 1) with the projective divide; (0, 0) for a divisor of magnitude 1e-7
// or less.
Vector2f TransformPoint(const Matrix4x4f& m, const Vector2f& p)
{
    const float x = m(0, 0) * p.x + m(0, 1) * p.y + m(0, 3);
    const float y = m(1, 0) * p.x + m(1, 1) * p.y + m(1, 3);
    const float w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 3);
    // Written as a negation so that a NaN divisor also gives (0, 0).
    if (!(std::fabs(w) > 1e-7f))
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x / w, y / w);
}

// The pixel size of the active render texture, else of the screen.
void TargetSize(float& width, float& height)
{
    if (const RenderTexture* active = RenderTexture::GetActive())
    {
        width = float(active->GetWidth());
        height = float(active->GetHeight());
        return;
    }
    IShellServices* shell = GetShellServices();
    // Without a shell the size is zero, which Apply turns into a zero scale.
    width = shell != nullptr ? float(shell->GetScreenWidth()) : 0.0f;
    height = shell != nullptr ? float(shell->GetScreenHeight()) : 0.0f;
}

void LoadGUIClipProjection(GfxDevice& device, const Matrix4x4f& matrix, float left, float right, float bottom,
                           float top)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(left, right, bottom, top, -1.0f, 100.0f);
    Matrix4x4f projection;
    MultiplyMatrices4x4(ortho, matrix, projection);
    ApplyHalfTexelOffset(device, false, projection);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::Identity());
}
} // namespace

GUIClipState::GUIClipState()
{
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
}

void GUIClipState::Begin(InputEvent& event)
{
    m_AbsoluteMousePosition = Vector2f(event.mousePosition[0], event.mousePosition[1]);
    // Both positions stay absolute because Apply overwrites the event; at 50 with delta 3 the
    // previous one is 47.
    m_AbsolutePreviousMousePosition =
        Vector2f(event.mousePosition[0] - event.delta[0], event.mousePosition[1] - event.delta[1]);
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_Stack.clear();
    GUIClipRecord root;
    root.clippedRect = Rectf{kRootOrigin, kRootOrigin, kRootSize, kRootSize};
    root.screenRect = root.clippedRect;
    // The offset cancels the corner, so root coordinates equal absolute ones: ToLocal gives 50 -
    // 10000 + 10000 = 50.
    root.offset = Vector2f(-kRootOrigin, -kRootOrigin);
    m_Stack.push_back(root);
    Apply(event);
}

void GUIClipState::End(InputEvent& event)
{
    if (m_Stack.size() != 1 && event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed)
    {
        if (m_Stack.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    if (!m_Stack.empty())
        m_Stack.pop_back();
    event.delta[0] = m_AbsoluteMousePosition.x - m_AbsolutePreviousMousePosition.x;
    event.delta[1] = m_AbsoluteMousePosition.y - m_AbsolutePreviousMousePosition.y;
    event.mousePosition[0] = m_AbsoluteMousePosition.x;
    event.mousePosition[1] = m_AbsoluteMousePosition.y;
}

void GUIClipState::Reset()
{
    m_Stack.clear();
}

void GUIClipState::Push(InputEvent& event, const Rectf& screenRect, const Vector2f& scrollOffset,
                        const Vector2f& renderOffset, bool resetOffset)
{
    if (m_Stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipRecord parent = m_Stack.back();
    const Rectf& p = parent.clippedRect;
    const Vector2f scroll = FiniteOrZero(scrollOffset);
    const Vector2f render = FiniteOrZero(renderOffset);
    // A rect that is not finite is an empty area at the parent's origin.
    const Rectf r = IsFinite(screenRect) ? screenRect : Rectf{-parent.offset.x, -parent.offset.y, 0.0f, 0.0f};
    // The rect is in the parent's local coordinates; adding the parent's corner and offset undoes
    // ToLocal's subtraction.
    const float absX = r.x + p.x + parent.offset.x;
    const float absY = r.y + p.y + parent.offset.y;
    const float absRight = parent.offset.x + p.x + r.x + r.width;
    const float absBottom = parent.offset.y + p.y + r.y + r.height;
    const float left = std::max(absX, p.x), top = std::max(absY, p.y);
    GUIClipRecord record;
    // What the parent cuts off at the left or top goes into the offset, so local zero stays at the
    // unclipped corner. Example: parent corner 100, offset 0, rect x -20, width 50, no scroll:
    // absX is 80, left 100, offset -20, clipped width 30, and a mouse at 100 becomes local 100 +
    // 20 - 100 = 20.
    record.offset.x = absX >= p.x ? scroll.x : scroll.x + (absX - p.x);
    record.offset.y = absY >= p.y ? scroll.y : scroll.y + (absY - p.y);
    // Clamping to left and top gives a rect wholly outside its parent a zero size, not a negative
    // one.
    const float right = std::max(std::min(absRight, p.x + p.width), left);
    const float bottom = std::max(std::min(absBottom, p.y + p.height), top);
    record.clippedRect = Rectf{left, top, right - left, bottom - top};
    record.screenRect = r;
    record.globalOffset = Vector2f(record.offset.x + parent.globalOffset.x, record.offset.y + parent.globalOffset.y);
    // With a reset, clippedRect minus renderOffset in Apply comes to -offset - render, so the
    // clip's own place drops out of where it is drawn; otherwise render adds to the parent's
    // shift.
    record.renderOffset = resetOffset ? Vector2f(record.offset.x + left + render.x, record.offset.y + top + render.y)
                                      : Vector2f(parent.renderOffset.x + render.x, parent.renderOffset.y + render.y);
    m_Stack.push_back(record);
    Apply(event);
}

void GUIClipState::Pop(InputEvent& event)
{
    // The root record cannot be popped here; End removes it.
    if (m_Stack.size() <= 1)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.pop_back();
    Apply(event);
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    bool finite = true;
    for (float value : matrix.m_Data)
        finite = finite && std::isfinite(value);
    // The inverse goes into a local first, so a rejected matrix leaves the previous matrix and
    // inverse in place as a matching pair.
    if (!finite || !InvertMatrix4x4Full(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                    "scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (!m_Stack.empty())
        Apply(event);
}

Vector2f GUIClipState::ToLocal(const Vector2f& absolute) const
{
    if (m_Stack.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipRecord& top = m_Stack.back();
    const Vector2f q = TransformPoint(m_InverseMatrix, absolute);
    return Vector2f(q.x - top.offset.x - top.clippedRect.x, q.y - top.offset.y - top.clippedRect.y);
}

void GUIClipState::Apply(InputEvent& event)
{
    if (m_Stack.empty())
        return;
    const GUIClipRecord& t = m_Stack.back();
    const Vector2f local = ToLocal(m_AbsoluteMousePosition);
    event.mousePosition[0] = local.x;
    event.mousePosition[1] = local.y;
    const Vector2f q = TransformPoint(m_InverseMatrix, m_AbsoluteMousePosition);
    const Rectf& c = t.clippedRect;
    // The right and bottom edges are excluded, so a point on an edge shared by two adjacent clips
    // is inside just one.
    m_MouseInside = c.x <= q.x && q.x < c.x + c.width && c.y <= q.y && q.y < c.y + c.height ? -1 : 0;
    // A scroll wheel's delta is an amount, not a movement.
    if (event.type != 6)
    {
        const Vector2f previous = ToLocal(m_AbsolutePreviousMousePosition);
        event.delta[0] = local.x - previous.x;
        event.delta[1] = local.y - previous.y;
    }
    m_VisibleRect = Rectf{-t.offset.x, -t.offset.y, c.width, c.height};
    // The mouse values and visible rect are updated for every event type; only type 7 goes on to
    // device state.
    if (event.type != 7 || !IsGfxDevicePresent())
        return;

    float w = 0.0f, h = 0.0f;
    TargetSize(w, h);
    const float ix = Nearest(c.x - t.renderOffset.x), iy = Nearest(c.y - t.renderOffset.y);
    const float rw = std::max(Nearest(c.width), 0.0f), rh = std::max(Nearest(c.height), 0.0f);
    // The viewport spans the whole target but the ortho range only the clip's size, so content is
    // shrunk by their ratio. Example with an identity matrix, zero offsets, target width 800, clip
    // x 100 and width 200: sx is 0.25, local 0 and 200 map to 25 and 75, which in the range 0 to
    // 200 are 0.125 and 0.375 of the target, pixels 100 and 300.
    const float sx = w > 0.0f ? rw / w : 0.0f, sy = h > 0.0f ? rh / h : 0.0f;
    const Vector2f corner = TransformPoint(m_Matrix, Vector2f(ix, iy));
    Matrix4x4f s;
    s.SetTRS(Vector3f(corner.x * sx, corner.y * sy, 0.0f), Quaternionf::identity(), Vector3f(sx, sy, 1.0f));
    GfxDevice& device = GetGfxDevice();
    SetViewportFromRect(device, Rectf{0.0f, 0.0f, w, h});
    const Vector2f origin = TransformPoint(m_Matrix, Vector2f(-t.offset.x, -t.offset.y));
    Matrix4x4f projection;
    MultiplyMatrices4x4(s, m_Matrix, projection);
    const float left = origin.x * sx, top = origin.y * sy;
    // left and top are the scaled first visible local point, so the range starting there puts that
    // point at the clip's corner. Passing the larger y as bottom makes y grow downwards.
    LoadGUIClipProjection(device, projection, left, left + Nearest(c.width), top + Nearest(c.height), top);
    SetGUIClipTextureRect(m_VisibleRect);
}

Matrix4x4f ComputeGUIClipTextureMatrix(const Rectf& rect)
{
    Matrix4x4f m;
    m.SetIdentity();
    // An axis without a positive (or finite) size masks everything instead of dividing by zero.
    const bool hasWidth = rect.width > 0.0f && std::isfinite(rect.width) && std::isfinite(rect.x);
    const bool hasHeight = rect.height > 0.0f && std::isfinite(rect.height) && std::isfinite(rect.y);
    // The rect maps onto 0.0625 to 0.9375, leaving a sixteenth on each side. With x 10 and width
    // 140 the scale is 0.00625 and the translation 0, so 10 gives 0.0625 and 150 gives 0.9375.
    m(0, 0) = hasWidth ? 0.875f / rect.width : 0.0f;
    m(1, 1) = hasHeight ? 0.875f / rect.height : 0.0f;
    m(0, 3) = hasWidth ? 0.0625f - rect.x * m(0, 0) : -1.0f;
    m(1, 3) = hasHeight ? 0.0625f - rect.y * m(1, 1) : -1.0f;
    m(2, 2) = 0.0f;
    m(2, 3) = 1.0f;
    return m;
}

void SetGUIClipTextureRect(const Rectf& rect)
{
    if (!IsGfxDevicePresent())
        return;
    static int s_Index = -1;
    // The static keeps the found index, so later calls skip the lookup by name.
    if (s_Index == -1 && !FindBuiltinMatrix("_GUIClipTextureMatrix", s_Index))
        return;
    GetGfxDevice().GetBuiltinParamValues().GetMatrix(s_Index) = ComputeGUIClipTextureMatrix(rect);
}
