// Procedural-texture kit: the first byte chooses what the rest is. Bit 0 clear: a package, pushed into a
// linker twice (the second push renames every UID), every output selected and a shuffled output made from
// the first; the linked result becomes a handle. Bit 0 set: linked data given straight to a handle, with
// its own size and with size 0 (the header's). The handle's inputs get values (images through the lock
// callback) and its small outputs are computed. The kit has no engine dependency; the engine is started only
// because the program links it (its allocator serves the whole process).

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "Platform/ProceduralKit/PackageReader.h"
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
std::set<void*> g_Live;
std::vector<uint8_t> g_Pixels(64 * 64 * 8, 0x5A);

void* OnMalloc(size_t bytes, size_t alignment)
{
    void* memory = nullptr;
    if (posix_memalign(&memory, alignment < sizeof(void*) ? sizeof(void*) : alignment,
                       bytes == 0 ? 1 : bytes) != 0)
        return nullptr;
    g_Live.insert(memory);
    return memory;
}

void OnFree(void* memory)
{
    if (g_Live.erase(memory) != 1)
        __builtin_trap(); // the kit freed memory it did not get from the callback
    std::free(memory);
}

void OnCompleted(SubstanceHandle* handle, unsigned index)
{
    SubstanceOutputDesc desc;
    SubstanceOutputTexture texture;
    if (substanceHandleGetOutputDesc(handle, index, &desc) != kSubstanceOk)
        __builtin_trap();
    if (substanceHandleGetOutput(handle, kSubstanceOutputByUID, desc.uid, 1, &texture) == kSubstanceOk)
        OnFree(texture.pixels);
}

void OnLock(SubstanceHandle*, uintptr_t, unsigned, SubstanceTextureInputDesc* pushed,
            const SubstanceTextureInputDesc* wanted)
{
    // Hand over a buffer big enough for what is asked when it fits, else a mismatching head.
    std::memcpy(pushed, wanted, sizeof(*pushed));
    const bool fits = wanted->width > 0 && wanted->height > 0 && wanted->width <= 64 && wanted->height <= 64;
    pushed->image = SubstanceOutputTexture{g_Pixels.data(),
                                           uint16_t(fits ? wanted->width : 1),
                                           uint16_t(fits ? wanted->height : 1),
                                           wanted->pixelFormat,
                                           0,
                                           1,
                                           0};
}

// Output UIDs of a package, from the reader's second pass.
class OutputCollector : public prockit::ContainerVisitor
{
public:
    void Output(const prockit::OutputDesc& output) override { uids.push_back(output.uid); }
    std::vector<uint32_t> uids;
};

