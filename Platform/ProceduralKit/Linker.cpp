// The linker side: pushed packages, UID collisions, shuffled outputs, constants, selection and linking.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "Platform/ProceduralKit/PackageReader.h"
#include "Platform/ProceduralKit/ProceduralKit.h"

using namespace prockit;

// Shared parent of the handles made from it. It holds the collision callback that pushes on those
// handles use, and counts them so that it can't be deleted while one still points at it.
struct SubstanceLinkerContext
{
    // Null means that renames during a push happen without a report.
    SubstanceLinkerUIDCollisionCallback collision = nullptr;
    // Goes up in substanceLinkerHandleInit and down in substanceLinkerHandleRelease; the context
    // can be released only at zero.
    unsigned handles = 0;
};

namespace
{
// An output built from channels of package outputs. The sources are kept as UIDs in the descriptor
// and turned into graph and output positions only at link time.
struct Shuffled
{
    uint32_t uid;
    uint8_t pixelFormat;
    uint8_t mipSetting;
    SubstanceShuffleDesc descriptor;
};

// A value fixed by the caller for one input. It stays in integer form here; linking converts it to
// suit the input's type.
struct Constant
{
    uint32_t uid;
    int32_t values[4];
};

// Collects a package's graphs from the second reading pass.
class GraphCollector : public ContainerVisitor
{
public:
    // Keeps a reference to the caller's vector, which must outlive the collector.
    explicit GraphCollector(std::vector<GraphDesc>& graphs) : m_Graphs(graphs) {}
    // Starts a new graph. Input, Node and Output append to the last graph, so the reader has to
    // announce a graph before its contents, as back() on an empty vector is undefined.
    void Graph(const RawGraph& raw) override
    {
        GraphDesc graph;
        // The name is copied by pointer and length, so it needs no terminating zero.
        graph.name.assign(raw.name, raw.nameLength);
        graph.log2Width = raw.log2Width;
        graph.log2Height = raw.log2Height;
        m_Graphs.push_back(std::move(graph));
    }
    void Input(const RawInput& raw) override
    {
        InputDesc input;
        input.uid = raw.uid;
        input.name.assign(raw.name, raw.nameLength);
        input.type = raw.type;
        input.flags = raw.flags;
        input.imageFormat = raw.imageFormat;
        std::copy(raw.value, raw.value + 4, input.value);
        m_Graphs.back().inputs.push_back(std::move(input));
    }
    void Node(const NodeDesc& node) override { m_Graphs.back().nodes.push_back(node); }
    void Output(const OutputDesc& output) override { m_Graphs.back().outputs.push_back(output); }

private:
    std::vector<GraphDesc>& m_Graphs;
};
} // namespace

// All state of one linking session. Pushes append graphs, later calls refer to inputs and outputs
// by their current UIDs, and linking reads everything without changing the graphs. The sorted UID
// lists mirror the graphs and shuffled outputs and must be updated along with them.
struct SubstanceLinkerHandle
{
    // Not owned; the context's handle count keeps it alive.
    SubstanceLinkerContext* context = nullptr;
    std::vector<GraphDesc> graphs; // every pushed graph, in push order, with current UIDs
    std::vector<Shuffled> shuffled;
    std::vector<Constant> constants;
    // Free of duplicates and in the order of selection, which is also the order in which linking
    // goes through them.
    std::vector<uint32_t> selected;
    // Result of the last successful link; the pointer given to the caller points into this buffer.
    std::vector<uint8_t> linked;
    std::vector<uint32_t> inputUIDs;  // sorted
    std::vector<uint32_t> outputUIDs; // sorted: package outputs and shuffled outputs
    // Wider than a UID so that it can step past 0xFFFFFFFF without wrapping to 0. It starts at 1,
    // so 0 is never handed out as a new UID.
    uint64_t nextUID = 1;

