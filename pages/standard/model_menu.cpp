// The model menu of the standard mixer mode (page 18): seventeen icons in
// rows of five leading to the helicopter pages and the pages shared with
// the advanced mode, stepped through with the arrow keys.
#include "pages/standard/model_menu.h"

#include <iterator>

#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/common_standard.h"

namespace {
ModelMenuObjs *const gui = &gui_objs.u.modelmenu;
ModelMenuMem *const mp = &pagemem.modelmenu;

struct MenuEntry {
    PageId page;
    ImageMapEntry icon;
};
// The order here is the order on the grid. An entry's index is also its icon's index in gui->icon
// and the callback data from which icon_cb finds the page, so moving an entry moves all three
// together.
constexpr MenuEntry MENUS[] = {
    {PAGEID_MODEL, {"media/mnumodel.bmp", 48, 47, 0, 0}},
    {PAGEID_REVERSE, {"media/mnurvrse.bmp", 48, 47, 0, 0}},
    {PAGEID_SUBTRIM, {"media/mnusubtr.bmp", 48, 47, 0, 0}},
    {PAGEID_TRAVELADJ, {"media/mnutradj.bmp", 48, 47, 0, 0}},
    {PAGEID_SWASH, {"media/mnuswash.bmp", 48, 47, 0, 0}},
    {PAGEID_DREXP, {"media/mnuexpdr.bmp", 48, 47, 0, 0}},
    {PAGEID_THROCURVES, {"media/mnuthrcv.bmp", 48, 47, 0, 0}},
    {PAGEID_PITCURVES, {"media/mnupitcv.bmp", 48, 47, 0, 0}},
    {PAGEID_GYROSENSE, {"media/mnugyro.bmp", 48, 47, 0, 0}},
    {PAGEID_TRIM, {"media/mnutrim.bmp", 48, 47, 0, 0}},
    {PAGEID_SWITCHASSIGN, {"media/mnuswtch.bmp", 48, 47, 0, 0}},
    {PAGEID_THROHOLD, {"media/mnuthrhd.bmp", 48, 47, 0, 0}},
    {PAGEID_FAILSAFE, {"media/mnufail.bmp", 48, 47, 0, 0}},
    {PAGEID_TIMER, {"media/mnutimer.bmp", 48, 47, 0, 0}},
    {PAGEID_TELEMCFG, {"media/mnutelem.bmp", 48, 47, 0, 0}},
    {PAGEID_DATALOG, {"media/mnulog.bmp", 48, 47, 0, 0}},
    {PAGEID_MAINCFG, {"media/mnucfg.bmp", 48, 47, 0, 0}},
};
// The loops run to MODELMENU_ICONS over both this table and the icon array, so a new entry needs
// the constant raised with it.
static_assert(std::size(MENUS) == MODELMENU_ICONS);

constexpr int COLUMNS = 5;
constexpr int PLACES = 20;  // the grid has four rows; places 17-19 are empty

void exit_cb(GuiObject *, void *data)
{
    if (PAGE_CmdValue(data) == 0)
        PAGE_SetSection(PAGE_GROUP_MAIN);
    else  // a long Enter removed the icons first
        PAGE_ModelMenuInit(0);
}

void icon_cb(GuiObject *, void *data)
{
    PAGE_ChangeByID(MENUS[reinterpret_cast<uintptr_t>(data)].page);
}

// Gives -1 when the selection is empty or on something other than a menu icon.
int selected_icon()
{
    GuiObject *sel = GUI_GetSelected();
    for (unsigned i = 0; i < MODELMENU_ICONS; i++)
        if (sel == &gui->icon[i])
            return static_cast<int>(i);
    return -1;
}

// The arrows move over the grid, wrapping at its edges.
int arrows_cb(uint32_t buttons, uint8_t flags, void *)
{
    // Acts once per key press: releases and long-press repeats are refused, as is any key while a
    // modal dialog is open. The result is 1 only when the selection was set.
    if (flags & BUTTON_LONGPRESS || !(flags & BUTTON_PRESS) || GUI_IsModal())
        return 0;
    int step;
    if (buttons & BUTTON_Mask(BUT_LEFT))
        step = -1;
    else if (buttons & BUTTON_Mask(BUT_RIGHT))
        step = 1;
    else if (buttons & BUTTON_Mask(BUT_UP))
        step = -COLUMNS;
    else if (buttons & BUTTON_Mask(BUT_DOWN))
        step = COLUMNS;
    else
        return 0;
    const int cur = selected_icon();
    // Without a selected icon, any arrow goes to the first one.
    int b = 0;
    if (cur >= 0) {
        // Adding PLACES keeps the sum from going negative, as % would then give a negative index:
        // up from icon 2 is (2 - 5 + 20) % 20 = 17.
        b = (cur + step + PLACES) % PLACES;
        if (b >= static_cast<int>(MODELMENU_ICONS)) {
            // The target is one of the empty places 17-19. Right from 16 goes to 0 and left from
            // 0, which lands on 19, goes to 16. Down from 12 lands on 17 and takes one more row,
            // (17 + 5) % 20 = 2; up from 2 also lands on 17 and goes one row further up, to 12.
            switch (step) {
                case 1: b = 0; break;
                case -1: b = MODELMENU_ICONS - 1; break;
                case COLUMNS: b = (b + COLUMNS) % PLACES; break;
                default: b -= COLUMNS; break;
            }
        }
    }
    GUI_SetSelected(&gui->icon[b]);
    return 1;
}
}  // namespace

void PAGE_ModelMenuInit(int)
{
    PAGE_SetModal(0);
    PAGE_ShowHeader_ExitOnly(PAGE_GetName(PAGEID_MODELMENU), exit_cb);
    // In another mixer mode neither the icons nor the arrow keys are set up; the header with its
    // exit is already there.
    if (!STDMIX_CheckMode(&gui->reason))
        return;
    // Column is i % 5 and row i / 5: icon 16 sits in column 1 of row 3, at x 72, y 190.
    for (unsigned i = 0; i < MODELMENU_ICONS; i++)
        GUI_CreateIcon(&gui->icon[i], static_cast<uint16_t>(12 + 60 * (i % COLUMNS)),
                       static_cast<uint16_t>(40 + 50 * (i / COLUMNS)), &MENUS[i].icon, icon_cb,
                       reinterpret_cast<void *>(static_cast<uintptr_t>(i)));
    BUTTON_RegisterCallback(
        &mp->action, BUTTON_Mask(BUT_LEFT) | BUTTON_Mask(BUT_RIGHT) | BUTTON_Mask(BUT_UP) | BUTTON_Mask(BUT_DOWN),
        BUTTON_PRESS | BUTTON_PRIORITY, arrows_cb, nullptr);
}

void PAGE_ModelMenuExit()
{
    // Takes the same action record that the init registered, so arrows_cb no longer moves the
    // selection among these icons once another page is shown.
    BUTTON_UnregisterCallback(&mp->action);
}

void MODELMENU_Show()
{
    PAGE_ChangeByID(PAGEID_MODELMENU);
}
