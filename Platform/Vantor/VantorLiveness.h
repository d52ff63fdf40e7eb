#pragma once
// Precise reachability walk over the class records' reference maps, from the
// static fields and from given roots. Serves the unloading of unused assets:
// it reports every reachable object of a filter class (or derived) in batches.
//
// The caller stops the world (world-stop callback at Begin, world-start at
// End) so nothing changes under the walk. The walk allocates no managed
// memory, only the runtime's own (its stack and visited set), so the stopped
// threads must not be holding the allocator. Blocks whose layout no class record describes (coroutine
// frames) are scanned word by word for object references.

#include "Platform/Vantor/VantorTypes.h"

namespace vantor
{
struct LivenessState;
using LivenessReportCallback = void (*)(Object** objects, int count, void* userData);
using LivenessWorldCallback = void (*)();

// `maxCount` is the batch size (at least 1): a full batch is reported at once,
// the rest at End. Each reachable object is reported once per state.
LivenessState* LivenessBegin(Class* filter, int maxCount, LivenessReportCallback report, void* userData,
                             LivenessWorldCallback stopWorld, LivenessWorldCallback startWorld);
void LivenessFromStatics(LivenessState* state);
void LivenessFromRoot(LivenessState* state, Object* root);
// Reports what is left, restarts the world and frees the state.
void LivenessEnd(LivenessState* state);

} // namespace vantor
