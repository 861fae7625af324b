// The data log page (page 6): the model's log switch, rate and item
// selection (Model.datalog), the free space of the log file and its erasing.
// Items can be picked only while logging is switched off.
#include <cstring>

#include "common/common.h"
#include "common/datalog.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/display.h"
#include "config/model.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/model_menu.h"

namespace {
DatalogPageObjs *const gui = &gui_objs.u.datalog;
DatalogPageMem *const dp = &pagemem.datalog;

constexpr uint32_t CHECK_INTERVAL_MS = 5000;
constexpr int ROW_HEIGHT = 20;
// The two columns split the item numbers here: up to 80 on the left, from 81 on the right.
constexpr int LEFT_LAST_ITEM = 80;  // the left column ends with input item 80
constexpr int RIGHT_FIRST_ITEM = 81;
constexpr int RIGHT_ROWS = DLOG_NUM_ITEMS - RIGHT_FIRST_ITEM;  // 38
constexpr int LEFT = 0, RIGHT = 1;

void *item_data(int item)
{
    // The number itself travels in the pointer, which is never followed. Item 0 becomes a null
    // pointer and data_item turns it back into 0.
    return reinterpret_cast<void *>(static_cast<intptr_t>(item));
}

int data_item(const void *data)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(data));
}

bool logging_on()
{
    return MIXER_SourceAsBoolean(Model.datalog.sw);
}

int num_rows()
{
    // Height of the left column: n telemetry items plus 4, then the 19 items 62 to 80, make n + 23
    // rows. The longer column decides, so 10 telemetry sources give 38 rows and 20 give 43.
    const int n = TELEMETRY_GetNumTelemSrc() + 23;
    return n > RIGHT_ROWS ? n : RIGHT_ROWS;
}

// The item in column col of row r, or -1 when that place is empty.
int row_item(int r, int col)
{
    if (col == RIGHT)
        return r < RIGHT_ROWS ? r + RIGHT_FIRST_ITEM : -1;
    const int n = TELEMETRY_GetNumTelemSrc();
    // The left column runs through items 0 to n + 3, then jumps to 62. With n = 10, row 13 is item
    // 13, row 14 is 14 - 10 + 58 = 62 and row 32 is item 80; row 33 would be 81 and is empty.
    const int e = r < n + 4 ? r : r - n + 58;
    return e <= LEFT_LAST_ITEM ? e : -1;
}

const LabelStyle *checkbox_style(int item)
{
    return DATALOG_IsSelected(Model.datalog.source, item) ? &SMALLBOXNEG_FONT : &SMALLBOX_FONT;
}

// ---- Header widgets ---------------------------------------------------------------

char source_name[SOURCE_NAME_SIZE];

const char *source_cb(GuiObject *, int8_t dir, void *)
{
    uint8_t changed = 0;
    // The selector calls this for each step and also, with dir 0, just for the text. The changed
    // flag keeps DATALOG_UpdateState from running on mere redraws.
    Model.datalog.sw = static_cast<uint8_t>(INPUT_SelectSource(Model.datalog.sw, dir, &changed));
    if (changed)
        DATALOG_UpdateState();
    return INPUT_SourceName(source_name, Model.datalog.sw);
}

void source_input_cb(GuiObject *, int source, int, void *)
{
    uint8_t changed = 0;
    // Moving a stick or switch picks it as the log switch directly, without stepping through the
    // list.
    Model.datalog.sw =
        static_cast<uint8_t>(INPUT_SelectInput(Model.datalog.sw, static_cast<unsigned>(source), &changed));
    if (changed)
        DATALOG_UpdateState();
}

const char *rate_cb(GuiObject *, int8_t dir, void *)
{
    uint8_t changed = 0;
    // The rate is an index from 0 to DLOG_NUM_RATES - 1; a big step is no larger than a single
    // one.
    Model.datalog.rate =
        static_cast<uint8_t>(GUI_TextSelectHelper(Model.datalog.rate, 0, DLOG_NUM_RATES - 1, dir, 1, 1, &changed));
    if (changed)
        DATALOG_UpdateState();
    return DATALOG_RateString(Model.datalog.rate);
}

const char *remaining_cb(GuiObject *, const void *)
{
    tfp_snprintf(dp->remaining_text, sizeof(dp->remaining_text), _tr_format("%d bytes left"),
                 static_cast<int>(dp->remaining));
    return dp->remaining_text;
}

void show_remaining()
{
    // Reads the space anew, redraws the label and puts the next timed check five seconds off.
    dp->remaining = DATALOG_Remaining();
    GUI_Redraw(&gui->remaining);
    dp->next_check = CLOCK_getms() + CHECK_INTERVAL_MS;
}

void reset_cb(GuiObject *, void *)
{
    DATALOG_Reset();
    // Shows the space gained at once instead of leaving it to the timed check.
    show_remaining();
}

// "All" and "None": every byte of the selection, and the checkboxes shown.
void select_all_cb(GuiObject *, void *data)
{
    if (logging_on())
        return;
    // The buttons share this callback and differ only in data: non-null selects everything, null
    // clears it. Whole bytes are written, so bits of items that have no row on the page change
    // too.
    memset(Model.datalog.source, data ? 0xFF : 0, sizeof(Model.datalog.source));
    DATALOG_UpdateState();
    for (auto &row : gui->checkbox)
        for (GuiLabel &box : row)
            if (box.flags & OBJF_LIVE)
                GUI_SetLabelDesc(&box, checkbox_style(data_item(box.data)));
}

const char *reset_text(GuiObject *, void *)
{
    return _tr("Reset");
}

