// Swash (page 27): the swash-plate type and the signed elevator, aileron and
// pitch mix amounts, kept as magnitudes with their signs in Model.swash_inv.
#include "common/common.h"
#include "config/model.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/common_standard.h"

namespace {
SwashObjs *const gui = &gui_objs.u.swash;
char text[32];

// Rows in order: the field, its swash_inv bit and the row's label.
struct MixRow {
    // A pointer to member lets signed_mix and mix_cb serve all three rows with the same code.
    uint8_t Model::*field;
    uint8_t inv_bit;
    const char *label;
};
// The index in this table is also the index into gui->mix and the callback data, so order and
// count must match the loop in PAGE_SwashInit.
constexpr MixRow ROWS[3] = {
    {&Model::ele_mix, 0x01, _tr_noop("ELE Mix")},
    {&Model::ail_mix, 0x02, _tr_noop("AIL Mix")},
    {&Model::col_mix, 0x04, _tr_noop("PIT Mix")},
};
// Indexed by the swash type, so the order must follow its values; %s takes the translated "Servo".
constexpr const char *TYPE_FORMATS[SWASH_TYPE_LAST] = {"1%s", "3%s 120", "3%s 120x", "3%s 140", "3%s 90"};

// Joins magnitude and sign: ele_mix 40 with bit 0x01 set in swash_inv gives -40.
int signed_mix(const MixRow &r)
{
    const int v = Model.*r.field;
    return (Model.swash_inv & r.inv_bit) ? -v : v;
}

void enable_mixes()
{
    for (GuiTextSelect &m : gui->mix) {
        GUI_TextSelectEnable(&m, Model.swash_type != SWASH_TYPE_NONE);
        GUI_Redraw(&m);
    }
}

const char *type_cb(GuiObject *, int8_t dir, void *)
{
    if (dir) {
        uint8_t changed = 0;
        const int v =
            GUI_TextSelectHelper(static_cast<int>(Model.swash_type), 0, SWASH_TYPE_LAST - 1, dir, 1, 1, &changed);
        if (changed) {
            {
                ClockAtomic atomic;
                Model.swash_type = static_cast<uint32_t>(v);
            }
            // The mix rows must be redrawn too, as their text switches between "None" and a number
            // with the type.
            enable_mixes();
        }
    }
    // A stored type past the table is shown as entry 0 instead of indexing beyond the end; Model
    // keeps its value.
    const unsigned t = Model.swash_type < SWASH_TYPE_LAST ? Model.swash_type : 0;
    tfp_snprintf(text, sizeof(text), TYPE_FORMATS[t], _tr("Servo"));
    return text;
}

const char *mix_cb(GuiObject *, int8_t dir, void *data)
{
    const MixRow &r = ROWS[reinterpret_cast<uintptr_t>(data)];
    // Returning before the step keeps the amounts unchanged while no swash type is chosen; they
    // show again once one is.
    if (Model.swash_type == SWASH_TYPE_NONE)
        return _tr("None");
    if (dir) {
        uint8_t changed = 0;
        const int v = GUI_TextSelectHelper(signed_mix(r), -100, 100, dir, 1, 5, &changed);
        if (changed) {
            ClockAtomic atomic;
            // Magnitude and sign bit change in the same ClockAtomic scope. A step from 0 to -1
            // stores 1 and sets the bit; going back to 0 clears it, so zero has no sign.
            Model.*r.field = static_cast<uint8_t>(v < 0 ? -v : v);
            Model.swash_inv = static_cast<uint8_t>(v < 0 ? Model.swash_inv | r.inv_bit : Model.swash_inv & ~r.inv_bit);
        }
    }
    tfp_snprintf(text, sizeof(text), "%d", signed_mix(r));
    return text;
}
}  // namespace

void PAGE_SwashInit(int)
{
    // On false the page ends here, without selectors.
    if (!STDMIX_StartPage(PAGEID_SWASH, &gui->reason))
        return;
    GUI_CreateLabelBox(&gui->type_label, 10, 40, 0, 0, &DEFAULT_FONT, nullptr, nullptr, _tr("SwashType"));
    GUI_CreateTextSelect(&gui->type, 150, 40, TEXTSELECT_96, nullptr, type_cb, nullptr);
    for (unsigned i = 0; i < 3; i++) {
        const uint16_t y = static_cast<uint16_t>(70 + 30 * i);
        GUI_CreateLabelBox(&gui->mix_label[i], 10, y, 0, 0, &DEFAULT_FONT, nullptr, nullptr, _tr(ROWS[i].label));
        GUI_CreateTextSelect(&gui->mix[i], 150, y, TEXTSELECT_96, nullptr, mix_cb,
                             reinterpret_cast<void *>(static_cast<uintptr_t>(i)));
    }
    enable_mixes();
}
