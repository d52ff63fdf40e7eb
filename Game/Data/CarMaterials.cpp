/*
 * Loads car materials and environment textures from resource paths, many of them joined from a
 * prefix and a finish key or environment name. Required resources go through LoadRequired, which
 * raises on failure; the spare materials and the sources of the plain ones use a lookup that
 * yields null instead. The finish and detail loaders write the environment texture into the shared
 * material itself, so the last texture written is the one its users show. EnvironmentMapState only
 * remembers two textures; the finish loaders take theirs as arguments.
 */
#include "Game/Data/CarMaterials.h"

#include "Game/Data/Finishes.h"
#include "Game/GameTexts.h"
#include "Game/Race/TextJoin.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

// Both references are static, so one pair serves the whole program; SetCurrent changes only the
// current one.
vantor::Ref<ke::Texture> EnvironmentMapState::defaultTexture;
vantor::Ref<ke::Texture> EnvironmentMapState::currentTexture;

namespace
{
// The resource of the path as a T: a missing one raises System.NullReferenceException, one of another
// class System.InvalidCastException.
template <class T> T* LoadRequired(vantor::ManagedString* path)
{
    // The existence test runs before the cast, so an absent resource is reported with its path and
    // only a present one can fail on its class.
    Ref<ke::Object> found = ke::Resources::Load(path);
    if (!ke::Object::Exists(found.Get()))
    {
        char name[256];
        vantor::RaiseNullReferenceException("The game resource \"%s\" is missing",
                                            vantor::StringToUtf8(path, name, sizeof name));
    }
    return vantor::Cast<T>(found.Get());
}

template <class T> T* LoadRequired(const char* path)
{
    return LoadRequired<T>(vantor::StringNew(path));
}

// The texture goes into the loaded material and no copy is made, so a later call for the same path
// replaces it for all who use that material.
ke::Material* LoadWithEnvironment(const char* path, ke::Texture* texture)
{
    Ref<ke::Material> material = LoadRequired<ke::Material>(path);
    material->SetTexture(vantor::StringNew(texts::kEnvironmentTextureProperty), texture);
    return material.Get();
}

// The finish material under the prefix with the texture its shading flag chooses, or its copy.
ke::Material* LoadFinish(const char* prefix, FinishOption* finishArg, ke::Texture* defaultTexture,
                         ke::Texture* currentTexture, bool makeCopy)
{
    Ref<FinishOption> finish = finishArg;
    Ref<ke::Material> shared =
        LoadRequired<ke::Material>(JoinTexts({vantor::StringNew(prefix), finish->GetKey()}));
    // Set before the copy is made, so the copy takes the chosen texture with its other properties.
    // The shared material is changed even when a copy is asked for. A shading flag of 0 picks the
    // default texture, any other value the current one.
    shared->SetTexture(vantor::StringNew(texts::kEnvironmentTextureProperty),
                       finish->GetShadingFlag() != 0 ? currentTexture : defaultTexture);
    if (!makeCopy)
        return shared.Get();
    // The copy starts from the same shader, so the properties copied next have matching slots.
    // Later changes to the copy leave the shared material alone.
    Ref<ke::Material> copy = vantor::New<ke::Material>();
    copy->Construct(shared->get_shader());
    copy->CopyPropertiesFromMaterial(shared.Get());
    return copy.Get();
}

// The finish material under the prefix when it is one, else null.
ke::Material* FindFinishMaterial(const char* prefix, FinishOption* finish)
{
    return vantor::As<ke::Material>(
        ke::Resources::Load(JoinTexts({vantor::StringNew(prefix), Ref<FinishOption>(finish)->GetKey()})));
}

// Makes a new material on each call, so the callers can colour it without touching a shared one.
ke::Material* NewPlainMaterial()
{
    Ref<ke::Material> material = vantor::New<ke::Material>();
    material->Construct(ke::Shader::Find(vantor::StringNew(texts::kPlainFinishShaderName)));
    return material.Get();
}

// Uses the checked conversion that gives null, so an absent spare does not stop the caller; the
// caller has to test the result.
ke::Material* LoadSpare(const char* path)
{
    return vantor::As<ke::Material>(ke::Resources::Load(vantor::StringNew(path)));
}
} // namespace

ke::Texture* EnvironmentMaps::LoadAndApply(EnvironmentId id)
{
    // The texture is loaded before the shared materials are touched, so a missing one raises while
    // they still hold their old texture. Only the name is passed on, and ApplyToSharedMaterials
    // loads the texture by it again.
    Ref<vantor::ManagedString> name = EnvironmentIdText(id);
    Ref<ke::Texture> texture = LoadRequired<ke::Texture>(
        JoinTexts({vantor::StringNew(texts::kEnvironmentTexturePrefix), name.Get()}));
    ApplyToSharedMaterials(name.Get());
    return texture.Get();
}

