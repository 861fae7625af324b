// The receiver panel of the window (F6): the receiver model at the other end
// of the air -- bound or not, failsafe, packets per second, lost and damaged
// packets, RSSI -- and its 16 servo outputs as bars with their pulse widths;
// below, the link faults (link on/off, packet loss, range-test power), the
// same as the headless runner's "link" commands.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Hor_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstdio>
#include <cstring>

#include "common/common.h"
#include "emu/air/air.h"
#include "emu/air/receiver.h"
#include "emu/window.h"

namespace {
// Shows the state of the simulated receiver and lets the user disturb the link to it. The window
// is built on first use and kept, so the link controls hold their positions while it is hidden.
// While it is shown, a timer copies the receiver status ten times a second and passes it to the
// two text lines and the servo bars, which redraw only on a change. The controls work the other
// way: their callbacks hand the new setting straight to the air model, and its effect comes back
// through the next status copy.
constexpr int PANEL_W = 460;
constexpr int BAR_H = 18;
constexpr int BARS_Y = 56;
// With 16 outputs the bars take 16 * 22 = 352 pixels, so the height is 56 + 352 + 96 = 504; the
// last 96 hold the link controls.
constexpr int PANEL_H = BARS_Y + RX_SERVOS * (BAR_H + 4) + 96;
constexpr double REFRESH_S = 0.1;
// The bars span 800..2200 us, the range any servo output may take.
constexpr int US_LO = 800, US_HI = 2200;

// One servo output: a bar from the 1500-us middle to the width, and the width.
class ServoBar : public Fl_Box {
  public:
    ServoBar(int x, int y, int w, int h, int index) : Fl_Box(x, y, w, h), index_(index) {}
    void set(uint16_t us, bool failsafe)
    {
        if (us == us_ && failsafe == failsafe_)
            return;
        us_ = us;
        failsafe_ = failsafe;
        redraw();
    }

