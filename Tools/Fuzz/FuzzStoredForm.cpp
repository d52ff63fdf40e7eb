// The stored binary form of one object: the first two bytes (little-endian) pick a registered concrete class
// by its class ID, or, when they name none, by index into the sorted list of those classes; a default
// instance reads the rest. Inputs name their class by ID, so that they keep testing it as classes are added. Whatever it read must then be stable: written, read back and written again it
// gives the same bytes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
std::vector<int> g_ClassIDs;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    Object::FindAllDerivedClasses(ClassID::Object, g_ClassIDs, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint16_t pick = input.U16();
    const bool byID = std::find(g_ClassIDs.begin(), g_ClassIDs.end(), int(pick)) != g_ClassIDs.end();
    const int classID = byID ? int(pick) : g_ClassIDs[pick % g_ClassIDs.size()];
    // KAVRA_FUZZ_LOG=1 also shows which class the input picked.
    if (const char* log = std::getenv("KAVRA_FUZZ_LOG"); log != nullptr && log[0] == '1')
        std::fprintf(stderr, "stored form: class %s\n", Object::ClassIDToString(classID).c_str());
    Object* object = enginesetup::MakeInstance(classID, "Fuzz");
    if (object != nullptr)
    {
        ByteArray stored(kMemTempAlloc);
        stored.assign(input.Rest(), input.Rest() + input.RestSize());
        ReadObjectFromByteArray(*object, stored, kTransferNone);

        ByteArray first(kMemTempAlloc);
        ByteArray second(kMemTempAlloc);
        if (WriteObjectToByteArray(*object, first, kTransferNone) &&
            ReadObjectFromByteArray(*object, first, kTransferNone) &&
            WriteObjectToByteArray(*object, second, kTransferNone) &&
            (first.size() != second.size() || !std::equal(first.begin(), first.end(), second.begin())))
        {
            std::fprintf(
                stderr, "fuzz: class %s writes %zu bytes, then %zu different ones after reading them\n",
                Object::ClassIDToString(classID).c_str(), size_t(first.size()), size_t(second.size()));
            std::abort();
        }
    }
    fuzz::ResetObjects();
    return 0;
}
