// The case's controls around the LCD, drawn with FLTK's primitives.  A
// mouse event changes the host state at once (a gimbal at the mouse's full
// resolution); what a control shows is redrawn only by DESKWIN_Sync, which
// the window calls at most at the screen's rate, so a fast drag costs one
// drawing per frame, and moves made by keys or a controller show alike.
#include "emu/fltk_desk.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "protocol/interface.h"

namespace {
// Each control is a widget that remembers what it last painted, and stale() compares that memory
// with the host state. Mouse events change the host state through the EMU_ calls and report it
// with WINDOW_InputSeen, without drawing anything themselves. DESKWIN_Sync then marks the stale
// controls for redraw, and paint() stores the new values as it draws, which ends the staleness.
// The read-out bars differ: their values are pushed in through DESKWIN_SetReadout, and stale()
// covers just their labels. DESKWIN_Build has to run before DESKWIN_Place, which moves the widgets
// that Build made.
const Fl_Color BG = fl_rgb_color(52, 56, 62);
const Fl_Color FACE = fl_rgb_color(84, 90, 100);
const Fl_Color FACE_DIM = fl_rgb_color(66, 70, 78);
const Fl_Color LIT = fl_rgb_color(236, 176, 48);
const Fl_Color TEXT = fl_rgb_color(232, 232, 232);
const Fl_Color TEXT_DIM = fl_rgb_color(150, 150, 150);
const Fl_Color FIELD = fl_rgb_color(30, 32, 36);
const Fl_Color GRID = fl_rgb_color(72, 76, 84);
const Fl_Color BAR = fl_rgb_color(92, 172, 240);
const Fl_Color BAR_OVER = fl_rgb_color(240, 110, 90);

// Counts runs of Control::draw, whether Sync or a redraw of the whole window caused them; the two
// headings are not counted.
uint64_t draws;

// Axes that hold where they are released; the default follows the stick
// mode until the pilot clicks a lock mark.
bool hold[EMU_NUM_STICKS];
// False until the lock mark of that stick is clicked. From then on hold[] decides, and a later
// change of stick mode no longer moves that axis's setting.
bool hold_chosen[EMU_NUM_STICKS];
// The stick mode at the last Sync. While it differs from the transmitter's, DESKWIN_Stale reports
// work to do.
uint32_t hold_mode;

// The single place that decides between default and choice: hold[] means nothing while hold_chosen
// is false, so readers go through here.
bool holds(int stick)
{
    if (!hold_chosen[stick])
        return DESK_DefaultHold(static_cast<int>(Transmitter.mode), stick);
    return hold[stick];
}

// Sets colour and font on each call because FLTK's drawing state is shared by all widgets; the
// colour stays set afterwards, so a caller that goes on drawing must choose its own again. The
// last argument turns off FLTK's @ symbols, so a name is drawn as it is spelled.
void text_at(const char *s, int x, int y, int w, int h, Fl_Align align, Fl_Color c, int size)
{
    fl_color(c);
    fl_font(FL_HELVETICA, size);
    fl_draw(s, x, y, w, h, align, nullptr, 0);
}

// The base of every control: no box, no keyboard focus, redrawn by Sync.
class Control : public Fl_Widget {
  public:
    // Without visible focus a click on a control does not take the keyboard away from the window,
    // whose handler turns keys into transmitter input.
    Control(int x, int y, int w, int h) : Fl_Widget(x, y, w, h)
    {
        box(FL_NO_BOX);
        clear_visible_focus();
    }
    // True when painting now would give another picture than the last paint() did. Whatever is
    // compared here must be stored by paint(), or the control would be drawn again at each Sync.
    virtual bool stale() const = 0;
    void draw() override
    {
        draws++;
        // The gimbal's knob at full throw reaches beyond its square by its radius; the clip cuts
        // it there, so it leaves no traces on the neighbours that a later redraw of this control
        // could not remove.
        fl_push_clip(x(), y(), w(), h());
        // With no box of its own the widget must erase its old picture itself, or a moved knob or
        // lever would leave its former position showing.
        fl_rectf(x(), y(), w(), h(), BG);
        paint();
        fl_pop_clip();
    }
    virtual void paint() = 0;
    // Mouse events, taken as main-thread work (the tick sees it busy).
    int handle(int event) override
    {
        MainBusy busy;
        return on_event(event);
    }
    virtual int on_event(int event) = 0;
};

// What Stale and Sync walk through, filled by add() in the order of building. The pointers are not
// owned here: the widgets belong to the FLTK group that was current when they were made.
std::vector<Control *> controls;

// ---- Gimbal -------------------------------------------------------------------
class Gimbal : public Control {
  public:
    Gimbal(int g, int x, int y, int w, int h) : Control(x, y, w, h), g_(g) {}
    bool stale() const override
    {
        return EMU_StickReading(across()) != shown_[0] || EMU_StickReading(up()) != shown_[1];
    }
    void paint() override
    {
        shown_[0] = EMU_StickReading(across());
        shown_[1] = EMU_StickReading(up());
        // The width serves for both directions of the drawing, while follow() measures the
        // vertical one with h(), so the layout has to give a square.
        const int s = w();
        fl_rectf(x(), y(), s, s, FIELD);
        fl_color(GRID);
        // Quarter lines: with a side of 101 they fall at 25, 50 and 75 pixels. The middle pair is
        // drawn over in a brighter colour just below, to mark the centre.
        for (int i = 1; i < 4; i++) {
            fl_xyline(x(), y() + i * (s - 1) / 4, x() + s - 1);
            fl_yxline(x() + i * (s - 1) / 4, y(), y() + s - 1);
        }
        fl_color(TEXT_DIM);
        fl_xyline(x(), y() + (s - 1) / 2, x() + s - 1);
        fl_yxline(x() + (s - 1) / 2, y(), y() + s - 1);
        fl_rect(x(), y(), s, s, GRID);
        const int kx = x() + DESK_GimbalOffset(shown_[0], s, false);
        const int ky = y() + DESK_GimbalOffset(shown_[1], s, true);
        fl_color(GRID);
        fl_line(x() + (s - 1) / 2, y() + (s - 1) / 2, kx, ky);
        // The knob grows slowly with the zoom, in whole pixels: a side of 120 gives a radius of 8
        // + 3 = 11.
        const int r = 8 + s / 40;
        fl_color(dragging_ ? LIT : TEXT);
        fl_pie(kx - r, ky - r, 2 * r, 2 * r, 0, 360);
        fl_color(FIELD);
        fl_arc(kx - r, ky - r, 2 * r, 2 * r, 0, 360);
        text_at(g_ == 0 ? "LEFT" : "RIGHT", x() + 3, y() + s - 14, s - 6, 12, FL_ALIGN_LEFT, TEXT_DIM, 9);
    }
    // Accepting the push makes FLTK send the following drags and the release here even when the
    // mouse has left the square; the clamping in DESK_GimbalReading then keeps the stick at its
    // edge.
    int on_event(int event) override
    {
        switch (event) {
            case FL_PUSH:
                if (Fl::event_button() != FL_LEFT_MOUSE)
                    return 0;
                dragging_ = true;
                follow();
                return 1;
            case FL_DRAG:
                if (dragging_)
                    follow();
                return 1;
            case FL_RELEASE:
                if (!dragging_)
                    return 1;
                dragging_ = false;
                // Each axis is decided by itself: on the gimbal with a holding throttle the other
                // axis still springs back. Step 5 is the centre.
                for (int stick : {across(), up()})
                    if (!holds(stick))
                        EMU_SetStickStep(stick, 5);
                // No stick reading equals INT32_MIN, so the gimbal is stale for certain. Without
                // this a release with both axes holding would change no reading, and the knob
                // would keep its dragging colour.
                shown_[0] = INT32_MIN;  // the knob's colour changes
                WINDOW_InputSeen();
                return 1;
            case FL_ENTER:
            case FL_LEAVE: return 1;
            case FL_MOUSEWHEEL: {
                // One notch nudges 1 %: the vertical wheel the vertical axis,
                // a sideways wheel (or Shift with the wheel) the other one.
                int dx = Fl::event_dx(), dy = Fl::event_dy();
                // Shift turns the wheel sideways just when the event has no sideways part yet, so
                // that a movement the toolkit already reports as horizontal is not overwritten.
                if (Fl::event_shift() && !dx) {
                    dx = dy;
                    dy = 0;
                }
                // Turning the wheel up gives a negative dy, hence the minus: a reading of 2500
                // with dy = -1 becomes 2600, where 10000 is 100 %.
                if (dy)
                    EMU_SetStickReading(up(), EMU_StickReading(up()) - 100 * dy);
                if (dx)
                    EMU_SetStickReading(across(), EMU_StickReading(across()) + 100 * dx);
                WINDOW_InputSeen();
                return 1;
            }
            default: return 0;
        }
    }

