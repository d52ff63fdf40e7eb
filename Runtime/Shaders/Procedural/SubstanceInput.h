#pragma once

// The inputs of a procedural material's graph: their current values and descriptions as the package
// import stored them, and the rules by which a new value is stored into one.

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/EngineString.h"

class Texture2D;

// Four scalars and a texture: the value of any input kind.
struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;
};

struct SubstanceEnumItem
{
    int value = 0;
    EngineString text;
};

// Input flag bits.
enum SubstanceInputFlags : unsigned
{
    kSubstanceInputNeverHint = 1u << 0,   // never sent as a hint
    kSubstanceInputChanged = 1u << 1,     // value changed since the last hint pass
    kSubstanceInputAlwaysHint = 1u << 2,  // sent as a hint at every computation
    kSubstanceInputMustSend = 1u << 3,    // value must be sent to the kit
    kSubstanceInputClamp = 1u << 4,       // clamp to minimum and maximum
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
    int internalType = 0;           // the kit's input type
    unsigned internalIndex = 0;     // in the package; after linking in the linked handle (-1: not found)
    unsigned internalIdentifier = 0; // the input's UID in the package
    unsigned linkedIdentifier = 0;  // run time: the UID in the linker after collisions
    std::vector<EngineString> componentLabels;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0;
    std::vector<SubstanceEnumItem> enumValues;
    unsigned flags = kSubstanceInputMustSend;
    std::set<unsigned> alteredTexturesUID; // package UIDs of the outputs this input changes
};

// Components of a kit input type: 0-3 one to four floats, 4 one int, 8-10 two to four ints; 5 (image), 6, 7
// and above 10 none.
int SubstanceInputComponentCount(int internalType);
bool IsIntegerSubstanceInput(int internalType);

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
