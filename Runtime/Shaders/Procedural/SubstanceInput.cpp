/*
 * Corrects values given for graph inputs and stores them. ApplySubstanceInputValue works on a copy
 * of the scalars: it fixes the copy by the input's kind and flags, compares it with the stored
 * value, and writes and sets the changed bit only afterwards. The type helpers tell it how many
 * scalars count and whether they are integers.
 */
#include "Runtime/Shaders/Procedural/SubstanceInput.h"

#include <cmath>
#include <cstring>

int SubstanceInputComponentCount(int internalType)
{
    if (internalType >= 0 && internalType <= 3)
        return internalType + 1;
    if (internalType == 4)
        return 1;
    // Type 8 gives 2, type 9 gives 3, type 10 gives 4.
    if (internalType >= 8 && internalType <= 10)
        return internalType - 6;
    return 0;
}

bool IsIntegerSubstanceInput(int internalType)
{
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}

int32_t SubstanceTruncateToInt(float x)
{
    // NaN is the one value that differs from itself. It and the out-of-range values must be caught
    // before the cast, which is undefined for them.
    if (!(x == x))
        return 0;
    if (x >= 2147483647.0f)
        return INT32_MAX;
    if (x <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(x);
}

namespace
{
int32_t TruncateToInt(float x)
{
    return SubstanceTruncateToInt(x);
}

int32_t RoundedInt(float x)
{
    // 2.4 gives 2 and 2.5 gives 3, but -2.7 gives -2, since -2.2 is cut toward zero.
    return TruncateToInt(x + 0.5f);
}
} // namespace

bool ApplySubstanceInputValue(SubstanceInput& input, const SubstanceValue& given)
{
    const int components = SubstanceInputComponentCount(input.internalType);
    const bool integer = IsIntegerSubstanceInput(input.internalType);
    float values[4];
    std::memcpy(values, given.scalar, sizeof(values));

    // An enumeration without items falls through to the clamp and integer rules.
    if (input.type == kSubstanceEngineTypeEnumeration && !input.enumValues.empty())
    {
        const int chosen = TruncateToInt(values[0]);
        bool known = false;
        for (const SubstanceEnumItem& item : input.enumValues)
            known = known || item.value == chosen;
        if (!known)
            values[0] = float(input.enumValues.front().value);
    }
    else if ((input.flags & kSubstanceInputClamp) != 0)
    {
        for (int i = 0; i < components; ++i)
        {
            if (integer)
            {
                // The default limits lie beyond the int range and convert to its two ends, so they
                // restrict nothing.
                int32_t c = RoundedInt(values[i]);
                if (c < TruncateToInt(input.minimum))
                    c = TruncateToInt(input.minimum);
                else if (c > TruncateToInt(input.maximum))
                    c = TruncateToInt(input.maximum);
                values[i] = float(c);
            }
            else if (values[i] < input.minimum)
                values[i] = input.minimum;
            else if (values[i] > input.maximum)
                values[i] = input.maximum;
        }
    }
    else if (integer)
    {
        for (int i = 0; i < components; ++i)
            values[i] = float(RoundedInt(values[i]));
    }

    bool changed = false;
    if (input.type == kSubstanceEngineTypeTexture)
    {
        if (input.value.texture != given.texture)
            input.value.texture = given.texture;
        changed = true;
    }
    else if (components > 0)
    {
        for (int i = 0; i < components; ++i)
            changed = changed || input.value.scalar[i] != values[i];
        // Scalars beyond the component count keep their old values.
        if (changed)
            std::memcpy(input.value.scalar, values, sizeof(float) * size_t(components));
    }
    // The bit is only ever set here; storing an equal value later does not clear it.
    if (changed)
        input.flags |= kSubstanceInputChanged;
    return changed;
}

// The result points into the vector and is valid only until the vector is resized.
SubstanceInput* FindSubstanceInput(std::vector<SubstanceInput>& inputs, const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t length = std::strlen(name);
    for (SubstanceInput& input : inputs)
        if (input.name.size() == length && std::memcmp(input.name.data(), name, length) == 0)
            return &input;
    return nullptr;
}
