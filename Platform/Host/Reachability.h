#pragma once

// The network reachability the host reports in place of the device profile's route flags, set by the
// event script's "reachability" and by the network option: 0 not reachable, 1 carrier data network, 2 local
// area network. Main thread.

// [Limit: -1 to 2] -1 forgets the value: the profile's flags decide again.
void SetHostReachability(int reachability);
// -1 while none is set.
int GetHostReachability();
