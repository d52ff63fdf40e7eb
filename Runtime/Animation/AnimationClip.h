#pragma once

// AnimationClip: keyed animation as loaded from the stored form. Rotation, position and scale curves per
// transform path, float and object-reference curves per component property, events, and for the
// skeletal animator a prebuilt muscle clip (in the clip's own chained allocator) and its binding
// constant. Nothing adds curves at run time; legacy animation states and the skeletal animator read the
// lists. Main thread only, except the read pass, which runs where objects are read.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/Motion.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Modules/AnimationBinding.h"
#include "Runtime/Graphics/Mesh/PackedBitVector.h"
#include "Runtime/Motorig/Core/Clip.h"
#include "Runtime/Motorig/Core/Memory.h"

class AnimationState;
class Component;

// A rotation or vector curve of one transform path. The cached curve-key hash of a curve record is 0 until
// the binding computes it.
template <class Curve> struct TransformCurveRecord
{
    std::string path;
    Curve curve;
    int32_t hash = 0;

    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 12 + 4;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct QuaternionCurve : TransformCurveRecord<AnimationCurveQuat>
{
    static const char* GetTypeString() { return "QuaternionCurve"; }
};

struct Vector3Curve : TransformCurveRecord<AnimationCurveVec3>
{
    static const char* GetTypeString() { return "Vector3Curve"; }
};

struct FloatCurve
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    PPtr<Object> script;
    AnimationCurve curve;
    int32_t hash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
    static constexpr bool kMightContainReference = true;
    static constexpr size_t kMinStoredSize = 12 + 4 + 4 + 4 + 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.TransferWithTypeString(script, "script", "PPtr<ScriptAsset>", kMetaNone);
    }
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    static constexpr bool kMightContainReference = true;
    static constexpr size_t kMinStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    PPtr<Object> script;
    DynamicArray<PPtrKeyframe> curve{kMemDynamicArray};

    static const char* GetTypeString() { return "PPtrCurve"; }
    static constexpr bool kMightContainReference = true;
    static constexpr size_t kMinStoredSize = 4 + 4 + 4 + 4 + 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.TransferWithTypeString(script, "script", "PPtr<ScriptAsset>", kMetaNone);
    }
};

struct AnimationEvent
{
    float time = 0.0f;
    std::string functionName;
    std::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    // Only while the event is being delivered.
    AnimationState* sendingState = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    static constexpr bool kMightContainReference = true;
    static constexpr size_t kMinStoredSize = 4 + 4 + 4 + 8 + 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

struct AnimationClipBindingConstant
{
    DynamicArray<GenericBinding> genericBindings{kMemDynamicArray};
    DynamicArray<PPtr<Object>> pptrCurveMapping{kMemDynamicArray};

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    static constexpr bool kMightContainReference = true;
    static constexpr size_t kMinStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};

// The intrusive list of the states that play a clip: each state holds a link and links or unlinks itself.
struct AnimationClipStateLink
{
    AnimationClipStateLink* prev = nullptr;
    AnimationClipStateLink* next = nullptr;
    AnimationState* state = nullptr;

    bool IsLinked() const { return next != nullptr; }
    void Unlink()
    {
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
};

class AnimationClipStateList
{
public:
    AnimationClipStateList() { m_Head.prev = m_Head.next = &m_Head; }
    AnimationClipStateList(const AnimationClipStateList&) = delete;
    AnimationClipStateList& operator=(const AnimationClipStateList&) = delete;
    ~AnimationClipStateList() { UnlinkAll(); }

    bool empty() const { return m_Head.next == &m_Head; }
    void push_back(AnimationClipStateLink& link)
    {
        link.Unlink();
        link.prev = m_Head.prev;
        link.next = &m_Head;
        m_Head.prev->next = &link;
        m_Head.prev = &link;
    }
    template <class F> void ForEach(F&& f)
    {
        for (AnimationClipStateLink* i = m_Head.next; i != &m_Head;)
        {
            AnimationClipStateLink* next = i->next;
            f(*i);
            i = next;
        }
    }
    void UnlinkAll()
    {
        while (!empty())
            m_Head.next->Unlink();
    }

private:
    AnimationClipStateLink m_Head;
};

// Sets the size of a clip array to n with a capacity of exactly n; an equal size changes nothing.
template <class T> void ResizeTrimmed(std::vector<T>& array, size_t n)
{
    if (n > array.size())
    {
        if (n == array.capacity())
        {
            array.resize(n);
            return;
        }
        std::vector<T> grown;
        grown.reserve(n);
        for (T& element : array)
            grown.push_back(std::move(element));
        grown.resize(n);
        array.swap(grown);
    }
    else if (n < array.size())
    {
        std::vector<T> trimmed;
        trimmed.reserve(n);
        for (size_t i = 0; i < n; ++i)
            trimmed.push_back(std::move(array[i]));
        array.swap(trimmed);
    }
}

class AnimationClip : public Motion
{
    DECLARE_OBJECT_CLASS(AnimationClip, Motion)

