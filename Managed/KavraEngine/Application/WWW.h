#pragma once

// KavraEngine.WWW: a script's handle on a native web request. Constructing it starts the request; scripts
// poll isDone or yield the object from a coroutine, then read the bytes, the text decoded by the
// response's charset, the parsed response headers, the error text or a texture. The native request's
// reference sits in the first field; Dispose cancels and releases it, the finaliser only releases it.

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/CoreLibrary/Encoding.h"
#include "Platform/Vantor/CoreLibrary/Hashtable.h"

namespace kavraengine
{
struct Object;
struct WebForm;

// A header table: text keys to text values.
using HeaderDictionary =
    vantor::Dictionary<vantor::Ref<vantor::ManagedString>, vantor::Ref<vantor::ManagedString>>;
using TextArray = vantor::ArrayOf<vantor::Ref<vantor::ManagedString>>;
using ByteArray = vantor::ArrayOf<uint8_t>;

struct WWW : vantor::Object
{
    VANTOR_DECLARE_CLASS(WWW);
    // The native request; null once disposed.
    void* m_Ptr;

    // A GET of url.
    static WWW* New(vantor::ManagedString* url);
    // A POST of postData (null: a GET) with the table's headers (null: none).
    static WWW* New(vantor::ManagedString* url, ByteArray* postData, HeaderDictionary* headers);
    // A POST of the form's body with its Content-Type; a null form raises the null-reference exception.
    static WWW* New(vantor::ManagedString* url, WebForm* form);

    // Cancels a running request and releases it; later calls raise the disposed exception.
    void Dispose();
    bool get_isDone();
    // The raw response-header text as the platform stored it.
    vantor::ManagedString* get_responseHeadersString();
    // The parsed response headers; raises KavraEngine.KavraException (0x80004003) before the request is
    // done.
    HeaderDictionary* GetResponseHeaders();
    // Empty before the download finished; null (logged) for a cached download.
    ByteArray* get_bytes();
    // The response decoded by its charset (UTF-8 when none or unknown); raises KavraEngine.KavraException
    // (0x80004003) before the request is done.
    vantor::ManagedString* GetText();
    static vantor::Encoding* get_AsciiEncoding();
    // The encoding named by the response's Content-Type charset parameter; UTF-8 when there is none, and
    // after a log line when the class library knows no such encoding.
    vantor::Encoding* ChooseTextEncoding();
    // One entry per "Name: value" line under the name lower-cased by ASCII rules (a later line wins);
    // a first line starting "HTTP/" is kept whole under "STATUS". Lines end in LF, CR or CRLF. Null raises
    // System.ArgumentException (0x80070057).
    static HeaderDictionary* ParseHeaderText(vantor::ManagedString* text);
    // (key, value, key, value ...) of the table in its enumeration order; null for null. A null key or
    // value raises the null-reference exception.
    static TextArray* FlattenHeaders(vantor::Hashtable* headers);
    static TextArray* FlattenHeaders(HeaderDictionary* headers);
    // Null when the request has no error.
    vantor::ManagedString* get_error();
    // The downloaded image as a new texture, or null.
    kavraengine::Object* GetTexture(bool markNonReadable);
    kavraengine::Object* get_texture();
};
} // namespace kavraengine
