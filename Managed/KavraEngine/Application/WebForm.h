#pragma once

// KavraEngine.WebForm: the body of a web request built from text, number and file parts. Without file
// parts it is URL-encoded (application/x-www-form-urlencoded); once a file part was added it is
// multipart/form-data (RFC 7578) with a 40-character boundary of letters and digits drawn from the script
// random generator. get_headers gives the matching Content-Type; every get_data builds a new array.

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/Encoding.h"
#include "Platform/Vantor/CoreLibrary/Hashtable.h"

namespace kavraengine
{
struct WebForm : vantor::Object
{
    VANTOR_DECLARE_CLASS(WebForm);

    // One entry per part in each list, in the order the parts were added; fileNames holds null for plain
    // fields.
    vantor::Ref<vantor::List<vantor::Ref<vantor::ArrayOf<uint8_t>>>> formData;
    vantor::Ref<vantor::List<vantor::Ref<vantor::ManagedString>>> fieldNames;
    vantor::Ref<vantor::List<vantor::Ref<vantor::ManagedString>>> fileNames;
    vantor::Ref<vantor::List<vantor::Ref<vantor::ManagedString>>> types;
    vantor::Ref<vantor::ArrayOf<uint8_t>> boundary; // 40 ASCII letters and digits
    bool containsFiles;

    static constexpr int32_t kBoundaryLength = 40;

    // A new form with its constructor run (draws 40 random numbers).
    static WebForm* New();
    void ctor();

    // A null field name raises the argument-null exception and a null value the argument-null exception
    // of the encoding; nothing is added then.
    void AddTextField(vantor::ManagedString* fieldName, vantor::ManagedString* value);
    // Content type "text/plain; charset="<web name>"". A null encoding raises the null-reference exception.
    void AddTextFieldWithEncoding(vantor::ManagedString* fieldName, vantor::ManagedString* value,
                                  vantor::Encoding* encoding);
    // Plain decimal digits with a leading '-' for negative numbers, whatever the process locale.
    void AddIntField(vantor::ManagedString* fieldName, int32_t i);
    void AddBinaryData(vantor::ManagedString* fieldName, vantor::ArrayOf<uint8_t>* contents);
    // Switches the form to multipart before anything else, even when the call then fails. Null contents
    // raise the null-reference exception and a null field name the argument-null exception. A file name
    // or content type holding a carriage return or line feed is refused with a logged error and the
    // argument exception, since it would end the part's header early. Null file name: fieldName + ".png"
    // for PNG contents, else + ".dat"; null content type: "image/png" or "application/octet-stream". The
    // contents array is kept, not copied.
    void AddBinaryData(vantor::ManagedString* fieldName, vantor::ArrayOf<uint8_t>* contents,
                       vantor::ManagedString* fileName, vantor::ManagedString* mimeType);

    // A new table with the one Content-Type entry.
    vantor::Hashtable* get_headers();
    vantor::ArrayOf<uint8_t>* get_data();
};
} // namespace kavraengine
