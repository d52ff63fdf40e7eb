#pragma once

// Typed object references by instance ID. A reference is looked up when it is used, never trusted as a
// raw pointer: a destroyed object gives null, a stored object not yet loaded is loaded on use.
// Main thread only (the registry is read without the lock).

#include <cstdint>
#include <string>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"

namespace pptr_detail
{
// "PPtr<" + class name + ">", kept for the process (the stored form's type name of a reference).
template <class T> const char* ReferenceTypeString()
{
    static const std::string s_TypeString = std::string("PPtr<") + objectclass_detail::ClassName<T>() + ">";
    return s_TypeString.c_str();
}
} // namespace pptr_detail

// Logs that the object under instanceID is not of the expected class.
void ReportReferenceClassMismatch(int instanceID, const Object& found, int expectedClassID);

template <class T> class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}
    static PPtr FromInstanceID(int instanceID)
    {
        PPtr reference;
        reference.m_InstanceID = instanceID;
        return reference;
    }

    // 0 gives null; then the registry; then the persistent manager for a positive ID. An object that is
    // not of class T (bundles and files are outside input) gives null and an error.
    static T* Dereference(int instanceID)
    {
        Object* object = DereferenceInstanceID(instanceID);
        if constexpr (T::kClassID == ClassID::Object)
            return object;
        else
        {
            if (object == nullptr)
                return nullptr;
            if (!Object::IsDerivedFromClassID(object->GetCachedClassID(), T::kClassID))
            {
                ReportReferenceClassMismatch(instanceID, *object, T::kClassID);
                return nullptr;
            }
            return static_cast<T*>(object);
        }
    }

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    static const char* GetTypeString() { return pptr_detail::ReferenceTypeString<T>(); }
    bool IsNull() const { return m_InstanceID == 0; }
    // Registered, or loadable from a file.
    bool IsValid() const { return m_InstanceID != 0 && IsObjectAvailable(m_InstanceID); }

    T* Get() const { return Dereference(m_InstanceID); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

private:
    int32_t m_InstanceID;
};

// A pointer-sized reference holding either the object's address (bit 0 clear) or its instance ID with
// bit 0 set (instance IDs are even). The first use resolves the ID through PPtr<T>::Dereference and
// writes the address back, so a reference is looked up at most once. An ID that does not resolve yet
// is kept, so a later use can still find the object.
template <class T> class LazyPtr
{
public:
    LazyPtr() : m_Word(0) {}
    LazyPtr(T* object) : m_Word(reinterpret_cast<uintptr_t>(object)) {}
    static LazyPtr FromInstanceID(int instanceID)
    {
        LazyPtr reference;
        if (instanceID != 0)
            reference.m_Word = uintptr_t(intptr_t(instanceID)) | 1u;
        return reference;
    }

    T* Get() const
    {
        if ((m_Word & 1u) == 0)
            return reinterpret_cast<T*>(m_Word);
        T* object = PPtr<T>::Dereference(GetUnresolvedInstanceID());
        if (object != nullptr)
            m_Word = reinterpret_cast<uintptr_t>(object);
        return object;
    }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }

    // The referenced ID without resolving: the tagged ID, or the object's own.
    int GetInstanceID() const
    {
        if ((m_Word & 1u) != 0)
            return GetUnresolvedInstanceID();
        T* object = reinterpret_cast<T*>(m_Word);
        return object != nullptr ? object->GetInstanceID() : 0;
    }
    void SetInstanceID(int instanceID) { *this = FromInstanceID(instanceID); }
    // An ID read from the stored form is always kept tagged: 0 becomes the tagged value 1, which resolves
    // to null.
    void SetStoredInstanceID(int instanceID) { m_Word = uintptr_t(intptr_t(instanceID)) | 1u; }
    static const char* GetTypeString() { return pptr_detail::ReferenceTypeString<T>(); }
    bool IsResolved() const { return (m_Word & 1u) == 0; }
    // No object: the null address or the tagged ID 0.
    bool IsNull() const { return (m_Word & ~uintptr_t(1)) == 0; }
    // The raw word (address, or ID with bit 0 set).
    uintptr_t GetRawWord() const { return m_Word; }

private:
    int GetUnresolvedInstanceID() const { return int(intptr_t(m_Word & ~uintptr_t(1))); }

    mutable uintptr_t m_Word;
};
static_assert(sizeof(LazyPtr<Object>) == sizeof(void*));
