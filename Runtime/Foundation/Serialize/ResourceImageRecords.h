#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Serialize/TransferFlags.h"

// An array of plain records that the reader may deliver from a resource image: the array then views the
// image's memory, which its owner does not own (a misaligned image is copied instead; a missing or empty
// one leaves the array empty). Otherwise, and in every other pass, the records go through the ordinary
// transfer. The reader leaves the resource-image mode after one array.
template <class TransferFunction, class T, size_t Align>
void TransferResourceImageRecords(TransferFunction& transfer, DynamicArray<T, Align>& data, const char* name,
                                  TransferMetaFlags flags = kMetaNone)
{
    if constexpr (TransferFunction::IsReading())
    {
        if (transfer.GetCachedReader().HasPendingResourceImage())
        {
            int32_t count = 0;
            const void* source = transfer.ReadResourceImageArray(count, sizeof(T));
            if (source == nullptr || count <= 0)
            {
                data.clear_dealloc();
                return;
            }
            if (reinterpret_cast<uintptr_t>(source) % alignof(T) == 0)
                data.assign_external(static_cast<T*>(const_cast<void*>(source)), size_t(count));
            else
            {
                data.clear_dealloc();
                data.resize(size_t(count));
                std::memcpy(static_cast<void*>(data.data()), source, size_t(count) * sizeof(T));
            }
            return;
        }
    }
    transfer.Transfer(data, name, flags);
}