ke::Texture* EnvironmentMaps::LoadVariant(EnvironmentId id)
{
    // The path is the prefix, the environment's name and the variant suffix, so it differs from
    // LoadAndApply's path only in its ending.
    return LoadRequired<ke::Texture>(
        JoinTexts({vantor::StringNew(texts::kEnvironmentTexturePrefix), EnvironmentIdText(id),
                   vantor::StringNew(texts::kEnvironmentVariantSuffix)}));
}

void EnvironmentMaps::ApplyToSharedMaterials(vantor::ManagedString* name)
{
    Ref<ke::Texture> texture =
        LoadRequired<ke::Texture>(JoinTexts({vantor::StringNew(texts::kEnvironmentTexturePrefix), name}));
    // One texture serves the whole loop. If a material is missing the loop raises there, and those
    // before it keep the new texture.
    for (const char* path : texts::kSharedSceneMaterialNames)
        LoadWithEnvironment(path, texture.Get());
}

ke::Texture* EnvironmentMapState::GetCurrent()
{
    // A destroyed texture can leave a reference that is not null, hence the existence test instead
    // of a null test. The default is returned untested and is null until it has been set.
    return ke::Object::Exists(currentTexture.Get()) ? currentTexture.Get() : defaultTexture.Get();
}

void EnvironmentMapState::SetCurrent(ke::Texture* texture)
{
    currentTexture = texture;
}

ke::Material* CarMaterials::LoadBodyFinish(FinishOption* finish, ke::Texture* defaultTexture,
                                           ke::Texture* currentTexture, int32_t, bool makeCopy)
{
    return LoadFinish(texts::kBodyFinishPrefix, finish, defaultTexture, currentTexture, makeCopy);
}

ke::Material* CarMaterials::LoadBodyFinishShared(FinishOption* finish, ke::Texture* defaultTexture,
                                                 ke::Texture* currentTexture, int32_t quality)
{
    return LoadBodyFinish(finish, defaultTexture, currentTexture, quality, false);
}

ke::Material* CarMaterials::LoadRimFinish(CarBodyKit*, FinishOption* rimFinish, ke::Texture* defaultTexture,
                                          ke::Texture* currentTexture, int32_t, bool makeCopy)
{
    return LoadFinish(texts::kRimFinishPrefix, rimFinish, defaultTexture, currentTexture, makeCopy);
}

ke::Material* CarMaterials::LoadRimFinishShared(CarBodyKit* kit, FinishOption* rimFinish,
                                                ke::Texture* defaultTexture, ke::Texture* currentTexture,
                                                int32_t quality)
{
    return LoadRimFinish(kit, rimFinish, defaultTexture, currentTexture, quality, false);
}

ke::Material* CarMaterials::LoadDetailMaterialA(ke::Texture* texture)
{
    return LoadWithEnvironment(texts::kDetailMaterialNames[0], texture);
}

ke::Material* CarMaterials::LoadDetailMaterialB(ke::Texture* texture)
{
    return LoadWithEnvironment(texts::kDetailMaterialNames[1], texture);
}

ke::Material* CarMaterials::LoadDetailMaterialC(ke::Texture* texture, int32_t flag)
{
    // A flag other than 0 takes name 2, a flag of 0 takes name 3, which LoadDetailMaterialD uses
    // as well; writing the texture through one therefore shows in the other.
    return LoadWithEnvironment(texts::kDetailMaterialNames[flag != 0 ? 2 : 3], texture);
}

ke::Material* CarMaterials::LoadDetailMaterialD(ke::Texture* texture)
{
    return LoadWithEnvironment(texts::kDetailMaterialNames[3], texture);
}

ke::Material* CarMaterials::LoadDetailMaterialE(ke::Texture* texture)
{
    return LoadWithEnvironment(texts::kDetailMaterialNames[4], texture);
}

