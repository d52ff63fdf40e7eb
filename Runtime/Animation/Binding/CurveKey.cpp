#include "Runtime/Animation/Binding/CurveKey.h"

CurveKey::CurveKey(const char* path_, int classID_, const char* attribute_, Object* script_)
    : path(path_), classID(classID_), attribute(attribute_), script(script_)
{
    ComputeHash();
}

uint32_t CurveKey::ElfHash(const char* text)
{
    uint32_t h = 0;
    for (const signed char* c = reinterpret_cast<const signed char*>(text); *c != 0; ++c)
    {
        // A negative char adds its sign-extended value, as the stored hashes were made.
        h = (h << 4) + uint32_t(int32_t(*c));
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

uint32_t CurveKey::ComputeHash(const char* path, const char* attribute)
{
    const uint32_t hash = ElfHash(path) ^ 4u ^ ElfHash(attribute);
    return hash < 2 ? 2 : hash;
}

void CurveKey::ComputeHash()
{
    hash = ComputeHash(path.c_str(), attribute.c_str());
}

CurveKeySet::CurveKeySet()
    : m_Slots(kInitialKeys, SlotHash{&m_Keys}, SlotEqual{&m_Keys})
{
    m_Keys.reserve(kInitialKeys);
    m_Slots.set_empty_key(kEmptySlot);
    m_Slots.set_deleted_key(kDeletedSlot);
}

void CurveKeySet::clear()
{
    m_Slots.clear();
    m_Keys.clear();
}

int CurveKeySet::Insert(const CurveKey& key)
{
    // The key goes in at the next index; the table then either takes that index or answers the equal
    // key's, and the tentative copy is dropped again.
    const uint32_t index = uint32_t(m_Keys.size());
    m_Keys.push_back(key);
    CurveKey& added = m_Keys.back();
    if (added.hash < 2)
        added.ComputeHash();
    added.index = int(index);
    const auto inserted = m_Slots.insert(index);
    if (inserted.second)
        return int(index);
    m_Keys.pop_back();
    return int(*inserted.first);
}
