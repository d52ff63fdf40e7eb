#include "Managed/KavraEngine/KavraEngineImage.h"

#include <iterator>
#include <mutex>

#include "Managed/KavraEngine/Animation/Animation.h"
#include "Managed/KavraEngine/Audio/AudioClip.h"
#include "Managed/KavraEngine/Audio/AudioListener.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Audio/WebCamDevice.h"
#include "Managed/KavraEngine/Animation/AnimationEvent.h"
#include "Managed/KavraEngine/Animation/AnimationState.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Display.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/KavraException.h"
#include "Managed/KavraEngine/Application/LayerMask.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Managed/KavraEngine/Application/Random.h"
#include "Managed/KavraEngine/Application/SendMouseEvents.h"
#include "Managed/KavraEngine/Application/StackTraceUtility.h"
#include "Managed/KavraEngine/Application/SystemInfo.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Application/TouchScreenKeyboard.h"
#include "Managed/KavraEngine/Application/UnhandledExceptionHandler.h"
#include "Managed/KavraEngine/Application/WWW.h"
#include "Managed/KavraEngine/Application/WebForm.h"
#include "Managed/KavraEngine/Application/WebTranscoder.h"
#include "Managed/KavraEngine/Behaviours/AsyncOperation.h"
#include "Managed/KavraEngine/Behaviours/Attributes.h"
#include "Managed/KavraEngine/Behaviours/EngineCalledClasses.h"
#include "Managed/KavraEngine/Behaviours/EventAction.h"
#include "Managed/KavraEngine/Behaviours/PersistentEvents.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/EngineValueClasses.h"
#include "Managed/KavraEngine/GUI/GUIElement.h"
#include "Managed/KavraEngine/Math/Bounds.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Math/Keyframe.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Managed/KavraEngine/Math/Plane.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/TrackedNativeReference.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/ScriptableObject.h"
#include "Managed/KavraEngine/Objects/TextAsset.h"
#include "Managed/KavraEngine/Particles/ParticleSystem.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Physics/Collision.h"
#include "Managed/KavraEngine/Physics/Collision2D.h"
#include "Managed/KavraEngine/Physics/Physics.h"
#include "Managed/KavraEngine/Physics/Physics2D.h"
#include "Managed/KavraEngine/SocialPlatforms/GameCenterPlatform.h"
#include "Managed/KavraEngine/UI/Canvas.h"
#include "Managed/KavraEngine/UI/CanvasGroup.h"
#include "Managed/KavraEngine/UI/CanvasRenderer.h"
#include "Managed/KavraEngine/UI/DrivenRectTracker.h"
#include "Managed/KavraEngine/UI/RectTransform.h"
#include "Managed/KavraEngine/UI/RectTransformUtility.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Managed/KavraEngine/Rendering/ComputeBuffer.h"
#include "Managed/KavraEngine/Rendering/Light.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/StaticBatching.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Managed/KavraEngine/Rendering/QualitySettings.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Managed/KavraEngine/Rendering/Sprite.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Managed/KavraEngine/Rendering/TextMesh.h"
#include "Managed/KavraEngine/Text/UIVertex.h"
#include "Managed/KavraEngine/Text/TextGenerator.h"
#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/GUI/GUIContent.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Managed/KavraEngine/GUI/Internal_DrawArguments.h"
#include "Managed/KavraEngine/GUI/GUIUtility.h"
#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/GUI/UserAuthorizationDialog.h"
#include "Managed/KavraEngine/GUI/InternalDrawTextureArguments.h"
#include "Managed/KavraEngine/GUI/TextEditState.h"
#include "Managed/KavraEngine/GUI/GUILayoutEntry.h"
#include "Managed/KavraEngine/GUI/GUILayoutUtility.h"
#include "Managed/KavraEngine/Terrain/TerrainData.h"