  private:
    int across() const { return DESK_GIMBAL_STICKS[g_][0]; }
    int up() const { return DESK_GIMBAL_STICKS[g_][1]; }
    // Sets both axes from the absolute mouse position, so the stick jumps to the point of the
    // click. Event and widget positions are both in window pixels; their difference is the offset
    // into the square. Offset 0 reads -10000 across but +10000 upwards, since screen rows count
    // down.
    void follow()
    {
        EMU_SetStickReading(across(), DESK_GimbalReading(Fl::event_x() - x(), w(), false));
        EMU_SetStickReading(up(), DESK_GimbalReading(Fl::event_y() - y(), h(), true));
        WINDOW_InputSeen();
    }
    int g_;
    bool dragging_ = false;
    int32_t shown_[2] = {INT32_MIN, INT32_MIN};
};

// ---- Lock mark of one stick's axis ------------------------------------------------
class LockMark : public Control {
  public:
    LockMark(int stick, int x, int y, int w, int h) : Control(x, y, w, h), stick_(stick)
    {
        tooltip("Click: this axis holds where it is released, or springs back to the centre");
    }
    // The names are compared by address, which works because name() returns entries of a fixed
    // table. If it filled a shared buffer instead, the address would stay the same and a change of
    // stick mode would go unseen.
    bool stale() const override { return holds(stick_) != shown_ || name() != shown_name_; }
    void paint() override
    {
        shown_ = holds(stick_);
        shown_name_ = name();
        const int ay = y() + h() / 2;
        // The padlock: shut while the axis holds.
        const int lx = x() + 2, ly = ay - 1;
        fl_color(shown_ ? LIT : TEXT_DIM);
        fl_rectf(lx, ly, 9, 6);
        // The shackle is the upper half of an arc, lifted by two pixels while the axis centres so
        // that the lock looks open.
        fl_arc(lx + 1, ly - 6 - (shown_ ? 0 : 2), 7, 9, 0, 180);
        char label[24];
        snprintf(label, sizeof(label), "%s %s", shown_name_, shown_ ? "holds" : "centres");
        text_at(label, x() + 14, y(), w() - 14, h(), FL_ALIGN_LEFT, shown_ ? LIT : TEXT_DIM, 8);
    }
    int on_event(int event) override
    {
        if (event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE) {
            // The current state has to be read before hold_chosen is set. The throttle holds by
            // default, so its first click must give false; with the lines swapped, holds() would
            // read the untouched false in hold[] and the click would appear to do nothing. The
            // stick itself does not move; the new setting counts at the next release of the
            // gimbal.
            hold[stick_] = !holds(stick_);
            hold_chosen[stick_] = true;
            WINDOW_InputSeen();
            return 1;
        }
        return event == FL_RELEASE ? 1 : 0;
    }