    enum AnimationType : int32_t
    {
        kLegacy = 1,
        kGeneric = 2,
        kHumanoid = 3,
    };

    // Called with the clip (null while it is destroyed) and its state list.
    typedef void (*ClipChangedCallback)(AnimationClip* clip, AnimationClipStateList& states);
    // One process-wide slot: a second install replaces the first; null removes it.
    static void SetClipChangedCallback(ClipChangedCallback callback);
    static ClipChangedCallback GetClipChangedCallback();

    AnimationClip(MemoryLabel label, ObjectCreateMode mode);
    ~AnimationClip() override;

    // Sends "OnDidModifyMotion" to the users, forgets the range and calls the clip-changed callback.
    void OnAfterLoad(int awakeMode) override;
    // An animation type outside 1..3 drops the muscle clip and the binding constant and becomes 1.
    void CheckConsistency() override;
    bool IsAnimatorMotion() const override { return m_AnimationType == kGeneric || m_AnimationType == kHumanoid; }

    // (start, stop), computed on first use after loading; (0, 1) for a clip with nothing in it.
    void GetRange(float& start, float& stop);
    // The muscle clip's stop - start for animator clips that have one, else the stop of the range.
    float GetLength();
    bool HasEvents() const { return !m_Events.empty(); }
    // The events between the two clip times, delivered to the receiver's scripts with no state: forward
    // (from < to) those in (from, to] (and one at 0 first when from is 0); wrapped (from > to) those after
    // from, then those before to. Nothing for from = to.
    void FireAnimationEvents(Component& receiver, float from, float to);
    motorig::ClipMuscleConstant* GetMuscleClip() const { return m_MuscleClip; }

    // One compressed record per rotation curve, in order; negative first key times log one warning.
    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& out);
    // One rotation curve per compressed record; a record that does not unpack gives an empty curve with
    // its path and infinity modes, and the read logs one error naming the clip.
    void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& in);

    // The clip's three passes: binary write and read, references, and the type tree (version 4).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void VirtualTransferWrite(BinaryWriteTransfer& transfer) override;
    void VirtualTransferRead(BinaryReadTransfer& transfer) override;
    void VirtualTransferRemapPPtrs(RemapPPtrTransfer& transfer) override;
    void VirtualTransferTypeTree(TypeTreeBuildTransfer& transfer) override;

    std::vector<QuaternionCurve>& GetRotationCurves() { return m_RotationCurves; }
    std::vector<Vector3Curve>& GetPositionCurves() { return m_PositionCurves; }
    std::vector<Vector3Curve>& GetScaleCurves() { return m_ScaleCurves; }
    std::vector<FloatCurve>& GetFloatCurves() { return m_FloatCurves; }
    std::vector<PPtrCurve>& GetPPtrCurves() { return m_PPtrCurves; }
    std::vector<AnimationEvent>& GetEvents() { return m_Events; }
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }
    AnimationClipStateList& GetStateList() { return m_StateList; }
    motorig::memory::ChainedAllocator& GetAllocator() { return m_ClipAllocator; }

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    int32_t GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int32_t type) { m_AnimationType = type; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    void SetMuscleClipSize(uint32_t size) { m_MuscleClipSize = size; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }

private:
    // The muscle clip: made in one block of at most reserveLimit bytes of m_MuscleClipSize when the clip
    // has none.
    void EnsureMuscleClip(uint64_t reserveLimit);
    void ReleaseMuscleClip();
    template <class T> void ReadClipArray(BinaryReadTransfer& transfer, std::vector<T>& array);

    motorig::memory::ChainedAllocator m_ClipAllocator;
    AnimationClipStateList m_StateList;
    float m_SampleRate;
    bool m_Compressed;
    bool m_UseHighQualityCurve;
    int32_t m_WrapMode;
    std::vector<QuaternionCurve> m_RotationCurves;
    std::vector<Vector3Curve> m_PositionCurves;
    std::vector<Vector3Curve> m_ScaleCurves;
    std::vector<FloatCurve> m_FloatCurves;
    std::vector<PPtrCurve> m_PPtrCurves;
    std::vector<AnimationEvent> m_Events;
    int32_t m_AnimationType;
    motorig::ClipMuscleConstant* m_MuscleClip;
    uint32_t m_MuscleClipSize;
    AnimationClipBindingConstant m_ClipBindingConstant;
    float m_CachedRangeStart;
    float m_CachedRangeStop;
    AABB m_Bounds;
};
