/*
 * Resolves the managed classes and methods that native engine code refers to and stores them in a
 * CommonScriptingClasses table. A constant array of rows names each target and, through a pointer
 * to member, the field that receives it. LookUpCommonClasses walks the array once from top to
 * bottom and picks the lookup by the row's kind. The two required lookups log an error on a miss,
 * but nothing stops the walk: the null result is stored and the next row follows. Users of a field
 * therefore have to allow for null, and a row that builds on another row's result has to come
 * after it.
 */
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
// Selects the lookup for a row and which of its two field pointers is written through: the two
// method kinds use methodField, the other five use classField. The switch in LookUpCommonClasses
// has no default case, so a new kind without a case of its own would leave its target field as it
// was.
enum RowKind
{
    // A miss is logged as an error and the field becomes null.
    kRequiredClass,
    // A miss stores null without a log entry. WWW is such a row, so the yield handling in
    // Coroutine.cpp tests the class for null before comparing with it.
    kOptionalClass,
    // Goes through GetEngineScriptingClassInNamespace, which gets only the class name and the
    // namespace, so the row's assembly string has no influence on the result.
    kEngineClass,
    // Same lookup as kEngineClass with the last argument true instead of false.
    // FormerlySerializedAsAttribute is the one row of this kind.
    kOptionalEngineClass,
    // Found by names alone, without a parameter list, so a row has no way to tell overloads of a
    // method apart. A miss is logged and leaves a null method.
    kRequiredMethod,
    // A miss gives a null ScriptingMethod and no log entry, so a caller has to check IsNull()
    // before invoking it. The ad banner and interstitial callbacks are the rows of this kind, and
    // the rows for their classes are optional too.
    kOptionalMethod,
    // Derived from table.floatSingle instead of being looked up, so the row's name strings are not
    // read and the row must stand below the one for System.Single.
    kSingleArrayClass, // rank-1 array of System.Single
};

// One target of the lookup: where it is declared and where the result goes. Exactly one of
// classField and methodField is set, and it has to agree with kind, because LookUpCommonClasses
// goes by kind without testing the pointer; writing through a null pointer to member is undefined
// behaviour. The static_assert after the array pins the number of rows at 132, so adding or
// removing a row means changing that number too, and a row dropped by accident becomes a compile
// error.
struct Row
{
    RowKind kind;
    // File name with its extension, such as mscorlib.dll for System.Int32.
    const char* assembly;
    const char* nameSpace;
    // For a method row this is the declaring type, which may be an interface. MoveNext is listed
    // under IEnumerator, so its field holds the interface method, which has to be resolved against
    // the class of the actual object before it can run.
    const char* className;
    // Null in class rows. A property is reached through the metadata name of its accessor, so
    // IEnumerator.Current appears as get_Current.
    const char* methodName;
    // A pointer to member rather than an address, so the rows stay constant data and the table
    // passed to LookUpCommonClasses supplies the object. Two rows may name one class for different
    // fields: KavraEngine.Event is looked up once for event and once for guiEvent, and removing
    // either row would leave its field unfilled.
    ScriptingClassPtr CommonScriptingClasses::*classField;
    ScriptingMethod CommonScriptingClasses::*methodField;
};

using T = CommonScriptingClasses;

