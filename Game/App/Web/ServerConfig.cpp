#include "Game/App/Web/ServerConfig.h"

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Platform/Vantor/CoreLibrary/Cryptography.h"
#include "Platform/Vantor/CoreLibrary/Encoding.h"
#include "Platform/Vantor/CoreLibrary/IO.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

Ref<ManagedString> ServerConfig::BaseUrl;

namespace
{
bool IsOption(ManagedString* argument, const char* name)
{
    // The engine's rule: "-" + the name, the case of A-Z ignored.
    const int32_t length = vantor::StringLength(argument);
    const size_t nameLength = std::char_traits<char>::length(name);
    if (length != int32_t(nameLength) + 1 || argument->Chars()[0] != u'-')
        return false;
    for (size_t i = 0; i < nameLength; ++i)
    {
        char16_t c = argument->Chars()[i + 1];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        char16_t n = char16_t(name[i]);
        if (n >= u'A' && n <= u'Z')
            n = char16_t(n - u'A' + u'a');
        if (c != n)
            return false;
    }
    return true;
}

// The first value after the option (none when the next argument is another option or missing).
ManagedString* OptionValue(const char* name)
{
    Ref<vantor::ArrayOf<Ref<ManagedString>>> arguments(vantor::Environment::GetCommandLineArgs());
    for (int32_t i = 0; i + 1 < arguments->Count(); ++i)
        if (IsOption(arguments->Elements()[i].Get(), name))
        {
            ManagedString* value = arguments->Elements()[i + 1].Get();
            if (vantor::StringLength(value) == 0 || value->Chars()[0] == u'-')
                return nullptr;
            return value;
        }
    return nullptr;
}

ManagedString* Joined(ManagedString* first, const char* second)
{
    Ref<vantor::StringBuilder> out(vantor::StringBuilder::New());
    out->Append(first)->AppendUtf8(second);
    return out->ToManagedString();
}

ManagedString* WithClosingSlash(ManagedString* address)
{
    const int32_t length = vantor::StringLength(address);
    if (length > 0 && address->Chars()[length - 1] == u'/')
        return address;
    return Joined(address, "/");
}

void ServerConfig_cctor(void*, const Method*)
{
    ServerConfig::BaseUrl = ServerConfig::ReadSetting();
}
} // namespace

void ServerConfig::EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<ServerConfig>());
}

ManagedString* ServerConfig::ReadSetting()
{
    Ref<ManagedString> chosen(OptionValue(texts::kAccountServerOption));
    if (vantor::StringLength(chosen.Get()) == 0)
        chosen = vantor::Environment::GetEnvironmentVariable(vantor::StringNew(texts::kAccountServerVariable));
    if (vantor::StringLength(chosen.Get()) == 0)
        return vantor::StringNew(texts::kAccountServerDefault);
    return WithClosingSlash(chosen.Get());
}

ManagedString* ServerConfig::UrlOf(const char* path)
{
    EnsureInitialized();
    return Joined(BaseUrl.Get(), path);
}

ManagedString* ServerConfig::GetStoredToken()
{
    return ke::PlayerPrefs::GetString(vantor::StringNew(texts::kTokenKey));
}

void ServerConfig::SetStoredToken(ManagedString* token)
{
    ke::PlayerPrefs::SetString(vantor::StringNew(texts::kTokenKey), token);
}

FormField FormField::Make(ManagedString* name, ManagedString* value)
{
    FormField field;
    field.Name = name;
    field.Value = value;
    return field;
}

ManagedString* Md5Hex(ManagedString* text)
{
    Ref<vantor::ArrayOf<uint8_t>> bytes(vantor::Encoding::UTF8()->GetBytes(text));
    Ref<vantor::ArrayOf<uint8_t>> digest(Ref<vantor::MD5>(vantor::MD5::Create())->ComputeHash(bytes.Get()));
    Ref<vantor::StringBuilder> out(vantor::StringBuilder::New());
    for (int32_t i = 0; i < digest->Count(); ++i)
    {
        Ref<ManagedString> piece(vantor::FormatUInt64(digest->Elements()[i], "x2"));
        out->Append(vantor::StringToLowerInvariant(piece.Get()));
    }
    return out->ToManagedString();
}

WebFormFields* NewForm(std::initializer_list<FormField> fields)
{
    Ref<WebFormFields> form(WebFormFields::New());
    for (const FormField& field : fields)
        WebFormFields::set_Item(form.Get(), field.Name, field.Value, nullptr);
    return form.Get();
}

namespace
{
void ServerConfig_SetStoredToken(void*, ManagedString* token, const Method*)
{
    ServerConfig::SetStoredToken(token);
}
ManagedString* ServerConfig_GetStoredToken(void*, const Method*)
{
    return ServerConfig::GetStoredToken();
}
ManagedString* TextDigest_Md5Hex(void*, ManagedString* text, const Method*)
{
    return Md5Hex(text);
}
void FormField_ctor(FormField* self, ManagedString* name, ManagedString* value, const Method*)
{
    self->Name = name;
    self->Value = value;
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

VANTOR_CLASS_BEGIN(FormField, "", "FormField", vantor::ValueType, kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(Name, kFieldPublic)
VANTOR_FIELD(Value, kFieldPublic)
VANTOR_METHOD(".ctor", &FormField_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ServerConfig, "", "ServerConfig", vantor::Object,
                   kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(BaseUrl, kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &ServerConfig_cctor)
VANTOR_STATIC_METHOD("GetStoredToken", &ServerConfig_GetStoredToken)
VANTOR_STATIC_METHOD("SetStoredToken", &ServerConfig_SetStoredToken)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TextDigest, "", "TextDigest", vantor::Object,
                   kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("Md5Hex", &TextDigest_Md5Hex)
VANTOR_CLASS_END()
} // namespace game