void Exercise(SubstanceContext* context, const uint8_t* data, size_t size, uint8_t choice)
{
    SubstanceHandle* handle = nullptr;
    if (substanceHandleInit(&handle, context, data, size, nullptr) != kSubstanceOk)
        return;
    SubstanceTextureInputDesc images[8] = {};
    SubstanceInputDesc input;
    for (unsigned i = 0; i < 64 && substanceHandleGetInputDesc(handle, i, &input) == kSubstanceOk; ++i)
    {
        const float floats[4] = {0.25f, float(choice), -3.0f, 1e30f};
        const int32_t ints[4] = {int32_t(choice & 3), 1, -7, 0x7FFFFFFF};
        const void* value = input.type <= 3                      ? static_cast<const void*>(floats)
                            : input.type == kSubstanceInputImage ? static_cast<const void*>(&images[i % 8])
                                                                 : static_cast<const void*>(ints);
        substanceHandlePushSetInput(handle, 0, i, input.type, value, nullptr);
        substanceHandlePushSetInput(handle, kSubstancePushInputHint, i, input.type, nullptr, nullptr);
    }
    SubstanceResourceBudget budget = {};
    budget.memoryBudget = choice & 2 ? 1 : 0;
    substanceHandleSetResources(handle, 0, &budget, nullptr, 0);
    // Only small outputs are computed: the node count alone may reach a thousand per pixel.
    SubstanceOutputDesc desc;
    unsigned pushed = 0;
    for (unsigned o = 0; substanceHandleGetOutputDesc(handle, o, &desc) == kSubstanceOk && pushed < 6; ++o)
        if (uint64_t(desc.width) * desc.height <= 256)
        {
            substanceHandlePushOutputs(handle, kSubstancePushOutputs, &desc.uid, 1, 0);
            ++pushed;
        }
    substanceHandleStart(handle, 0);
    substanceHandleFlush(handle);
    substanceHandleRelease(handle);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    fuzz::InputReader reader(bytes, size);
    const uint8_t choice = reader.U8();
    // A copy of exactly the rest, so that the heap checker sees any read past it.
    const std::vector<uint8_t> rest(reader.Rest(), reader.Rest() + reader.RestSize());

    SubstanceContext* context = nullptr;
    if (substanceContextInit(&context, nullptr, kSubstanceEngineVersion, 0) != kSubstanceOk)
        __builtin_trap();
    substanceContextSetCallback(context, kSubstanceCallbackMalloc, SubstanceCallbackOf(&OnMalloc));
    substanceContextSetCallback(context, kSubstanceCallbackFree, SubstanceCallbackOf(&OnFree));
    substanceContextSetCallback(context, kSubstanceCallbackInputImageLock, SubstanceCallbackOf(&OnLock));
    substanceContextSetCallback(context, kSubstanceCallbackOutputCompleted,
                                SubstanceCallbackOf(&OnCompleted));

    if ((choice & 1) != 0)
    {
        Exercise(context, rest.data(), rest.size(), choice);
        uint32_t total = 0;
        if (prockit::PeekContainerSize(rest.data(), rest.size(), &total) && total <= rest.size())
            Exercise(context, rest.data(), 0, choice);
    }
    else
    {
        SubstanceLinkerContext* linkerContext = nullptr;
        SubstanceLinkerHandle* linker = nullptr;
        if (substanceLinkerContextInit(&linkerContext, kSubstanceLinkerVersion, kSubstanceLinkerTarget) !=
                kSubstanceOk ||
            substanceLinkerHandleInit(&linker, linkerContext) != kSubstanceOk)
            __builtin_trap();
        const unsigned first = substanceLinkerHandlePushAssemblyMemory(linker, rest.data(), rest.size());
        prockit::ContainerCounts counts;
        OutputCollector collector;
        if (first == kSubstanceOk)
        {
            // Accepted by the linker: the reader must accept it too, and the second push too.
            std::vector<uint32_t> scratch;
            if (prockit::ReadContainer(rest.data(), rest.size(), prockit::kKindPackage, &counts, nullptr,
                                       nullptr) != 0)
                __builtin_trap();
            scratch.resize(prockit::ScratchWords(counts));
            if (prockit::ReadContainer(rest.data(), rest.size(), prockit::kKindPackage, &counts, &collector,
                                       scratch.data()) != 0 ||
                substanceLinkerHandlePushAssemblyMemory(linker, rest.data(), rest.size()) != kSubstanceOk)
                __builtin_trap();
        }
        for (uint32_t uid : collector.uids)
            substanceLinkerHandleSelectOutputs(linker, Substance_Linker_Select_Select, uid);
        if (!collector.uids.empty())
        {
            const uint32_t source = collector.uids[choice % collector.uids.size()];
            SubstanceShuffleDesc shuffle{
                {{source, 3, 1, 0}, {source, 1, 0, 1}, {source, 0, 0, 1}, {source, 2, 0, 1}},
                uint32_t(choice >> 7)};
            uint32_t uid = 0;
            if (substanceLinkerHandleCreateShuffledOutput(linker, &uid, (choice & 4) != 0 ? 7 : 0,
                                                          choice >> 4, 2, &shuffle) == kSubstanceOk)
                substanceLinkerHandleSelectOutputs(linker, Substance_Linker_Select_Select, uid);
        }
        const void* linked = nullptr;
        size_t linkedSize = 0;
        if (substanceLinkerHandleLink(linker, &linked, &linkedSize) == kSubstanceOk)
        {
            // The linker's own output must always make a handle.
            SubstanceHandle* handle = nullptr;
            if (substanceHandleInit(&handle, context, linked, linkedSize, nullptr) != kSubstanceOk)
                __builtin_trap();
            substanceHandleRelease(handle);
            Exercise(context, static_cast<const uint8_t*>(linked), linkedSize, choice);
        }
        else if (first == kSubstanceOk)
            __builtin_trap();
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(linkerContext);
    }
    if (substanceContextRelease(context) != kSubstanceOk || !g_Live.empty())
        __builtin_trap();
    return 0;
}
