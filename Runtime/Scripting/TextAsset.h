#pragma once

// TextAsset: a named asset holding one block of text or raw bytes, plus the path it was imported from.
// The script asset and the shader classes derive from it and keep their source in the same field.

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class TextAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TextAsset, NamedObject)

    TextAsset(MemoryLabel label, ObjectCreateMode mode);
    ~TextAsset() override;

    // Nothing to do after a main-thread load.
    void OnAfterLoad(int awakeMode) override;

    // Replaces the content (any bytes; the length is kept) and answers true. The flag is for subclasses.
    virtual bool SetScript(const EngineString& text, bool actualAsset);
    // Subclasses that process their source override this form.
    virtual bool SetScript(const EngineString& text);
    // The class a script asset names; for plain text the one shared empty string.
    virtual const EngineString& GetScriptClassName() const;

    const EngineString& GetScript() const { return m_Script; }
    const EngineString& GetPathName() const { return m_PathName; }
    void SetPathName(const EngineString& path) { m_PathName = path; }

    // Stored form after the name: "m_Script" then "m_PathName", each int32 length, bytes, padding to 4.
    // The reference pass has nothing beyond the name.
    DECLARE_OBJECT_SERIALIZE()

protected:
    EngineString m_PathName;
    EngineString m_Script;
};

// The native halves of the managed text and bytes properties: the content as UTF-8 text up to its first
// zero byte, and as a System.Byte array of its exact length (empty for an empty text). Null when the
// runtime has no System.Byte class.
ScriptingStringPtr TextAssetContentAsString(const TextAsset& asset);
ScriptingArrayPtr TextAssetContentAsBytes(const TextAsset& asset);
