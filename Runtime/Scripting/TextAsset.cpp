/*
 * Holds a block of text or raw bytes with its path, moves both through serialization and hands the
 * content to managed code as a string or a byte array. The one-argument SetScript goes through the
 * virtual two-argument form, so a subclass that overrides the latter also receives those calls.
 */
#include "Runtime/Scripting/TextAsset.h"

#include <cstring>

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"

TextAsset::TextAsset(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}

TextAsset::~TextAsset() = default;

void TextAsset::OnAfterLoad(int /*awakeMode*/) {}

bool TextAsset::SetScript(const EngineString& text, bool /*actualAsset*/)
{
    m_Script = text;
    return true;
}

bool TextAsset::SetScript(const EngineString& text)
{
    return SetScript(text, false);
}

const EngineString& TextAsset::GetScriptClassName() const
{
    // The accessor returns a reference, so the empty string has to outlive the call; a local
    // without static would leave it dangling.
    static const EngineString empty;
    return empty;
}

template <class TransferFunction> void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Script, "m_Script", kMetaHidden);
        transfer.Transfer(m_PathName, "m_PathName", kMetaHidden);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

ScriptingStringPtr TextAssetContentAsString(const TextAsset& asset)
{
    // The managed string ends at the first zero byte, as a C text would.
    return ScriptingStringNew(asset.GetScript().c_str());
}

ScriptingArrayPtr TextAssetContentAsBytes(const TextAsset& asset)
{
    ScriptingClassPtr byteClass = GetCommonScriptingClasses().byte;
    if (byteClass == nullptr)
        return nullptr;
    const EngineString& content = asset.GetScript();
    const int length = static_cast<int>(content.size());
    ScriptingArrayPtr array = ScriptingArrayNew(byteClass, 1, length);
    // For length 0 the new array is returned untouched, because it has no element 0 whose address
    // could be taken.
    if (array != nullptr && length > 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, 1), content.data(), content.size());
    return array;
}