  private:
    // What the stick stands for in the stick mode: AIL, ELE, THR or RUD.
    const char *name() const
    {
        static const char *const NAMES[] = {"AIL", "ELE", "THR", "RUD"};
        // MIXER_MapChannel numbers the sticks from 1, this class from 0, hence the + 1. If no
        // function maps to the stick the name is empty.
        for (int i = 1; i <= 4; i++)
            if (MIXER_MapChannel(i) == stick_ + 1)
                return NAMES[i - 1];
        return "";
    }
    int stick_;
    bool shown_ = false;
    const char *shown_name_ = nullptr;
};

// ---- Knob -------------------------------------------------------------------------
class Knob : public Control {
  public:
    Knob(int i, int x, int y, int w, int h) : Control(x, y, w, h), i_(i)
    {
        tooltip("Drag up or down, or turn the wheel (read by no input of this model)");
    }
    bool stale() const override { return emu.knobs[i_] != shown_; }
    void paint() override
    {
        shown_ = emu.knobs[i_];
        const int d = w() - 10, cx = x() + w() / 2, cy = y() + 4 + d / 2;
        fl_color(FACE);
        fl_pie(cx - d / 2, cy - d / 2, d, d, 0, 360);
        fl_color(GRID);
        fl_arc(cx - d / 2, cy - d / 2, d, d, 0, 360);
        // Steps 0-10 over 270 degrees, 0 at the lower left.
        const double a = (225.0 - 27.0 * shown_) * M_PI / 180.0;
        fl_color(LIT);
        // Screen rows grow downwards, so the sine is subtracted. Step 0 points to 225 degrees
        // (lower left), step 5 to 225 - 135 = 90 (straight up) and step 10 to -45 (lower right).
        fl_line(cx, cy, cx + static_cast<int>(lround(cos(a) * (d / 2 - 2))),
                cy - static_cast<int>(lround(sin(a) * (d / 2 - 2))));
        char label[16];
        snprintf(label, sizeof(label), "K%d %d", i_ + 1, shown_);
        text_at(label, x(), y() + h() - 12, w(), 12, FL_ALIGN_CENTER, TEXT, 9);
    }
    int on_event(int event) override
    {
        switch (event) {
            case FL_PUSH:
                if (Fl::event_button() != FL_LEFT_MOUSE)
                    return 0;
                from_y_ = Fl::event_y();
                from_step_ = emu.knobs[i_];
                return 1;
            // Six pixels make one step, counted from where the drag began and not from the last
            // event, so slow movements lose nothing to rounding. Started at step 4 and pulled up
            // 20 pixels, the knob goes to 4 + 20 / 6 = 7; fewer than 6 pixels either way change
            // nothing. The step is passed on unclamped to EMU_SetKnob.
            case FL_DRAG: set(from_step_ + (from_y_ - Fl::event_y()) / 6); return 1;
            case FL_RELEASE:
            case FL_ENTER:
            case FL_LEAVE: return 1;
            case FL_MOUSEWHEEL: set(emu.knobs[i_] - Fl::event_dy() + Fl::event_dx()); return 1;
            default: return 0;
        }
    }

