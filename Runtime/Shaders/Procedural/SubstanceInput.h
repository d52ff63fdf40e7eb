#pragma once

// The inputs of a procedural material's graph: their current values and descriptions as the package
// import stored them, and the rules by which a new value is stored into one.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Serialize/SerializeTraits.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

// Four scalars and a texture: the value of any input kind. Stored as "scalar[0]" to "scalar[3]" (float) and
// "texture" (PPtr<Texture2D>).
struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    static constexpr size_t kMinStoredSize = 24;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        transfer.Transfer(texture, "texture");
    }
};

// Stored as "value" (int) and "text" (string, aligned).
struct SubstanceEnumItem
{
    int value = 0;
    EngineString text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
    }
};

// An ordered set of 32-bit UIDs, stored as a "set": int32 count, then the values in ascending order. Kept
// as a sorted array; a stored set read out of order or with repeats is put in order without them.
class SubstanceUIDSet
{
public:
    using value_type = unsigned;

    void Insert(unsigned uid)
    {
        const auto at = std::lower_bound(m_Values.begin(), m_Values.end(), uid);
        if (at == m_Values.end() || *at != uid)
            m_Values.insert(at, uid);
    }
    bool Contains(unsigned uid) const { return std::binary_search(m_Values.begin(), m_Values.end(), uid); }
    void Normalize()
    {
        std::sort(m_Values.begin(), m_Values.end());
        m_Values.erase(std::unique(m_Values.begin(), m_Values.end()), m_Values.end());
    }
    bool operator==(const SubstanceUIDSet&) const = default;

    // The array interface of the transfer functions.
    size_t size() const { return m_Values.size(); }
    bool empty() const { return m_Values.empty(); }
    void resize(size_t count) { m_Values.resize(count); }
    unsigned* data() { return m_Values.data(); }
    const unsigned* data() const { return m_Values.data(); }
    unsigned* begin() { return m_Values.data(); }
    unsigned* end() { return m_Values.data() + m_Values.size(); }
    const unsigned* begin() const { return m_Values.data(); }
    const unsigned* end() const { return m_Values.data() + m_Values.size(); }

private:
    std::vector<unsigned> m_Values;
};

template <> struct SerializeTraits<SubstanceUIDSet>
{
    static const char* GetTypeString() { return "set"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 4;
    static constexpr bool kIsPlainScalar = false;
    template <class TransferFunction> static void Transfer(SubstanceUIDSet& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kMetaNone);
        if constexpr (TransferFunction::IsReading())
            data.Normalize();
    }
};

// Input flag bits.
enum SubstanceInputFlags : unsigned
{
    kSubstanceInputNeverHint = 1u << 0,  // never sent as a hint
    kSubstanceInputChanged = 1u << 1,    // value changed since the last hint pass
    kSubstanceInputAlwaysHint = 1u << 2, // sent as a hint at every computation
    kSubstanceInputMustSend = 1u << 3,   // value must be sent to the kit
    kSubstanceInputClamp = 1u << 4,      // clamp to minimum and maximum
};

// Engine-side kinds the rules look at; the others are only compared.
constexpr int kSubstanceEngineTypeEnumeration = 7;
constexpr int kSubstanceEngineTypeTexture = 8;

struct SubstanceInput
{
    EngineString name;
    EngineString label;
    EngineString group;
    int type = 1;
    SubstanceValue value;
    int internalType = 0;            // the kit's input type
    unsigned internalIndex = 0;      // in the package; after linking in the linked handle (-1: not found)
    unsigned internalIdentifier = 0; // the input's UID in the package
    unsigned linkedIdentifier = 0;   // run time: the UID in the linker after collisions
    std::vector<EngineString> componentLabels;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0;
    std::vector<SubstanceEnumItem> enumValues;
    unsigned flags = kSubstanceInputMustSend;
    SubstanceUIDSet alteredTexturesUID; // package UIDs of the outputs this input changes

    // Stored form: "name", "label", "group" (strings, each aligned), "type", "value", "internalType",
    // "internalIndex", "internalIdentifier", "componentLabels" (vector of string), "minimum", "maximum",
    // "step", "flags", "alteredTexturesUID" (set), "enumValues" (vector of SubstanceEnumItem). The linked
    // identifier is not stored. Reading sets bit 3 (must send) and clears bit 2 (always hint).
    static const char* GetTypeString() { return "SubstanceInput"; }
    static constexpr size_t kMinStoredSize = 4 * 3 + 4 + 24 + 4 * 3 + 4 + 4 * 3 + 4 + 4 + 4;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(label, "label");
        transfer.Transfer(group, "group");
        transfer.Transfer(type, "type");
        transfer.Transfer(value, "value");
        transfer.Transfer(internalType, "internalType");
        transfer.Transfer(internalIndex, "internalIndex");
        transfer.Transfer(internalIdentifier, "internalIdentifier");
        transfer.Transfer(componentLabels, "componentLabels");
        transfer.Transfer(minimum, "minimum");
        transfer.Transfer(maximum, "maximum");
        transfer.Transfer(step, "step");
        transfer.Transfer(flags, "flags");
        transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
        transfer.Transfer(enumValues, "enumValues");
        if constexpr (TransferFunction::IsReading())
            flags = (flags | kSubstanceInputMustSend) & ~unsigned(kSubstanceInputAlwaysHint);
    }
};

// Components of a kit input type: 0-3 one to four floats, 4 one int, 8-10 two to four ints; 5 (image), 6, 7
// and above 10 none.
int SubstanceInputComponentCount(int internalType);
bool IsIntegerSubstanceInput(int internalType);
// int(x) toward zero, defined for every float: NaN gives 0, values beyond the int range the nearest end.
int32_t SubstanceTruncateToInt(float x);

// Stores a value into the input and answers whether it was marked changed (bit 1):
//   - an enumeration (type 7 with items) whose first scalar, as an int toward zero, names no item gets the
//     first item's value in its first scalar; nothing else is clamped or rounded;
//   - otherwise with the clamp bit: integer components become int(c + 0.5) toward zero, then the integer
//     minimum when below it, else the integer maximum when above it; float components the minimum when below
//     it, else the maximum when above it (the minimum is tested first);
//   - otherwise integer components become int(c + 0.5) toward zero;
//   - a texture input (type 8) takes the value's texture and is always marked changed; any other input
//     stores its components and is marked changed only when they differ. Types without components store
//     nothing.
// Converting to int is defined for every float: NaN gives 0, values beyond the int range its nearest end.
bool ApplySubstanceInputValue(SubstanceInput& input, const SubstanceValue& value);

// The first input whose name has the same length and bytes, or null.
SubstanceInput* FindSubstanceInput(std::vector<SubstanceInput>& inputs, const char* name);
