// The emulator window (FLTK): the LCD image, read-outs of the 19 inputs and
// the first 12 channels, keys as buttons, sticks and switches, the mouse as
// touch panel, and the close dialog.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "config/config.h"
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
    int handle(int event) override;
};

// What the window shows of the LCD, to find the part a repaint changed.
uint8_t lcd_shown[sizeof(gui.image)];

// Draws only the rectangle around what its damage asks for, whole (so that
// lcd_shown stays exact even where the damage is several pieces).
class image_box : public Fl_Box {
  public:
    image_box(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
    void draw() override
    {
        int cx, cy, cw, ch;
        fl_clip_box(x(), y(), LCD_WIDTH, LCD_HEIGHT, cx, cy, cw, ch);
        if (cw <= 0 || ch <= 0)
            return;
        const size_t offset = ((cy - y()) * LCD_WIDTH + (cx - x())) * 3;
        fl_push_no_clip();
        fl_draw_image(gui.image + offset, cx, cy, cw, ch, 3, LCD_WIDTH * 3);
        fl_pop_clip();
        for (int row = 0; row < ch; row++)
            memcpy(lcd_shown + offset + row * LCD_WIDTH * 3, gui.image + offset + row * LCD_WIDTH * 3, cw * 3);
    }
};

mywin *main_window;
image_box *image;
Fl_Output *readouts[EMU_NUM_READOUTS];
char labels[EMU_NUM_READOUTS][10];
bool input_seen;
// The values the read-outs show.  The tick compares the channels with them
// after each mixer run and wakes the main thread once when they differ.
std::atomic<int32_t> shown[EMU_NUM_READOUTS];
std::atomic<bool> channels_told;
bool readouts_dirty;  // something a read-out shows may have changed
bool refresh_timer_set;
uint32_t last_refresh;

// The window's own keys beside the transmitter's: F5 the telemetry panel,
// F9 mute, F12 a screenshot of the LCD.
Fl_Box *desk_line;
char desk_text[96];

void show_desk_line()
{
    snprintf(desk_text, sizeof(desk_text), "F5 telemetry   F6 receiver   F9 sound: %s   F12 screenshot",
             SOUND_Muted() ? "MUTED" : "on");
    desk_line->label(desk_text);
    desk_line->labelcolor(SOUND_Muted() ? FL_RED : FL_FOREGROUND_COLOR);
    desk_line->redraw_label();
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
            if (desk_key(Fl::event_key()))
                return 1;
            input_seen = readouts_dirty = true;
            EMU_KeyDown(Fl::event_text(), Fl::event_key(), Fl::event_shift() != 0);
            return 1;
        case FL_KEYUP:
            input_seen = readouts_dirty = true;
            EMU_KeyUp(Fl::event_text(), Fl::event_key(), Fl::event_shift() != 0);
            return 1;
        case FL_PUSH:
        case FL_DRAG:
            input_seen = true;
            EMU_TouchAt(Fl::event_x(), Fl::event_y());
            return 1;
        case FL_RELEASE:
            input_seen = true;
            EMU_TouchRelease();
            return 1;
        case FL_FOCUS:
        case FL_UNFOCUS: return 1;
        default: return Fl_Window::handle(event);
    }
}

int32_t readout_value(int i)
{
    return i < 19 ? CHAN_ReadInput(i + 1) : Channels[i - 19];
}

bool readouts_differ()
{
    for (int i = 0; i < EMU_NUM_READOUTS; i++) {
        if (readout_value(i) != shown[i].load(std::memory_order_relaxed))
            return true;
    }
    return false;
}

void refresh_readouts(uint32_t now)
{
    last_refresh = now;
    for (int i = 0; i < EMU_NUM_READOUTS; i++) {
        int32_t v = readout_value(i);
        if (v == shown[i].load(std::memory_order_relaxed))
            continue;
        char text[EMU_READOUT_TEXT];
        EMU_FormatReadout(text, v);
        readouts[i]->value(text);  // damages this field alone
        shown[i].store(v, std::memory_order_relaxed);
    }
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
    if (!readouts[0] || !readouts_dirty || refresh_timer_set)
        return;
    readouts_dirty = false;
    if (!readouts_differ()) {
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
    for (int i = 0; i < 12; i++) {
        if (Channels[i] != shown[19 + i].load(std::memory_order_relaxed)) {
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

void window_init()
{
    Fl::visual(FL_RGB);
    const int height = LCD_HEIGHT > 295 ? LCD_HEIGHT : 295;
    main_window = new mywin(LCD_WIDTH + 320, height);
    main_window->xclass("qovi-emu");
    image = new image_box(0, EMU_IMAGE_YPOS, LCD_WIDTH, LCD_HEIGHT);
    for (int i = 0; i < 19; i++) {
        int x = i <= 8 ? 410 : 550;
        int y = i <= 8 ? 5 + 20 * i : 20 * i - 175;
        if (i < 4)
            strlcpy(labels[i], tx_stick_names[i], sizeof(labels[i]));
        else
            INPUT_SourceName(labels[i], i + 1);
        readouts[i] = new Fl_Output(x, y, 60, 15, labels[i]);
        readouts[i]->textsize(10);
        gui.readouts[i] = readouts[i];
    }
    for (int j = 0; j < 4; j++) {
        const int xs[3] = {370, 470, 580};
        for (int k = 0; k < 3; k++) {
            int n = 19 + j + 4 * k;
            snprintf(labels[n], sizeof(labels[n]), "Ch%d", j + 1 + 4 * k);
            readouts[n] = new Fl_Output(xs[k], 210 + 20 * j, 50, 15, labels[n]);
            readouts[n]->textsize(10);
            gui.readouts[n] = readouts[n];
        }
    }
    desk_line = new Fl_Box(0, EMU_IMAGE_YPOS + LCD_HEIGHT + 2, LCD_WIDTH, height - EMU_IMAGE_YPOS - LCD_HEIGHT - 4);
    desk_line->labelsize(11);
    desk_line->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    show_desk_line();
    main_window->end();
    main_window->show();
    main_window->callback(close_window);
    for (int i = 0; i < EMU_NUM_READOUTS; i++) {
        char text[EMU_READOUT_TEXT];
        EMU_FormatReadout(text, 0);
        readouts[i]->value(text);
        shown[i] = 0;
    }
    readouts_dirty = true;
    Fl::add_check(update_channels);
    if (CLOCK_WakeFd() >= 0)
        Fl::add_fd(CLOCK_WakeFd(), FL_READ, tick_woke_us);
    CLOCK_SetMixerObserver(channels_changed);
    if (JOY_PollIntervalMs())
        Fl::add_timeout(0, joystick_timer);
    Fl::wait();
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
    const uint8_t bits = gui.buttons || gui.touching ? 3 : 2;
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
    while (top < LCD_HEIGHT && !memcmp(gui.image + top * ROW, lcd_shown + top * ROW, ROW))
        top++;
    if (top == LCD_HEIGHT)
        return;
    while (!memcmp(gui.image + bottom * ROW, lcd_shown + bottom * ROW, ROW))
        bottom--;
    int left = LCD_WIDTH, right = -1;
    for (int y = top; y <= bottom; y++) {
        const uint8_t *a = gui.image + y * ROW, *b = lcd_shown + y * ROW;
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
    image->damage(FL_DAMAGE_ALL, image->x() + left, image->y() + top, right - left + 1, bottom - top + 1);
}

const HostBackend window_backend = {window_init, window_check, window_flush, window_wait, window_repaint, nullptr};
}  // namespace

const HostBackend *EMU_WindowBackend()
{
    return &window_backend;
}