  private:
    void set(int step)
    {
        EMU_SetKnob(i_, step);
        WINDOW_InputSeen();
    }
    int i_;
    int32_t shown_ = -1;
    int from_y_ = 0, from_step_ = 0;
};

// ---- Switch lever ---------------------------------------------------------------
class Lever : public Control {
  public:
    Lever(int sw, int x, int y, int w, int h) : Control(x, y, w, h), sw_(sw)
    {
        tooltip("Click: next position (right click: the one before)");
    }
    // Zero means there is no lever to show: paint() then leaves just the background and on_event()
    // declines the mouse.
    int positions() const { return EMU_SwitchPositions(sw_); }
    bool stale() const override
    {
        // The test of n comes before the remainder because a lever without positions would divide
        // by zero.
        const int n = positions();
        return n != shown_n_ || (n && emu.switches[sw_] % n != shown_pos_);
    }
    void paint() override
    {
        shown_n_ = positions();
        if (!shown_n_)
            return;
        // The counter runs through six values whatever the lever has, and the remainder gives the
        // position: counter 4 is position 0 of two, or position 1 of three.
        shown_pos_ = emu.switches[sw_] % shown_n_;
        const int sx = x() + w() / 2 - 6, sy = y() + 2, sh = h() - 18;
        fl_rectf(sx, sy, 12, sh, FIELD);
        fl_rect(sx, sy, 12, sh, GRID);
        // Position 0 at the top, the last one at the bottom.
        const int travel = sh - 14;
        // The handle is 12 pixels high with a margin of 1 at each end, hence the 14. In a slot of
        // 42 the travel is 28, so three positions start 1, 15 and 29 pixels below its top. The
        // division relies on a lever that exists having at least two positions.
        const int hy = sy + 1 + travel * shown_pos_ / (shown_n_ - 1);
        fl_color(LIT);
        fl_rectf(sx - 4, hy, 20, 12);
        fl_color(FIELD);
        fl_xyline(sx - 4, hy + 6, sx + 15);
        char label[24];
        snprintf(label, sizeof(label), "%s %d", name(), shown_pos_);
        text_at(label, x(), y() + h() - 14, w(), 14, FL_ALIGN_CENTER, TEXT, 9);
    }
    int on_event(int event) override
    {
        if (!positions())
            return 0;
        if (event == FL_PUSH) {
            // Adding 5 modulo 6 is one step back without going negative: 0 becomes 5, which is the
            // last position of both a two-way (5 % 2 = 1) and a three-way lever (5 % 3 = 2).
            // Buttons other than the right one step forward.
            if (Fl::event_button() == FL_RIGHT_MOUSE)
                EMU_SetSwitch(sw_, (emu.switches[sw_] + 5) % 6);
            else
                EMU_StepSwitch(sw_);
            WINDOW_InputSeen();
            return 1;
        }
        return event == FL_RELEASE ? 1 : 0;
    }

