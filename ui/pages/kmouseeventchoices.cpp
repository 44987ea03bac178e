/*
 * Holds the fixed lists behind the mouse event controls and answers questions about the ids picked
 * from them. The ids link the two halves: a pick yields an id, and the predicates and range
 * functions decide from it which edits apply and within what limits. Nothing here keeps state.
 */
#include "ui/pages/kmouseeventchoices.h"

#include "core/keasing.h"

namespace {

constexpr KMouseEventChoices::Item ClickItems[] = {
    {0, "None"}, {1, "Navigate to URL"}, {2, "Photo target"}};

// The ids 1, 2, 11, 12 and 13 must match the Over constants in the class, since the predicates
// below compare against those and not against the captions.
constexpr KMouseEventChoices::Item OverItems[] = {
    {0, "None"},
    {1, "Fill color"},
    {2, "Lines color"},
    {3, "Enable fill mode"},
    {4, "Disable fill mode"},
    {5, "Enable lines mode"},
    {6, "Disable lines mode"},
    {7, "Enable shaking lines"},
    {8, "Disable shaking lines"},
    {9, "Enable distorion"},
    {10, "Disable distorion"},
    {11, "Move"},
    {12, "Rotate"},
    {13, "Scale"},
    {14, "Pause scene"},
};

constexpr KMouseEventChoices::Item TargetItems[] = {
    {0, "Self"}, {1, "Blank"}, {2, "Parent"}, {3, "Top"}};

// The id of a tween is handed unchanged to the easing functions in TweenRanges, so it must keep
// their numbering.
constexpr KMouseEventChoices::Item TweenItems[] = {
    {0, "None"},      {1, "Ease in"},    {2, "Ease out"},      {3, "Ease in-out"},
    {4, "Bounce in"}, {5, "Bounce out"}, {6, "Bounce in-out"},
};

}  // namespace

// The span refers to an array with static storage, so a caller may keep it for as long as it
// likes.
std::span<const KMouseEventChoices::Item> KMouseEventChoices::ClickEvents() { return ClickItems; }

std::span<const KMouseEventChoices::Item> KMouseEventChoices::MouseOverEvents() {
  return OverItems;
}

std::span<const KMouseEventChoices::Item> KMouseEventChoices::LinkTargets() { return TargetItems; }

std::span<const KMouseEventChoices::Item> KMouseEventChoices::Tweens() { return TweenItems; }

bool KMouseEventChoices::ClickHasProperties(int clickEvent) { return clickEvent != 0; }

// Fill colour (1) and move (11) give true; switches such as "Enable fill mode" (3) or "Pause
// scene" (14) need no further values and give false.
bool KMouseEventChoices::MouseOverHasProperties(int overEvent) {
  return IsColorEvent(overEvent) || IsTransformEvent(overEvent);
}

bool KMouseEventChoices::IsColorEvent(int overEvent) {
  return overEvent == OverFillColor || overEvent == OverLinesColor;
}

bool KMouseEventChoices::IsTransformEvent(int overEvent) {
  return overEvent == OverMove || overEvent == OverRotate || overEvent == OverScale;
}

float KMouseEventChoices::PointMinimum(int overEvent) {
  return overEvent == OverScale ? ScaleMin : PointMin;
}

// The bounds are filled in even for a parameter the tween does not use, so a caller has to look at
// enabled before applying them.
std::array<KMouseEventChoices::ParameterRange, 3> KMouseEventChoices::TweenRanges(int tween) {
  return {ParameterRange{EasingUsesParam1(tween), EasingParam1Min(tween), EasingParam1Max(tween)},
          ParameterRange{EasingUsesParam2(tween), EasingParam2Min(tween), EasingParam2Max(tween)},
          ParameterRange{EasingUsesParam3(tween), EasingParam3Min(tween), EasingParam3Max(tween)}};
}
