// The channel, input and button monitors (pages 11-13): the output and
// virtual channels that have a template, or the inputs, as vertical bars
// with their percent values; and every button of the transmitter with a
// light while it is held, behind a touch-operated lock that swallows all
// button events.  The channel monitor also opens as a sub-page of the mixer.
#include <cstring>

#include "common/buttons.h"
#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "pages/chantest_page.h"
#include "pages/page_storage.h"
#include "pages/pages.h"

namespace {
ChantestPageObjs *const gui = &gui_objs.u.chantest;

// Chosen once in start; it then decides which items are collected, how they are named and which
// half of PAGE_ChantestEvent runs.
enum MonitorType : uint8_t { MONITOR_CHANNELS, MONITOR_INPUTS, MONITOR_BUTTONS };

constexpr int MAX_ITEMS = NUM_CHANNELS;  // the most items of either bar monitor (26 > 8 + 19)
// Two rows of nine make the 18 bars of CHANTEST_MAX_BARS, so the nineteenth item is the first that
// needs scrolling. Rows then drop to eight, which leaves room for the scrollbar at x 304.
constexpr int ROW_ITEMS = 9;             // per row without scrolling
constexpr int SCROLL_ROW_ITEMS = 8;
constexpr int SCROLL_MIN_ITEMS = 19;
constexpr int NAME_LEN = 24;

// Kept apart from pagemem: the mixer page that opens the channel monitor
// finds its own state untouched when it comes back.
struct ChantestState {
    uint8_t type;
    // Bars now on screen, which is fewer than items when the monitor scrolls.
    uint8_t num_bars;
    // 0 unlocked, 1 locked with the locking touch still down, 2 locked and released, 3 unlocked
    // with the unlocking touch still down.
    uint8_t lock;  // touch lock 0-3
    // Null when the page was opened from the menu; set only for the modal sub-page.
    void (*return_cb)(int page);
    int32_t return_val;
    uint8_t items;                   // all items of the monitor
    // Indexes count from 0, while source numbers count from 1; hence the + 1 wherever an index is
    // handed to the inputs or the mixer.
    uint8_t item[MAX_ITEMS];         // mixer source index of each item
    int16_t pct[CHANTEST_MAX_BARS];  // percent last shown by each bar on screen
    char name[CHANTEST_MAX_BARS][NAME_LEN];
    char value[CHANTEST_MAX_BARS][8];
    buttonAction capture;
} cp;
// Scroll position in steps of one row, that is eight items.
int32_t cur_row;

// ---- Items -------------------------------------------------------------------------

void collect_items()
{
    cp.items = 0;
    if (cp.type == MONITOR_CHANNELS) {
        for (int k = 0; k < NUM_CHANNELS; k++)
            if (Model.templates[k] != MIXERTEMPLATE_NONE)
                cp.item[cp.items++] = static_cast<uint8_t>(NUM_INPUTS + k);
        return;
    }
    // The PPM channels go ahead of the transmitter's own inputs. INP_PPM1 is a source number, so 1
    // is taken off to get an index.
    if (Model.ppmin_mode == PPM_IN_SOURCE)
        for (int k = 0; k < Model.ppmin_num_channels && k < MAX_PPM_IN_CHANNELS; k++)
            cp.item[cp.items++] = static_cast<uint8_t>(INP_PPM1 - 1 + k);
    // The bits of ignore_src are placed by source number, so index 0 is tested at bit 1.
    for (int s = 0; s < NUM_INPUTS; s++)
        if (!((Transmitter.ignore_src >> (s + 1)) & 1))
            cp.item[cp.items++] = static_cast<uint8_t>(s);
}

// Percent of a mixer source index: final output values for output channels,
// the mixer's raw values for everything else.
int16_t item_percent(uint8_t s)
{
    int32_t v;
    // Channels counts from 0 at the first output, whereas the mixer's array is indexed by source
    // number. The division by 100 drops the fraction towards zero: 5050 becomes 50 and -99 becomes
    // 0.
    if (s >= NUM_INPUTS && s < NUM_INPUTS + NUM_OUT_CHANNELS)
        v = Channels[s - NUM_INPUTS];
    else
        v = MIXER_GetInputs()[s + 1];
    return static_cast<int16_t>(v / 100);
}

void name_item(int j, uint8_t s)
{
    // j is the bar's place on the screen and picks the buffer; s is the mixer source index it
    // shows.
    char *out = cp.name[j];
    if (cp.type == MONITOR_CHANNELS) {
        const int k = s - NUM_INPUTS;
        if (k < NUM_OUT_CHANNELS) {
            // The leading line break puts the bare channel number on the lower of the label's two
            // lines, next to the bar.
            tfp_snprintf(out, NAME_LEN, "\n%d", k + 1);
        } else if (Model.virtname[k - NUM_OUT_CHANNELS][0]) {
            char name[VIRT_NAME_LEN + 1];
            // The copy is cut at VIRT_NAME_LEN and terminated here, so a model name that fills its
            // whole field still ends properly.
            memcpy(name, Model.virtname[k - NUM_OUT_CHANNELS], VIRT_NAME_LEN);
            name[VIRT_NAME_LEN] = '\0';
            strlcpy(out, name, NAME_LEN);
        } else {
            tfp_snprintf(out, NAME_LEN, "%s%d", _tr("Virt"), k - NUM_OUT_CHANNELS + 1);
        }
        return;
    }
    char name[SOURCE_NAME_SIZE];
    // Language lookup is switched off just for fetching the name. The second call has to follow,
    // since the setting is global.
    CONFIG_EnableLanguage(0);
    INPUT_SourceName(name, s + 1u);
    CONFIG_EnableLanguage(1);
    // Neighbours stand on alternate lines.
    tfp_snprintf(out, NAME_LEN, j % 2 == 0 ? "%s\n" : "\n%s", name);
}

// ---- Bars --------------------------------------------------------------------------

int32_t bar_value_cb(void *data)
{
    // The data pointer carries the bar's screen position as a number. The bar and its text both
    // read the stored percent, so they agree even if the mixer moves on between the two drawings.
    return cp.pct[reinterpret_cast<uintptr_t>(data)];
}

const char *value_text_cb(GuiObject *, const void *data)
{
    const auto j = reinterpret_cast<uintptr_t>(data);
    // Each bar has its own buffer, and eight bytes hold the longest int16_t text, "-32768", with
    // its terminator.
    tfp_snprintf(cp.value[j], sizeof(cp.value[j]), "%d", cp.pct[j]);
    return cp.value[j];
}

int scroll_positions()
{
    // Each position starts one row further on, and the last still shows 8 to 15 items. 19 items
    // give 19 / 8 = 2 positions; the second begins at item 8 and shows the remaining 11.
    return cp.items / SCROLL_ROW_ITEMS;
}

// Declared ahead because build_bars hands it to the scrollbar and it calls build_bars in turn.
int scroll_cb(GuiObject *, uint8_t, int8_t dir, void *);

void build_bars()
{
    // Lays out the items from cur_row on. cp.items must be filled and cur_row be in range before
    // the call, as neither is checked here.
    const int n = cp.items;
    const bool scrolling = n >= SCROLL_MIN_ITEMS;
    int first = 0, shown = n, per_row = ROW_ITEMS;
    if (scrolling) {
        first = SCROLL_ROW_ITEMS * cur_row;
        shown = n - first;
        if (shown > 2 * SCROLL_ROW_ITEMS)
            shown = 2 * SCROLL_ROW_ITEMS;
        per_row = SCROLL_ROW_ITEMS;
    }
    const bool two_rows = shown > per_row;
    // The upper row takes the odd bar: 11 shown become 6 and 5. When all fit in one row, the
    // second count is 0 and the bars are drawn 155 high instead of 70.
    const int in_row[2] = {two_rows ? (shown + 1) / 2 : shown, two_rows ? shown - (shown + 1) / 2 : 0};
    const int h = two_rows ? 70 : 155;
    const int c = scrolling ? 1 : 0;
    cp.num_bars = static_cast<uint8_t>(shown);
    int j = 0;
    for (int row = 0; row < 2; row++) {
        const int r = in_row[row];
        // Centres the row at 32 pixels a bar. While scrolling, c counts one extra column, which
        // shifts the row 16 pixels left, away from the scrollbar: eight bars start at (342 - 288)
        // / 2 = 27 rather than 43.
        const int x0 = (342 - 32 * (r + c)) / 2;
        // With two rows, the upper has names at 32, bars from 52 and values at 123; the lower has
        // names at 140, bars from 160 and values at 230.
        const int name_y = row == 0 ? 32 : 210 - h;
        const int bar_y = row == 0 ? 52 : 230 - h;
        const int value_y = row == 0 ? h + 53 : 230;
        for (int i = 0; i < r; i++, j++) {
            const int x = x0 + 32 * i;
            // Starts each bar at 0. The next refresh_bars then redraws those whose real value
            // differs.
            cp.pct[j] = 0;
            name_item(j, cp.item[first + j]);
            void *data = reinterpret_cast<void *>(static_cast<uintptr_t>(j));
            GUI_CreateLabelBox(&gui->u.bars.name[j], static_cast<uint16_t>(x - 11), static_cast<uint16_t>(name_y), 32,
                               19, &TINY_FONT, nullptr, nullptr, cp.name[j]);
            GUI_CreateBarGraph(&gui->u.bars.bar[j], static_cast<uint16_t>(x), static_cast<uint16_t>(bar_y), 10,
                               static_cast<uint16_t>(h), -100, 100, BAR_VERTICAL, bar_value_cb, data);
            GUI_CreateLabelBox(&gui->u.bars.value[j], static_cast<uint16_t>(x - 11), static_cast<uint16_t>(value_y), 32,
                               10, &TINY_FONT, value_text_cb, nullptr, data);
        }
    }
    if (scrolling) {
        GUI_CreateScrollbar(&gui->u.bars.scroll, 304, 32, 208, static_cast<uint8_t>(scroll_positions()), nullptr,
                            scroll_cb, nullptr);
        // The scrollbar is created anew on each rebuild, so it has to be told the current position
        // again.
        GUI_SetScrollbar(&gui->u.bars.scroll, static_cast<uint8_t>(cur_row));
    }
}

int scroll_cb(GuiObject *, uint8_t, int8_t dir, void *)
{
    // A positive dir moves one row down, any other value one row up, whatever its size. The result
    // is held between 0 and the last position, and at either end nothing is rebuilt.
    int row = cur_row + (dir > 0 ? 1 : -1);
    const int last = scroll_positions() - 1;
    row = row < 0 ? 0 : row > last ? last : row;
    if (row != cur_row) {
        cur_row = row;
        // name[0] is the first widget that build_bars creates. The old bars must go before
        // build_bars sets up the same widget storage again.
        GUI_RemoveHierObjects(&gui->u.bars.name[0]);
        GUI_SetFullRedraw(0);
        // Clears the area left of the scrollbar, since the new rows may hold fewer bars than the
        // old ones.
        GUI_DrawBackground(0, 32, 304, 208);
        build_bars();
    }
    return cur_row;
}

void refresh_bars()
{
    // Must give the same first item as build_bars, or the bars would show the values of other
    // items than their names say.
    const int first = cp.items >= SCROLL_MIN_ITEMS ? SCROLL_ROW_ITEMS * cur_row : 0;
    for (int j = 0; j < cp.num_bars; j++) {
        const int16_t v = item_percent(cp.item[first + j]);
        // Only bars whose whole percent changed are redrawn.
        if (v == cp.pct[j])
            continue;
        cp.pct[j] = v;
        GUI_Redraw(&gui->u.bars.bar[j]);
        GUI_Redraw(&gui->u.bars.value[j]);
    }
}

// ---- Buttons -------------------------------------------------------------------------

struct ButtonPlace {
    int16_t x, y;
};
// By button number 1-18.  x >= 1: right-aligned name at x with the light
// after it; otherwise the name at -x with the light before it.
constexpr ButtonPlace BUTTON_PLACES[CHANTEST_BUTTONS] = {
    {51, 120}, {51, 105},  {-229, 120}, {-229, 105}, {-106, 135}, {21, 135},  {-259, 135}, {174, 135}, {30, 71},
    {30, 56},  {-250, 71}, {-250, 56},  {185, 220},  {185, 200},  {-95, 220}, {-95, 200},  {200, 180}, {-80, 180},
};
// Lives outside build_buttons because the labels are handed its address.
LabelStyle right_aligned;

const char *lock_text_cb(GuiObject *, const void *)
{
    return cp.lock == 1 || cp.lock == 2 ? _tr("Touch to Unlock") : _tr("Touch to Lock");
}

int swallow_cb(uint32_t, uint8_t, void *)
{
    // Takes each event it is offered, whatever the button. The page itself needs none of them:
    // button_event reads the touch panel and the buttons directly, so lights and unlocking still
    // work while locked.
    return 1;
}

bool button_shown(int b)
{
    // Bits are placed by button number, so bit 0 is not used here.
    return !((Transmitter.ignore_buttons >> b) & 1);
}

void build_buttons()
{
    GUI_CreateLabelBox(&gui->lock, 0, 34, 320, 20, &NARROW_FONT, lock_text_cb, nullptr, nullptr);
    right_aligned = DEFAULT_FONT;
    right_aligned.box = LABEL_RIGHT;
    for (int b = 1; b <= CHANTEST_BUTTONS; b++) {
        // A skipped button leaves its two labels uncreated; button_event has to apply the same
        // test before it touches a light.
        if (!button_shown(b))
            continue;
        const ButtonPlace p = BUTTON_PLACES[b - 1];
        const int i = b - 1;
        if (p.x >= 1) {
            GUI_CreateLabelBox(&gui->u.buttons.name[i], static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y), 48, 16,
                               &right_aligned, nullptr, nullptr, INPUT_ButtonName(static_cast<unsigned>(b)));
            // The light follows the 48 wide name after a gap of 2: a place of x 51 puts it at 101.
            GUI_CreateLabelBox(&gui->u.buttons.light[i], static_cast<uint16_t>(p.x + 50), static_cast<uint16_t>(p.y),
                               16, 16, &SMALLBOX_FONT, nullptr, nullptr, "");
        } else {
            GUI_CreateLabelBox(&gui->u.buttons.name[i], static_cast<uint16_t>(-p.x), static_cast<uint16_t>(p.y), 48, 16,
                               &DEFAULT_FONT, nullptr, nullptr, INPUT_ButtonName(static_cast<unsigned>(b)));
            // The sign only marks the side: a place of x -229 puts the name at 229 and the light
            // at 209.
            GUI_CreateLabelBox(&gui->u.buttons.light[i], static_cast<uint16_t>(-p.x - 20), static_cast<uint16_t>(p.y),
                               16, 16, &SMALLBOX_FONT, nullptr, nullptr, "");
        }
    }
}