  private:
    void draw() override
    {
        const int label_w = 64;
        const int bx = x() + label_w, bw = w() - label_w - 70;
        // Clears the whole row first, since the new text or bar may be shorter than the one it
        // replaces.
        fl_color(FL_BACKGROUND_COLOR);
        fl_rectf(x(), y(), w(), h());
        char text[32];
        snprintf(text, sizeof text, "servo %d", index_ + 1);
        fl_color(FL_FOREGROUND_COLOR);
        fl_font(FL_HELVETICA, 12);
        fl_draw(text, x(), y(), label_w, h(), FL_ALIGN_LEFT);
        fl_color(FL_DARK2);
        fl_rectf(bx, y() + 2, bw, h() - 4);
        // Maps a width to a pixel column, clamped to the ends of the bar. With bx 72 and bw 310,
        // 1500 us gives 72 + 700 * 310 / 1400 = 227. Only the position is clamped; the text prints
        // the real width.
        auto px = [&](int us) {
            const int c = us < US_LO ? US_LO : us > US_HI ? US_HI : us;
            return bx + (c - US_LO) * bw / (US_HI - US_LO);
        };
        const int mid = px(1500);
        // A width of 0 stands for no pulse: the bar is left out and the text says so.
        if (us_) {
            const int end = px(us_);
            fl_color(failsafe_ ? FL_RED : FL_DARK_GREEN);
            // The middle column belongs to the right-hand side, hence the + 1: 1900 us fills 227
            // to 315 and 1100 us fills 138 to 226, both 89 pixels. At exactly 1500 us one column
            // remains.
            fl_rectf(end < mid ? end : mid, y() + 3, end < mid ? mid - end : end - mid + 1, h() - 6);
            snprintf(text, sizeof text, "%u us", us_);
        } else {
            snprintf(text, sizeof text, "no pulse");
        }
        // Drawn after the bar so that the middle line stays visible over it; the short ticks mark
        // 1000 and 2000 us.
        fl_color(FL_BLACK);
        fl_line(mid, y() + 1, mid, y() + h() - 2);
        fl_line(px(1000), y() + h() - 4, px(1000), y() + h() - 2);
        fl_line(px(2000), y() + h() - 4, px(2000), y() + h() - 2);
        fl_color(FL_FOREGROUND_COLOR);
        fl_draw(text, bx + bw + 6, y(), 64, h(), FL_ALIGN_LEFT);
    }
    int index_;
    // Differs from 0, so a first set() with no pulse still counts as a change.
    uint16_t us_ = 1;
    bool failsafe_ = false;
};

Fl_Window *panel;
Fl_Box *head;
Fl_Box *counts;
ServoBar *bars[RX_SERVOS];
Fl_Check_Button *link_button;
Fl_Hor_Value_Slider *loss_slider;
Fl_Hor_Value_Slider *range_slider;
// The labels point at these buffers, so they must stay in place while the window exists.
char head_text[96];
char counts_text[128];

void refresh(void *)
{
    if (!panel || !panel->shown())
        return;
    RxStatus s;
    {
        ClockAtomic atomic;  // a consistent copy: the tick updates it
        s = RX_Status();
    }
    const RxModel *m = RX_Current();
    char text[sizeof head_text];
    // The order matters: m->name is read only once a model is known to exist, and "not bound"
    // takes precedence over failsafe in the text.
    if (!AIR_Enabled())
        snprintf(text, sizeof text, "No receiver (--receiver off)");
    else if (!m)
        snprintf(text, sizeof text, "No receiver model for this protocol");
    else
        snprintf(text, sizeof text, "%s receiver: %s", m->name,
                 !s.bound     ? "not bound (bind mode)"
                 : s.failsafe ? "FAILSAFE"
                              : "bound");
    if (strcmp(text, head_text) != 0) {
        strcpy(head_text, text);
        head->label(head_text);
        head->labelcolor(s.failsafe ? FL_RED : FL_FOREGROUND_COLOR);
        head->redraw_label();
    }
    snprintf(text, sizeof text, "%u packets/s   lost %u   damaged %u   RSSI %u %%   (%u packets)", s.packets_per_s,
             s.lost, s.bad, s.rssi, s.packets);
    if (strcmp(text, counts_text) != 0) {
        snprintf(counts_text, sizeof counts_text, "%s", text);
        counts->label(counts_text);
        counts->redraw_label();
    }
    for (int i = 0; i < RX_SERVOS; i++)
        bars[i]->set(s.servo_us[i], s.failsafe);
    // Reached only while the window is shown, so hiding it ends the timer.
    Fl::repeat_timeout(REFRESH_S, refresh);
}

void link_changed(Fl_Widget *, void *)
{
    AIR_SetLink(link_button->value() != 0);
    HOST_LogInput("link %s", link_button->value() ? "on" : "off");
}

void loss_changed(Fl_Widget *, void *)
{
    AIR_SetLoss(static_cast<int>(loss_slider->value()));
}

void range_changed(Fl_Widget *, void *)
{
    AIR_SetRange(static_cast<int>(range_slider->value()));
}

void build_panel()
{
    panel = new Fl_Window(PANEL_W, PANEL_H, "QOVI-06 receiver");
    panel->xclass("qovi-emu-receiver");
    head = new Fl_Box(8, 4, PANEL_W - 16, 22, "");
    head->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    head->labelfont(FL_BOLD);
    counts = new Fl_Box(8, 28, PANEL_W - 16, 20, "");
    counts->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    counts->labelsize(12);
    for (int i = 0; i < RX_SERVOS; i++)
        bars[i] = new ServoBar(8, BARS_Y + i * (BAR_H + 4), PANEL_W - 16, BAR_H, i);
    const int y = BARS_Y + RX_SERVOS * (BAR_H + 4) + 8;
    link_button = new Fl_Check_Button(8, y, 120, 22, "link on");
    // Setting a value from code does not run the callback: the start positions here are only
    // displayed, and nothing reaches the air model until the user moves a control.
    link_button->value(1);
    link_button->callback(link_changed);
    loss_slider = new Fl_Hor_Value_Slider(150, y + 24, PANEL_W - 160, 22, "packet loss %");
    loss_slider->align(FL_ALIGN_LEFT);
    loss_slider->bounds(0, 100);
    loss_slider->step(1);
    loss_slider->value(0);
    loss_slider->callback(loss_changed);
    range_slider = new Fl_Hor_Value_Slider(150, y + 50, PANEL_W - 160, 22, "range power %");
    range_slider->align(FL_ALIGN_LEFT);
    range_slider->bounds(0, 100);
    range_slider->step(1);
    range_slider->value(100);
    range_slider->callback(range_changed);
    panel->end();
}
}  // namespace

void RXPANEL_Toggle()
{
    if (!panel)
        build_panel();
    if (panel->shown()) {
        panel->hide();
        Fl::remove_timeout(refresh);
        return;
    }
    // Empties both remembered texts so that the first refresh finds a difference and sets the
    // labels again.
    head_text[0] = counts_text[0] = '\0';
    panel->show();
    // Drops a timeout still queued from a window closed by its frame, so that only one refresh
    // timer runs.
    Fl::remove_timeout(refresh);
    Fl::add_timeout(0, refresh);
}

bool RXPANEL_Shown()
{
    return panel && panel->shown();
}
