#pragma once
// Everything a .cpp needs to instantiate a class's transfer routine for the four functors.
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Player/Serialize/TypeTreeBuildTransfer.h"