const char *all_text(GuiObject *, void *)
{
    return _tr("All");
}

const char *none_text(GuiObject *, void *)
{
    return _tr("None");
}

// ---- Item rows -------------------------------------------------------------------

char item_name[DLOG_NAME_LEN];

const char *empty_text(GuiObject *, const void *)
{
    // A checkbox has no text; its state shows in the label style alone.
    return "";
}

const char *item_name_cb(GuiObject *, const void *data)
{
    // All rows share the one buffer, so a returned name is valid only until the next call.
    return DATALOG_Source(item_name, data_item(data));
}

void checkbox_cb(GuiObject *obj, int8_t press_type, const void *data)
{
    // Only press type 0 toggles, and not while the log switch is on, so the selection stays fixed
    // during a log.
    if (press_type != 0 || logging_on())
        return;
    const int item = data_item(data);
    // The selection is changed first, because checkbox_style reads the new state back from the
    // model.
    DATALOG_ApplyMask(item, !DATALOG_IsSelected(Model.datalog.source, item));
    GUI_SetLabelDesc(static_cast<GuiLabel *>(obj), checkbox_style(item));
    DATALOG_UpdateState();
}

int row_cb(int absrow, int relrow, int y, void *)
{
    // absrow is the row in the whole list and selects the items; relrow is the row on screen and
    // selects the widgets. The return value counts the checkboxes made: 2 in a full row, 1 where
    // one column has run out.
    int selectable = 0;
    for (int col : {LEFT, RIGHT}) {
        const int item = row_item(absrow, col);
        if (item < 0)
            continue;
        const uint16_t x = col == LEFT ? 17 : 172;
        GUI_CreateLabelBox(&gui->checkbox[relrow][col], x, static_cast<uint16_t>(y), 16, 16, checkbox_style(item),
                           empty_text, checkbox_cb, item_data(item));
        GUI_CreateLabelBox(&gui->name[relrow][col], static_cast<uint16_t>(x + 20), static_cast<uint16_t>(y), 80, 18,
                           &DEFAULT_FONT, item_name_cb, nullptr, item_data(item));
        selectable++;
    }
    return selectable;
}

GuiObject *getobj_cb(int relrow, int col, void *)
{
    GuiLabel *left = &gui->checkbox[relrow][LEFT];
    GuiLabel *right = &gui->checkbox[relrow][RIGHT];
    const bool has_left = left->flags & OBJF_LIVE, has_right = right->flags & OBJF_LIVE;
    // With both boxes present, even columns mean left and odd ones right. In a row with a single
    // box, that box is returned for any column, so the focus always finds it.
    if (has_left && has_right)
        return col % 2 == 0 ? left : right;
    return has_left ? left : right;
}

void model_menu_cb(GuiObject *, void *)
{
    MODELMENU_Show();
}
}  // namespace

void PAGE_DatalogInit(int)
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    // In standard mixer mode the page hangs below the model menu, and its exit leads back there.
    if (Model.mixer_mode == MIXER_STANDARD)
        PAGE_ShowHeader_ExitOnly(PAGE_GetName(PAGEID_DATALOG), model_menu_cb);
    else
        PAGE_ShowHeader(PAGE_GetName(PAGEID_DATALOG));

    GUI_CreateLabelBox(&gui->enable, 12, 40, 80, 18, &DEFAULT_FONT, nullptr, nullptr, _tr("Enable"));
    GUI_CreateTextSource(&gui->source, 90, 40, TEXTSELECT_96, nullptr, source_cb, source_input_cb, nullptr);
    GUI_CreateButton(&gui->reset, 244, 40, BUTTON_64x16, reset_text, reset_cb, nullptr);
    GUI_CreateLabelBox(&gui->rate_label, 12, 60, 80, 18, &DEFAULT_FONT, nullptr, nullptr, _tr("Sample Rate"));
    GUI_CreateTextSelect(&gui->rate, 90, 60, TEXTSELECT_96, nullptr, rate_cb, nullptr);
    // Read before the label below is created, since remaining_cb formats the stored number.
    dp->remaining = DATALOG_Remaining();
    // Wide enough for the free space of a large log ("262144 bytes left").
    GUI_CreateLabelBox(&gui->remaining, 196, 60, 124, 18, &DEFAULT_FONT, remaining_cb, nullptr, nullptr);
    GUI_CreateLabelBox(&gui->select, 12, 80, 80, 18, &DEFAULT_FONT, nullptr, nullptr, _tr("Select"));
    GUI_CreateButton(&gui->all, 170, 80, BUTTON_64x16, all_text, select_all_cb, item_data(1));
    GUI_CreateButton(&gui->none, 244, 80, BUTTON_64x16, none_text, select_all_cb, nullptr);
    // The row count is taken once, on entry. 140 pixels at 20 a row show seven rows at a time.
    GUI_CreateScrollable(&gui->items, 12, 100, 296, 140, ROW_HEIGHT, static_cast<uint8_t>(num_rows()), row_cb,
                         getobj_cb, nullptr, nullptr);
    dp->next_check = CLOCK_getms() + CHECK_INTERVAL_MS;
}

void PAGE_DatalogEvent()
{
    const uint32_t now = CLOCK_getms();
    // The signed difference stays right when the millisecond counter wraps: with next_check at
    // 0xFFFFFFF0 and now at 5 it is 21, so the check is due. A plain comparison would see it as
    // far ahead.
    if (static_cast<int32_t>(now - dp->next_check) < 0)
        return;
    const int remaining = DATALOG_Remaining();
    if (remaining != dp->remaining)
        show_remaining();
}
