// Page 9, "Telemetry monitor": the received values of the current telemetry
// kind in a fixed arrangement per kind.  Values not received lately stay in
// the alternate style, values in alarm flash, fresh values are repainted
// when they change.  Enter and Exit mute the alarms and a long Up resets
// the values (the page framework's keys of this page).
#include "pages/telemtest_page.h"

#include <cstring>
#include <iterator>
#include <span>

#include "common/common.h"
#include "common/telemetry.h"
#include "config/display.h"
#include "pages/page_storage.h"
#include "pages/pages.h"

namespace {
TelemtestPageObjs *const gui = &gui_objs.u.telemtest;
TelemtestPageMem *const mon = &pagemem.telemtest;

// One telemetry value on the screen: the box of its name, the box of its value and the id both
// show. Positions need 16 bits as they pass 255; widths and heights must fit in 8.
struct LayoutEntry {
    uint16_t label_x, label_y;
    uint8_t label_w, label_h;
    uint16_t value_x, value_y;
    uint8_t value_w, value_h;
    uint8_t id;  // 0 ends the table
};

constexpr uint8_t BOX_H = 18;

// A label label_w wide at (x, y) and its value value_w wide at value_x.
constexpr LayoutEntry at(uint16_t x, uint16_t y, uint8_t label_w, uint16_t value_x, uint8_t value_w, uint8_t id,
                         uint16_t value_dy = 0)
{
    return {x, y, label_w, BOX_H, value_x, static_cast<uint16_t>(y + value_dy), value_w, BOX_H, id};
}
// The value 45 pixels right of its label, whose text ends 5 pixels before
// it.  The name is right-aligned, so its box reaches left up to 2 pixels
// past the value of the column before (13 pixels left of x), where a long
// name has room.
constexpr LayoutEntry beside(uint16_t x, uint16_t y, uint8_t id)
{
    // For x = 115 the name box starts at 102 and is 53 wide, ending at 155; the value follows at
    // 160. The test keeps a column close to the left edge from wrapping below 0.
    const uint16_t left = x >= 13 ? static_cast<uint16_t>(x - 13) : 0;
    return at(left, y, static_cast<uint8_t>(x + 40 - left), static_cast<uint16_t>(x + 45), 40, id);
}

// The position in a table is also the index of the entry's widgets, in build_body as in
// PAGE_TelemtestEvent. The empty last entry has id 0 and is left out by layout().
constexpr LayoutEntry qovi8_layout[] = {
    beside(15, 40, TELEM_QOVI_TEMP1),
    beside(15, 60, TELEM_QOVI_TEMP2),
    beside(15, 80, TELEM_QOVI_TEMP3),
    beside(15, 100, TELEM_QOVI_TEMP4),
    beside(115, 40, TELEM_QOVI_VOLT1),
    beside(115, 60, TELEM_QOVI_VOLT2),
    beside(115, 80, TELEM_QOVI_VOLT3),
    beside(215, 40, TELEM_QOVI_RPM1),
    beside(215, 60, TELEM_QOVI_RPM2),
    at(15, 140, 65, 85, 190, TELEM_GPS_LAT),
    at(15, 160, 65, 85, 190, TELEM_GPS_LONG),
    at(15, 180, 65, 85, 190, TELEM_GPS_ALT),
    at(15, 200, 65, 85, 190, TELEM_GPS_SPEED),
    at(15, 220, 65, 85, 190, TELEM_GPS_TIME),
    {},
};

// The cell voltages use at() with a 40 pixel name box, as the column is tighter than beside()
// allows. The last column has no room beside the name, so value_dy 20 puts the value below it:
// name at y 40, value at y 60.
constexpr LayoutEntry frsky_layout[] = {
    beside(15, 40, TELEM_FRSKY_RSSI),
    beside(15, 60, TELEM_FRSKY_TEMP1),
    beside(15, 80, TELEM_FRSKY_TEMP2),
    beside(15, 100, TELEM_FRSKY_RPM),
    beside(15, 120, TELEM_FRSKY_FUEL),
    beside(115, 40, TELEM_FRSKY_VOLT1),
    beside(115, 60, TELEM_FRSKY_VOLT2),
    beside(115, 80, TELEM_FRSKY_VOLT3),
    beside(115, 100, TELEM_FRSKY_MIN_CELL),
    beside(115, 120, TELEM_FRSKY_ALL_CELL),
    at(185, 40, 40, 228, 40, TELEM_FRSKY_CELL1),
    at(185, 60, 40, 228, 40, TELEM_FRSKY_CELL2),
    at(185, 80, 40, 228, 40, TELEM_FRSKY_CELL3),
    at(185, 100, 40, 228, 40, TELEM_FRSKY_CELL4),
    at(185, 120, 40, 228, 40, TELEM_FRSKY_CELL5),
    beside(215, 140, TELEM_FRSKY_AMPS),
    beside(215, 160, TELEM_FRSKY_DIS),
    beside(215, 180, TELEM_FRSKY_VOLTA),
    beside(215, 200, TELEM_FRSKY_ALT),
    beside(215, 220, TELEM_FRSKY_VSI),
    at(275, 40, 40, 275, 40, TELEM_FRSKY_LQI, 20),
    at(275, 80, 40, 275, 40, TELEM_FRSKY_LRSSI, 20),
    at(0, 140, 55, 60, 140, TELEM_GPS_LAT),
    at(0, 160, 55, 60, 140, TELEM_GPS_LONG),
    at(0, 180, 55, 60, 140, TELEM_GPS_ALT),
    at(0, 200, 55, 60, 140, TELEM_GPS_SPEED),
    at(0, 220, 55, 60, 140, TELEM_GPS_TIME),
    {},
};

constexpr LayoutEntry dsm_layout[] = {
    beside(15, 40, TELEM_DSM_FADESA),         beside(15, 60, TELEM_DSM_FADESB),
    beside(15, 80, TELEM_DSM_FADESL),         beside(15, 100, TELEM_DSM_FADESR),
    beside(115, 40, TELEM_DSM_LOSS),          beside(115, 60, TELEM_DSM_HOLDS),
    beside(115, 80, TELEM_GPS_HEADING),       beside(115, 100, TELEM_GPS_SATCOUNT),
    beside(215, 40, TELEM_DSM_VOLT1),         beside(215, 60, TELEM_DSM_VOLT2),
    beside(215, 80, TELEM_DSM_RPM),           beside(215, 100, TELEM_DSM_TEMP),
    at(15, 140, 65, 85, 190, TELEM_GPS_LAT),  at(15, 160, 65, 85, 190, TELEM_GPS_LONG),
    at(15, 180, 65, 85, 190, TELEM_GPS_ALT),  at(15, 200, 65, 85, 190, TELEM_GPS_SPEED),
    at(15, 220, 65, 85, 190, TELEM_GPS_TIME), {},
};

// The longest table sets the number of entries exactly, so adding a line here means raising
// TELEMTEST_MAX_ENTRIES too. The 1 taken off is the end mark.
static_assert(std::size(frsky_layout) - 1 == TELEMTEST_MAX_ENTRIES);
static_assert(std::size(qovi8_layout) - 1 <= TELEMTEST_MAX_ENTRIES);
static_assert(std::size(dsm_layout) - 1 <= TELEMTEST_MAX_ENTRIES);

// The entries of a kind, without the end mark.
std::span<const LayoutEntry> layout(int kind)
{
    switch (kind) {
        case TELEM_DSM: return {dsm_layout, std::size(dsm_layout) - 1};
        case TELEM_FRSKY: return {frsky_layout, std::size(frsky_layout) - 1};
        // Kinds other than DSM and FrSky get this table, so the result is not empty for an unknown
        // kind.
        default: return {qovi8_layout, std::size(qovi8_layout) - 1};
    }
}

// The stored value behind id in a copy of the record.
int64_t stored(const struct Telemetry &t, unsigned id)
{
    // The GPS fields sit outside the value array and are picked by name. Other ids index the
    // array, and one beyond it reads as 0, which compares equal each time and so causes no
    // repaint. The wide return type lets fields of different types be compared alike.
    switch (id) {
        case TELEM_GPS_LAT: return t.gps.latitude;
        case TELEM_GPS_LONG: return t.gps.longitude;
        case TELEM_GPS_ALT: return t.gps.altitude;
        case TELEM_GPS_SPEED: return t.gps.velocity;
        case TELEM_GPS_TIME: return t.gps.time;
        case TELEM_GPS_HEADING: return t.gps.heading;
        case TELEM_GPS_SATCOUNT: return t.gps.satcount;
        default: return id < TELEM_VALUES ? t.value[id] : 0;
    }
}

// The two extra bytes make room for the colon and the terminator that name_text appends.
char name_buf[TELEM_NAME_LEN + 2];
char value_buf[TELEM_STR_LEN];

const char *name_text(GuiObject *, const void *data)
{
    TELEMETRY_ShortName(name_buf, static_cast<unsigned>(PAGE_CmdValue(data)));
    const size_t n = strlen(name_buf);
    name_buf[n] = ':';
    name_buf[n + 1] = '\0';
    return name_buf;
}

const char *value_text(GuiObject *, const void *data)
{
    return TELEMETRY_GetValueStr(value_buf, static_cast<unsigned>(PAGE_CmdValue(data)));
}

void modal_exit(GuiObject *, void *)
{
    // PAGE_TelemtestInit clears return_cb, so a null here means the monitor is not running as a
    // sub-page.
    if (!mon->return_cb)
        return;
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    // Called last, when modal mode has ended and the widgets are gone, so that the callback can
    // build its own page.
    mon->return_cb(mon->return_value);
}

// Shared by the normal page and the modal one; both put up their header first. If the state check
// fails, only the message is created and the value labels don't exist, which PAGE_TelemtestEvent
// tests for.
void build_body()
{
    if (!PAGE_TelemStateCheck(mon->message, sizeof(mon->message))) {
        GUI_CreateLabelBox(&gui->message, 20, 80, 280, 100, &NARROW_FONT, nullptr, nullptr, mon->message);
        return;
    }
    // Names right-aligned in the default font.
    LabelStyle right = DEFAULT_FONT;
    right.box = LABEL_RIGHT;
    // The kind is remembered so that the event handler walks the table the widgets were built
    // from, even if the telemetry type changes meanwhile.
    mon->kind = static_cast<uint8_t>(TELEMETRY_Type());
    int n = 0;
    for (const LayoutEntry &e : layout(mon->kind)) {
        void *const id = PAGE_CmdData(e.id);
        GUI_CreateLabelBox(&gui->name[n], e.label_x, e.label_y, e.label_w, e.label_h, &right, name_text, nullptr, id);
        // Values start in the alternate style; the event handler switches them to the normal one
        // once they count as updated.
        GUI_CreateLabelBox(&gui->value[n], e.value_x, e.value_y, e.value_w, e.value_h, &NORMALBOXNEG_FONT, value_text,
                           nullptr, id);
        n++;
    }
    // The starting point for the first comparison in PAGE_TelemtestEvent.
    mon->previous = Telemetry;
}
}  // namespace

