#pragma once
// Everything a .cpp needs to instantiate a class's transfer routine for the four functors.
#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Foundation/Serialize/TypeTreeBuildTransfer.h"