    // A binary search, so the list must be sorted; an unsorted one would give wrong answers
    // without any error.
    static bool Has(const std::vector<uint32_t>& sorted, uint32_t uid)
    {
        return std::binary_search(sorted.begin(), sorted.end(), uid);
    }
    static void Insert(std::vector<uint32_t>& sorted, uint32_t uid)
    {
        // Inserting at the upper bound keeps the list sorted for Has. It doesn't filter
        // duplicates.
        sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), uid), uid);
    }
    std::vector<uint32_t> pending; // sorted: UIDs of the package being pushed

    // Raises the counter above the UID and never lowers it. After noting 5 and 9 it stands at 10;
    // after noting 0xFFFFFFFF it stands at 0x100000000, which sends NewUID to its search.
    void Note(uint32_t uid) { nextUID = std::max<uint64_t>(nextUID, uint64_t(uid) + 1); }
    // Looks at inputs, outputs and the package in progress together, so a UID found by the search
    // is new to all three.
    bool Used(uint32_t uid) const { return Has(inputUIDs, uid) || Has(outputUIDs, uid) || Has(pending, uid); }
    // New UIDs count up from above every UID seen; once the counter has passed the top, the lowest free one.
    bool NewUID(uint32_t* uid)
    {
        if (nextUID <= 0xFFFFFFFFu)
        {
            *uid = uint32_t(nextUID++);
            return true;
        }
        // Runs once the counter is spent. It starts from 1 on each call, so the caller must record
        // the UID it got in one of the sorted lists, or the next call would return the same one.
        for (uint64_t candidate = 1; candidate <= 0xFFFFFFFFu; ++candidate)
            if (!Used(uint32_t(candidate)))
            {
                *uid = uint32_t(candidate);
                return true;
            }
        // Reached only when every UID from 1 up is taken.
        return false;
    }

    // The graph and output index of a package output by its current UID.
    bool FindOutput(uint32_t uid, uint16_t* graph, uint16_t* output) const
    {
        // Positions are narrowed to 16 bits, so kMaxGraphs must not exceed 65536. Shuffled outputs
        // aren't searched, which is how callers tell the two kinds of output apart.
        for (size_t g = 0; g < graphs.size(); ++g)
            for (size_t o = 0; o < graphs[g].outputs.size(); ++o)
                if (graphs[g].outputs[o].uid == uid)
                {
                    *graph = uint16_t(g);
                    *output = uint16_t(o);
                    return true;
                }
        return false;
    }
    // The pointer leads into the graph vectors, so don't keep it across a push, which may
    // reallocate them.
    InputDesc* FindInput(uint32_t uid)
    {
        for (GraphDesc& graph : graphs)
            for (InputDesc& input : graph.inputs)
                if (input.uid == uid)
                    return &input;
        return nullptr;
    }
};

unsigned substanceLinkerContextInit(SubstanceLinkerContext** context, unsigned apiVersion, unsigned target)
{
    if (context == nullptr)
        return kSubstanceErrorNullArgument;
    // Both values must match exactly; a newer or older version is refused alike. The caller's
    // pointer is written only on success.
    if (apiVersion != kSubstanceLinkerVersion || target != kSubstanceLinkerTarget)
        return kSubstanceErrorBadVersion;
    SubstanceLinkerContext* created = new (std::nothrow) SubstanceLinkerContext;
    if (created == nullptr)
        return kSubstanceErrorOutOfMemory;
    *context = created;
    return kSubstanceOk;
}

unsigned substanceLinkerContextRelease(SubstanceLinkerContext* context)
{
    if (context == nullptr)
        return kSubstanceErrorNullArgument;
    // Each live handle holds a raw pointer to this context and uses it when released, so the
    // handles must go first.
    if (context->handles != 0)
        return kSubstanceErrorHandlesAlive;
    delete context;
    return kSubstanceOk;
}

unsigned substanceLinkerContextSetCallback(SubstanceLinkerContext* context, unsigned kind,
                                           SubstanceCallback callback)
{
    if (context == nullptr)
        return kSubstanceErrorNullArgument;
    if (kind != kSubstanceCallbackLinkerUIDCollision)
        return kSubstanceErrorBadCallbackKind;
    // The callback arrives as a generic function type and must really have the collision
    // signature, since it is called through that type. A null callback turns reporting off.
    context->collision = reinterpret_cast<SubstanceLinkerUIDCollisionCallback>(callback);
    return kSubstanceOk;
}

unsigned substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
{
    if (handle == nullptr || context == nullptr)
        return kSubstanceErrorNullArgument;
    SubstanceLinkerHandle* created = new (std::nothrow) SubstanceLinkerHandle;
    if (created == nullptr)
        return kSubstanceErrorOutOfMemory;
    created->context = context;
    ++context->handles;
    *handle = created;
    return kSubstanceOk;
}

unsigned substanceLinkerHandleRelease(SubstanceLinkerHandle* handle)
{
    if (handle == nullptr)
        return kSubstanceErrorNullArgument;
    // The count is lowered before the delete because the context is reached through the handle.
    --handle->context->handles;
    delete handle;
    return kSubstanceOk;
}