void PAGE_TelemtestInit(int)
{
    PAGE_SetModal(0);
    mon->return_cb = nullptr;
    PAGE_ShowHeader(PAGE_GetName(PAGEID_TELEMMON));
    build_body();
}

void PAGE_TelemtestModal(void (*return_cb)(int), int value)
{
    PAGE_SetModal(1);
    // Must be set before the header appears, since modal_exit does nothing without it.
    mon->return_cb = return_cb;
    mon->return_value = value;
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader_ExitOnly(PAGE_GetName(PAGEID_TELEMMON), modal_exit);
    build_body();
}

void PAGE_TelemtestEvent()
{
    static uint32_t count;
    // The first value label stands for all: if it isn't live, the page shows just the message and
    // there is nothing to refresh.
    if (!(gui->value[0].flags & OBJF_LIVE))
        return;
    // True on one call in four, at counts 3, 7, 11 and so on. The counter is static and runs on
    // from one visit of the page to the next.
    const bool blink = count % 4 == 3;
    count++;
    // One copy serves the whole pass and becomes the next reference, so a value that arrives
    // during the loop is noticed on the following call.
    const struct Telemetry now = Telemetry;
    int n = 0;
    for (const LayoutEntry &e : layout(mon->kind)) {
        GuiLabel *value = &gui->value[n++];
        // An outdated value stays in the alternate style throughout, so its alarm doesn't flash;
        // an updated one in alarm takes that style on the blink call and the normal style on the
        // other three.
        if ((TELEMETRY_HasAlarm(e.id) && blink) || !TELEMETRY_IsUpdated(e.id)) {
            GUI_SetLabelDesc(value, &NORMALBOXNEG_FONT);
            continue;
        }
        GUI_SetLabelDesc(value, &NORMALBOX_FONT);
        if (stored(now, e.id) != stored(mon->previous, e.id))
            GUI_Redraw(value);
    }
    mon->previous = now;
}

void PAGE_ShowTelemetryAlarm()
{
    // The telemetry config page is left in place, so an alarm doesn't interrupt the editing of its
    // own threshold.
    if (PAGE_GetID() != PAGEID_TELEMCFG)
        PAGE_ChangeByID(PAGEID_TELEMMON);
}
