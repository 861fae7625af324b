// The calibrations of page 8: the sticks (centre, then both ends, while the
// page waits with the radio stopped) and the touch panel (two targets, then
// a test screen).
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "common/buttons.h"
#include "common/common.h"
#include "common/music.h"
#include "common/timer.h"
#include "config/config.h"
#include "config/display.h"
#include "config/tx.h"
#include "gui/lcd.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/tx_configure_parts.h"
#include "protocol/interface.h"

using namespace tx_configure;

namespace {
constexpr int CALIB_Y = 40;
// Kept at file scope because the registration refers to it by address for the whole run, and the
// same address is needed to unregister it.
buttonAction calib_action;

// ---- Stick calibration ----------------------------------------------------------

const char *const MSG_CENTRE = _tr_noop("Center all \nsticks and knobs\nthen press ENT");
const char *const MSG_EXTREMES = _tr_noop("Move sticks and knobs\nto max & min positions\nthen press ENT");
const char *const MSG_DONE = _tr_noop("Calibration done.\n \nPress ENT.");

// The message label is created without a text callback and shows the string in its data, so
// replacing data and redrawing changes the text. The messages are stored untranslated and looked
// up here.
void show_stick_message(const char *text)
{
    gui->message.data = _tr(text);
    GUI_Redraw(&gui->message);
}

// Takes every button event while the calibration runs, ahead of the GUI's
// own handler (which would keep the short Exit presses).
int stick_buttons(uint32_t buttons, uint8_t flags, void *)
{
    // Releases and long presses are consumed without any effect, so only a fresh press moves the
    // calibration on.
    if (!(flags & BUTTON_PRESS))
        return 1;
    if (buttons & BUTTON_Mask(BUT_EXIT)) {
        // Exit after the last message still keeps the result, as ENT does; at an earlier stage it
        // cancels, and run_stick_calibration puts the saved values back.
        stick_state = stick_state == STICK_DONE ? STICK_FINISHED : STICK_CANCELLED;
        return 1;
    }
    if (!(buttons & BUTTON_Mask(BUT_ENTER)))
        return 0;
    switch (stick_state) {
        case STICK_CENTRE:
            // Captures the centre and restarts both extremes from it, so movement before this
            // press does not count. Inputs are numbered from 1 and the arrays from 0, hence i + 1.
            for (int i = 0; i < NUM_STICK_CALIBRATIONS; i++) {
                const int32_t v = CHAN_ReadRawInput(i + 1);
                cp->seen_max[i] = cp->seen_min[i] = cp->seen_zero[i] = v;
            }
            show_stick_message(MSG_EXTREMES);
            stick_state = STICK_EXTREMES;
            break;
        case STICK_EXTREMES:
            GUI_DrawBackground(0, 0, LCD_SCREEN_WIDTH, LCD_SCREEN_HEIGHT);
            show_stick_message(MSG_DONE);
            stick_state = STICK_DONE;
            break;
        // Reached by ENT on the closing message: the state becomes STICK_FINISHED, which ends the
        // loop in run_stick_calibration.
        default: stick_state = STICK_FINISHED; break;
    }
    return 1;
}

// A stick that was not moved to both sides of its centre has no usable range:
// it keeps its previous calibration.
void store_stick_calibration()
{
    for (int i = 0; i < NUM_STICK_CALIBRATIONS; i++) {
        const int32_t max = cp->seen_max[i], min = cp->seen_min[i], zero = cp->seen_zero[i];
        // The comparisons are strict on both sides. With a centre of 2000, a minimum of 2000 and a
        // maximum of 3900, the stick never went below its centre and is skipped, while the other
        // sticks are still stored.
        if (!(min < zero && zero < max)) {
            printf("stick %d: not moved to both ends; its calibration stays\n", i + 1);
            continue;
        }
        // The readings are stored as the transmitter's 16-bit raw values.
        Transmitter.calibration[i].max = static_cast<uint16_t>(max);
        Transmitter.calibration[i].min = static_cast<uint16_t>(min);
        Transmitter.calibration[i].zero = static_cast<uint16_t>(zero);
    }
}

void end_stick_calibration()
{
    BUTTON_UnregisterCallback(&calib_action);
}

}  // namespace

