// The emulator window (FLTK): the LCD at an integer zoom inside the case's
// controls (emu/fltk_desk.cpp), read-out bars of the 19 inputs and the 16
// channels, keys as buttons, sticks and switches, the mouse as touch panel
// and on the controls, and the close dialog.  The zoom, size and place are
// kept for the next run (emu/desk.h).
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "common/atomic_file.h"
#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "config/config.h"
#include "emu/desk.h"
#include "emu/fltk_desk.h"
#include "emu/host.h"
#include "emu/joystick.h"
#include "emu/sound.h"
#include "emu/window.h"

static_assert(EMU_KEY_Left == FL_Left && EMU_KEY_Right == FL_Right && EMU_KEY_Up == FL_Up && EMU_KEY_Down == FL_Down &&
              EMU_KEY_Return == FL_Enter && EMU_KEY_Escape == FL_Escape);

namespace {
// The read-outs are refreshed at most this often (a 60-Hz screen).
constexpr uint32_t READOUT_PERIOD_MS = 17;

class mywin : public Fl_Window {
  public:
    mywin(int w, int h) : Fl_Window(w, h) {}
    mywin(int x, int y, int w, int h) : Fl_Window(x, y, w, h) {}
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;
};

const Fl_Color CASE_COLOUR = fl_rgb_color(52, 56, 62);

DeskLayout layout;
int fit_zoom = 1;  // the largest that fits the screen's work area at start
std::string prefs_path;

// What the window shows of the LCD, to find the part a repaint changed.
uint8_t lcd_shown[sizeof(emu.image)];
// A zoomed piece of the LCD on its way to the screen.
uint8_t zoomed[LCD_WIDTH * DESK_MAX_ZOOM * LCD_HEIGHT * DESK_MAX_ZOOM * 3];

// Draws only the LCD pixels around what its damage asks for, whole (so that
// lcd_shown stays exact even where the damage is several pieces), each one
// as a square of zoom x zoom screen pixels.
class image_box : public Fl_Box {
  public:
    image_box(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
    void draw() override
    {
        const int z = layout.zoom;
        int cx, cy, cw, ch;
        fl_clip_box(x(), y(), w(), h(), cx, cy, cw, ch);
        if (cw <= 0 || ch <= 0)
            return;
        const int x0 = (cx - x()) / z, y0 = (cy - y()) / z;
        int x1 = (cx + cw - x() + z - 1) / z, y1 = (cy + ch - y() + z - 1) / z;
        x1 = x1 > LCD_WIDTH ? LCD_WIDTH : x1;
        y1 = y1 > LCD_HEIGHT ? LCD_HEIGHT : y1;
        const int pw = x1 - x0, ph = y1 - y0;
        if (pw <= 0 || ph <= 0)
            return;
        const size_t row = static_cast<size_t>(pw) * z * 3;
        for (int ly = 0; ly < ph; ly++) {
            const uint8_t *src = emu.image + ((y0 + ly) * LCD_WIDTH + x0) * 3;
            uint8_t *dst = zoomed + static_cast<size_t>(ly) * z * row;
            if (z == 1) {
                memcpy(dst, src, row);
            } else {
                for (int lx = 0; lx < pw; lx++)
                    for (int k = 0; k < z; k++)
                        memcpy(dst + (lx * z + k) * 3, src + lx * 3, 3);
                for (int k = 1; k < z; k++)
                    memcpy(dst + k * row, dst, row);
            }
            memcpy(lcd_shown + ((y0 + ly) * LCD_WIDTH + x0) * 3, src, static_cast<size_t>(pw) * 3);
        }
        fl_push_no_clip();
        fl_draw_image(zoomed, x() + x0 * z, y() + y0 * z, pw * z, ph * z, 3, static_cast<int>(row));
        fl_pop_clip();
    }
};

mywin *main_window;
image_box *image;
bool input_seen;
bool touch_held;  // the left button went down on the LCD
uint32_t touch_started;
// A tap shorter than this touches as long: a quick click comes with its
// release in one batch of events, and the main loop, which looks at the
// touch once a pass (every mixer run while it is held), must see it.
constexpr uint32_t MIN_TOUCH_MS = 40;

void touch_let_go(void *)
{
    MainBusy busy;
    input_seen = true;
    EMU_TouchRelease();
}
// The values the read-outs show.  The tick compares the channels with them
// after each mixer run and wakes the main thread once when they differ.
std::atomic<int32_t> shown[EMU_NUM_READOUTS];
std::atomic<bool> channels_told;
bool readouts_dirty;  // something a read-out shows may have changed
bool refresh_timer_set;
uint32_t last_refresh;
uint64_t refreshes;

// --channels-csv with the window: a row each time the channel read-outs change.
AtomicFile csv_file;
bool csv_on;

// The window's own keys beside the transmitter's: F5 the telemetry panel,
// F9 mute, F12 a screenshot of the LCD.
Fl_Box *desk_line;
char desk_text[96];

void show_desk_line()
{
    snprintf(desk_text, sizeof(desk_text), "F5 telemetry   F6 receiver   F9 sound: %s   F12 screenshot   Ctrl +/-: %dx",
             SOUND_Muted() ? "MUTED" : "on", layout.zoom);
    desk_line->label(desk_text);
    desk_line->labelcolor(SOUND_Muted() ? FL_RED : fl_rgb_color(232, 232, 232));
    desk_line->redraw_label();
}

void save_prefs()
{
    DeskPrefs p;
    p.zoom = layout.zoom;
    p.has_pos = p.has_size = true;
    p.x = main_window->x();
    p.y = main_window->y();
    p.w = main_window->w();
    p.h = main_window->h();
    DESK_SavePrefs(prefs_path, p);
}

// The controls, the LCD and the line under it where the layout of a zoom
// puts them.
void apply_zoom(int zoom)
{
    DESK_Layout(zoom, &layout);
    image->resize(layout.lcd.x, layout.lcd.y, layout.lcd.w, layout.lcd.h);
    desk_line->resize(layout.desk_line.x, layout.desk_line.y, layout.desk_line.w, layout.desk_line.h);
    DESKWIN_Place(layout);
    show_desk_line();
    main_window->redraw();
}

// Ctrl+plus, Ctrl+minus: one zoom step, the window growing or shrinking
// with it; Ctrl+0: the zoom that fits the screen.
void set_zoom(int zoom)
{
    zoom = zoom < DESK_MIN_ZOOM ? DESK_MIN_ZOOM : zoom > DESK_MAX_ZOOM ? DESK_MAX_ZOOM : zoom;
    DeskLayout l;
    DESK_Layout(zoom, &l);
    if (zoom != layout.zoom)
        apply_zoom(zoom);
    main_window->size(l.w, l.h);
    HOST_LogInput("zoom %d", zoom);
    save_prefs();
}

bool zoom_key(int key)
{
    if (!Fl::event_ctrl())
        return false;
    if (key == '+' || key == '=' || key == FL_KP + '+')
        set_zoom(layout.zoom + 1);
    else if (key == '-' || key == FL_KP + '-')
        set_zoom(layout.zoom - 1);
    else if (key == '0' || key == FL_KP + '0')
        set_zoom(fit_zoom);
    else
        return false;
    return true;
}

// Shift+F12: the whole window as the screen shows it.
void save_window_shot()
{
    Fl::flush();
    main_window->make_current();
    const int w = main_window->w(), h = main_window->h();
    uchar *rgb = fl_read_image(nullptr, 0, 0, w, h);
    if (!rgb) {
        printf("qovi-emu: cannot read the window's picture\n");
        fflush(stdout);
        return;
    }
    EMU_SaveWindowShot(rgb, w, h);
    delete[] rgb;
}

bool desk_key(int key)
{
    if (key == FL_F + 5) {
        PANEL_Toggle();
    } else if (key == FL_F + 6) {
        RXPANEL_Toggle();
    } else if (key == FL_F + 9) {
        SOUND_SetMuted(!SOUND_Muted());
        HOST_LogInput("mute %s", SOUND_Muted() ? "on" : "off");
        printf("qovi-emu: buzzer %s\n", SOUND_Muted() ? "muted" : "on again");
        fflush(stdout);
        show_desk_line();
    } else if (key == FL_F + 12 && Fl::event_shift()) {
        save_window_shot();
    } else if (key == FL_F + 12) {
        EMU_SaveScreenshot();
    } else {
        return false;
    }
    return true;
}

int mywin::handle(int event)
{
    MainBusy busy;
    switch (event) {
        case FL_KEYDOWN:
        case FL_SHORTCUT:
            if (zoom_key(Fl::event_key()) || desk_key(Fl::event_key()))
                return 1;
            input_seen = readouts_dirty = true;
            EMU_KeyDown(Fl::event_text(), Fl::event_key(), Fl::event_shift() != 0);
            return 1;
        case FL_KEYUP:
            input_seen = readouts_dirty = true;
            EMU_KeyUp(Fl::event_text(), Fl::event_key(), Fl::event_shift() != 0);
            return 1;
        case FL_PUSH:
            // The LCD is the touch panel; the controls take the rest.
            if (Fl::event_button() == FL_LEFT_MOUSE && layout.lcd.contains(Fl::event_x(), Fl::event_y())) {
                Fl::remove_timeout(touch_let_go);
                touch_held = true;
                touch_started = CLOCK_getms();
                [[fallthrough]];
            } else {
                return Fl_Window::handle(event);
            }
        case FL_DRAG:
            if (touch_held) {
                int lx, ly;
                DESK_LcdPixel(layout, Fl::event_x(), Fl::event_y(), &lx, &ly);
                input_seen = true;
                EMU_TouchLcd(lx, ly);
            }
            return 1;
        case FL_RELEASE:
            if (touch_held) {
                touch_held = false;
                const uint32_t held = CLOCK_getms() - touch_started;
                if (held < MIN_TOUCH_MS)
                    Fl::add_timeout((MIN_TOUCH_MS - held) / 1000.0, touch_let_go);
                else
                    touch_let_go(nullptr);
            }
            return 1;
        case FL_FOCUS: return 1;
        case FL_UNFOCUS:
            // The key-ups go to the window that has the focus now: what the
            // keys hold here is let go, as if they had been released.
            EMU_ReleaseKeys();
            input_seen = readouts_dirty = true;
            return 1;
        default: return Fl_Window::handle(event);
    }
}

// The zoom follows the size by whole steps.
void mywin::resize(int x, int y, int w, int h)
{
    Fl_Window::resize(x, y, w, h);
    if (!desk_line)  // still being built
        return;
    const int zoom = DESK_ZoomFor(w, h);
    if (zoom != layout.zoom)
        apply_zoom(zoom);
}

void WINDOW_InputSeen_impl()
{
    input_seen = readouts_dirty = true;
}

int32_t readout_value(int i)
{
    return i < DESK_NUM_INPUT_BARS ? CHAN_ReadInput(i + 1) : Channels[i - DESK_NUM_INPUT_BARS];
}

void csv_row(uint32_t now)
{
    char row[16 * 12 + 16];
    int n = snprintf(row, sizeof(row), "%u", now);
    for (int i = 0; i < DESK_NUM_OUTPUT_BARS; i++)
        n += snprintf(row + n, sizeof(row) - n, ",%d", shown[DESK_NUM_INPUT_BARS + i].load(std::memory_order_relaxed));
    row[n++] = '\n';
    if (fwrite(row, 1, n, csv_file.fh) != static_cast<size_t>(n)) {
        csv_on = false;
        printf("qovi-emu: cannot write '%s'\n", csv_file.path);
        ATOMIC_Abort(&csv_file);
    }
}

bool readouts_differ()
{
    for (int i = 0; i < EMU_NUM_READOUTS; i++) {
        if (readout_value(i) != shown[i].load(std::memory_order_relaxed))
            return true;
    }
    return false;
}

// The read-outs and the controls brought up to date: each bar or control
// whose value changed is drawn again, nothing else.
void refresh_readouts(uint32_t now)
{
    last_refresh = now;
    refreshes++;
    bool channels_moved = false;
    for (int i = 0; i < EMU_NUM_READOUTS; i++) {
        int32_t v = readout_value(i);
        if (v == shown[i].load(std::memory_order_relaxed))
            continue;
        DESKWIN_SetReadout(i, v);
        shown[i].store(v, std::memory_order_relaxed);
        channels_moved |= i >= DESK_NUM_INPUT_BARS;
    }
    DESKWIN_Sync();
    if (channels_moved && csv_on)
        csv_row(now);
    channels_told.store(false, std::memory_order_release);
}

void readout_timer(void *)
{
    MainBusy busy;
    refresh_timer_set = false;
    refresh_readouts(CLOCK_getms());
}

// Runs each time the toolkit is about to wait, also inside the drawing
// code's event checks: cheap unless a read-out may have changed, and never
// more often than the screen shows.
void update_channels(void *)
{
    MainBusy busy;
    if (!image || !readouts_dirty || refresh_timer_set)
        return;
    readouts_dirty = false;
    if (!readouts_differ() && !DESKWIN_Stale()) {
        channels_told.store(false, std::memory_order_release);
        return;
    }
    uint32_t now = CLOCK_getms();
    uint32_t since = now - last_refresh;
    if (since >= READOUT_PERIOD_MS) {
        refresh_readouts(now);
        return;
    }
    refresh_timer_set = true;
    Fl::add_timeout((READOUT_PERIOD_MS - since) / 1000.0, readout_timer);
}

// Tick context, after each mixer run: only compares and wakes.
void channels_changed(uint32_t)
{
    for (int i = 0; i < DESK_NUM_OUTPUT_BARS; i++) {
        if (Channels[i] != shown[DESK_NUM_INPUT_BARS + i].load(std::memory_order_relaxed)) {
            if (!channels_told.exchange(true, std::memory_order_acq_rel))
                CLOCK_WakeMain();
            return;
        }
    }
}

void tick_woke_us(int, void *)
{
    CLOCK_DrainWake();
    readouts_dirty = true;
}

// Host joysticks, polled on a timer: often while one is open, seldom
// otherwise (to see one plugged in).
void joystick_timer(void *)
{
    MainBusy busy;
    if (JOY_Poll())
        input_seen = readouts_dirty = true;
    const unsigned ms = JOY_PollIntervalMs();
    if (ms)
        Fl::repeat_timeout(ms / 1000.0, joystick_timer);
}

// The close question: Return saves and exits (the default answer), "Exit"
// leaves without saving, Escape (or closing the question) goes back to the
// transmitter.
void close_window(Fl_Widget *, void *)
{
    MainBusy busy;
    char save[64];
    snprintf(save, sizeof(save), "%s && %s", _tr("Save"), _tr("Exit"));
    const int answer = fl_choice("%s", _tr("Cancel"), save, _tr("Exit"), _tr("Save changes before exiting?"));
    if (answer == 0)
        return;
    if (answer == 1) {
        const bool model_ok = CONFIG_SaveModelIfNeeded();
        const bool tx_ok = CONFIG_SaveTxIfNeeded();
        HOST_Exit(model_ok && tx_ok ? 0 : 1);
    }
    HOST_Exit(0);
}

// Whether a window at x, y of size w x h shows on some screen (a kept place
// from a screen that is gone does not).
bool on_a_screen(int x, int y, int w, int h)
{
    for (int n = 0; n < Fl::screen_count(); n++) {
        int sx, sy, sw, sh;
        Fl::screen_work_area(sx, sy, sw, sh, n);
        if (x + w / 2 >= sx && x + w / 2 < sx + sw && y + h / 4 >= sy && y < sy + sh - 20)
            return true;
    }
    return false;
}

void window_init()
{
    Fl::visual(FL_RGB);
    fl_open_display();
    prefs_path = DESK_PrefsPath();
    const DeskPrefs prefs = DESK_LoadPrefs(prefs_path);
    int sx, sy, sw, sh;
    const bool kept_place = prefs.has_pos && on_a_screen(prefs.x, prefs.y, 1, 1);
    if (kept_place)
        Fl::screen_work_area(sx, sy, sw, sh, prefs.x, prefs.y);
    else
        Fl::screen_work_area(sx, sy, sw, sh);
    fit_zoom = DESK_ZoomFor(sw, sh);
    // --zoom, else the zoom kept (while it fits this screen), else the
    // largest that fits.
    int zoom = HOST_Zoom();
    if (!zoom)
        zoom = prefs.zoom && prefs.zoom <= fit_zoom ? prefs.zoom : fit_zoom;
    DESK_Layout(zoom, &layout);
    int w = layout.w, h = layout.h;
    if (prefs.has_size && DESK_ZoomFor(prefs.w, prefs.h) == zoom && prefs.w >= w && prefs.h >= h)
        w = prefs.w, h = prefs.h;
    main_window =
        kept_place && on_a_screen(prefs.x, prefs.y, w, h) ? new mywin(prefs.x, prefs.y, w, h) : new mywin(w, h);
    main_window->xclass("qovi-emu");
    main_window->label("QOVI-06");
    main_window->color(CASE_COLOUR);
    image = new image_box(layout.lcd.x, layout.lcd.y, layout.lcd.w, layout.lcd.h);
    desk_line = new Fl_Box(layout.desk_line.x, layout.desk_line.y, layout.desk_line.w, layout.desk_line.h);
    desk_line->box(FL_FLAT_BOX);
    desk_line->color(CASE_COLOUR);
    desk_line->labelsize(10);
    desk_line->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    show_desk_line();
    DESKWIN_Build(layout);
    main_window->end();
    DeskLayout smallest;
    DESK_Layout(DESK_MIN_ZOOM, &smallest);
    main_window->resizable(nullptr);
    main_window->size_range(smallest.w, smallest.h);
    main_window->show();
    main_window->callback(close_window);
    for (int i = 0; i < EMU_NUM_READOUTS; i++) {
        DESKWIN_SetReadout(i, 0);
        shown[i] = 0;
    }
    if (!HOST_WindowChannelsCsv().empty())
        csv_on = ATOMIC_OpenOutput(&csv_file, HOST_WindowChannelsCsv().c_str(), "w") != nullptr;
    readouts_dirty = true;
    Fl::add_check(update_channels);
    if (CLOCK_WakeFd() >= 0)
        Fl::add_fd(CLOCK_WakeFd(), FL_READ, tick_woke_us);
    CLOCK_SetMixerObserver(channels_changed);
    if (JOY_PollIntervalMs())
        Fl::add_timeout(0, joystick_timer);
    Fl::wait();
}

// The run ends: the zoom, size and place are kept, the channel trace
// finished.
int window_exit(int status)
{
    if (main_window)
        save_prefs();
    if (csv_on) {
        csv_on = false;
        if (!ATOMIC_Commit(&csv_file) && status == 0)
            status = 1;
    }
    if (HOST_StatsAtExit())
        printf("window: refreshes %llu, controls drawn %llu times\n", static_cast<unsigned long long>(refreshes),
               static_cast<unsigned long long>(DESKWIN_Draws()));
    return status;
}

void window_check()
{
    Fl::check();
}

void window_flush()
{
    Fl::flush();
}

// Waits up to 0.1 s, returning early when an input event arrived or the
// main loop has work: the 100-ms services, or while a button or the touch
// is held (long presses are timed by the main loop's passes) every mixer
// run.  In between the main thread sleeps until the tick wakes it.
void window_wait()
{
    const uint32_t start = CLOCK_getms();
    const uint8_t bits = emu.buttons || emu.touching ? 3 : 2;
    input_seen = false;
    readouts_dirty = true;  // the main loop may have changed what inputs read
    CLOCK_WakeOn(bits);
    while (!input_seen && !(priority_ready & bits)) {
        uint32_t waited = CLOCK_getms() - start;
        if (waited >= 100)
            break;
        CLOCK_IdleBegin();
        Fl::wait((100 - waited) / 1000.0);
        CLOCK_IdleEnd();
    }
    CLOCK_WakeOn(0);
}

// Damages the rectangle around the pixels that differ from what the window
// shows: a small change costs a small repaint.
void window_repaint()
{
    if (!image)
        return;
    constexpr int ROW = LCD_WIDTH * 3;
    int top = 0, bottom = LCD_HEIGHT - 1;
    while (top < LCD_HEIGHT && !memcmp(emu.image + top * ROW, lcd_shown + top * ROW, ROW))
        top++;
    if (top == LCD_HEIGHT)
        return;
    while (!memcmp(emu.image + bottom * ROW, lcd_shown + bottom * ROW, ROW))
        bottom--;
    int left = LCD_WIDTH, right = -1;
    for (int y = top; y <= bottom; y++) {
        const uint8_t *a = emu.image + y * ROW, *b = lcd_shown + y * ROW;
        for (int x = 0; x < left; x++) {
            if (memcmp(a + x * 3, b + x * 3, 3)) {
                left = x;
                break;
            }
        }
        for (int x = LCD_WIDTH - 1; x > right; x--) {
            if (memcmp(a + x * 3, b + x * 3, 3)) {
                right = x;
                break;
            }
        }
    }
    const int z = layout.zoom;
    image->damage(FL_DAMAGE_ALL, image->x() + left * z, image->y() + top * z, (right - left + 1) * z,
                  (bottom - top + 1) * z);
}

const HostBackend window_backend = {window_init, window_check, window_flush, window_wait, window_repaint, window_exit};
}  // namespace

void WINDOW_InputSeen()
{
    WINDOW_InputSeen_impl();
}

const HostBackend *EMU_WindowBackend()
{
    return &window_backend;
}
