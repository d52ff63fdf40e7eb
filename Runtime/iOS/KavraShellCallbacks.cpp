/*
 * Holds one process-wide callback table; references handed out earlier see every later replacement
 * of it.
 */
#include "Runtime/iOS/KavraShellCallbacks.h"

namespace
{
KavraShellCallbacks s_Callbacks;
}

void KavraSetShellCallbacks(const KavraShellCallbacks* callbacks)
{
    s_Callbacks = callbacks != nullptr ? *callbacks : KavraShellCallbacks();
}

const KavraShellCallbacks& KavraGetShellCallbacks()
{
    return s_Callbacks;
}