  private:
    const char *name() const
    {
        switch (sw_) {
            case SW_A: return "SW A";
            case SW_B: return "SW B";
            default: return EMU_SWITCH_NAMES[sw_];
        }
    }
    int sw_;
    int shown_n_ = -1, shown_pos_ = -1;
};

// ---- Power switch -----------------------------------------------------------------
class Power : public Control {
  public:
    Power(int x, int y, int w, int h) : Control(x, y, w, h)
    {
        tooltip("Click: power off (saves what changed, then ends)");
    }
    bool stale() const override { return emu.powerdown != shown_; }
    void paint() override
    {
        shown_ = emu.powerdown;
        const int sx = x() + w() / 2 - 18, sy = y() + 8;
        fl_rectf(sx, sy, 36, 18, FIELD);
        fl_rect(sx, sy, 36, 18, GRID);
        fl_color(shown_ ? TEXT_DIM : LIT);
        fl_rectf(shown_ ? sx + 2 : sx + 18, sy + 2, 16, 14);
        // The text area is 6 pixels wider than the widget on both sides, which keeps it centred;
        // the clip set in draw() still ends it at the widget's edges.
        text_at(shown_ ? "POWER off" : "POWER on", x() - 6, y() + 30, w() + 12, 14, FL_ALIGN_CENTER, TEXT, 9);
    }
    int on_event(int event) override
    {
        if (event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE) {
            EMU_PowerOff();
            WINDOW_InputSeen();
            return 1;
        }
        return event == FL_RELEASE ? 1 : 0;
    }

  private:
    uint8_t shown_ = 0xFF;
};

// ---- Trim and navigation buttons -----------------------------------------------------
class Button : public Control {
  public:
    Button(int index, int x, int y, int w, int h) : Control(x, y, w, h), i_(index)
    {
        tooltip(INPUT_ButtonName(static_cast<unsigned>(index + 1)));
    }
    // Read from the host state and not from this widget's own press, so a button held by a key
    // lights up too.
    bool lit() const { return (emu.buttons >> i_) & 1; }
    // The mask is indexed by button number, which starts at 1, while emu.buttons starts at bit 0;
    // hence the extra shift. A button the transmitter ignores is drawn dim but can still be
    // clicked.
    bool fitted() const { return !((Transmitter.ignore_buttons >> (i_ + 1)) & 1); }
    bool stale() const override { return lit() != shown_ || fitted() != shown_fitted_; }
    void paint() override
    {
        shown_ = lit();
        shown_fitted_ = fitted();
        fl_draw_box(shown_ ? FL_DOWN_BOX : FL_UP_BOX, x(), y(), w(), h(),
                    shown_          ? LIT
                    : shown_fitted_ ? FACE
                                    : FACE_DIM);
        const Fl_Color ink = shown_ ? FIELD : shown_fitted_ ? TEXT : TEXT_DIM;
        const int cx = x() + w() / 2, cy = y() + h() / 2;
        fl_color(ink);
        if (i_ == 16) {
            text_at("OK", x(), y(), w(), h(), FL_ALIGN_CENTER, ink, 10);
        } else if (i_ == 17) {
            text_at("EXIT", x(), y(), w(), h(), FL_ALIGN_CENTER, ink, 8);
        } else {
            // An arrow: trims point the way they move, + up or right.
            int dir;  // 0 up, 1 down, 2 left, 3 right
            if (i_ >= 12) {
                constexpr int NAV_DIRS[4] = {2, 3, 1, 0};  // Left Right Down Up
                dir = NAV_DIRS[i_ - 12];
            } else {
                // The trims come in pairs with the minus button first, and indices 4-7 are the
                // horizontal ones. Index 5 is therefore plus and horizontal and points right;
                // index 8 is minus and vertical and points down.
                const bool plus = i_ % 2 == 1;
                const bool vertical = i_ < 4 || i_ >= 8;
                dir = vertical ? (plus ? 0 : 1) : (plus ? 3 : 2);
            }
            const int a = 5;
            switch (dir) {
                case 0: fl_polygon(cx - a, cy + a / 2, cx + a, cy + a / 2, cx, cy - a); break;
                case 1: fl_polygon(cx - a, cy - a / 2, cx + a, cy - a / 2, cx, cy + a); break;
                case 2: fl_polygon(cx + a / 2, cy - a, cx + a / 2, cy + a, cx - a, cy); break;
                default: fl_polygon(cx - a / 2, cy - a, cx - a / 2, cy + a, cx + a, cy); break;
            }
        }
    }
    int on_event(int event) override
    {
        switch (event) {
            case FL_PUSH:
                if (Fl::event_button() != FL_LEFT_MOUSE)
                    return 0;
                // A quick second click can arrive while the delayed release of the first is still
                // pending. Left in place, that timer would let go the new press too early.
                Fl::remove_timeout(let_go, this);
                mine_ = true;
                pressed_at_ = CLOCK_getms();
                EMU_SetButton(i_, true);
                WINDOW_InputSeen();
                return 1;
            case FL_DRAG: return 1;
            case FL_RELEASE:
                if (mine_ && CLOCK_getms() - pressed_at_ < MIN_PRESS_MS)
                    Fl::add_timeout((MIN_PRESS_MS - (CLOCK_getms() - pressed_at_)) / 1000.0, let_go, this);
                else if (mine_)
                    release();
                return 1;
            default: return 0;
        }
    }

