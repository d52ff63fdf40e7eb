#pragma once

// What the host answers for the network: which hosts a web request may reach (--net) and the
// reachability code the engine reports to scripts.

enum class HostNetAccess
{
    kOff,      // no request leaves the process
    kLoopback, // only this machine: "localhost", 127.0.0.0/8 and ::1
    kOn,       // any host
};

void SetHostNetAccess(HostNetAccess access);
HostNetAccess GetHostNetAccess();

// [Limit: -1 to 2] 0 not reachable, 1 carrier data network, 2 local area network; -1: the device
// profile's reachability flags decide. Other values are ignored.
void SetHostReachability(int reachability);
int GetHostReachability();

// The reachability that an access mode implies: none off this machine, else the profile's answer.
int ReachabilityForNetAccess(HostNetAccess access);