namespace kavraengine
{
namespace
{
const vantor::DescribeFn kClasses[] = {
    &Object::VantorDescribe,
    &Component::VantorDescribe,
    &Behaviour::VantorDescribe,
    &Animation::VantorDescribe,
    &AnimationClip::VantorDescribe,
    &AudioSettings::VantorDescribe,
    &AudioClip::VantorDescribe,
    &AudioClip::SampleReadCallback::VantorDescribe,
    &AudioClip::SamplePositionCallback::VantorDescribe,
    &AudioSource::VantorDescribe,
    &AudioListener::VantorDescribe,
    &WebCamDevice::VantorDescribe,
    &Animation::Enumerator::VantorDescribe,
    &ScriptBehaviour::VantorDescribe,
    &ScriptableObject::VantorDescribe,
    &SerializeField::VantorDescribe,
    &GameObject::VantorDescribe,
    &Transform::VantorDescribe,
    &Transform::Enumerator::VantorDescribe,
    &Light::VantorDescribe,
    &FlareLayer::VantorDescribe,
    &GUIElement::VantorDescribe,
    &GUITexture::VantorDescribe,
    &GUIText::VantorDescribe,
    &GUILayer::VantorDescribe,
    &vantor::EnumSlot<TextAlignment>::VantorDescribe,
    &SendMouseEvents::VantorDescribe,
    &SendMouseEvents::HitInfo::VantorDescribe,
    &Texture::VantorDescribe,
    &Texture2D::VantorDescribe,
    &Cubemap::VantorDescribe,
    &Texture3D::VantorDescribe,
    &vantor::EnumSlot<TextureFormat>::VantorDescribe,
    &vantor::EnumSlot<CubemapFace>::VantorDescribe,
    &vantor::EnumSlot<FilterMode>::VantorDescribe,
    &vantor::EnumSlot<TextureWrapMode>::VantorDescribe,
    &Shader::VantorDescribe,
    &Material::VantorDescribe,
    &Renderer::VantorDescribe,
    &MeshRenderer::VantorDescribe,
    &SkinnedMeshRenderer::VantorDescribe,
    &MeshFilter::VantorDescribe,
    &TextMesh::VantorDescribe,
    &UIVertex::VantorDescribe,
    &UICharInfo::VantorDescribe,
    &UILineInfo::VantorDescribe,
    &Mesh::VantorDescribe,
    &BoneWeight::VantorDescribe,
    &MeshSubsetCombineUtility::VantorDescribe,
    &MeshSubsetCombineUtility::MeshInstance::VantorDescribe,
    &MeshSubsetCombineUtility::SubMeshInstance::VantorDescribe,
    &StaticBatchingUtility::VantorDescribe,
    &StaticBatchCombiner::VantorDescribe,
    &StaticBatchCombiner::BatchOrderComparer::VantorDescribe,
    &Sprite::VantorDescribe,
    &SpriteRenderer::VantorDescribe,
    &sprites::DataUtility::VantorDescribe,
    &ComputeBuffer::VantorDescribe,
    &vantor::EnumSlot<ComputeBufferType>::VantorDescribe,
    &QualitySettings::VantorDescribe,
    &Camera::VantorDescribe,
    &Graphics::VantorDescribe,
    &GL::VantorDescribe,
    &Screen::VantorDescribe,
    &RenderSettings::VantorDescribe,
    &LightmapData::VantorDescribe,
    &LightmapSettings::VantorDescribe,
    &vantor::EnumSlot<CameraClearFlags>::VantorDescribe,
    &vantor::EnumSlot<TransparencySortMode>::VantorDescribe,
    &vantor::EnumSlot<DepthTextureMode>::VantorDescribe,
    &vantor::EnumSlot<MeshTopology>::VantorDescribe,
    &vantor::EnumSlot<LightmapsMode>::VantorDescribe,
    &vantor::EnumSlot<ScreenOrientation>::VantorDescribe,
    &vantor::EnumSlot<ColorSpace>::VantorDescribe,
    &TextAsset::VantorDescribe,
    &ParticleSystem::VantorDescribe,
    &ParticleSystem::Particle::VantorDescribe,
    &Rigidbody2D::VantorDescribe,
    &Collider2D::VantorDescribe,
    &BoxCollider2D::VantorDescribe,
    &Physics2D::VantorDescribe,
    &RaycastHit2D::VantorDescribe,
    &ContactPoint2D::VantorDescribe,
    &Collision2D::VantorDescribe,
    &Physics::VantorDescribe,
    &RaycastHit::VantorDescribe,
    &Rigidbody::VantorDescribe,
    &Joint::VantorDescribe,
    &SpringJoint::VantorDescribe,
    &PhysicMaterial::VantorDescribe,
    &Collider::VantorDescribe,
    &BoxCollider::VantorDescribe,
    &SphereCollider::VantorDescribe,
    &CapsuleCollider::VantorDescribe,
    &MeshCollider::VantorDescribe,
    &TerrainCollider::VantorDescribe,
    &CharacterController::VantorDescribe,
    &ContactPoint::VantorDescribe,
    &Collision::VantorDescribe,
    &ControllerColliderHit::VantorDescribe,
    &TerrainData::VantorDescribe,
    &vantor::EnumSlot<ForceMode>::VantorDescribe,
    &vantor::EnumSlot<CollisionDetectionMode>::VantorDescribe,
    &vantor::EnumSlot<SendMessageOptions>::VantorDescribe,
    &vantor::EnumSlot<LightShadows>::VantorDescribe,
    &vantor::EnumSlot<PlayMode>::VantorDescribe,
    &Vector3::VantorDescribe,
    &Quaternion::VantorDescribe,
    &Color::VantorDescribe,
    &KavraException::VantorDescribe,
    &EventAction::VantorDescribe,
    &Keyframe::VantorDescribe,
    &AnimationCurve::VantorDescribe,
    &Gradient::VantorDescribe,
    &GradientColorKey::VantorDescribe,
    &GradientAlphaKey::VantorDescribe,
    &CharacterInfo::VantorDescribe,
    &Font::VantorDescribe,
    &Font::FontTextureRebuildCallback::VantorDescribe,
    &Font::TextureRebuiltHandler::VantorDescribe,
    &vantor::EnumSlot<FontStyle>::VantorDescribe,
    &vantor::EnumSlot<TextAnchor>::VantorDescribe,
    &TextGenerationSettings::VantorDescribe,
    &TextGenerator::VantorDescribe,
    &RectOffset::VantorDescribe,
    &GUIStyleState::VantorDescribe,
    &GUIStyle::VantorDescribe,
    &Internal_DrawArguments::VantorDescribe,
    &GUIContent::VantorDescribe,
    &GUISettings::VantorDescribe,
    &GUISkin::VantorDescribe,
    &GUISkin::SkinChangedHandler::VantorDescribe,
    &Event::VantorDescribe,
    &vantor::EnumSlot<EventType>::VantorDescribe,
    &vantor::EnumSlot<EventModifiers>::VantorDescribe,
    &GUIUtility::VantorDescribe,
    &ExitGUIException::VantorDescribe,
    &GUIClip::VantorDescribe,
    &vantor::EnumSlot<FocusType>::VantorDescribe,
    &GUI::VantorDescribe,
    &GUI::WindowFunction::VantorDescribe,
    &vantor::EnumSlot<ScaleMode>::VantorDescribe,
    &InternalDrawTextureArguments::VantorDescribe,
    &TextEditState::VantorDescribe,
    &GUILayoutOption::VantorDescribe,
    &vantor::EnumSlot<GUILayoutOption::Type>::VantorDescribe,
    &GUILayoutEntry::VantorDescribe,
    &GUILayoutGroup::VantorDescribe,
    &GUIWordWrapSizer::VantorDescribe,
    &GUIScrollGroup::VantorDescribe,
    &GUILayoutUtility::VantorDescribe,
    &GUILayoutUtility::LayoutCache::VantorDescribe,
    &GUILayout::VantorDescribe,
    &UserAuthorizationDialog::VantorDescribe,
    &YieldInstruction::VantorDescribe,
    &WaitForSeconds::VantorDescribe,
    &WaitForFixedUpdate::VantorDescribe,
    &WaitForEndOfFrame::VantorDescribe,
    &Coroutine::VantorDescribe,
    &AsyncOperation::VantorDescribe,
    &AssetBundleCreateRequest::VantorDescribe,
    &AssetBundleRequest::VantorDescribe,
    &ResourceRequest::VantorDescribe,
    &SetupCoroutine::VantorDescribe,
    &AttributeHelperEngine::VantorDescribe,
    &SerializePrivateVariables::VantorDescribe,
    &serialization::FormerlySerializedAsAttribute::VantorDescribe,
    &ComponentDependencyAttribute::VantorDescribe,
    &SingleComponentAttribute::VantorDescribe,
    &RunInEditModeAttribute::VantorDescribe,
    &ComponentMenuEntryAttribute::VantorDescribe,
    &MenuCommandAttribute::VantorDescribe,
    &ParameterDefaultAttribute::VantorDescribe,
    &DocsOmittedAttribute::VantorDescribe,
    &InternalCallMarkerAttribute::VantorDescribe,
    &TypeTagAttribute::VantorDescribe,
    &PlainMarkerAttribute::VantorDescribe,
    &InspectorAttribute::VantorDescribe,
    &HelpTextAttribute::VantorDescribe,
    &SpacingAttribute::VantorDescribe,
    &ValueRangeAttribute::VantorDescribe,
    &LineCountAttribute::VantorDescribe,
    &TextBoxLinesAttribute::VantorDescribe,
    &LibraryMarkerAttribute::VantorDescribe,
    &EngineMarkerAttribute::VantorDescribe,
    &ApiMarkerAttribute::VantorDescribe,
    &Application::VantorDescribe,
    &Application::LogCallback::VantorDescribe,
    &vantor::EnumSlot<LogType>::VantorDescribe,
    &Debug::VantorDescribe,
    &SystemInfo::VantorDescribe,
    &vantor::EnumSlot<RenderTextureFormat>::VantorDescribe,
    &RenderTexture::VantorDescribe,
    &vantor::EnumSlot<RenderTextureReadWrite>::VantorDescribe,
    &Display::VantorDescribe,
    &Display::DisplaysUpdatedDelegate::VantorDescribe,
    &RenderBuffer::VantorDescribe,
    &LayerMask::VantorDescribe,
    &Resources::VantorDescribe,
    &AssetBundle::VantorDescribe,
    &Vector2::VantorDescribe,
    &Vector4::VantorDescribe,
    &Rect::VantorDescribe,
    &Bounds::VantorDescribe,
    &Ray::VantorDescribe,
    &Plane::VantorDescribe,
    &Color32::VantorDescribe,
    &Mathf::VantorDescribe,
    &TrackedNativeReference::VantorDescribe,
    &AnimationState::VantorDescribe,
    &AnimationEvent::VantorDescribe,
    &Matrix4x4::VantorDescribe,
    &StackTraceUtility::VantorDescribe,
    &UnhandledExceptionHandler::VantorDescribe,
    &Time::VantorDescribe,
    &Random::VantorDescribe,
    &PlayerPrefs::VantorDescribe,
    &PlayerPrefsException::VantorDescribe,
    &RectTransform::VantorDescribe,
    &RectTransform::ReapplyDrivenProperties::VantorDescribe,
    &vantor::EnumSlot<RectTransform::RectEdge>::VantorDescribe,
    &vantor::EnumSlot<RectTransform::RectAxis>::VantorDescribe,
    &RectTransformUtility::VantorDescribe,
    &Canvas::VantorDescribe,
    &Canvas::WillRenderCanvases::VantorDescribe,
    &vantor::EnumSlot<CanvasRenderMode>::VantorDescribe,
    &CanvasGroup::VantorDescribe,
    &CanvasRenderer::VantorDescribe,
    &DrivenRectTracker::VantorDescribe,
    &vantor::EnumSlot<Space>::VantorDescribe,
    &Input::VantorDescribe,
    &Touch::VantorDescribe,
    &Gyroscope::VantorDescribe,
    &vantor::EnumSlot<KeyCode>::VantorDescribe,
    &vantor::EnumSlot<IMECompositionMode>::VantorDescribe,
    &TouchScreenKeyboard::VantorDescribe,
    &TouchScreenKeyboard_InternalConstructorHelperArguments::VantorDescribe,
    &vantor::EnumSlot<TouchScreenKeyboardType>::VantorDescribe,
    &WebTranscoder::VantorDescribe,
    &WebForm::VantorDescribe,
    &WWW::VantorDescribe,
    &ISerializationCallbackReceiver::VantorDescribe,
    &PersistentCallArguments::VantorDescribe,
    &vantor::EnumSlot<PersistentCallMode>::VantorDescribe,
    &vantor::EnumSlot<PersistentCallState>::VantorDescribe,
    &PersistentCall::VantorDescribe,
    &PersistentCallGroup::VantorDescribe,
    &RuntimeCallBase::VantorDescribe,
    &RuntimeCall::VantorDescribe,
    &RuntimeCallList::VantorDescribe,
    &PersistentEventBase::VantorDescribe,
    &PersistentEvent::VantorDescribe,
    &detail::PersistentGenericDefinition<0, 1>::VantorDescribe,
    &detail::PersistentGenericDefinition<0, 2>::VantorDescribe,
    &detail::PersistentGenericDefinition<0, 3>::VantorDescribe,
    &detail::PersistentGenericDefinition<0, 4>::VantorDescribe,
    &detail::PersistentGenericDefinition<1, 1>::VantorDescribe,
    &detail::PersistentGenericDefinition<1, 2>::VantorDescribe,
    &detail::PersistentGenericDefinition<1, 3>::VantorDescribe,
    &detail::PersistentGenericDefinition<1, 4>::VantorDescribe,
    &detail::PersistentGenericDefinition<2, 1>::VantorDescribe,
    &detail::PersistentGenericDefinition<2, 2>::VantorDescribe,
    &detail::PersistentGenericDefinition<2, 3>::VantorDescribe,
    &detail::PersistentGenericDefinition<2, 4>::VantorDescribe,
    &detail::PersistentGenericDefinition<3, 1>::VantorDescribe,
    &vantor::EnumSlot<socialplatforms::UserState>::VantorDescribe,
    &vantor::EnumSlot<socialplatforms::UserScope>::VantorDescribe,
    &vantor::EnumSlot<socialplatforms::TimeScope>::VantorDescribe,
    &socialplatforms::Range::VantorDescribe,
    &socialplatforms::IUserProfile::VantorDescribe,
    &socialplatforms::ILocalUser::VantorDescribe,
    &socialplatforms::IAchievement::VantorDescribe,
    &socialplatforms::IAchievementDescription::VantorDescribe,
    &socialplatforms::IScore::VantorDescribe,
    &socialplatforms::ILeaderboard::VantorDescribe,
    &socialplatforms::ISocialPlatform::VantorDescribe,
    &socialplatforms::UserProfile::VantorDescribe,
    &socialplatforms::LocalUser::VantorDescribe,
    &socialplatforms::Achievement::VantorDescribe,
    &socialplatforms::AchievementDescription::VantorDescribe,
    &socialplatforms::Score::VantorDescribe,
    &socialplatforms::Leaderboard::VantorDescribe,
    &socialplatforms::gamecenter::GcUserProfileData::VantorDescribe,
    &socialplatforms::gamecenter::GcAchievementDescriptionData::VantorDescribe,
    &socialplatforms::gamecenter::GcAchievementData::VantorDescribe,
    &socialplatforms::gamecenter::GcScoreData::VantorDescribe,
    &socialplatforms::gamecenter::GcLeaderboard::VantorDescribe,
    &socialplatforms::gamecenter::GameCenterPlatform::VantorDescribe,
};
} // namespace

const vantor::DescribeFn* GetKavraEngineClassList(size_t& count)
{
    count = std::size(kClasses);
    return kClasses;
}

void RegisterKavraEngineImage()
{
    static std::once_flag once;
    std::call_once(once, [] { vantor::RegisterImage(kKavraEngineImageName, kClasses, std::size(kClasses)); });
}
} // namespace kavraengine
