#pragma once

// The easing curves of animation: they reshape the normalised time t of a
// segment (0 at its start, 1 at its end).
//
//   0 none            t
//   1 ease in         p1 in -1..1
//   2 ease out        p1 in -1..1
//   3 ease in-out     p1 in -1..1
//   4 bounce in       p1 in 0..20 bounces, p2 in -1..1 easing of time,
//                     p3 in -1..1 easing of the bounce heights
//   5 bounce out      as 4
//   6 bounce in-out   as 4
//
// Any other type is the identity. Every curve maps 0 to 0; types 1 to 3 map
// 1 to 1, and the bounces end at 1 when p1 is a whole number.
float EaseValue(int type, float t, float p1, float p2, float p3);

// Which parameters a type uses and their ranges, for the editors.
bool EasingUsesParam1(int type);
float EasingParam1Min(int type);
float EasingParam1Max(int type);
bool EasingUsesParam2(int type);
float EasingParam2Min(int type);
float EasingParam2Max(int type);
bool EasingUsesParam3(int type);
float EasingParam3Min(int type);
float EasingParam3Max(int type);
