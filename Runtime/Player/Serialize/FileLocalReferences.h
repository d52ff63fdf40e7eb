#pragma once
// Seam between the binary functors and the persistent manager: under kTransferFileLocalReferences an
// object reference is stored as a (file ID, path ID) pair of the file being read or written. Inside a
// serialized file, file ID 0 is the file itself and file ID n the n-th external reference; path ID 0 is
// the null reference.
#include <cstdint>

struct FileAndPathID
{
    int32_t fileID = 0;
    int32_t pathID = 0;
};

class IFileLocalReferenceRemapper
{
public:
    // (0, 0) for instance ID 0 and for IDs the remapper does not hold.
    virtual FileAndPathID InstanceIDToFileAndPathID(int32_t instanceID) = 0;
    // An instance ID for a pair of the file being read; (0, 0) gives 0.
    virtual int32_t FileAndPathIDToInstanceID(FileAndPathID pair) = 0;

protected:
    ~IFileLocalReferenceRemapper() = default;
};

// Installed by the persistent manager at start-up and removed (null) at shutdown. Without a remapper,
// file-local writes store (0, 0) and file-local reads give instance ID 0.
void SetFileLocalReferenceRemapper(IFileLocalReferenceRemapper* remapper);
IFileLocalReferenceRemapper* GetFileLocalReferenceRemapper();
