#pragma once

// A rectangle's stored form, "Rectf" version 2: "x", "y", "width", "height" (floats), as a view on a Rectf
// held elsewhere, for records that store Rectf fields.

#include <cstddef>

#include "Runtime/Foundation/Math/Rectf.h"

struct StoredRectf
{
    Rectf* rect = nullptr;

    static const char* GetTypeString() { return "Rectf"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rect->x, "x");
        transfer.Transfer(rect->y, "y");
        transfer.Transfer(rect->width, "width");
        transfer.Transfer(rect->height, "height");
    }
};

template <class TransferFunction>
void TransferStoredRectf(TransferFunction& transfer, Rectf& rect, const char* name)
{
    StoredRectf stored{&rect};
    transfer.Transfer(stored, name);
}
