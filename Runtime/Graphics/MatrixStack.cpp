/*
 * Saves the device's three matrices on global stacks and puts them back later. The device
 * functions move the three stacks in step, so each save needs one restore; a caller that reaches a
 * stack through its accessor must keep that balance itself.
 */
#include "Runtime/Graphics/MatrixStack.h"

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"

void MatrixStack::Reset()
{
    for (Matrix4x4f& slot : m_Slots)
        slot.SetIdentity();
    m_Depth = 1;
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    // With 16 slots, the fifteenth push after a Reset fills slot 14 and leaves depth 16, where Top
    // still reads inside the array; one more push is refused.
    if (m_Depth >= kSlotCount)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    m_Slots[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}

namespace
{
MatrixStack g_WorldStack;
MatrixStack g_ViewStack;
MatrixStack g_ProjectionStack;
} // namespace

MatrixStack& GetWorldMatrixStack()
{
    return g_WorldStack;
}
MatrixStack& GetViewMatrixStack()
{
    return g_ViewStack;
}
MatrixStack& GetProjectionMatrixStack()
{
    return g_ProjectionStack;
}

void ResetMatrixStacks()
{
    g_WorldStack.Reset();
    g_ViewStack.Reset();
    g_ProjectionStack.Reset();
}

void PushDeviceMatrices(GfxDevice& device)
{
    g_ViewStack.Push(device.GetViewMatrix());
    g_WorldStack.Push(device.GetWorldMatrix());
    g_ProjectionStack.Push(device.GetProjectionMatrix());
}

void PopDeviceMatrices(GfxDevice& device)
{
    g_WorldStack.Pop();
    g_ViewStack.Pop();
    g_ProjectionStack.Pop();
    device.SetViewMatrix(g_ViewStack.Top());
    device.SetWorldMatrix(g_WorldStack.Top());
    device.SetProjectionMatrix(g_ProjectionStack.Top());
}