namespace tx_configure {
// Set to STICK_CENTRE by the page's "Sticks" button before the run starts, then advanced by
// stick_buttons. STICK_FINISHED and STICK_CANCELLED are the two values that end the loop.
uint8_t stick_state;

// Does not return until the calibration is finished or cancelled. The radio protocol is stopped
// first, as nothing else on the page runs meanwhile, and is started again at the end.
void run_stick_calibration()
{
    PROTOCOL_DeInit();
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    BUTTON_RegisterCallback(&calib_action, 0x3FFFF, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY,
                            stick_buttons, nullptr);
    GUI_CreateLabel(&gui->message, 1, CALIB_Y, nullptr, &NARROW_FONT, _tr(MSG_CENTRE));
    // This copy is what a cancelled run restores.
    memcpy(cp->saved, Transmitter.calibration, sizeof(cp->saved));
    for (int i = 0; i < NUM_STICK_CALIBRATIONS; i++) {
        // Starting all three from a real reading gives the comparisons in the loop valid limits
        // from the first pass.
        cp->seen_max[i] = cp->seen_min[i] = cp->seen_zero[i] = CHAN_ReadRawInput(i + 1);
    }
    // While this loop holds control it has to do the periodic work itself: reset the watchdog,
    // watch the power switch, deliver button events and refresh the screen. Without
    // BUTTON_Handler, stick_state would never change and the loop would not end.
    while (stick_state != STICK_FINISHED && stick_state != STICK_CANCELLED) {
        CLOCK_ResetWatchdog();
        if (PWR_CheckPowerSwitch()) {
            // Switched off: what was collected is no calibration, but the
            // other changed settings are kept as at any power-off.
            end_stick_calibration();
            // The readings reach Transmitter.calibration only after the loop, so what is saved
            // here still holds the earlier calibration.
            CONFIG_SaveModelIfNeeded();
            CONFIG_SaveTxIfNeeded();
            PWR_Shutdown();
        }
        if (priority_ready & 1) {
            BUTTON_Handler();
            // Clears only bit 0, so that a screen refresh pending in bit 1 is still seen by the
            // next test.
            priority_ready = priority_ready & ~1;
        }
        if (priority_ready & 2) {
            GUI_RefreshScreen();
            priority_ready = 0;
        }
        for (int i = 0; i < NUM_STICK_CALIBRATIONS; i++) {
            const int32_t v = CHAN_ReadRawInput(i + 1);
            // The minimum never exceeds the maximum, so one reading cannot pass both limits and
            // the else loses nothing.
            if (v > cp->seen_max[i])
                cp->seen_max[i] = v;
            else if (v < cp->seen_min[i])
                cp->seen_min[i] = v;
        }
        CLOCK_Spin();
    }
    if (stick_state == STICK_CANCELLED)
        memcpy(Transmitter.calibration, cp->saved, sizeof(cp->saved));
    else
        store_stick_calibration();
    // The callback goes before the page is rebuilt, so that button presses reach the GUI again.
    // PAGE_TxConfigureInit then resets cp->calibrate, without which the next page event would
    // enter this function again.
    end_stick_calibration();
    PROTOCOL_Init(0);
    PAGE_TxConfigureInit(0);
}

}  // namespace tx_configure

namespace {
// ---- Touch calibration ------------------------------------------------------------

constexpr int TARGET1_X = 20, TARGET1_Y = 52;
// The targets differ on both axes because finish_touch_calibration divides by the distance between
// the two touches on each.
constexpr int TARGET2_X = 300, TARGET2_Y = 220;

const char *touch_message_cb(GuiObject *, const void *)
{
    // States 0 to 2 belong to the first target and the later ones to the second, so the label
    // needs a redraw whenever the state crosses that border.
    tfp_snprintf(cp->text, sizeof(cp->text), _tr_format("Touch target %d"), cp->touch_state <= 2 ? 1 : 2);
    return cp->text;
}

const char *touch_test_cb(GuiObject *, const void *)
{
    tfp_snprintf(cp->text, sizeof(cp->text), "%d*%d-%d-%d", cp->point.x, cp->point.y, cp->point.z1, cp->point.z2);
    return cp->text;
}

// x and y are the top left corner of an 11 pixel box. Callers pass the target minus 5, so a target
// at 20 gets a box over 15 to 25, with its middle on the target.
void create_target(int x, int y)
{
    GUI_CreateLabelBox(&gui->target, static_cast<uint16_t>(x), static_cast<uint16_t>(y), 11, 11, &SMALLBOX_FONT,
                       nullptr, nullptr, "");
}

}  // namespace

namespace tx_configure {
void start_touch_calibration()
{
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    // The states run 0, 1, 2 for the first target (draw the cross, wait for a touch, wait for the
    // release), 3, 4, 5 likewise for the second, and 6 for the test screen. touch_calibration_step
    // advances them.
    cp->touch_state = 0;
    GUI_CreateLabel(&gui->title, 40, 10, nullptr, &TITLE_FONT, _tr("Touch Calibrate"));
    create_target(TARGET1_X - 5, TARGET1_Y - 5);
    GUI_CreateLabelBox(&gui->message, 110, 110, 100, 20, &NARROW_FONT, touch_message_cb, nullptr, nullptr);
    memset(&cp->point, 0, sizeof(cp->point));
    // A scale of 0x10000 is 1.0 in 16.16 fixed point. With zero offsets the panel delivers
    // unscaled coordinates, which the new scale must be computed from.
    SPITouch_Calibrate(0x10000, 0x10000, 0, 0);
}

}  // namespace tx_configure