void button_event()
{
    const bool pressed = SPITouch_IRQ();
    // One full touch, down and up, is needed for each change: down goes 0 to 1 and locks, up goes
    // to 2, the next down goes to 3 and unlocks, up returns to 0. The two waiting states keep a
    // resting finger from toggling the lock on every event.
    switch (cp.lock) {
        case 0:
            if (pressed) {
                // Registered only on the step from 0 to 1, so the capture is never added twice.
                BUTTON_RegisterCallback(&cp.capture, 0xFFFFFFFF,
                                        BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY, swallow_cb,
                                        nullptr);
                GUI_Redraw(&gui->lock);
                cp.lock = 1;
            }
            break;
        case 1:
            if (!pressed)
                cp.lock = 2;
            break;
        case 2:
            if (pressed) {
                BUTTON_UnregisterCallback(&cp.capture);
                GUI_Redraw(&gui->lock);
                cp.lock = 3;
            }
            break;
        default:
            if (!pressed)
                cp.lock = 0;
            break;
    }
    const uint32_t held = ScanButtons();
    for (int b = 1; b <= CHANTEST_BUTTONS; b++)
        if (button_shown(b))
            GUI_SetLabelDesc(&gui->u.buttons.light[b - 1],
                             (held & BUTTON_Mask(static_cast<unsigned>(b))) ? &SMALLBOXNEG_FONT : &SMALLBOX_FONT);
}

