/*
 * Answers which font files the running iOS system carries and, for some of them, the names and
 * flags of their faces. A static table of file keys, each marked with the system variants that
 * hold it, and a short table of face rows for the 9.0 variant are copied into one process-wide
 * catalogue on first use. The variant comes from the version flags the shell reports, and the
 * choice then stands until the catalogue is reset. LookupSystemFontFace reads the filled
 * catalogue, and InstallFontShellServices hands that lookup and the shell's font lists to the text
 * code as a set of callbacks.
 */
#include "Runtime/iOS/SystemFontCatalogue.h"

#include <memory>
#include <mutex>

#include "Runtime/Text/FontShellServices.h"
#include "Runtime/Text/OSFonts.h"
#include "Runtime/iOS/KavraShellCallbacks.h"

namespace
{
// Variant membership bits of a file key.
enum : unsigned
{
    // One bit for each variant, so a table row can name several with an OR and the filling tests
    // membership with a single AND. kV82 | kV90 is 8 | 16 = 24: such a row is taken for 8.2 (24 &
    // 8 = 8) and for 9.0 (24 & 16 = 16), and skipped for 8.1 (24 & 4 = 0).
    kV70 = 1u << 0,
    kV80 = 1u << 1,
    kV81 = 1u << 2,
    kV82 = 1u << 3,
    kV90 = 1u << 4,
};

// A font file and the set of system variants that hold it. A row whose set lacks the chosen
// variant does not reach the catalogue.
struct FileKey
{
    // Has to be spelled as the callers of LookupSystemFontFace spell it. AppleColorEmoji@2x and
    // AppleColorEmoji_2x, for instance, are separate keys that belong to different variants.
    const char* key;
    // An OR of the kV bits; a row with 0 here would match no variant.
    unsigned variants;
};

// Every file key of the variants in use, grouped by the variants that hold it.
const FileKey kFileKeys[] = {
    // Only in the 9.0 variant (137)
    {"AppleSDGothicNeo", kV90},
    {"Athelas", kV90},
    {"Charter", kV90},
    {"HeitiFallback-Light", kV90},
    {"HeitiFallback-Medium", kV90},
    {"HiraginoKakuGothic", kV90},
    {"HiraginoMincho", kV90},
    {"KohinoorBangla", kV90},
    {"KohinoorTelugu", kV90},
    {"NotoSansAvestan-Regular", kV90},
    {"NotoSansBamum-Regular", kV90},
    {"NotoSansBatak-Regular", kV90},
    {"NotoSansBrahmi-Regular", kV90},
    {"NotoSansBuhid-Regular", kV90},
    {"NotoSansCarian-Regular", kV90},
    {"NotoSansCoptic-Regular", kV90},
    {"NotoSansCuneiform-Regular", kV90},
    {"NotoSansCypriot-Regular", kV90},
    {"NotoSansEgyptianHieroglyphs-Regular", kV90},
    {"NotoSansGlagolitic-Regular", kV90},
    {"NotoSansGothic-Regular", kV90},
    {"NotoSansHanunoo-Regular", kV90},
    {"NotoSansImperialAramaic-Regular", kV90},
    {"NotoSansInscriptionalPahlavi-Regular", kV90},
    {"NotoSansInscriptionalParthian-Regular", kV90},
    {"NotoSansKayahLi-Regular", kV90},
    {"NotoSansKharoshthi-Regular", kV90},
    {"NotoSansLimbu-Regular", kV90},
    {"NotoSansLinearB-Regular", kV90},
    {"NotoSansLisu-Regular", kV90},
    {"NotoSansLycian-Regular", kV90},
    {"NotoSansLydian-Regular", kV90},
    {"NotoSansMandaic-Regular", kV90},
    {"NotoSansMongolian-Regular", kV90},
    {"NotoSansNewTaiLue-Regular", kV90},
    {"NotoSansNKo-Regular", kV90},
    {"NotoSansOgham-Regular", kV90},
    {"NotoSansOlChiki-Regular", kV90},
    {"NotoSansOldItalic-Regular", kV90},
    {"NotoSansOldPersian-Regular", kV90},
    {"NotoSansOldSouthArabian-Regular", kV90},
    {"NotoSansOldTurkic-Regular", kV90},
    {"NotoSansOsmanya-Regular", kV90},
    {"NotoSansPhagsPa-Regular", kV90},
    {"NotoSansPhoenician-Regular", kV90},
    {"NotoSansRejang-Regular", kV90},
    {"NotoSansRunic-Regular", kV90},
    {"NotoSansSamaritan-Regular", kV90},
    {"NotoSansSaurashtra-Regular", kV90},
    {"NotoSansShavian-Regular", kV90},
    {"NotoSansSylotiNagri-Regular", kV90},
    {"NotoSansSyriacEastern-Regular", kV90},
    {"NotoSansTagalog-Regular", kV90},
    {"NotoSansTagbanwa-Regular", kV90},
    {"NotoSansTaiLe-Regular", kV90},
    {"NotoSansTaiViet-Regular", kV90},
    {"NotoSansTifinagh-Regular", kV90},
    {"NotoSansUgaritic-Regular", kV90},
    {"NotoSansVai-Regular", kV90},
    {"NotoSansYi-Regular", kV90},
    {"PingFang", kV90},
    {"Seravek", kV90},
    {"SFCompactDisplay-Black", kV90},
    {"SFCompactDisplay-Bold", kV90},
    {"SFCompactDisplay-Heavy", kV90},
    {"SFCompactDisplay-Light", kV90},
    {"SFCompactDisplay-Medium", kV90},
    {"SFCompactDisplay-Regular", kV90},
    {"SFCompactDisplay-Semibold", kV90},
    {"SFCompactDisplay-Thin", kV90},
    {"SFCompactDisplay-Ultralight", kV90},
    {"SFCompactRounded-Black", kV90},
    {"SFCompactRounded-Bold", kV90},
    {"SFCompactRounded-Heavy", kV90},
    {"SFCompactRounded-Light", kV90},
    {"SFCompactRounded-Medium", kV90},
    {"SFCompactRounded-Regular", kV90},
    {"SFCompactRounded-Semibold", kV90},
    {"SFCompactRounded-Thin", kV90},
    {"SFCompactRounded-Ultralight", kV90},
    {"SFCompactText-Bold", kV90},
    {"SFCompactText-BoldG1", kV90},
    {"SFCompactText-BoldG2", kV90},
    {"SFCompactText-BoldG3", kV90},
    {"SFCompactText-BoldItalic", kV90},
    {"SFCompactText-BoldItalicG1", kV90},
    {"SFCompactText-BoldItalicG2", kV90},
    {"SFCompactText-BoldItalicG3", kV90},
    {"SFCompactText-Heavy", kV90},
    {"SFCompactText-HeavyItalic", kV90},
    {"SFCompactText-Light", kV90},
    {"SFCompactText-LightItalic", kV90},
    {"SFCompactText-Medium", kV90},
    {"SFCompactText-MediumItalic", kV90},
    {"SFCompactText-Regular", kV90},
    {"SFCompactText-RegularG1", kV90},
    {"SFCompactText-RegularG2", kV90},
    {"SFCompactText-RegularG3", kV90},
    {"SFCompactText-RegularItalic", kV90},
    {"SFCompactText-RegularItalicG1", kV90},
    {"SFCompactText-RegularItalicG2", kV90},
    {"SFCompactText-RegularItalicG3", kV90},
    {"SFCompactText-Semibold", kV90},
    {"SFCompactText-SemiboldItalic", kV90},
    {"SFUIDisplay-Black", kV90},
    {"SFUIDisplay-Bold", kV90},
    {"SFUIDisplay-Heavy", kV90},
    {"SFUIDisplay-Light", kV90},
    {"SFUIDisplay-Medium", kV90},
    {"SFUIDisplay-Regular", kV90},
    {"SFUIDisplay-Semibold", kV90},
    {"SFUIDisplay-Thin", kV90},
    {"SFUIDisplay-Ultralight", kV90},
    {"SFUIText-Bold", kV90},
    {"SFUIText-BoldG1", kV90},
    {"SFUIText-BoldG2", kV90},
    {"SFUIText-BoldG3", kV90},
    {"SFUIText-BoldItalic", kV90},
    {"SFUIText-BoldItalicG1", kV90},
    {"SFUIText-BoldItalicG2", kV90},
    {"SFUIText-BoldItalicG3", kV90},
    {"SFUIText-Heavy", kV90},
    {"SFUIText-HeavyItalic", kV90},
    {"SFUIText-Light", kV90},
    {"SFUIText-LightItalic", kV90},
    {"SFUIText-Medium", kV90},
    {"SFUIText-MediumItalic", kV90},
    {"SFUIText-Regular", kV90},
    {"SFUIText-RegularG1", kV90},
    {"SFUIText-RegularG2", kV90},
    {"SFUIText-RegularG3", kV90},
    {"SFUIText-RegularItalic", kV90},
    {"SFUIText-RegularItalicG1", kV90},
    {"SFUIText-RegularItalicG2", kV90},
    {"SFUIText-RegularItalicG3", kV90},
    {"SFUIText-Semibold", kV90},
    {"SFUIText-SemiboldItalic", kV90},
    // In every variant (65)
    {"AcademyEngraved", kV70 | kV80 | kV81 | kV82 | kV90},
    {"AlNile", kV70 | kV80 | kV81 | kV82 | kV90},
    {"AppleGothic", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Arial", kV70 | kV80 | kV81 | kV82 | kV90},
    {"ArialBold", kV70 | kV80 | kV81 | kV82 | kV90},
    {"ArialBoldItalic", kV70 | kV80 | kV81 | kV82 | kV90},
    {"ArialHB", kV70 | kV80 | kV81 | kV82 | kV90},
    {"ArialItalic", kV70 | kV80 | kV81 | kV82 | kV90},
    {"ArialRoundedMTBold", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Chalkduster", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Copperplate", kV70 | kV80 | kV81 | kV82 | kV90},
    {"CourierNew", kV70 | kV80 | kV81 | kV82 | kV90},
    {"CourierNewBold", kV70 | kV80 | kV81 | kV82 | kV90},
    {"CourierNewBoldItalic", kV70 | kV80 | kV81 | kV82 | kV90},
    {"CourierNewItalic", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Damascus", kV70 | kV80 | kV81 | kV82 | kV90},
    {"DB_LCD_Temp-Black", kV70 | kV80 | kV81 | kV82 | kV90},
    {"DevanagariSangamMN", kV70 | kV80 | kV81 | kV82 | kV90},
    {"DINAlternate-bold", kV70 | kV80 | kV81 | kV82 | kV90},
    {"DINCondensed-bold", kV70 | kV80 | kV81 | kV82 | kV90},
    {"EuphemiaCAS", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Fallback", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Farah", kV70 | kV80 | kV81 | kV82 | kV90},
    {"GeezaPro", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Georgia", kV70 | kV80 | kV81 | kV82 | kV90},
    {"GeorgiaBold", kV70 | kV80 | kV81 | kV82 | kV90},
    {"GeorgiaBoldItalic", kV70 | kV80 | kV81 | kV82 | kV90},
    {"GeorgiaItalic", kV70 | kV80 | kV81 | kV82 | kV90},
    {"GujaratiSangamMN", kV70 | kV80 | kV81 | kV82 | kV90},
    {"GurmukhiMN", kV70 | kV80 | kV81 | kV82 | kV90},
    {"IowanOldStyle", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Kailasa", kV70 | kV80 | kV81 | kV82 | kV90},
    {"KannadaSangamMN", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Keycaps", kV70 | kV80 | kV81 | kV82 | kV90},
    {"KeycapsPad", kV70 | kV80 | kV81 | kV82 | kV90},
    {"LastResort", kV70 | kV80 | kV81 | kV82 | kV90},
    {"LockClock", kV70 | kV80 | kV81 | kV82 | kV90},
    {"MalayalamSangamMN", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Mishafi", kV70 | kV80 | kV81 | kV82 | kV90},
    {"OriyaSangamMN", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Papyrus", kV70 | kV80 | kV81 | kV82 | kV90},
    {"PhoneKeyCaps", kV70 | kV80 | kV81 | kV82 | kV90},
    {"PhoneKeyCapsThree", kV70 | kV80 | kV81 | kV82 | kV90},
    {"PhoneKeyCapsTwo", kV70 | kV80 | kV81 | kV82 | kV90},
    {"PhonepadTwo", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Savoye", kV70 | kV80 | kV81 | kV82 | kV90},
    {"SinhalaSangamMN", kV70 | kV80 | kV81 | kV82 | kV90},
    {"SukhumvitSetUI", kV70 | kV80 | kV81 | kV82 | kV90},
    {"SuperClarendon", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Symbol", kV70 | kV80 | kV81 | kV82 | kV90},
    {"TamilSangamMN", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Thonburi", kV70 | kV80 | kV81 | kV82 | kV90},
    {"TimesNewRoman", kV70 | kV80 | kV81 | kV82 | kV90},
    {"TimesNewRomanBold", kV70 | kV80 | kV81 | kV82 | kV90},
    {"TimesNewRomanBoldItalic", kV70 | kV80 | kV81 | kV82 | kV90},
    {"TimesNewRomanItalic", kV70 | kV80 | kV81 | kV82 | kV90},
    {"TrebuchetMS", kV70 | kV80 | kV81 | kV82 | kV90},
    {"TrebuchetMSBold", kV70 | kV80 | kV81 | kV82 | kV90},
    {"TrebuchetMSBoldItalic", kV70 | kV80 | kV81 | kV82 | kV90},
    {"TrebuchetMSItalic", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Verdana", kV70 | kV80 | kV81 | kV82 | kV90},
    {"VerdanaBold", kV70 | kV80 | kV81 | kV82 | kV90},
    {"VerdanaBoldItalic", kV70 | kV80 | kV81 | kV82 | kV90},
    {"VerdanaItalic", kV70 | kV80 | kV81 | kV82 | kV90},
    {"Zapfino", kV70 | kV80 | kV81 | kV82 | kV90},
    // Only in the 8.2 variant (46)
    {"AppleColorEmoji_1x", kV82},
    {"AppleColorEmoji_2x", kV82},
    {"SanFranciscoDisplay-Black", kV82},
    {"SanFranciscoDisplay-Bold", kV82},
    {"SanFranciscoDisplay-Heavy", kV82},
    {"SanFranciscoDisplay-Light", kV82},
    {"SanFranciscoDisplay-Medium", kV82},
    {"SanFranciscoDisplay-Regular", kV82},
    {"SanFranciscoDisplay-Semibold", kV82},
    {"SanFranciscoDisplay-Thin", kV82},
    {"SanFranciscoDisplay-Ultralight", kV82},
    {"SanFranciscoRounded-Black", kV82},
    {"SanFranciscoRounded-Bold", kV82},
    {"SanFranciscoRounded-Heavy", kV82},
    {"SanFranciscoRounded-Light", kV82},
    {"SanFranciscoRounded-Medium", kV82},
    {"SanFranciscoRounded-Regular", kV82},
    {"SanFranciscoRounded-Semibold", kV82},
    {"SanFranciscoRounded-Thin", kV82},
    {"SanFranciscoRounded-Ultralight", kV82},
    {"SanFranciscoText-Bold", kV82},
    {"SanFranciscoText-BoldG1", kV82},
    {"SanFranciscoText-BoldG2", kV82},
    {"SanFranciscoText-BoldG3", kV82},
    {"SanFranciscoText-BoldItalic", kV82},
    {"SanFranciscoText-BoldItalicG1", kV82},
    {"SanFranciscoText-BoldItalicG2", kV82},
    {"SanFranciscoText-BoldItalicG3", kV82},
    {"SanFranciscoText-Heavy", kV82},
    {"SanFranciscoText-HeavyItalic", kV82},
    {"SanFranciscoText-Light", kV82},
    {"SanFranciscoText-LightItalic", kV82},
    {"SanFranciscoText-Medium", kV82},
    {"SanFranciscoText-MediumItalic", kV82},
    {"SanFranciscoText-Regular", kV82},
    {"SanFranciscoText-RegularG1", kV82},
    {"SanFranciscoText-RegularG2", kV82},
    {"SanFranciscoText-RegularG3", kV82},
    {"SanFranciscoText-RegularItalic", kV82},
    {"SanFranciscoText-RegularItalicG1", kV82},
    {"SanFranciscoText-RegularItalicG2", kV82},
    {"SanFranciscoText-RegularItalicG3", kV82},
    {"SanFranciscoText-Semibold", kV82},
    {"SanFranciscoText-SemiboldItalic", kV82},
    {"SanFranciscoText-Thin", kV82},
    {"SanFranciscoText-ThinItalic", kV82},
    // In the 7.0, 8.0 and 8.1 variants (32)
    {"_H_AmericanTypewriter", kV70 | kV80 | kV81},
    {"_H_Avenir", kV70 | kV80 | kV81},
    {"_H_AvenirNext", kV70 | kV80 | kV81},
    {"_H_AvenirNextCondensed", kV70 | kV80 | kV81},
    {"_H_Baskerville", kV70 | kV80 | kV81},
    {"_H_Bodoni-Ornaments", kV70 | kV80 | kV81},
    {"_H_Bodoni72", kV70 | kV80 | kV81},
    {"_H_Bodoni72-Book-SmallCaps", kV70 | kV80 | kV81},
    {"_H_Bodoni72-OldStyle", kV70 | kV80 | kV81},
    {"_H_BradleyHand-Bold", kV70 | kV80 | kV81},
    {"_H_ChalkboardSE", kV70 | kV80 | kV81},
    {"_H_Cochin", kV70 | kV80 | kV81},
    {"_H_Courier", kV70 | kV80 | kV81},
    {"_H_Didot", kV70 | kV80 | kV81},
    {"_H_Futura", kV70 | kV80 | kV81},
    {"_H_GillSans", kV70 | kV80 | kV81},
    {"_H_Helvetica", kV70 | kV80 | kV81},
    {"_H_HelveticaNeue", kV70 | kV80 | kV81},
    {"_H_HelveticaNeueExtras", kV70 | kV80 | kV81},
    {"_H_HelveticaNeueInterface", kV70 | kV80 | kV81},
    {"_H_HelveticaNeueLights", kV70 | kV80 | kV81},
    {"_H_HoeflerText", kV70 | kV80 | kV81},
    {"_H_Marion", kV70 | kV80 | kV81},
    {"_H_MarkerFeltThin", kV70 | kV80 | kV81},
    {"_H_MarkerFeltWide", kV70 | kV80 | kV81},
    {"_H_Menlo", kV70 | kV80 | kV81},
    {"_H_Noteworthy", kV70 | kV80 | kV81},
    {"_H_Optima", kV70 | kV80 | kV81},
    {"_H_Palatino", kV70 | kV80 | kV81},
    {"_H_PartyLET", kV70 | kV80 | kV81},
    {"_H_SnellRoundhand", kV70 | kV80 | kV81},
    {"_H_ZapfDingbats", kV70 | kV80 | kV81},
    // In the 8.2 and 9.0 variants (32)
    {"AmericanTypewriter", kV82 | kV90},
    {"Avenir", kV82 | kV90},
    {"AvenirNext", kV82 | kV90},
    {"AvenirNextCondensed", kV82 | kV90},
    {"Baskerville", kV82 | kV90},
    {"Bodoni-Ornaments", kV82 | kV90},
    {"Bodoni72", kV82 | kV90},
    {"Bodoni72-Book-SmallCaps", kV82 | kV90},
    {"Bodoni72-OldStyle", kV82 | kV90},
    {"BradleyHand-Bold", kV82 | kV90},
    {"ChalkboardSE", kV82 | kV90},
    {"Cochin", kV82 | kV90},
    {"Courier", kV82 | kV90},
    {"Didot", kV82 | kV90},
    {"Futura", kV82 | kV90},
    {"GillSans", kV82 | kV90},
    {"Helvetica", kV82 | kV90},
    {"HelveticaNeue", kV82 | kV90},
    {"HelveticaNeueExtras", kV82 | kV90},
    {"HelveticaNeueInterface", kV82 | kV90},
    {"HelveticaNeueLights", kV82 | kV90},
    {"HoeflerText", kV82 | kV90},
    {"Marion", kV82 | kV90},
    {"MarkerFeltThin", kV82 | kV90},
    {"MarkerFeltWide", kV82 | kV90},
    {"Menlo", kV82 | kV90},
    {"Noteworthy", kV82 | kV90},
    {"Optima", kV82 | kV90},
    {"Palatino", kV82 | kV90},
    {"PartyLET", kV82 | kV90},
    {"SnellRoundhand", kV82 | kV90},
    {"ZapfDingbats", kV82 | kV90},
    // In the 7.0 to 8.2 variants (17)
    {"AppleSDGothicNeo-Light", kV70 | kV80 | kV81 | kV82},
    {"AppleSDGothicNeo-Regular", kV70 | kV80 | kV81 | kV82},
    {"AppleSDGothicNeo-SemiBold", kV70 | kV80 | kV81 | kV82},
    {"AppleSDGothicNeo-Thin", kV70 | kV80 | kV81 | kV82},
    {"BanglaSangamMN", kV70 | kV80 | kV81 | kV82},
    {"HiraginoKakuGothicW1", kV70 | kV80 | kV81 | kV82},
    {"HiraginoKakuGothicW2", kV70 | kV80 | kV81 | kV82},
    {"HiraginoKakuGothicW3", kV70 | kV80 | kV81 | kV82},
    {"HiraginoKakuGothicW6", kV70 | kV80 | kV81 | kV82},
    {"HiraginoMinchoProNW3", kV70 | kV80 | kV81 | kV82},
    {"HiraginoMinchoProNW6", kV70 | kV80 | kV81 | kV82},
    {"HKGPW3UI", kV70 | kV80 | kV81 | kV82},
    {"STHeiti-Light", kV70 | kV80 | kV81 | kV82},
    {"STHeiti-Medium", kV70 | kV80 | kV81 | kV82},
    {"STHeiti-Thin", kV70 | kV80 | kV81 | kV82},
    {"STHeiti-UltraLight", kV70 | kV80 | kV81 | kV82},
    {"TeluguSangamMN", kV70 | kV80 | kV81 | kV82},
    // In the 8.0 to 9.0 variants (3)
    {"KhmerSangamMN", kV80 | kV81 | kV82 | kV90},
    {"Kohinoor", kV80 | kV81 | kV82 | kV90},
    {"LaoSangamMN", kV80 | kV81 | kV82 | kV90},
    // Only in the 7.0 variant (2)
    {"AppleSDGothicNeoBold", kV70},
    {"AppleSDGothicNeoMedium", kV70},
    // In the 7.0 and 8.0 variants (2)
    {"GeezaProBold", kV70 | kV80},
    {"GeezaProLight", kV70 | kV80},
    // In the 8.0, 8.1 and 8.2 variants (2)
    {"AppleSDGothicNeo-Bold", kV80 | kV81 | kV82},
    {"AppleSDGothicNeo-Medium", kV80 | kV81 | kV82},
    // In the 7.0, 8.0, 8.1 and 9.0 variants (1)
    {"AppleColorEmoji@2x", kV70 | kV80 | kV81 | kV90},
    // In the 8.0 and 8.1 variants (1)
    {"AppleSDGothicNeo-UltraLight", kV80 | kV81},
};

// Names and flags of one face in a font file, copied into the catalogue by AddFace. Several rows
// may share a key: AlNile has four, for faces 0 to 3.
struct FaceRow
{
    // Spelled as in kFileKeys. The keys used in the rows also stand there with the 9.0 bit, so the
    // rows give faces to files already added and bring in no new files.
    const char* key;
    // Zero-based index of the face inside its file. The highest index listed for a key sets the
    // face count that a lookup reports, so a row left out at the end would make the file seem to
    // hold fewer faces.
    int32_t face;
    const char* family;
    const char* style;
    // Both flag words travel unchanged from here through the catalogue to the text code; nothing
    // in this path interprets them.
    int32_t styleFlags;
    int32_t faceFlags;
};

// The rows of the 9.0 variant this program carries; the other files' faces are read from the files.
const FaceRow kRows90[] = {
    {"AcademyEngraved", 0, "Academy Engraved LET", "Plain", 0, 2073},
    {"AlNile", 0, "Al Nile", "Regular", 0, 2073},
    {"AlNile", 1, "Al Nile", "Bold", 2, 2073},
    {"AlNile", 2, ".Al Nile PUA", "Regular", 0, 2073},
    {"AlNile", 3, ".Al Nile PUA", "Bold", 2, 2073},
    {"Arial", 0, "Arial", "Regular", 0, 2137},
    {"ArialBoldItalic", 0, "Arial", "Bold Italic", 3, 2137},
    {"AppleColorEmoji@2x", 0, "Apple Color Emoji", "Regular", 0, 2105},
    {"LastResort", 0, ".LastResort", "Regular", 0, 2073},
    {"Fallback", 0, ".PhoneFallback", "Regular", 0, 2073},
};

// Translates a variant into its bit in FileKey::variants. The enumerators are made from a count of
// reached versions (see SystemFontCatalogueVariantForFlags), so they cannot serve as a mask
// themselves.
unsigned VariantBit(SystemFontCatalogueVariant variant)
{
    switch (variant)
    {
    case SystemFontCatalogueVariant::k70:
        return kV70;
    case SystemFontCatalogueVariant::k80:
        return kV80;
    case SystemFontCatalogueVariant::k81:
        return kV81;
    case SystemFontCatalogueVariant::k82:
        return kV82;
    case SystemFontCatalogueVariant::k90:
        return kV90;
    default:
        // With 0 the AND in the filling fails for each row, so the catalogue stays empty and
        // lookups answer that the file is not known.
        return 0; // the older systems' variants hold no key here
    }
}

// The process-wide catalogue with its filling; replaced whole by the tests' reset.
struct ProcessCatalogue
{
    // Kept beside the catalogue because a once_flag cannot be set back: filling again needs a new
    // flag, and replacing the whole object brings a new flag and an empty catalogue together.
    std::once_flag filled;
    // Written only while the flag's one call runs; after that the lookups read it without a lock.
    SystemFontCatalogue catalogue;
};

// Returns the owning pointer itself by reference, so that the reset can put a new object in its
// place.
std::unique_ptr<ProcessCatalogue>& Process()
{
    // Built on the first call. The language guarantees that a local static is initialised once,
    // even when several threads arrive together.
    static std::unique_ptr<ProcessCatalogue> s_Process = std::make_unique<ProcessCatalogue>();
    return s_Process;
}

// The common way in for LookupSystemFontFace and GetSystemFontCatalogue, so neither can see the
// catalogue before it has been filled.
SystemFontCatalogue& FilledProcessCatalogue()
{
    ProcessCatalogue& process = *Process();
    // The first caller fills the catalogue while others arriving meanwhile wait, so no reader
    // meets a half-filled map. The version flags are read at this moment only, which means the
    // shell's osVersionFlags callback has to be in place before the first font lookup; set later,
    // it would not change the variant already chosen.
    std::call_once(process.filled, [&process] { FillSystemFontCatalogue(process.catalogue); });
    return process.catalogue;
}
} // namespace

// Records one face and creates the file's entry when needed. A second call with the same key and
// face index replaces the earlier names and flags.
void SystemFontCatalogue::AddFace(std::string_view key, int32_t face, const char* family, const char* style,
                                  int32_t styleFlags, int32_t faceFlags)
{
    // Has to come first: it guarantees that the find below yields an entry, since the iterator is
    // dereferenced without a test against end().
    AddFile(key);
    m_Files.find(key)->second[face] = SystemFontEntry{family, style, styleFlags, faceFlags};
}

// Adds a file with an empty face map, which says that the system holds the file but that its faces
// are not listed. A key already present keeps its faces, so repeating a key changes nothing.
void SystemFontCatalogue::AddFile(std::string_view key)
{
    // Looked up by the view first, so that the std::string for the map is built just for a new
    // key.
    if (m_Files.find(key) == m_Files.end())
        m_Files.emplace(std::string(key), FaceMap());
}

// Gives null for an absent key and a pointer to an empty map for a file without listed faces;
// LookupSystemFontFace treats the two alike. The pointer leads into the catalogue and must not
// outlive it.
const SystemFontCatalogue::FaceMap* SystemFontCatalogue::Find(std::string_view key) const
{
    auto file = m_Files.find(key);
    return file != m_Files.end() ? &file->second : nullptr;
}

size_t SystemFontCatalogue::FaceCount() const
{
    size_t count = 0;
    for (const auto& file : m_Files)
        count += file.second.size();
    return count;
}

// Turns the shell's version flags into a variant by counting how many versions, from 6.0 upwards,
// are flagged without a gap.
SystemFontCatalogueVariant SystemFontCatalogueVariantForFlags(unsigned flags)
{
    // The order carries the meaning, because the count of leading flags becomes the enumerator's
    // value. Another version needs its flag at the right place here, a higher loop limit and an
    // enumerator of the matching value.
    static const unsigned kOrder[] = {kSystemVersionFlag60, kSystemVersionFlag70, kSystemVersionFlag80,
                                      kSystemVersionFlag81, kSystemVersionFlag82, kSystemVersionFlag90};
    int reached = 0;
    // With the flags for 6.0, 7.0 and 8.0 set, the loop stops at index 3 and the result is 3. With
    // 6.0 and 8.0 but not 7.0 it stops at index 1, and the later flag is not looked at. The limit
    // is tested first, so the read never goes past the sixth entry.
    while (reached < 6 && (flags & kOrder[reached]) != 0)
        ++reached;
    // Ranges from 0, when the 6.0 flag is missing, to 6, when all six are set.
    return SystemFontCatalogueVariant(reached);
}

SystemFontCatalogueVariant RunningSystemFontCatalogueVariant()
{
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    // A shell without the osVersionFlags callback is treated like one that reports no flags, which
    // gives the variant of value 0.
    return SystemFontCatalogueVariantForFlags(shell.osVersionFlags != nullptr ? shell.osVersionFlags() : 0u);
}

void FillSystemFontCatalogue(SystemFontCatalogue& catalogue)
{
    // The other overload makes the same test; making it here as well avoids asking the shell for
    // its version when the catalogue already has content.
    if (catalogue.IsEmpty())
        FillSystemFontCatalogue(catalogue, RunningSystemFontCatalogueVariant());
}

// Fills an empty catalogue for the given variant. One that already holds something is left as it
// is, so the keys of two variants do not mix; a different variant needs a fresh catalogue.
void FillSystemFontCatalogue(SystemFontCatalogue& catalogue, SystemFontCatalogueVariant variant)
{
    if (!catalogue.IsEmpty())
        return;
    const unsigned bit = VariantBit(variant);
    // File keys go in first, for whichever variant was chosen. AppleSDGothicNeo-UltraLight, marked
    // kV80 | kV81 = 2 | 4 = 6, is added for 8.0 because 6 & 2 is not 0, and passed over for 9.0
    // because 6 & 16 is 0.
    for (const FileKey& file : kFileKeys)
        if ((file.variants & bit) != 0)
            catalogue.AddFile(file.key);
    // Only 9.0 has face rows. In the other variants each file keeps an empty face map, so a lookup
    // there reports the file as not known even though Find returns its entry.
    if (variant == SystemFontCatalogueVariant::k90)
        for (const FaceRow& row : kRows90)
            catalogue.AddFace(row.key, row.face, row.family, row.style, row.styleFlags, row.faceFlags);
}

// Gives one of three answers. With the 9.0 variant, AlNile face 2 is found, with family .Al Nile
// PUA and a face count of 4; AlNile face 7 is known with the same count but not found; Georgia
// face 0 is not known, because that file is listed by key alone.
SystemFontFaceInfo LookupSystemFontFace(std::string_view fileKey, int32_t face)
{
    SystemFontFaceInfo info;
    const SystemFontCatalogue::FaceMap* faces = FilledProcessCatalogue().Find(fileKey);
    // A file listed by key alone has no face count to give, so it gets the same answer as an
    // absent one. The test also protects the rbegin() below, which needs at least one entry.
    if (faces == nullptr || faces->empty())
        return info;
    info.known = true;
    // The map is ordered by face index, so its last key is the highest: faces 0 to 3 give 3 + 1 =
    // 4. This is not the number of entries; a file listed with face 5 alone would report 6.
    info.faceCount = faces->rbegin()->first + 1;
    auto entry = faces->find(face);
    // known and faceCount are already filled in at this point, so the caller can tell an index
    // that is not listed from a file whose faces are not listed at all.
    if (entry == faces->end())
        return info;
    info.found = true;
    info.family = entry->second.family;
    info.style = entry->second.style;
    info.styleFlags = entry->second.styleFlags;
    info.faceFlags = entry->second.faceFlags;
    return info;
}

// Gives read access to the catalogue the lookups use and fills it if nobody has yet. The reference
// holds until ResetSystemFontCatalogueForTests replaces the object.
const SystemFontCatalogue& GetSystemFontCatalogue()
{
    return FilledProcessCatalogue();
}

// Passes straight through to the text code's FontFileKey, so a key made here agrees with one made
// there for the same path.
std::string_view SystemFontFileKey(std::string_view path)
{
    return FontFileKey(path);
}

void ResetSystemFontCatalogueForTests()
{
    // The assignment destroys the old catalogue together with its used flag, and the next use asks
    // the shell for its version again and refills. No other thread may be using the catalogue
    // meanwhile, and references or pointers taken from it earlier are invalid afterwards.
    Process() = std::make_unique<ProcessCatalogue>();
}

// Connects the text code to the shell's font lists and to this catalogue. Installing does not fill
// the catalogue; that waits for the first lookup.
void InstallFontShellServices()
{
    FontShellServices services;
    // Captures nothing and fetches the callback table at each call, so the shell's answer is not
    // frozen at installation time. A missing callback gives a null list.
    services.fontDirectories = []() -> const char* const*
    {
        const KavraShellCallbacks& shell = KavraGetShellCallbacks();
        return shell.fontDirectories != nullptr ? shell.fontDirectories() : nullptr;
    };
    // Follows the same pattern: the shell is asked at each call, and null stands for a missing
    // callback.
    services.fallbackFontNames = []() -> const char* const*
    {
        const KavraShellCallbacks& shell = KavraGetShellCallbacks();
        return shell.fallbackFontNames != nullptr ? shell.fallbackFontNames() : nullptr;
    };
    // Copies field by field from the catalogue's result type to the text code's answer type. A
    // field added to SystemFontFaceInfo has to be copied here too, or it will not reach the text
    // code.
    services.lookupCatalogue = [](std::string_view fileKey, int32_t face)
    {
        // May be the call that triggers the filling, so the first lookup costs more than the later
        // ones.
        const SystemFontFaceInfo info = LookupSystemFontFace(fileKey, face);
        FontCatalogueAnswer answer;
        answer.known = info.known;
        answer.faceCount = info.faceCount;
        answer.found = info.found;
        answer.family = info.family;
        answer.style = info.style;
        answer.styleFlags = info.styleFlags;
        answer.faceFlags = info.faceFlags;
        return answer;
    };
    // Comes last, when all three callbacks are set.
    SetFontShellServices(&services);
}
