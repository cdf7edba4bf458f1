/*
 * Describes the UI components to the scene-file code: which names stand for which enum values,
 * members and functions. The EnumNames and RecordFields specialisations are compile-time tables
 * for value types, and RegisterUiComponents() then lists the components with their keys. The
 * tables come before that function because a template specialisation must be declared before the
 * first use that would instantiate it. Within the function, each base is registered above the
 * types that inherit from it.
 */
#include "engine/ui/UiComponents.h"

#include "engine/resources/ComponentFields.h"
#include "engine/resources/FieldCodec.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RaycastTarget.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

#include <array>
#include <tuple>
#include <utility>

namespace engine {

// Enumerations by name in scene files.
template <>
struct EnumNames<RenderMode> {
    // The array's size and type are deduced from the pairs. Each literal decays to const char*, so
    // names of different lengths still give one pair type. The string is the spelling used in
    // files: an enumerator can be renamed in C++ as long as its string stays.
    static constexpr std::array values{std::pair{RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
                                       std::pair{RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"}};
};
// Each pair carries its own value, so neither the order of the table nor the numbering of the enum
// affects what a name means.
template <>
struct EnumNames<CanvasScaleMode> {
    static constexpr std::array values{std::pair{CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
                                       std::pair{CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
};
// A new enumerator needs a pair here as well, since the table is not derived from the enum.
template <>
struct EnumNames<ScreenMatchMode> {
    static constexpr std::array values{std::pair{ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
                                       std::pair{ScreenMatchMode::Expand, "Expand"},
                                       std::pair{ScreenMatchMode::Shrink, "Shrink"}};
};
template <>
struct EnumNames<ImageType> {
    static constexpr std::array values{std::pair{ImageType::Simple, "Simple"}, std::pair{ImageType::Sliced, "Sliced"},
                                       std::pair{ImageType::Filled, "Filled"}};
};
template <>
struct EnumNames<FillMethod> {
    static constexpr std::array values{std::pair{FillMethod::Horizontal, "Horizontal"},
                                       std::pair{FillMethod::Vertical, "Vertical"}};
};
// Files hold the name, while Text's layout code computes row and column from the numeric value.
// The table may be reordered freely; the enum itself may not.
template <>
struct EnumNames<TextAnchor> {
    static constexpr std::array values{
        std::pair{TextAnchor::UpperLeft, "UpperLeft"},       std::pair{TextAnchor::UpperCenter, "UpperCenter"},
        std::pair{TextAnchor::UpperRight, "UpperRight"},     std::pair{TextAnchor::MiddleLeft, "MiddleLeft"},
        std::pair{TextAnchor::MiddleCenter, "MiddleCenter"}, std::pair{TextAnchor::MiddleRight, "MiddleRight"},
        std::pair{TextAnchor::LowerLeft, "LowerLeft"},       std::pair{TextAnchor::LowerCenter, "LowerCenter"},
        std::pair{TextAnchor::LowerRight, "LowerRight"}};
};
// "Overflow" is also a name in the vertical table below. The two do not clash, because the enum
// type selects the table: for Text::horizontalOverflow it is this one.
template <>
struct EnumNames<HorizontalWrapMode> {
    static constexpr std::array values{std::pair{HorizontalWrapMode::Wrap, "Wrap"},
                                       std::pair{HorizontalWrapMode::Overflow, "Overflow"}};
};
template <>
struct EnumNames<VerticalWrapMode> {
    static constexpr std::array values{std::pair{VerticalWrapMode::Truncate, "Truncate"},
                                       std::pair{VerticalWrapMode::Overflow, "Overflow"}};
};
template <>
struct EnumNames<SelectionTransition> {
    static constexpr std::array values{std::pair{SelectionTransition::None, "None"},
                                       std::pair{SelectionTransition::ColorTint, "ColorTint"}};
};
// Covers the three movement types; a ScrollRect starts as Elastic when nothing sets another.
template <>
struct EnumNames<ScrollMovementType> {
    static constexpr std::array values{std::pair{ScrollMovementType::Unrestricted, "Unrestricted"},
                                       std::pair{ScrollMovementType::Elastic, "Elastic"},
                                       std::pair{ScrollMovementType::Clamped, "Clamped"}};
};
// The names are written without their enclosing class. They repeat four of the TextAnchor names,
// but belong to a different type and so to a separate table.
template <>
struct EnumNames<GridLayoutGroup::Corner> {
    static constexpr std::array values{std::pair{GridLayoutGroup::Corner::UpperLeft, "UpperLeft"},
                                       std::pair{GridLayoutGroup::Corner::UpperRight, "UpperRight"},
                                       std::pair{GridLayoutGroup::Corner::LowerLeft, "LowerLeft"},
                                       std::pair{GridLayoutGroup::Corner::LowerRight, "LowerRight"}};
};
template <>
struct EnumNames<GridLayoutGroup::Axis> {
    static constexpr std::array values{std::pair{GridLayoutGroup::Axis::Horizontal, "Horizontal"},
                                       std::pair{GridLayoutGroup::Axis::Vertical, "Vertical"}};
};
template <>
struct EnumNames<GridLayoutGroup::Constraint> {
    static constexpr std::array values{std::pair{GridLayoutGroup::Constraint::Flexible, "Flexible"},
                                       std::pair{GridLayoutGroup::Constraint::FixedColumnCount, "FixedColumnCount"},
                                       std::pair{GridLayoutGroup::Constraint::FixedRowCount, "FixedRowCount"}};
};
template <>
struct EnumNames<FitMode> {
    static constexpr std::array values{std::pair{FitMode::Unconstrained, "Unconstrained"},
                                       std::pair{FitMode::MinSize, "MinSize"},
                                       std::pair{FitMode::PreferredSize, "PreferredSize"}};
};

// Nested values as JSON objects.
template <>
struct RecordFields<ColorBlock> {
    // A tuple rather than an array, because each entry's type depends on the member it points to,
    // and members of different types must stand in one list. The strings are the keys inside the
    // nested object, so changing one stops existing files from matching it.
    static constexpr auto fields = std::tuple{RecordField{"normalColor", &ColorBlock::normalColor},
                                              RecordField{"highlightedColor", &ColorBlock::highlightedColor},
                                              RecordField{"pressedColor", &ColorBlock::pressedColor},
                                              RecordField{"disabledColor", &ColorBlock::disabledColor},
                                              RecordField{"colorMultiplier", &ColorBlock::colorMultiplier},
                                              RecordField{"fadeDuration", &ColorBlock::fadeDuration}};
};
template <>
struct RecordFields<RectOffset> {
    // The four sides are told apart by key, not by position, as in {"left": 4, "right": 4, "top":
    // 2, "bottom": 2}.
    static constexpr auto fields =
        std::tuple{RecordField{"left", &RectOffset::left}, RecordField{"right", &RectOffset::right},
                   RecordField{"top", &RectOffset::top}, RecordField{"bottom", &RectOffset::bottom}};
};

// Each statement builds a temporary ComponentFields for one type and chains its entries onto it.
// The strings are the names used in files, and the member pointers tie them to the code: when a
// member is renamed, change the pointer and keep the string. A new component goes below its base,
// and any new enum or nested type it uses needs a table above.
void RegisterUiComponents() {
    // `scaleFactor` here is the stored setting. Text sizes its glyphs from the ScaleFactor()
    // method instead, which is a separate member.
    ComponentFields<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("sortOrder", &Canvas::sortOrder)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);

    // Plain members bound by pointer; no setter is named for them, unlike Selectable's
    // `interactable`.
    ComponentFields<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);

    // Has no settings to list; the statement only ties the name to the type.
    ComponentFields<RectMask>("RectMask");

    // Registered under its own name so that the types below can take over `color` and
    // `raycastTarget` with Inherit instead of repeating them.
    ComponentFields<Graphic>("Graphic").Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    // Adds no keys to those of Graphic. The component RaycastTarget and the boolean key
    // `raycastTarget` are different things, told apart only by the capital letter.
    ComponentFields<RaycastTarget>("RaycastTarget").Inherit<Graphic>();
    // Holds only what Image adds; `color` and `raycastTarget` come from Graphic.
    ComponentFields<Image>("Image")
        .Inherit<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillCenter", &Image::fillCenter);
    // Writing these members directly needs no notification: Layout() compares them with its key at
    // the next call and rebuilds if one differs. The cached key and layout are derived from them
    // and are not listed. An empty `font` means the default font, and a `fontSize` below 1 is laid
    // out as 1.
    ComponentFields<Text>("Text")
        .Inherit<Graphic>()
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
        .Field("resizeTextMinSize", &Text::resizeTextMinSize)
        .Field("resizeTextMaxSize", &Text::resizeTextMaxSize);

    // `interactable` goes through its setter and getter, so whatever SetInteractable() does beyond
    // storing the value also happens when the property is set this way. The setter comes first in
    // the argument list. The other three are bound straight to their members.
    ComponentFields<Selectable>("Selectable")
        .Property("interactable", &Selectable::SetInteractable, &Selectable::Interactable)
        .Field("transition", &Selectable::transition)
        .Field("colors", &Selectable::colors)
        .Field("targetGraphic", &Selectable::targetGraphic);
    // Press is a function, not a value, so it is registered by name with Method(). The selectable
    // keys, including the `interactable` property, come from the base.
    ComponentFields<Button>("Button")
        .Inherit<Selectable>()
        .Field("onClick", &Button::onClick)
        .Method("Press", &Button::Press);

    // The same eight settings that ScrollRect's copy constructor carries over. Velocity, drag
    // state and the onValueChanged subscribers are left out of both. A new setting belongs in both
    // places, or copies will lose it.
    ComponentFields<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate);

    // The keys shared by the row, column and grid layouts below.
    ComponentFields<LayoutGroup>("LayoutGroup")
        .Field("padding", &LayoutGroup::padding)
        .Field("childAlignment", &LayoutGroup::childAlignment);
    // A middle step in the chain: it adds seven keys to the two of LayoutGroup, so the horizontal
    // and vertical groups below end up with nine.
    ComponentFields<HorizontalOrVerticalLayoutGroup>("HorizontalOrVerticalLayoutGroup")
        .Inherit<LayoutGroup>()
        .Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
        .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
        .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
        .Field("childScaleWidth", &HorizontalOrVerticalLayoutGroup::childScaleWidth)
        .Field("childScaleHeight", &HorizontalOrVerticalLayoutGroup::childScaleHeight);
    // This type and the vertical one add no keys; in a file they differ only by type name.
    ComponentFields<HorizontalLayoutGroup>("HorizontalLayoutGroup").Inherit<HorizontalOrVerticalLayoutGroup>();
    ComponentFields<VerticalLayoutGroup>("VerticalLayoutGroup").Inherit<HorizontalOrVerticalLayoutGroup>();
    // Inherits from LayoutGroup directly, so its `spacing` is a separate member from the one in
    // the horizontal and vertical groups, despite the shared key.
    ComponentFields<GridLayoutGroup>("GridLayoutGroup")
        .Inherit<LayoutGroup>()
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
    // Each axis has its own key, so a file can leave the width Unconstrained and set the height to
    // PreferredSize.
    ComponentFields<ContentSizeFitter>("ContentSizeFitter")
        .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
    // Minimum, preferred and flexible sizes are separate keys for width and height, so one axis
    // can be set without the other.
    ComponentFields<LayoutElement>("LayoutElement")
        .Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidth)
        .Field("minHeight", &LayoutElement::minHeight)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight);
}

}  // namespace engine