// Reads a package, renames UIDs that clash with earlier pushes, then adds its graphs to the
// handle. Up to the kMaxGraphs check the handle is untouched, so a malformed or oversized package
// leaves it as it was.
unsigned substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, size_t size)
{
    // Null data with size 0 is let through, and ReadContainer decides about the empty input.
    if (handle == nullptr || (data == nullptr && size != 0))
        return kSubstanceErrorNullArgument;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    ContainerCounts counts;
    // The first pass has no visitor and yields the counts, which size the scratch memory and the
    // graph vector for the second pass.
    unsigned error = ReadContainer(bytes, size, kKindPackage, &counts, nullptr, nullptr);
    if (error != kSubstanceOk)
        return error;
    std::vector<uint32_t> scratch(ScratchWords(counts));
    std::vector<GraphDesc> pushed;
    pushed.reserve(counts.graphs);
    GraphCollector collector(pushed);
    error = ReadContainer(bytes, size, kKindPackage, &counts, &collector, scratch.data());
    if (error != kSubstanceOk)
        return error;
    // The limit covers all pushes to this handle together, not just this package.
    if (handle->graphs.size() + pushed.size() > kMaxGraphs)
        return kSubstanceErrorCorrupt;

    // Rename what earlier pushes already use; the package's own UIDs are unique (checked above). The
    // counter starts above every UID of this package too, so a new UID never meets a later one of it.
    handle->pending.clear();
    for (const GraphDesc& graph : pushed)
    {
        for (const InputDesc& input : graph.inputs)
        {
            handle->Note(input.uid);
            handle->pending.push_back(input.uid);
        }
        for (const OutputDesc& output : graph.outputs)
        {
            handle->Note(output.uid);
            handle->pending.push_back(output.uid);
        }
    }
    // Sorted once after the bulk append; Has and Insert rely on this order from here on.
    std::sort(handle->pending.begin(), handle->pending.end());
    struct Rename
    {
        unsigned kind;
        uint32_t from, to;
    };
    // Renames are recorded here and reported after the push, when the new UIDs are already in
    // place.
    std::vector<Rename> renames;
    for (GraphDesc& graph : pushed)
    {
        // Inputs are compared only with earlier inputs, and outputs below only with earlier
        // outputs. With an earlier input 5 and a package whose highest UID is 9, a pushed input 5
        // becomes 10 if no higher UID was seen before.
        for (InputDesc& input : graph.inputs)
            if (SubstanceLinkerHandle::Has(handle->inputUIDs, input.uid))
            {
                uint32_t uid;
                if (!handle->NewUID(&uid))
                    return kSubstanceErrorUIDsExhausted;
                renames.push_back({1, input.uid, uid});
                input.uid = uid;
                // The new UID joins the pending list at once so that a search for the next one in
                // this push skips it.
                SubstanceLinkerHandle::Insert(handle->pending, uid);
            }
        for (OutputDesc& output : graph.outputs)
            if (SubstanceLinkerHandle::Has(handle->outputUIDs, output.uid))
            {
                uint32_t uid;
                if (!handle->NewUID(&uid))
                    return kSubstanceErrorUIDsExhausted;
                renames.push_back({0, output.uid, uid});
                output.uid = uid;
                SubstanceLinkerHandle::Insert(handle->pending, uid);
            }
    }
    // The handle's lists are extended only after all renaming is done; otherwise the package's own
    // UIDs would count as collisions.
    for (GraphDesc& graph : pushed)
    {
        for (const InputDesc& input : graph.inputs)
            SubstanceLinkerHandle::Insert(handle->inputUIDs, input.uid);
        for (const OutputDesc& output : graph.outputs)
            SubstanceLinkerHandle::Insert(handle->outputUIDs, output.uid);
        // The move comes last because it takes the inputs and outputs that the two loops above
        // read.
        handle->graphs.push_back(std::move(graph));
    }
    handle->pending.clear();
    // The callback may look at the handle: it runs once the push is complete.
    if (handle->context->collision != nullptr)
        for (const Rename& rename : renames)
            handle->context->collision(handle, rename.kind, rename.from, rename.to);
    return kSubstanceOk;
}

