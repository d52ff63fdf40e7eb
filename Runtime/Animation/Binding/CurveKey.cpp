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

CurveKeySet::CurveKeySet() : m_Table(kInitialKeys)
{
    CurveKey empty;
    empty.hash = 0;
    m_Table.set_empty_key(empty);
    CurveKey deleted;
    deleted.hash = 1;
    m_Table.set_deleted_key(deleted);
}

int CurveKeySet::Insert(const CurveKey& key)
{
    if (key.hash < 2)
    {
        CurveKey hashed = key;
        hashed.ComputeHash();
        return Insert(hashed);
    }
    const auto found = m_Table.find(key);
    if (found != m_Table.end())
        return found->index;
    CurveKey added = key;
    added.index = int(m_Table.size());
    m_Table.insert(added);
    return added.index;
}
