// The telemetry panel of the window: one row per value of the model's
// telemetry kind, with a slider and a field in the unit the main page shows.
// Whatever is set goes through the desk receiver, as the headless runner's
// "telemetry" command does; "Stop" lets the values go stale.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Hor_Value_Slider.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/common.h"
#include "common/telemetry.h"
#include "common/telemetry_feed.h"
#include "config/language.h"
#include "emu/window.h"

namespace {
// Builds the telemetry window on first use and afterwards shows or hides that same window. The
// widget callbacks get a pointer to their row, and a slider move or an entered text goes through
// send() to the telemetry feed. While the window is up, a repeating timer reads the values back
// from the telemetry code, so the last column shows what arrived and not what was typed. The same
// timer rebuilds the rows when the model's telemetry kind changes. It ends once the window is
// hidden, and opening the window again starts it anew.
constexpr int ROW_H = 24;
constexpr int PANEL_W = 560;
constexpr int PANEL_H = 420;
constexpr double REFRESH_S = 0.25;

// FLTK keeps the label pointer it is given and does not copy the text, so label and shown live
// here and must outlast the row's widgets.
struct Row {
    int id;
    int decimals;
    char name[TELEM_NAME_LEN];  // the English name the feed takes
    char label[TELEM_NAME_LEN];
    // Holds a value text with its " (stale)" suffix, or "? " and a refused text, cut to fit.
    char shown[TELEM_STR_LEN + 16];
    // Null in the row for TELEM_GPS_TIME, which has a field only.
    Fl_Hor_Value_Slider *slider;
    Fl_Input *input;
    Fl_Box *text;
};

Fl_Window *panel;
Fl_Scroll *scroll;
Fl_Box *title;
Fl_Box *state;
// Held by pointer so that a Row keeps its address when the vector grows: callbacks and labels
// point into it.
std::vector<std::unique_ptr<Row>> rows;
// Starts at a value that is no index into KIND_NAMES, so the first opening builds the rows.
int rows_kind = -1;
char title_text[64];

// Indexed by TELEMETRY_Type(), so the order must follow its values.
constexpr const char *KIND_NAMES[] = {"FrSky", "QOVI", "DSM"};

// The number in a display text ("12.3V" -> 12.3); 0 when it has none.
double shown_number(unsigned id, int32_t raw)
{
    char buf[TELEM_STR_LEN];
    TELEMETRY_GetValueStrByValue(buf, id, raw);
    return strtod(buf, nullptr);
}

// Formats the raw value 1 and counts the digits after the dot: "0.01V" gives 2, a text without a
// dot gives 0.
int decimals_of(unsigned id)
{
    char buf[TELEM_STR_LEN];
    TELEMETRY_GetValueStrByValue(buf, id, 1);
    const char *dot = strchr(buf, '.');
    int n = 0;
    if (dot)
        for (const char *p = dot + 1; *p >= '0' && *p <= '9'; p++)
            n++;
    return n;
}

// Sends text for the row, as the script command does; the field shows what
// was sent, or the row says why it was not.
void send(Row &r, const char *text)
{
    MainBusy busy;
    const FeedResult res = TELEMFEED_Set(r.name, text);
    // On success the label is left to refresh(), which shows the value as the telemetry code
    // formats it.
    if (res != FeedResult::Ok) {
        snprintf(r.shown, sizeof(r.shown), "? %s", text);
        r.text->label(r.shown);
    }
}

void slider_moved(Fl_Widget *w, void *data)
{
    Row &r = *static_cast<Row *>(data);
    char text[32];
    snprintf(text, sizeof(text), "%.*f", r.decimals, static_cast<Fl_Valuator *>(w)->value());
    // Setting the field from code does not run its callback, so the value is sent just once, by
    // the call below.
    r.input->value(text);
    send(r, text);
}

void input_entered(Fl_Widget *, void *data)
{
    Row &r = *static_cast<Row *>(data);
    send(r, r.input->value());
}

void stop_pressed(Fl_Widget *, void *)
{
    MainBusy busy;
    TELEMFEED_Stop();
}

void refresh(void *);

// Gives the slider limits in display units. The step is one unit of the last decimal, so 2
// decimals give 0.01; the satellite count keeps that step, while the other GPS cases set their
// own.
void ranges(unsigned id, double *lo, double *hi, double *step, int decimals)
{
    *step = 1;
    for (int i = 0; i < decimals; i++)
        *step /= 10;
    switch (id) {
        case TELEM_GPS_LAT: *lo = -90, *hi = 90, *step = 0.0001; return;
        case TELEM_GPS_LONG: *lo = -180, *hi = 180, *step = 0.0001; return;
        case TELEM_GPS_ALT: *lo = -100, *hi = 3000, *step = 0.1; return;
        case TELEM_GPS_SPEED: *lo = 0, *hi = 300, *step = 0.1; return;
        case TELEM_GPS_HEADING: *lo = 0, *hi = 359.9, *step = 0.1; return;
        case TELEM_GPS_SATCOUNT: *lo = 0, *hi = 30; return;
        default: break;
    }
    *lo = shown_number(id, TELEMETRY_GetMinValue(id));
    *hi = shown_number(id, TELEMETRY_GetMaxValue(id));
    if (*hi <= *lo) {  // texts (turbine states, on/off): their index
        *lo = 0;
        *hi = TELEMETRY_GetMaxValue(id) > 0 ? TELEMETRY_GetMaxValue(id) : 23;
        *step = 1;
    }
}

void build_rows()
{
    rows_kind = TELEMETRY_Type();
    // The widgets go first, because their labels and callback data point into the rows freed next.
    scroll->clear();
    rows.clear();
    snprintf(title_text, sizeof(title_text), "%s telemetry of the model", KIND_NAMES[rows_kind]);
    title->label(title_text);
    std::vector<int> ids;
    for (int id = 1; id <= TELEMETRY_GetNumTelemSrc(); id++)
        ids.push_back(id);
    for (int id = TELEM_GPS_LAT; id < TELEM_GPS_LAST; id++)
        ids.push_back(id);
    scroll->begin();
    int y = scroll->y();
    for (int id : ids) {
        auto r = std::make_unique<Row>();
        r->id = id;
        // The short name follows this switch: 0 for the name the feed looks up, then 1 for the
        // label, which also leaves the language enabled afterwards.
        CONFIG_EnableLanguage(0);
        TELEMETRY_ShortName(r->name, static_cast<unsigned>(id));
        CONFIG_EnableLanguage(1);
        TELEMETRY_ShortName(r->label, static_cast<unsigned>(id));
        r->decimals = id == TELEM_GPS_LAT || id == TELEM_GPS_LONG ? 4 : decimals_of(static_cast<unsigned>(id));
        auto *name = new Fl_Box(scroll->x() + 4, y, 90, ROW_H - 2, r->label);
        name->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        name->labelsize(12);
        if (id != TELEM_GPS_TIME) {
            double lo, hi, step;
            ranges(static_cast<unsigned>(id), &lo, &hi, &step, r->decimals);
            r->slider = new Fl_Hor_Value_Slider(scroll->x() + 96, y, 220, ROW_H - 2);
            r->slider->bounds(lo, hi);
            r->slider->step(step);
            // Starts at 0 where the range spans it, else at the low end: -100..3000 starts at 0.
            // No callback runs here, so building the rows sends nothing.
            r->slider->value(lo < 0 && hi > 0 ? 0 : lo);
            r->slider->textsize(11);
            r->slider->callback(slider_moved, r.get());
        }
        r->input = new Fl_Input(scroll->x() + 320, y, 100, ROW_H - 2);
        r->input->textsize(12);
        // Enter runs the callback even when the text is unchanged, so the same value can be sent
        // again.
        r->input->when(FL_WHEN_ENTER_KEY | FL_WHEN_NOT_CHANGED);
        r->input->callback(input_entered, r.get());
        r->text = new Fl_Box(scroll->x() + 424, y, 110, ROW_H - 2, "");
        r->text->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        r->text->labelsize(12);
        y += ROW_H;
        rows.push_back(std::move(r));
    }
    scroll->end();
    scroll->scroll_to(0, 0);
    panel->redraw();
}

// What the main page would show now, greyed while the value is stale.
void refresh(void *)
{
    // Returning without repeating the timeout is what ends the timer after the window is hidden.
    if (!panel || !panel->shown())
        return;
    MainBusy busy;
    if (rows_kind != TELEMETRY_Type())
        build_rows();
    for (auto &r : rows) {
        char buf[TELEM_STR_LEN];
        const bool fresh = TELEMETRY_IsUpdated(r->id);
        if (r->shown[0] == '?' && !fresh)
            continue;  // keeps saying why the last entry was not taken
        TELEMETRY_GetValueStr(buf, static_cast<unsigned>(r->id));
        char now[sizeof(r->shown)];
        snprintf(now, sizeof(now), "%s%s", buf, fresh ? "" : " (stale)");
        if (strcmp(now, r->shown) != 0) {
            strcpy(r->shown, now);
            r->text->label(r->shown);
            r->text->labelcolor(fresh ? FL_FOREGROUND_COLOR : FL_INACTIVE_COLOR);
            r->text->redraw_label();
        }
    }
    const char *s = TELEMFEED_Delivering() ? "Sending the values set here" : "Not sending: values go stale within 10 s";
    if (strcmp(state->label(), s) != 0)
        state->label(s);
    Fl::repeat_timeout(REFRESH_S, refresh);
}

void build_panel()
{
    panel = new Fl_Window(PANEL_W, PANEL_H, "QOVI-06 telemetry");
    panel->xclass("qovi-emu-telemetry");
    title = new Fl_Box(8, 4, 300, 22, "");
    title->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    title->labelfont(FL_BOLD);
    auto *stop = new Fl_Button(PANEL_W - 88, 4, 80, 22, "Stop");
    stop->tooltip("Stop sending: the values go stale, as when the receiver goes quiet");
    stop->callback(stop_pressed);
    // Column heads over the rows' columns (see build_rows).
    constexpr struct {
        // Window coordinates: the scroll starts at x 4, so its column offsets 4, 96, 320 and 424
        // become 8, 100, 324 and 428. Change them together with build_rows().
        int x;
        const char *text;
    } HEADS[] = {{8, "value"}, {100, "slider"}, {324, "field (Enter)"}, {428, "main page shows"}};
    for (const auto &h : HEADS) {
        auto *head = new Fl_Box(h.x, 28, 100, 18, h.text);
        head->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        head->labelsize(11);
    }
    scroll = new Fl_Scroll(4, 48, PANEL_W - 8, PANEL_H - 76);
    scroll->type(Fl_Scroll::VERTICAL_ALWAYS);
    // Closes the scroll as the current group, so that the status line below becomes a child of the
    // window and does not scroll with the rows.
    scroll->end();
    state = new Fl_Box(8, PANEL_H - 26, PANEL_W - 16, 22, "");
    state->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    state->labelsize(12);
    panel->end();
    panel->resizable(scroll);
}
}  // namespace

void PANEL_Toggle()
{
    if (!panel)
        build_panel();
    if (panel->shown()) {
        panel->hide();
        Fl::remove_timeout(refresh);
        return;
    }
    if (rows_kind != TELEMETRY_Type() || rows.empty())
        build_rows();
    panel->show();
    // Closing the window by its frame does not pass through here, so a timeout may still be
    // queued; without this a second timer would run beside it.
    Fl::remove_timeout(refresh);
    Fl::add_timeout(0, refresh);
}

bool PANEL_Shown()
{
    return panel && panel->shown();
}