// Registers an output that takes each of its four channels from a package output. Everything is
// checked before a UID is drawn, so a refused call uses none up.
unsigned substanceLinkerHandleCreateShuffledOutput(SubstanceLinkerHandle* handle, uint32_t* newUID,
                                                   unsigned pixelFormat, unsigned mipSetting,
                                                   unsigned descriptorKind,
                                                   const SubstanceShuffleDesc* descriptor)
{
    if (handle == nullptr || newUID == nullptr || descriptor == nullptr)
        return kSubstanceErrorNullArgument;
    if (descriptorKind != kSubstanceShuffleFourChannels ||
        (pixelFormat != kSubstancePixelRGBA8 && pixelFormat != kSubstancePixelPVRTC4) ||
        mipSetting > kMaxMipSetting)
        return kSubstanceErrorBadFormat;
    if (descriptor->useLevels > 1)
        return kSubstanceErrorCorrupt;
    for (const SubstanceShuffleChannel& channel : descriptor->channels)
    {
        uint16_t graph, output;
        // Called only to check that the source exists; linking looks the position up again. A
        // shuffled output can't be a source, because FindOutput searches package outputs alone.
        if (!handle->FindOutput(channel.sourceUID, &graph, &output))
            return kSubstanceErrorUnknownUID;
        // Levels are checked only when in use; otherwise linking ignores them and writes 0 and 1.
        if (channel.sourceChannel > 3 || (descriptor->useLevels != 0 && (!std::isfinite(channel.levelLow) ||
                                                                         !std::isfinite(channel.levelHigh))))
            return kSubstanceErrorCorrupt;
    }
    Shuffled shuffled;
    if (!handle->NewUID(&shuffled.uid))
        return kSubstanceErrorUIDsExhausted;
    shuffled.pixelFormat = uint8_t(pixelFormat);
    shuffled.mipSetting = uint8_t(mipSetting);
    shuffled.descriptor = *descriptor;
    handle->shuffled.push_back(shuffled);
    // Listed with the package outputs so that it can be selected, and so that a later push
    // bringing the same output UID gets renamed instead.
    SubstanceLinkerHandle::Insert(handle->outputUIDs, shuffled.uid);
    *newUID = shuffled.uid;
    return kSubstanceOk;
}

// Stores the value for the next link; the pushed graph keeps its own. Image inputs are refused
// because four numbers can't stand for an image.
unsigned substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, uint32_t uid,
                                               const int32_t values[4])
{
    if (handle == nullptr || values == nullptr)
        return kSubstanceErrorNullArgument;
    const InputDesc* input = handle->FindInput(uid);
    if (input == nullptr)
        return kSubstanceErrorUnknownUID;
    if (input->type == kSubstanceInputImage)
        return kSubstanceErrorTypeMismatch;
    // A second call for the same input replaces the value, so there is at most one entry per UID.
    for (Constant& constant : handle->constants)
        if (constant.uid == uid)
        {
            std::copy(values, values + 4, constant.values);
            return kSubstanceOk;
        }
    Constant constant;
    constant.uid = uid;
    std::copy(values, values + 4, constant.values);
    handle->constants.push_back(constant);
    return kSubstanceOk;
}

// Selects one output by its current UID or clears the whole selection; uid is ignored when
// clearing.
unsigned substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, unsigned mode, uint32_t uid)
{
    if (handle == nullptr)
        return kSubstanceErrorNullArgument;
    if (mode == Substance_Linker_Select_UnselectAll)
    {
        handle->selected.clear();
        return kSubstanceOk;
    }
    if (mode != Substance_Linker_Select_Select)
        return kSubstanceErrorBadMode;
    if (!SubstanceLinkerHandle::Has(handle->outputUIDs, uid))
        return kSubstanceErrorUnknownUID;
    // Selecting an output again has no effect and keeps its first place in the order.
    if (std::find(handle->selected.begin(), handle->selected.end(), uid) == handle->selected.end())
        handle->selected.push_back(uid);
    return kSubstanceOk;
}