  private:
    // A click shorter than this stays pressed as long, so that the main
    // loop, which runs a pass at least every mixer run while a button is
    // held, sees it (a quick click comes with its release in one batch of
    // events).
    static constexpr uint32_t MIN_PRESS_MS = 40;
    // A timer callback does not pass through Control::handle, so it has to mark the main thread
    // busy itself before it changes the buttons.
    static void let_go(void *data)
    {
        MainBusy busy;
        static_cast<Button *>(data)->release();
    }
    void release()
    {
        mine_ = false;
        EMU_SetButton(i_, false);
        WINDOW_InputSeen();
    }
    uint32_t pressed_at_ = 0;
    int i_;
    bool mine_ = false;
    bool shown_ = false, shown_fitted_ = true;
};

// ---- Read-out bar ----------------------------------------------------------------------
constexpr int LABEL_W = 66, VALUE_W = 54;

// A bar does not read its value from the host: the window pushes it in. The label is worked out
// here, as it depends on the stick mode, the model's protocol and the names of the inputs.
class Readout : public Control {
  public:
    Readout(int i, int x, int y, int w, int h) : Control(x, y, w, h), i_(i) {}
    // Asks for the redraw directly, since stale() does not look at the value. An unchanged value
    // costs no drawing.
    void set(int32_t v)
    {
        if (v != value_) {
            value_ = v;
            redraw();
        }
    }
    // Compares the text and not the pointer: label_text() returns the same buffer each time.
    bool stale() const override { return strcmp(label_text(), shown_label_) != 0; }
    int on_event(int) override { return 0; }
    void paint() override
    {
        // The copy is needed because the next bar's label_text() overwrites the shared buffer.
        strlcpy(shown_label_, label_text(), sizeof(shown_label_));
        text_at(shown_label_, x(), y(), LABEL_W - 2, h(), FL_ALIGN_LEFT, TEXT, 10);
        const int bx = x() + LABEL_W, bw = w() - LABEL_W - VALUE_W - 4, by = y() + 2, bh = h() - 4;
        fl_rectf(bx, by, bw, bh, FIELD);
        // Full scale is +-100 %; beyond it the bar ends in a warning colour.
        const int mid = bx + bw / 2, half = bw / 2 - 1;
        const int32_t v = value_ > 10000 ? 10000 : value_ < -10000 ? -10000 : value_;
        // A field 126 pixels wide has half = 62, so 5000 (50 %) gives a bar of 31 pixels to the
        // right of the middle and -5000 one of 31 to the left.
        const int len = static_cast<int>(static_cast<int64_t>(v) * half / 10000);
        fl_color(BAR);
        if (len > 0)
            fl_rectf(mid + 1, by + 1, len, bh - 2);
        else if (len < 0)
            fl_rectf(mid + len, by + 1, -len, bh - 2);
        // The two differ just when the value was clamped: 12000 draws a full bar and the mark at
        // the right end, exactly 10000 draws no mark.
        if (v != value_) {
            fl_color(BAR_OVER);
            fl_rectf(value_ > 0 ? bx + bw - 4 : bx, by, 4, bh);
        }
        fl_color(TEXT);
        fl_yxline(mid, by - 1, by + bh);
        char text[EMU_READOUT_TEXT];
        EMU_FormatReadout(text, value_);
        text_at(text, x() + w() - VALUE_W, y(), VALUE_W, h(), FL_ALIGN_RIGHT, TEXT, 10);
    }

