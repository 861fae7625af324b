// Response curves of the mix lines: the fifteen curve types with their exact
// integer arithmetic, their names and point counts.  Values are on the
// channel scale, +-10000 = +-100 %; points are in percent.
#pragma once

#include <cstdint>

#include "config/model.h"

// The curve's output for input value; runs in tick context (no heap, no stdio).
int32_t CURVE_Evaluate(int32_t value, const Curve *curve);
// Number of points the curve's type uses (0-13).
unsigned CURVE_NumPoints(const Curve *curve);
// Translated name of the type.  Type 7 is formatted into str ("EXPO %d"
// with points[0]), which must hold CURVE_NAME_SIZE bytes; other names are
// returned as they are.
constexpr int CURVE_NAME_SIZE = 32;
const char *CURVE_GetName(char *str, const Curve *curve);