namespace {
void draw_cross(int x, int y)
{
    LCD_DrawFastHLine(static_cast<int16_t>(x - 5), static_cast<int16_t>(y), 11, SMALLBOX_FONT.font_color);
    LCD_DrawFastVLine(static_cast<int16_t>(x), static_cast<int16_t>(y - 5), 11, SMALLBOX_FONT.font_color);
}

// The cross is painted straight onto the LCD and is no widget. It has to wait until the target box
// is drawn and no full redraw is pending, or it would be painted over.
bool drawn(const GuiObject &obj)
{
    return !(obj.flags & OBJF_DIRTY) && GUI_GetFullRedraw() == 0;
}

void touch_test_exit(GuiObject *, void *)
{
    PAGE_TxConfigureInit(0);
}

// The two points give the scale and offset of each axis; points that do not
// differ on an axis give none, and the calibration starts again.
void finish_touch_calibration()
{
    const struct touch &p1 = cp->first, &p2 = cp->point;
    const int dx = p2.x - p1.x, dy = p2.y - p1.y;
    // Also keeps the divisions below from dividing by zero.
    if (dx == 0 || dy == 0) {
        printf("touch calibration: the two targets were touched at one place; again\n");
        GUI_RemoveObj(&gui->target);
        create_target(TARGET1_X - 5, TARGET1_Y - 5);
        cp->touch_state = 0;
        GUI_Redraw(&gui->message);
        return;
    }
    // Screen distance over raw distance, in 16.16 fixed point. Raw x readings of 400 and 3200 give
    // 280 * 65536 / 2800 = 6553, and the offset becomes 20 - 39 = -19, so raw 3200 maps to 319 -
    // 19 = 300. An axis that runs the other way simply gets a negative scale.
    const int32_t xscale = (TARGET2_X - TARGET1_X) * 65536 / dx;
    const int32_t yscale = (TARGET2_Y - TARGET1_Y) * 65536 / dy;
    // The product is formed in 64 bits: two touches close together give a large scale, and its
    // product with a raw coordinate can exceed 32 bits.
    const int32_t xoffset = TARGET1_X - static_cast<int32_t>(static_cast<int64_t>(p1.x) * xscale / 65536);
    const int32_t yoffset = TARGET1_Y - static_cast<int32_t>(static_cast<int64_t>(p1.y) * yscale / 65536);
    SPITouch_Calibrate(xscale, yscale, xoffset, yoffset);
    Transmitter.touch = {xscale, yscale, xoffset, yoffset};  // kept in tx.ini, applied at start

    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    PAGE_ShowHeader_ExitOnly(_tr("Touch Test"), touch_test_exit);
    // p2 refers to cp->point, so this may be cleared only after the scales are computed. From here
    // on it holds the last reading of the test screen.
    memset(&cp->point, 0, sizeof(cp->point));
    GUI_CreateLabelBox(&gui->message, 85, 107, 150, 25, &SMALLBOX_FONT, touch_test_cb, nullptr, nullptr);
    cp->touch_state = 6;
}

}  // namespace

namespace tx_configure {
void touch_calibration_step()
{
    // The touch state is read once, so the whole step works with one answer.
    const bool touched = SPITouch_IRQ();
    switch (cp->touch_state) {
        case 0:
        case 3:
            // Until the box is on the screen the state stays, and the next call tries again.
            if (drawn(gui->target)) {
                if (cp->touch_state == 0)
                    draw_cross(TARGET1_X, TARGET1_Y);
                else
                    draw_cross(TARGET2_X, TARGET2_Y);
                cp->touch_state++;
            }
            break;
        case 1:
        case 4:
            if (touched) {
                cp->point = SPITouch_GetCoords();
                cp->touch_state++;
            }
            break;
        case 2:
            if (touched) {
                // The reading is refreshed for as long as the touch lasts, so the last one before
                // the release counts. No coordinates are read once the panel is released.
                cp->point = SPITouch_GetCoords();
                break;
            }
            // The first point must be put aside here, because the second target's readings go into
            // the same cp->point.
            cp->first = cp->point;
            GUI_RemoveObj(&gui->target);
            create_target(TARGET2_X - 5, TARGET2_Y - 5);
            cp->touch_state = 3;
            GUI_Redraw(&gui->message);
            break;
        case 5:
            if (touched)
                cp->point = SPITouch_GetCoords();
            else
                finish_touch_calibration();
            break;
        default:
            if (touched) {
                const struct touch t = SPITouch_GetCoords();
                // The label is redrawn only when some part of the reading differs from the one
                // shown.
                if (memcmp(&t, &cp->point, sizeof(t)) != 0) {
                    cp->point = t;
                    GUI_Redraw(&gui->message);
                }
            }
            break;
    }
}
}  // namespace tx_configure