  private:
    // Inputs by their names, the sticks by their place on the case and what
    // they stand for in the stick mode; channels with what the model's
    // protocol expects on them.
    const char *label_text() const
    {
        // Shared by all bars and valid until the next call, so a caller that keeps the text must
        // copy it. Drawing and Sync both run on the main thread.
        static char buf[64];
        char name[32];
        if (i_ < 4) {
            // Stays 0 when none of the four functions is mapped to this stick.
            int function = 0;
            for (int f = 1; f <= 4; f++)
                if (MIXER_MapChannel(f) == i_ + 1)
                    function = f;
            snprintf(buf, sizeof(buf), "%s %s", tx_stick_names[i_], INPUT_SourceName(name, function));
        } else if (i_ < DESK_NUM_INPUT_BARS) {
            INPUT_SourceName(buf, static_cast<unsigned>(i_ + 1));
        } else {
            const int ch = i_ - DESK_NUM_INPUT_BARS;
            const uint8_t *map = PROTOCOL_ChannelMap();
            // The protocol may supply no map, and at most its first five entries are used; the
            // other channels show just their number.
            if (map && ch < 5) {
                INPUT_SourceNameAbbrevSwitch(name, map[ch]);
                snprintf(buf, sizeof(buf), "Ch%d %s", ch + 1, name);
            } else {
                snprintf(buf, sizeof(buf), "Ch%d", ch + 1);
            }
        }
        return buf;
    }
    int i_;
    int32_t value_ = 0;
    char shown_label_[64] = "";
};

// ---- Plain labels ----------------------------------------------------------------------
class Heading : public Fl_Widget {
  public:
    // FLTK keeps the pointer to the label and does not copy it, so the text must outlive the
    // widget; string literals do. Headings never change and are therefore not in the controls
    // list.
    Heading(int x, int y, int w, int h, const char *text) : Fl_Widget(x, y, w, h, text)
    {
        box(FL_NO_BOX);
        clear_visible_focus();
    }
    void draw() override
    {
        fl_rectf(x(), y(), w(), h(), BG);
        text_at(label(), x(), y(), w(), h(), FL_ALIGN_LEFT, TEXT_DIM, 10);
    }
};

Gimbal *gimbals[2];
LockMark *locks[EMU_NUM_STICKS];
Knob *knobs[EMU_NUM_KNOBS];
Lever *levers[DESK_NUM_LEVERS];
Power *power;
Button *trims[DESK_NUM_TRIMS];
Button *nav[DESK_NUM_NAV];
Readout *readouts[EMU_NUM_READOUTS];
Heading *inputs_head, *outputs_head;

// Moving a widget does not draw it. The caller redraws the whole window afterwards, which also
// clears the places left behind.
void place(Fl_Widget *w, const DeskRect &r)
{
    w->resize(r.x, r.y, r.w, r.h);
}

// Returns the pointer with its own type, so one expression both registers the control and fills
// the typed array.
template <typename T>
T *add(T *c)
{
    controls.push_back(c);
    return c;
}
}  // namespace