// Builds the linked data from all pushed graphs and the selected outputs. On success, data points
// into the handle and holds until the next successful link or the handle's release; a failed link
// leaves the earlier result in place.
unsigned substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, size_t* size)
{
    if (handle == nullptr || data == nullptr || size == nullptr)
        return kSubstanceErrorNullArgument;
    if (handle->graphs.empty())
        return kSubstanceErrorNothingPushed;
    // Constants are written into a copy, so the handle can be linked again with other values. The
    // copy keeps the order of the graphs, so positions from FindOutput fit it too.
    std::vector<GraphDesc> graphs = handle->graphs;
    for (const Constant& constant : handle->constants)
        for (GraphDesc& graph : graphs)
            for (InputDesc& input : graph.inputs)
                if (input.uid == constant.uid)
                {
                    input.flags |= kInputFlagConstant;
                    for (int i = 0; i < 4; ++i)
                    {
                        // Each value is stored as 32 raw bits. For an integer input, -1 becomes
                        // 0xFFFFFFFF; for other types, 3 becomes 3.0f, stored as 0x40400000.
                        // Integers beyond 2^24 may be rounded in the float case.
                        if (IsIntInputType(input.type))
                            input.value[i] = uint32_t(constant.values[i]);
                        else
                        {
                            const float value = float(constant.values[i]);
                            std::memcpy(&input.value[i], &value, 4);
                        }
                    }
                }
    std::vector<LinkedOutputDesc> outputs;
    std::vector<uint32_t> emitted;
    // Adds a shuffled output unless it is already in the result. It can be reached both by its own
    // selection and through a package output that it reshapes, so the check against emitted keeps
    // it from appearing twice.
    const auto emitShuffled = [&](const Shuffled& shuffled) -> unsigned
    {
        if (std::find(emitted.begin(), emitted.end(), shuffled.uid) != emitted.end())
            return kSubstanceOk;
        LinkedOutputDesc linked;
        linked.uid = shuffled.uid;
        linked.pixelFormat = shuffled.pixelFormat;
        linked.mipSetting = shuffled.mipSetting;
        linked.useLevels = shuffled.descriptor.useLevels;
        for (int c = 0; c < 4; ++c)
        {
            const SubstanceShuffleChannel& channel = shuffled.descriptor.channels[c];
            uint16_t graph, output;
            if (!handle->FindOutput(channel.sourceUID, &graph, &output))
                return kSubstanceErrorUnknownUID;
            // Without levels, the full range 0 to 1 is written whatever the descriptor holds.
            linked.channels[c] = LinkedChannelDesc{graph, output, uint8_t(channel.sourceChannel),
                                                   linked.useLevels != 0 ? channel.levelLow : 0.0f,
                                                   linked.useLevels != 0 ? channel.levelHigh : 1.0f};
        }
        outputs.push_back(linked);
        emitted.push_back(shuffled.uid);
        return kSubstanceOk;
    };
    for (uint32_t uid : handle->selected)
    {
        uint16_t graph, output;
        if (handle->FindOutput(uid, &graph, &output))
        {
            // A package output reshaped by shuffled outputs (their red channel reads it) is linked as those
            // outputs, in the order they were made.
            bool reshaped = false;
            // Say 20 and 21 read red from 10, and 22 reads 10 only in green. Selecting 10 then
            // links 20 and 21, but neither 10 itself nor 22. If 20 is selected as well, it still
            // appears once.
            for (const Shuffled& shuffled : handle->shuffled)
                if (shuffled.descriptor.channels[0].sourceUID == uid)
                {
                    reshaped = true;
                    if (const unsigned result = emitShuffled(shuffled); result != kSubstanceOk)
                        return result;
                }
            if (reshaped || std::find(emitted.begin(), emitted.end(), uid) != emitted.end())
                continue;
            LinkedOutputDesc linked;
            linked.uid = uid;
            const OutputDesc& source = graphs[graph].outputs[output];
            linked.pixelFormat = source.pixelFormat;
            linked.mipSetting = source.mipSetting;
            // Each channel reads the same channel of the source over the full range, so the output
            // passes through unchanged.
            for (uint8_t c = 0; c < 4; ++c)
                linked.channels[c] = LinkedChannelDesc{graph, output, c, 0, 1};
            outputs.push_back(linked);
            emitted.push_back(uid);
        }
        else
        {
            // Not a package output, so the UID has to belong to a shuffled one.
            const auto shuffled = std::find_if(handle->shuffled.begin(), handle->shuffled.end(),
                                               [uid](const Shuffled& s) { return s.uid == uid; });
            if (shuffled == handle->shuffled.end())
                return kSubstanceErrorUnknownUID;
            if (const unsigned result = emitShuffled(*shuffled); result != kSubstanceOk)
                return result;
        }
    }
    std::vector<uint8_t> bytes = WriteLinkedData(graphs, outputs);
    if (bytes.size() > kMaxContainerBytes)
        return kSubstanceErrorCorrupt;
    // Replaced only after the size check. This ends the life of the buffer returned by the
    // previous link.
    handle->linked = std::move(bytes);
    *data = handle->linked.data();
    *size = handle->linked.size();
    return kSubstanceOk;
}