// clang-format off
const Row kRows[] = {
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "ScriptBehaviour", nullptr, &T::scriptBehaviour, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Component", nullptr, &T::component, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "ScriptableObject", nullptr, &T::scriptableObject, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Vector2", nullptr, &T::vector2, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Vector3", nullptr, &T::vector3, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Vector4", nullptr, &T::vector4, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Rect", nullptr, &T::rect, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "RectOffset", nullptr, &T::rectOffset, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Quaternion", nullptr, &T::quaternion, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Matrix4x4", nullptr, &T::matrix4x4, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Bounds", nullptr, &T::bounds, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Resolution", nullptr, &T::resolution, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Particle", nullptr, &T::particle, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Color", nullptr, &T::color, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Color32", nullptr, &T::color32, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "RaycastHit", nullptr, &T::raycastHit, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "RaycastHit2D", nullptr, &T::raycastHit2D, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "AnimationState", nullptr, &T::animationState, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "Collider", nullptr, &T::collider, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Camera", nullptr, &T::camera, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "RenderTexture", nullptr, &T::renderTexture, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "LayerMask", nullptr, &T::layerMask, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "WaitForSeconds", nullptr, &T::waitForSeconds, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "WaitForFixedUpdate", nullptr, &T::waitForFixedUpdate, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "WaitForEndOfFrame", nullptr, &T::waitForEndOfFrame, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "CharacterInfo", nullptr, &T::characterInfo, nullptr},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "Font", "InvokeTextureRebuilt_Internal", nullptr, &T::font_InvokeTextureRebuilt_Internal},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "WWW", nullptr, &T::www, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "Mesh", nullptr, &T::mesh, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Coroutine", nullptr, &T::coroutine, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "Collision", nullptr, &T::collision, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "ContactPoint", nullptr, &T::contactPoint, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "ControllerColliderHit", nullptr, &T::controllerColliderHit, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "Collision2D", nullptr, &T::collision2D, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "ContactPoint2D", nullptr, &T::contactPoint2D, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Object", nullptr, &T::engineObject, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Event", nullptr, &T::event, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "SerializeField", nullptr, &T::serializeField, nullptr},
    {kEngineClass, "KavraEngine.dll", "KavraEngine", "SerializePrivateVariables", nullptr, &T::serializePrivateVariables, nullptr},
    {kEngineClass, "KavraEngine.dll", "KavraEngine", "HideInInspector", nullptr, &T::hideInInspector, nullptr},
    {kOptionalEngineClass, "KavraEngine.dll", "KavraEngine.Serialization", "FormerlySerializedAsAttribute", nullptr, &T::formerlySerializedAsAttribute, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "ISerializationCallbackReceiver", nullptr, &T::iSerializationCallbackReceiver, nullptr},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize", nullptr, &T::iSerializationCallbackReceiver_OnBeforeSerialize},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "ISerializationCallbackReceiver", "OnAfterDeserialize", nullptr, &T::iSerializationCallbackReceiver_OnAfterDeserialize},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "RPC", nullptr, &T::rpc, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "HostData", nullptr, &T::hostData, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "BitStream", nullptr, &T::bitStream, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "NetworkPlayer", nullptr, &T::networkPlayer, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "NetworkViewID", nullptr, &T::networkViewID, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "NetworkMessageInfo", nullptr, &T::networkMessageInfo, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "GUIStyle", nullptr, &T::guiStyle, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "TextGenerator", nullptr, &T::textGenerator, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "AnimationCurve", nullptr, &T::animationCurve, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "BoneWeight", nullptr, &T::boneWeight, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "Terrain", nullptr, &T::terrain, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "DetailPrototype", nullptr, &T::detailPrototype, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "TreePrototype", nullptr, &T::treePrototype, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "TreeInstance", nullptr, &T::treeInstance, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "SplatPrototype", nullptr, &T::splatPrototype, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "AnimationEvent", nullptr, &T::animationEvent, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "AssetBundleRequest", nullptr, &T::assetBundleRequest, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "ResourceRequest", nullptr, &T::resourceRequest, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "AsyncOperation", nullptr, &T::asyncOperation, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "AssetBundleCreateRequest", nullptr, &T::assetBundleCreateRequest, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "CacheIndex", nullptr, &T::cacheIndex, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "CachedFile", nullptr, &T::cachedFile, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Keyframe", nullptr, &T::keyframe, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Event", nullptr, &T::guiEvent, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "ImageEffectOpaque", nullptr, &T::imageEffectOpaque, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "ImageEffectTransformsToLDR", nullptr, &T::imageEffectTransformsToLDR, nullptr},
    {kRequiredClass, "mscorlib.dll", "System.Collections", "IEnumerator", nullptr, &T::iEnumerator, nullptr},
    {kRequiredClass, "mscorlib.dll", "System", "Object", nullptr, &T::systemObject, nullptr},
    {kRequiredClass, "mscorlib.dll", "System", "String", nullptr, &T::systemString, nullptr},
    {kRequiredClass, "mscorlib.dll", "System", "Int32", nullptr, &T::int_32, nullptr},
    {kRequiredClass, "mscorlib.dll", "System", "Int64", nullptr, &T::int_64, nullptr},
    {kRequiredClass, "mscorlib.dll", "System", "Single", nullptr, &T::floatSingle, nullptr},
    {kRequiredClass, "mscorlib.dll", "System", "Double", nullptr, &T::floatDouble, nullptr},
    {kRequiredClass, "mscorlib.dll", "System", "Byte", nullptr, &T::byte, nullptr},
    {kRequiredClass, "mscorlib.dll", "System", "IntPtr", nullptr, &T::intptr, nullptr},
    {kRequiredClass, "mscorlib.dll", "System", "UInt16", nullptr, &T::uInt_16, nullptr},
    {kRequiredClass, "mscorlib.dll", "System", "UInt32", nullptr, &T::uInt_32, nullptr},
    {kRequiredClass, "mscorlib.dll", "System", "Int16", nullptr, &T::int_16, nullptr},
    {kRequiredClass, "mscorlib.dll", "System", "Boolean", nullptr, &T::systemBoolean, nullptr},
    {kRequiredClass, "mscorlib.dll", "System", "MulticastDelegate", nullptr, &T::multicastDelegate, nullptr},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "AttributeHelperEngine", "GetRequiredComponents", nullptr, &T::attributeHelperEngine_GetRequiredComponents},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", nullptr, &T::attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "SetupCoroutine", "InvokeMember", nullptr, &T::setupCoroutine_InvokeMember},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "SetupCoroutine", "InvokeStatic", nullptr, &T::setupCoroutine_InvokeStatic},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "AttributeHelperEngine", "CheckIsEditorScript", nullptr, &T::attributeHelperEngine_CheckIsEditorScript},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "StackTraceUtility", "ExtractStackTrace", nullptr, &T::stackTraceUtility_ExtractStackTrace},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal", nullptr, &T::stackTraceUtility_ExtractStringFromExceptionInternal},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "StackTraceUtility", "PostprocessStacktrace", nullptr, &T::stackTraceUtility_PostprocessStacktrace},
    {kRequiredMethod, "mscorlib.dll", "System.Collections", "IEnumerator", "MoveNext", nullptr, &T::iEnumerator_MoveNext},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "Application", "CallLogCallback", nullptr, &T::application_CallLogCallback},
    {kRequiredMethod, "mscorlib.dll", "System.Collections", "IEnumerator", "get_Current", nullptr, &T::iEnumerator_get_Current},
    {kRequiredMethod, "mscorlib.dll", "System", "IDisposable", "Dispose", nullptr, &T::iDisposable_Dispose},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "GUIUtility", "BeginGUI", nullptr, &T::guiUtility_BeginGUI},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "GUIUtility", "EndGUI", nullptr, &T::guiUtility_EndGUI},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "GUI", "CallWindowDelegate", nullptr, &T::gui_CallWindowDelegate},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "Event", "Internal_MakeMasterEventCurrent", nullptr, &T::event_Internal_MakeMasterEventCurrent},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "SendMouseEvents", "DoSendMouseEvents", nullptr, &T::sendMouseEvents_DoSendMouseEvents},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "StackTraceUtility", "SetProjectFolder", nullptr, &T::stackTraceUtility_SetProjectFolder},
    {kRequiredClass, "mscorlib.dll", "System", "Enum", nullptr, &T::enumClass, nullptr},
    {kSingleArrayClass, "", "", "", nullptr, &T::floatSingleArray, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Gradient", nullptr, &T::gradient, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "GradientColorKey", nullptr, &T::gradientColorKey, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "GradientAlphaKey", nullptr, &T::gradientAlphaKey, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "ProceduralPropertyDescription", nullptr, &T::proceduralPropertyDescription, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "AnimatorStateInfo", nullptr, &T::animatorStateInfo, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "AnimatorTransitionInfo", nullptr, &T::animatorTransitionInfo, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "AnimationInfo", nullptr, &T::animationInfo, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "SkeletonBone", nullptr, &T::skeletonBone, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "HumanBone", nullptr, &T::humanBone, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "UIVertex", nullptr, &T::uiVertex, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "UICharInfo", nullptr, &T::uiCharInfo, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "UILineInfo", nullptr, &T::uiLineInfo, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", nullptr, &T::gameCenterPlatform, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine.SocialPlatforms.GameCenter", "GcAchievementData", nullptr, &T::gcAchievementData, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", nullptr, &T::gcAchievementDescriptionData, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine.SocialPlatforms.GameCenter", "GcScoreData", nullptr, &T::gcScoreData, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine.SocialPlatforms.GameCenter", "GcUserProfileData", nullptr, &T::gcUserProfileData, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "WebCamDevice", nullptr, &T::webCamDevice, nullptr},
    {kRequiredClass, "KavraEngine.dll", "KavraEngine", "Display", nullptr, &T::display, nullptr},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "Display", "RecreateDisplayList", nullptr, &T::display_RecreateDisplayList},
    {kRequiredMethod, "KavraEngine.dll", "KavraEngine", "Display", "FireDisplaysUpdated", nullptr, &T::display_FireDisplaysUpdated},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "ADBannerView", nullptr, &T::adBannerView, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "ADInterstitialAd", nullptr, &T::adInterstitialAd, nullptr},
    {kOptionalMethod, "KavraEngine.dll", "KavraEngine", "ADBannerView", "FireBannerWasClicked", nullptr, &T::adBannerView_FireBannerWasClicked},
    {kOptionalMethod, "KavraEngine.dll", "KavraEngine", "ADBannerView", "FireBannerWasLoaded", nullptr, &T::adBannerView_FireBannerWasLoaded},
    {kOptionalMethod, "KavraEngine.dll", "KavraEngine", "ADInterstitialAd", "FireInterstitialWasLoaded", nullptr, &T::adInterstitialAd_FireInterstitialWasLoaded},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "LocalNotification", nullptr, &T::localNotification, nullptr},
    {kOptionalClass, "KavraEngine.dll", "KavraEngine", "RemoteNotification", nullptr, &T::remoteNotification, nullptr},
};
// clang-format on
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 132);
} // namespace