// ---- Entry ---------------------------------------------------------------------------

void start(uint8_t type)
{
    cp.type = type;
    cp.num_bars = 0;
    // Reset before build_bars, which takes its first item from it.
    cur_row = 0;
    if (type == MONITOR_BUTTONS) {
        cp.lock = 3;  // a touch still held from opening the page does not lock
        build_buttons();
        return;
    }
    collect_items();
    build_bars();
}

void menu_page(PageId id, uint8_t type)
{
    PAGE_SetModal(0);
    PAGE_ShowHeader(PAGE_GetName(id));
    // Clears what an earlier modal opening left behind, so that modal_exit_cb could not return to
    // that page.
    cp.return_cb = nullptr;
    start(type);
}

void modal_exit_cb(GuiObject *, void *)
{
    if (!cp.return_cb)
        return;
    // Modal mode and the widgets are ended first, so return_cb can build its page on an empty
    // screen.
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    cp.return_cb(cp.return_val);
}
}  // namespace

void PAGE_ChantestInit(int)
{
    menu_page(PAGEID_CHANMON, MONITOR_CHANNELS);
}

void PAGE_InputtestInit(int)
{
    menu_page(PAGEID_INPUTMON, MONITOR_INPUTS);
}

void PAGE_ButtontestInit(int)
{
    menu_page(PAGEID_BUTTONMON, MONITOR_BUTTONS);
}

void PAGE_ChantestModal(void (*return_cb)(int page), int value)
{
    PAGE_SetModal(1);
    cp.return_cb = return_cb;
    // Kept unread and handed back to return_cb on exit.
    cp.return_val = value;
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader_ExitOnly(PAGE_GetName(PAGEID_CHANMON), modal_exit_cb);
    start(MONITOR_CHANNELS);
}

void PAGE_ChantestEvent()
{
    if (cp.type == MONITOR_BUTTONS)
        button_event();
    else
        refresh_bars();
}

void PAGE_ChantestExit()
{
    // Done whatever the lock state. Leaving the page while locked would otherwise keep swallow_cb
    // in place and the buttons dead on the following pages.
    BUTTON_UnregisterCallback(&cp.capture);
}
