// Response curves: the public entry to the evaluation (common/curves_eval.h)
// and the names and point counts shown by the editors.
#include "common/curves.h"

#include "common/common.h"
#include "common/curves_eval.h"

namespace {
// Display names; the model file uses CURVE_TYPE_NAMES instead.
constexpr const char *CURVE_DISPLAY_NAMES[CURVE_LAST] = {
    _tr_noop("1-to-1"),  _tr_noop("Fixed"),   _tr_noop("Min/Max"), _tr_noop("Zero/Max"), _tr_noop("> 0"),
    _tr_noop("< 0"),     _tr_noop("ABSVAL"),  _tr_noop("EXPO %d"), _tr_noop("Deadband"), _tr_noop("3 Point"),
    _tr_noop("5 Point"), _tr_noop("7 Point"), _tr_noop("9 Point"), _tr_noop("11 Point"), _tr_noop("13 Point")};
}  // namespace

int32_t CURVE_Evaluate(int32_t value, const Curve *curve)
{
    return curve_eval::evaluate(value, curve);
}

unsigned CURVE_NumPoints(const Curve *curve)
{
    return curve->type < CURVE_LAST ? CURVE_POINT_COUNTS[curve->type] : 0;
}

const char *CURVE_GetName(char *str, const Curve *curve)
{
    const unsigned type = curve->type;
    if (type >= CURVE_LAST)
        return _tr("Unknown");
    if (type == CURVE_GT_ZERO || type == CURVE_LT_ZERO)
        return CURVE_DISPLAY_NAMES[type];
    if (type == CURVE_EXPO) {
        tfp_snprintf(str, CURVE_NAME_SIZE, _tr_format(CURVE_DISPLAY_NAMES[type]), curve->points[0]);
        return str;
    }
    return _tr(CURVE_DISPLAY_NAMES[type]);
}