// Reads the finish's shared body material without changing it and tries three sources in turn,
// from the property made for swatches to a sample of a texture. The first one present decides.
ke::Color CarMaterials::GetFinishSwatchColor(FinishOption* finishArg)
{
    Ref<FinishOption> finish = finishArg;
    Ref<ke::Material> material = LoadRequired<ke::Material>(
        JoinTexts({vantor::StringNew(texts::kBodyFinishPrefix), finish->GetKey()}));
    Ref<vantor::ManagedString> swatch = vantor::StringNew(texts::kSwatchColorProperty);
    if (material->HasProperty(swatch.Get()))
        return material->GetColor(swatch.Get());
    if (material->HasProperty(vantor::StringNew(texts::kMainColorProperty)))
        return material->GetMainColor();
    Ref<ke::Texture2D> texture =
        vantor::Cast<ke::Texture2D>(material->GetTexture(vantor::StringNew(texts::kSwatchTextureProperty)));
    // The column is fixed at 5 and the row is cut to a whole number: a texture 256 high is read at
    // row 230, from 230.4.
    return texture->GetPixel(5, int32_t(float(texture->get_height()) * 0.9f));
}

// Copies only the main colour of the finish onto a new plain material. A finish without that
// property leaves the plain shader's own colour, whereas CreatePlainRimMaterial sets white in that
// case.
ke::Material* CarMaterials::CreatePlainBodyMaterial(FinishOption* finish)
{
    Ref<ke::Material> finishMaterial = FindFinishMaterial(texts::kBodyFinishPrefix, finish);
    Ref<ke::Material> material = NewPlainMaterial();
    Ref<vantor::ManagedString> main = vantor::StringNew(texts::kMainColorProperty);
    if (!material->HasProperty(main.Get()))
        return material.Get();
    if (finishMaterial->HasProperty(main.Get()))
        material->SetColor(main.Get(), finishMaterial->GetMainColor());
    return material.Get();
}

ke::Material* CarMaterials::CreatePlainRimMaterial(FinishOption* rimFinish)
{
    Ref<ke::Material> rimMaterial = FindFinishMaterial(texts::kRimFinishPrefix, rimFinish);
    Ref<ke::Material> material = NewPlainMaterial();
    Ref<vantor::ManagedString> main = vantor::StringNew(texts::kMainColorProperty);
    // A missing rim material gives the white fallback rather than a failure: the plain material is only
    // a stand-in, and white is what it shows for a rim without colour.
    if (material->HasProperty(main.Get()) && rimMaterial && rimMaterial->HasProperty(main.Get()))
        material->SetColor(main.Get(), rimMaterial->GetMainColor());
    else
        material->SetColor(main.Get(), ke::Color::White());
    return material.Get();
}

ke::Material* CarMaterials::LoadSpareMaterialA()
{
    return LoadSpare(texts::kSpareMaterialNames[0]);
}

ke::Material* CarMaterials::LoadSpareMaterialB()
{
    return LoadSpare(texts::kSpareMaterialNames[1]);
}

// Picks one of six shaders: numbers 1 to 3 for unmarked objects, 4 to 6 for marked ones. The
// lowest levels take the last of each group whatever the lightmaps: level 0 for unmarked, levels 0
// and 1 for marked. Above that the first of the group needs a lightmap and the second does
// without.
ke::Shader* CarMaterials::ChooseSceneShader(ke::Object* object, int32_t level)
{
    const bool marked = vantor::StringContains(Ref<ke::Object>(object)->get_name(),
                                               vantor::StringNew(texts::kSceneShaderMarker));
    Ref<vantor::ManagedArray> lightmaps = ke::LightmapSettings::get_lightmaps();
    const bool lightmapped = lightmaps->Length() >= 1;
    int32_t shader;
    if (!marked)
        shader = level == 0 ? 3 : lightmapped ? 1 : 2;
    else
        shader = level <= 1 ? 6 : lightmapped ? 4 : 5;
    // The numbers count from 1, the name table from 0: an unmarked object at level 2 in a
    // lightmapped scene gets number 1, name 0; a marked one at level 1 gets number 6, name 5.
    return ke::Shader::Find(vantor::StringNew(texts::kSceneShaderNames[shader - 1]));
}

namespace
{
void Static_ctor(vantor::Object*, const vantor::Method*) {}
// Clears both textures, so GetCurrent gives null until one of them is set.
void EnvironmentMapState_cctor(void*, const vantor::Method*)
{
    EnvironmentMapState::defaultTexture = nullptr;
    EnvironmentMapState::currentTexture = nullptr;
}
} // namespace

VANTOR_CLASS_BEGIN(EnvironmentMaps, "", "EnvironmentMaps", vantor::Object, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &Static_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(EnvironmentMapState, "", "EnvironmentMapState", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_FIELD(defaultTexture, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(currentTexture, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Static_ctor)
VANTOR_STATIC_METHOD(".cctor", &EnvironmentMapState_cctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CarMaterials, "", "CarMaterials", vantor::Object, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &Static_ctor)
VANTOR_CLASS_END()
} // namespace game