// Must run once, while the window is still FLTK's current group, that is before its end(): the
// widgets join the window through their constructors.
void DESKWIN_Build(const DeskLayout &l)
{
    for (int g = 0; g < 2; g++)
        gimbals[g] = add(new Gimbal(g, l.gimbals[g].x, l.gimbals[g].y, l.gimbals[g].w, l.gimbals[g].h));
    for (int s = 0; s < EMU_NUM_STICKS; s++)
        locks[s] = add(new LockMark(s, l.locks[s].x, l.locks[s].y, l.locks[s].w, l.locks[s].h));
    for (int k = 0; k < EMU_NUM_KNOBS; k++)
        knobs[k] = add(new Knob(k, l.knobs[k].x, l.knobs[k].y, l.knobs[k].w, l.knobs[k].h));
    for (int v = 0; v < DESK_NUM_LEVERS; v++) {
        const DeskRect &r = l.levers[v];
        levers[v] = add(new Lever(DESK_SwitchOfLever(v), r.x, r.y, r.w, r.h));
    }
    power = add(new Power(l.power.x, l.power.y, l.power.w, l.power.h));
    for (int b = 0; b < DESK_NUM_TRIMS; b++)
        trims[b] = add(new Button(b, l.trims[b].x, l.trims[b].y, l.trims[b].w, l.trims[b].h));
    // The navigation buttons continue the numbering after the 12 trims, so nav[0] is index 12,
    // button 13.
    for (int b = 0; b < DESK_NUM_NAV; b++)
        nav[b] = add(new Button(12 + b, l.nav[b].x, l.nav[b].y, l.nav[b].w, l.nav[b].h));
    inputs_head = new Heading(l.inputs_head.x, l.inputs_head.y, l.inputs_head.w, l.inputs_head.h, "Inputs");
    for (int i = 0; i < DESK_NUM_INPUT_BARS; i++) {
        const DeskRect &r = l.input_bars[i];
        readouts[i] = add(new Readout(i, r.x, r.y, r.w, r.h));
    }
    outputs_head = new Heading(l.outputs_head.x, l.outputs_head.y, l.outputs_head.w, l.outputs_head.h,
                               "Channels (the protocol's order)");
    for (int i = 0; i < DESK_NUM_OUTPUT_BARS; i++) {
        const DeskRect &r = l.output_bars[i];
        readouts[DESK_NUM_INPUT_BARS + i] = add(new Readout(DESK_NUM_INPUT_BARS + i, r.x, r.y, r.w, r.h));
    }
    for (int i = 0; i < EMU_NUM_READOUTS; i++)
        emu.readouts[i] = readouts[i];
}

// Changes just the rectangles, so a bar's value or a button being held survives a change of zoom.
void DESKWIN_Place(const DeskLayout &l)
{
    for (int g = 0; g < 2; g++)
        place(gimbals[g], l.gimbals[g]);
    for (int s = 0; s < EMU_NUM_STICKS; s++)
        place(locks[s], l.locks[s]);
    for (int k = 0; k < EMU_NUM_KNOBS; k++)
        place(knobs[k], l.knobs[k]);
    for (int v = 0; v < DESK_NUM_LEVERS; v++)
        place(levers[v], l.levers[v]);
    place(power, l.power);
    for (int b = 0; b < DESK_NUM_TRIMS; b++)
        place(trims[b], l.trims[b]);
    for (int b = 0; b < DESK_NUM_NAV; b++)
        place(nav[b], l.nav[b]);
    place(inputs_head, l.inputs_head);
    place(outputs_head, l.outputs_head);
    for (int i = 0; i < DESK_NUM_INPUT_BARS; i++)
        place(readouts[i], l.input_bars[i]);
    for (int i = 0; i < DESK_NUM_OUTPUT_BARS; i++)
        place(readouts[DESK_NUM_INPUT_BARS + i], l.output_bars[i]);
}

// Lets the window skip a refresh when nothing visible changed. It changes nothing itself; the
// answer stays true until a Sync has noted the mode and the stale controls have been painted.
bool DESKWIN_Stale()
{
    if (Transmitter.mode != hold_mode)
        return true;
    for (const Control *c : controls)
        if (c->stale())
            return true;
    return false;
}

// redraw() just marks a widget for the toolkit's next flush, so several changes before that flush
// cost one drawing. A control stays stale until then, and marking it twice does no harm.
void DESKWIN_Sync()
{
    hold_mode = Transmitter.mode;
    for (Control *c : controls)
        if (c->stale())
            c->redraw();
}

// An index out of range, or a call before DESKWIN_Build has made the bars, is ignored.
void DESKWIN_SetReadout(int i, int32_t value)
{
    if (i >= 0 && i < EMU_NUM_READOUTS && readouts[i])
        readouts[i]->set(value);
}

uint64_t DESKWIN_Draws()
{
    return draws;
}
