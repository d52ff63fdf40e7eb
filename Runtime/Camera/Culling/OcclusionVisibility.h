#pragma once

// The occlusion query's result for one culling: the visible objects' indices (in culling list 0's
// storage), the occlusion buffer other boxes are tested against, and the list of visible cells the kit
// fills. Made under TempAlloc and freed with the culling's output; shadow-caster culling reads it.

#include "Platform/OcclusionKit/OcclusionKit.h"

struct OcclusionVisibility
{
    OcclusionVisibility(int* objectStorage, int objectCapacity, int* cellStorage, int cellCapacity)
        : objects(objectStorage, objectCapacity), cells(cellStorage, cellCapacity), visibility(&objects, &buffer),
          cellIndices(cellStorage)
    {
        visibility.SetSecondList(&cells);
    }

    occlusion::IndexList objects;
    occlusion::IndexList cells;
    occlusion::Buffer buffer;
    occlusion::Visibility visibility;
    // Owned (TempAlloc); the object storage is list 0's.
    int* cellIndices;
};
