#pragma once

// Fixed-depth stacks of 4x4 matrices behind the script calls that save and restore the device's
// matrices. A stack holds 16 slots and a depth; after Reset the depth is 1 and every slot is identity.
// Push stores the matrix in the current top slot and deepens the stack, so a Pop then makes that matrix
// the top again.

#include "Runtime/Foundation/Math/Matrix4x4f.h"

class GfxDevice;

class MatrixStack
{
public:
    enum
    {
        kSlotCount = 16
    };

    MatrixStack() { Reset(); }

    // Depth 1; every slot identity.
    void Reset();
    // At depth 16 logs "Matrix stack full depth reached" and changes nothing.
    void Push(const Matrix4x4f& matrix);
    // At depth 1 logs "Matrix stack empty" and changes nothing.
    void Pop();
    const Matrix4x4f& Top() const { return m_Slots[m_Depth - 1]; }
    int GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Slots[kSlotCount];
    int m_Depth = 1;
};

// The three process-wide stacks of the world, view and projection matrices.
MatrixStack& GetWorldMatrixStack();
MatrixStack& GetViewMatrixStack();
MatrixStack& GetProjectionMatrixStack();
// Resets the three stacks (start-up of the graphics script bindings).
void ResetMatrixStacks();
// Saves the device's view, world and projection matrices onto their stacks, in that order.
void PushDeviceMatrices(GfxDevice& device);
// Pops the world, view and projection stacks and sets the device's view, world and projection matrices
// to the three tops, in that order (a pop of an empty stack logs and restores what slot 0 holds).
void PopDeviceMatrices(GfxDevice& device);
