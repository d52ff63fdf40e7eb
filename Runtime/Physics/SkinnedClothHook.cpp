/*
 * Keeps one handler pointer for the whole program; each installation replaces it, null included.
 */
#include "Runtime/Physics/SkinnedClothHook.h"

namespace
{
SkinnedClothVerticesHandler s_Handler = nullptr;
}

void SetSkinnedClothVerticesHandler(SkinnedClothVerticesHandler handler)
{
    s_Handler = handler;
}

SkinnedClothVerticesHandler GetSkinnedClothVerticesHandler()
{
    return s_Handler;
}