// Finds a class and logs an error when there is none; the caller still receives the null and has
// to cope with it. A miss on Vector3 is reported as "Unable to find type
// [KavraEngine.dll]KavraEngine.Vector3". Unlike the rows, this function is outside the unnamed
// namespace, so other source files can use it for their own required classes.
ScriptingClassPtr LookUpRequiredType(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = FindScriptingClass(assembly, nameSpace, name);
    // Reporting without stopping lets one run of the table log each missing required type, not
    // just the first.
    if (klass == nullptr)
        ErrorFormat("Unable to find type [%s]%s.%s", assembly, nameSpace, name);
    return klass;
}

// Method counterpart of LookUpRequiredType. The class is not checked on its own, so a missing
// class and a missing method on an existing class give the same message; for the enumerator it
// would be "Unable to find method MoveNext in [mscorlib.dll]System.Collections.IEnumerator".
ScriptingMethod LookUpRequiredMethod(const char* assembly, const char* nameSpace, const char* className,
                                     const char* methodName)
{
    ScriptingMethod method = FindScriptingMethodWithFlags(assembly, nameSpace, className, methodName, 0);
    // ScriptingMethod is a value, not a pointer, so a miss shows as IsNull(). The format wants the
    // method name first, which differs from the parameter order of this function.
    if (method.IsNull())
        ErrorFormat("Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className);
    return method;
}

// Each row's field is overwritten on every call, even with null, so a pointer from an earlier run
// does not survive; a field without a row keeps what it held. For the Camera row, kind is
// kRequiredClass and classField is &T::camera, so the work comes down to table.camera =
// LookUpRequiredType("KavraEngine.dll", "KavraEngine", "Camera"). There is no return value: a miss
// can be seen only in the field or in the log.
void LookUpCommonClasses(CommonScriptingClasses& table)
{
    // Array order is execution order. It matters for the Single array row, the one row whose
    // lookup reads the table; the others can be moved freely.
    for (const Row& row : kRows)
    {
        switch (row.kind)
        {
        case kRequiredClass:
            // The dot in row.classField binds tighter than .*, so this means
            // table.*(row.classField) and needs no parentheses.
            table.*row.classField = LookUpRequiredType(row.assembly, row.nameSpace, row.className);
            break;
        case kOptionalClass:
            // The same finder that LookUpRequiredType uses, minus the error report: where the
            // Terrain class is absent, table.terrain quietly becomes null.
            table.*row.classField = FindScriptingClass(row.assembly, row.nameSpace, row.className);
            break;
        // Both engine kinds share one call, and the comparison in its last argument tells them
        // apart. The class name comes before the namespace here, the reverse of
        // FindScriptingClass; as both are C strings, swapping them would still compile.
        case kEngineClass:
        case kOptionalEngineClass:
            table.*row.classField = GetEngineScriptingClassInNamespace(row.className, row.nameSpace,
                                                                       row.kind == kOptionalEngineClass);
            break;
        case kRequiredMethod:
            table.*row.methodField =
                LookUpRequiredMethod(row.assembly, row.nameSpace, row.className, row.methodName);
            break;
        case kOptionalMethod:
            // Passes the same zero flags as LookUpRequiredMethod, so an optional row resolves a
            // name exactly as a required one would and differs only in the missing error report.
            table.*row.methodField =
                FindScriptingMethodWithFlags(row.assembly, row.nameSpace, row.className, row.methodName, 0);
            break;
        case kSingleArrayClass:
            // Reads a field written earlier in this same loop. Were the row placed above the one
            // for System.Single, the array class would be built from whatever floatSingle held
            // before the call. The 1 is the rank, so the result is the class of float[].
            table.*row.classField = ScriptingClassGetArrayClass(table.floatSingle, 1);
            break;
        }
    }
}
