/*
 * Computes MD5 digests of managed byte arrays and describes the class under its
 * System.Security.Cryptography name. The described entries are thin wrappers that forward to the
 * C++ methods, so the null check and hashing live in one place.
 */
#include "Platform/Vantor/CoreLibrary/Cryptography.h"

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Utilities/MD5.h"

namespace vantor
{
MD5* MD5::Create()
{
    return vantor::New<MD5>();
}

ArrayOf<uint8_t>* MD5::ComputeHash(ArrayOf<uint8_t>* buffer)
{
    if (buffer == nullptr)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: buffer");
    Ref<ArrayOf<uint8_t>> input(buffer);
    Ref<ArrayOf<uint8_t>> digest(ArrayOf<uint8_t>::New(16));
    // An empty array is valid input: it goes in as a null pointer with size 0 and still fills all
    // 16 digest bytes.
    ComputeMD5(input->Count() > 0 ? input->Elements() : nullptr, size_t(input->Count()), digest->Elements());
    return digest.Get();
}

namespace
{
Ref<MD5> MD5_Create(void*, const Method*)
{
    return MD5::Create();
}
Ref<ArrayOf<uint8_t>> MD5_ComputeHash(MD5* self, ArrayOf<uint8_t>* buffer, const Method*)
{
    return Ref<MD5>(self)->ComputeHash(buffer);
}
} // namespace

VANTOR_CLASS_BEGIN(MD5, "System.Security.Cryptography", "MD5", Object, kTypePublic)
VANTOR_STATIC_METHOD("Create", &MD5_Create)
VANTOR_METHOD("ComputeHash", &MD5_ComputeHash)
VANTOR_CLASS_END()
} // namespace vantor
