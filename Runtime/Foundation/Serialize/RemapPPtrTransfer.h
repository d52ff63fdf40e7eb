#pragma once
// The reference pass: hands every object reference a transfer routine names to a GenerateIDFunctor as
// (instance ID, effective meta flags). With write-back the functor's result is stored into the
// reference; without it the pass only reports IDs and never changes a field.
#include <vector>

#include "Runtime/Foundation/Containers/DynamicArray.h"

#include "Runtime/Foundation/Serialize/TransferBase.h"

class GenerateIDFunctor
{
public:
    // The instance ID the reference should hold from now on (used only under write-back).
    virtual int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

class RemapPPtrTransfer : public TransferBase
{
public:
    RemapPPtrTransfer(TransferInstructionFlags flags, bool writeBack);

    static constexpr bool IsRemappingReferences() { return true; }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    bool IsWriteBack() const { return m_WriteBack; }

    // Pushes (flags | current flags) as the current meta flags; PopMetaFlag restores the previous ones.
    void PushMetaFlag(TransferMetaFlags flags);
    void PopMetaFlag();
    TransferMetaFlags GetMetaFlags() const { return m_MetaFlags.back(); }
    size_t GetMetaFlagDepth() const { return m_MetaFlags.size(); }

    template <class T> void Transfer(T& data, const char* /*name*/, TransferMetaFlags flags = kMetaNone)
    {
        if constexpr (SerializeTraits<T>::kMightContainReference)
        {
            if (flags != kMetaNone)
                PushMetaFlag(flags);
            SerializeTraits<T>::Transfer(data, *this);
            if (flags != kMetaNone)
                PopMetaFlag();
        }
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags flags = kMetaNone)
    {
        Transfer(data, name, flags);
    }
    template <class T> void TransferRoot(T& object, const char* /*className*/)
    {
        if constexpr (SerializeTraits<T>::kMightContainReference)
            object.Transfer(*this);
    }

    template <class T> void TransferBasicData(T&) {}
    template <class S> void TransferString(S&) {}
    void Align() {}
    void TransferTypelessDataSize(int32_t&, const char* = nullptr, TransferMetaFlags = kMetaNone) {}
    void TransferTypelessDataBytes(int32_t, void*) {}

    template <class A> void TransferSTLStyleArray(A& data, TransferMetaFlags /*flags*/ = kMetaNone)
    {
        using Element = typename A::value_type;
        if constexpr (SerializeTraits<Element>::kMightContainReference)
        {
            for (auto& element : data)
                SerializeTraits<Element>::Transfer(element, *this);
        }
    }

    template <class M> void TransferSTLStyleMap(M& data, TransferMetaFlags /*flags*/ = kMetaNone)
    {
        using Key = typename M::key_type;
        using Entry = std::pair<Key, typename M::mapped_type>;
        if constexpr (SerializeTraits<Key>::kMightContainReference)
        {
            // Rewritten keys change the order: take the entries out, remap, put them back.
            if (m_WriteBack)
            {
                std::vector<Entry> entries(data.begin(), data.end());
                for (Entry& entry : entries)
                    SerializeTraits<Entry>::Transfer(entry, *this);
                data.clear();
                for (Entry& entry : entries)
                    data.insert(std::move(entry));
                return;
            }
        }
        if constexpr (SerializeTraits<Entry>::kMightContainReference)
        {
            for (auto& entry : data)
                SerializeTraits<std::remove_reference_t<decltype(entry)>>::Transfer(entry, *this);
        }
    }

    template <class R> void TransferReference(R& reference)
    {
        int32_t result = GenerateInstanceID(reference.GetInstanceID());
        if (m_WriteBack)
            reference.SetInstanceID(result);
    }

    // One reference field with its own meta flags: non-zero flags are pushed for the functor's call and
    // popped again; the answer is stored only under write-back.
    template <class R> void TransferPPtrWithFlags(R& reference, const char* /*name*/, TransferMetaFlags flags)
    {
        if (flags != kMetaNone)
            PushMetaFlag(flags);
        TransferReference(reference);
        if (flags != kMetaNone)
            PopMetaFlag();
    }
    template <class R> void TransferReference(R& reference, const char* name, TransferMetaFlags flags)
    {
        TransferPPtrWithFlags(reference, name, flags);
    }

    // The functor's answer for one instance ID under the current meta flags (the ID itself without a
    // functor).
    int32_t GenerateInstanceID(int32_t instanceID);

private:
    GenerateIDFunctor* m_Functor = nullptr;
    DynamicArray<TransferMetaFlags> m_MetaFlags{kMemTempAlloc};
    bool m_WriteBack;
};
