// The range test (page 10): the running protocol's transmit power drops to
// the lowest level while the pilot walks away from the model, and is
// restored when the test ends, the page is left or settings are saved.
#include "pages/range_page.h"

#include "common/common.h"
#include "config/model.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "protocol/interface.h"

namespace {
RangePageObjs *const gui = &gui_objs.u.range;
RangePageMem *const mp = &pagemem.range;
char text[80];

const char *power_name(uint32_t power)
{
    return power < TXPOWER_LAST ? TXPOWER_NAMES[power] : "";
}

const char *button_cb(GuiObject *, void *)
{
    return mp->testing ? _tr("Stop test") : _tr("Start test");
}

void press_cb(GuiObject *, void *)
{
    RANGE_test(!mp->testing);
}

const char *power_text_cb(GuiObject *, const void *)
{
    tfp_snprintf(text, sizeof(text), "%s %s %s %s.", _tr("Power reduced to"), power_name(Model.tx_power), _tr("from"),
                 power_name(static_cast<uint32_t>(mp->old_power)));
    return text;
}

void build(bool offered)
{
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_RANGE));
    if (!offered) {
        GUI_CreateLabel(&gui->text, 34, 70, nullptr, &DEFAULT_FONT, _tr("No range test possible."));
        return;
    }
    GUI_CreateButton(&gui->button, 34, 40, BUTTON_96, button_cb, press_cb, nullptr);
    if (mp->testing)
        GUI_CreateLabel(&gui->text, 34, 70, power_text_cb, &DEFAULT_FONT, nullptr);
}

// Ends or starts the test; rebuild false when the page is being left.
void range_test(bool on, bool rebuild)
{
    if (static_cast<bool>(mp->testing) == on)
        return;
    if (on) {
        mp->old_power = static_cast<int32_t>(Model.tx_power);
        Model.tx_power = TXPOWER_100uW;
    } else {
        Model.tx_power = static_cast<uint32_t>(mp->old_power);
    }
    mp->testing = on;
    if (rebuild)
        build(true);
}
}  // namespace

void RANGE_test(bool on)
{
    range_test(on, true);
}

void PAGE_RangeInit(int)
{
    PAGE_SetModal(0);
    mp->testing = 0;
    mp->old_power = static_cast<int32_t>(Model.tx_power);
    build(PROTOCOL_HasPowerAmp(Model.protocol) && Model.tx_power != TXPOWER_100uW);
}

void PAGE_RangeExit()
{
    range_test(false, false);
}
