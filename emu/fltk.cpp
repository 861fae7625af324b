// The emulator window (FLTK): the LCD image, read-outs of the 19 inputs and
// the first 12 channels, keys as buttons, sticks and switches, the mouse as
// touch panel, and the close dialog.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <cstdio>
#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "config/config.h"
#include "emu/host.h"
#include "emu/window.h"

// Key codes from FLTK reach EMU_KeyDown and EMU_KeyUp unchanged, so the build stops here if the
// two sets of constants ever differ.
static_assert(EMU_KEY_Left == FL_Left && EMU_KEY_Right == FL_Right && EMU_KEY_Up == FL_Up &&
              EMU_KEY_Down == FL_Down && EMU_KEY_Return == FL_Enter && EMU_KEY_Escape == FL_Escape);

namespace {
class mywin : public Fl_Window {
  public:
    mywin(int w, int h) : Fl_Window(w, h) {}
    int handle(int event) override;
};

class image_box : public Fl_Box {
  public:
    image_box(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
    // Reads gui.image afresh on each draw: 3 bytes per pixel, and a line step of 0 means rows
    // follow each other without padding.
    void draw() override { fl_draw_image(gui.image, x(), y(), LCD_WIDTH, LCD_HEIGHT, 3, 0); }
};

mywin *main_window;
image_box *image;
Fl_Output *readouts[EMU_NUM_READOUTS];
// FLTK widgets keep only the pointer to their label, so these texts must live as long as the
// read-outs.
char labels[EMU_NUM_READOUTS][10];
// Set by mywin::handle and cleared by window_wait, which uses it to tell real input from other
// FLTK activity.
bool event_seen;

// Returning 1 marks the event as used. For keys this also keeps Escape from closing the window,
// and a used push is what makes FLTK send the drags and the release that follow.
int mywin::handle(int event)
{
    MainBusy busy;
    switch (event) {
    case FL_KEYDOWN:
    case FL_SHORTCUT:
        event_seen = true;
        redraw();
        EMU_KeyDown(Fl::event_text(), Fl::event_key(), Fl::event_shift() != 0);
        return 1;
    case FL_KEYUP:
        event_seen = true;
        EMU_KeyUp(Fl::event_text(), Fl::event_key(), Fl::event_shift() != 0);
        return 1;
    case FL_PUSH:
    case FL_DRAG:
        event_seen = true;
        EMU_TouchAt(Fl::event_x(), Fl::event_y());
        return 1;
    case FL_RELEASE:
        event_seen = true;
        EMU_TouchRelease();
        return 1;
    case FL_FOCUS:
    // Accepting focus here, without passing the event on to the group, keeps it on the window, so
    // keys do not end up in a read-out field.
    case FL_UNFOCUS:
        return 1;
    default:
        return Fl_Window::handle(event);
    }
}

// Values are hundredths of a percent: 2500 is shown as 25.00%. The field is set only when its text
// changes, which spares a redraw on each check.
void set_readout(Fl_Output *field, int32_t value)
{
    char text[16];
    snprintf(text, sizeof(text), "%6.2f%%", value * 100.0 / 10000.0);
    const char *old = field->value();
    if (!old || strcmp(old, text) != 0)
        field->value(text);
}

void update_channels(void *)
{
    MainBusy busy;
    if (!readouts[0])
        return;
    for (int i = 0; i < 19; i++)
        set_readout(readouts[i], CHAN_ReadInput(i + 1));
    for (int i = 0; i < 12; i++)
        set_readout(readouts[19 + i], Channels[i]);
}

void close_window(Fl_Widget *, void *)
{
    MainBusy busy;
    char save[64];
    snprintf(save, sizeof(save), "%s && %s\n", _tr("Save"), _tr("Exit"));
    // Button 0 saves first and button 1 does not; both then leave the process through HOST_Exit.
    if (fl_choice(" ", save, _tr("Exit"), nullptr) == 0) {
        CONFIG_SaveModelIfNeeded();
        CONFIG_SaveTxIfNeeded();
    }
    HOST_Exit(0);
}

void window_init()
{
    Fl::visual(FL_RGB);
    // The last channel row starts at 210 + 20 * 3 = 270 and is 15 high, so 295 leaves a margin
    // below it.
    const int height = LCD_HEIGHT > 295 ? LCD_HEIGHT : 295;
    main_window = new mywin(LCD_WIDTH + 320, height);
    main_window->xclass("qovi-emu");
    image = new image_box(0, EMU_IMAGE_YPOS, LCD_WIDTH, LCD_HEIGHT);
    for (int i = 0; i < 19; i++) {
        int x = i <= 8 ? 410 : 550;
        // The second column starts again at the top: i = 8 gives y = 165, i = 9 gives 180 - 175 =
        // 5.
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
            // Channels run down the columns: j = 2, k = 1 gives n = 25 and label Ch7, which
            // update_channels fills from Channels[6].
            int n = 19 + j + 4 * k;
            snprintf(labels[n], sizeof(labels[n]), "Ch%d", j + 1 + 4 * k);
            readouts[n] = new Fl_Output(xs[k], 210 + 20 * j, 50, 15, labels[n]);
            readouts[n]->textsize(10);
            gui.readouts[n] = readouts[n];
        }
    }
    main_window->end();
    main_window->show();
    main_window->callback(close_window);
    Fl::add_check(update_channels);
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
// tick has fresh work for the main loop.
void window_wait()
{
    uint32_t start = CLOCK_getms();
    event_seen = false;
    do {
        CLOCK_IdleBegin();
        // Short slices let the loop notice priority_ready soon, since that flag does not itself
        // wake FLTK.
        Fl::wait(0.002);
        CLOCK_IdleEnd();
    } while (!event_seen && !priority_ready && CLOCK_getms() - start < 100);
}

void window_repaint()
{
    if (image)
        image->redraw();
}

const HostBackend window_backend = {window_init, window_check, window_flush, window_wait, window_repaint, nullptr};
}  // namespace

const HostBackend *EMU_WindowBackend()
{
    return &window_backend;
}
