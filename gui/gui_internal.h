// Shared by the toolkit's own files only (pages use gui/gui.h and the widget
// headers): the table of per-kind handlers through which the core draws,
// touches and removes objects, the creation helper, and the core's state
// behind the public functions.
#pragma once

#include <cstdint>

#include "config/display.h"
#include "gui/gui.h"
#include "gui/lcd.h"

// What the core calls for one widget kind; any entry may be null.
struct GuiKindOps {
    void (*draw)(GuiObject *obj);
    // Whether the object takes a touch at this point (the core has already
    // skipped hidden objects).
    bool (*accepts)(GuiObject *obj, const touch *point);
    // A touch (long_press 0 first sample, 1 repeat) of an accepting object;
    // returns whether it was handled.
    uint8_t (*touch)(GuiObject *obj, const touch *point, int8_t long_press);
    // The end of the touch (the object was the touched one).
    void (*release)(GuiObject *obj);
    // Kind-specific clean-up before the object is unlinked.
    void (*remove)(GuiObject *obj);
    // A container passes touches to its rows instead of becoming the touched
    // object itself.
    bool container;
};
extern const GuiKindOps GUI_ButtonOps, GUI_LabelOps, GUI_ImageOps, GUI_RectOps, GUI_TextSelectOps, GUI_BarGraphOps,
    GUI_XYGraphOps, GUI_DialogOps, GUI_ListboxOps, GUI_ScrollbarOps, GUI_ScrollableOps, GUI_KeyboardOps;

inline bool gui_inside(const GuiBox &b, const touch *p)
{
    return p->x >= b.x && p->x < b.x + b.width && p->y >= b.y && p->y < b.y + b.height;
}

// ---- Linking -------------------------------------------------------------------
// True when obj is in the current list.  A record that is still linked is
// re-created in place: the objects after it leave the list (without their
// clean-up) and it keeps its place; otherwise it is appended.
bool gui_prepare_link(GuiObject *obj);
void gui_append(GuiObject *obj);

// Clears a widget record, fills its head and links it: the common first step
// of every create function.
template <typename Widget>
Widget *gui_create(Widget *w, GuiObjectType type, uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    const bool linked = gui_prepare_link(w);
    *w = Widget{};
    GuiObject *head = w;
    head->box = {x, y, width, height};
    head->type = type;
    head->flags = OBJF_LIVE | OBJF_DIRTY;
    if (!linked)
        gui_append(w);
    return w;
}

// ---- Core state ------------------------------------------------------------------
// The current list is the screen list, except while a scrollable builds or
// removes its rows (it points the list at its own row list meanwhile).
GuiObject *gui_head();
void gui_set_head(GuiObject *head);
GuiObject *gui_touched();
void gui_set_touched(GuiObject *obj);
GuiObject *gui_dialog();
void gui_set_dialog(GuiObject *dialog);
// Moves the focus without notifying or redrawing anything.
void gui_set_selected_raw(GuiObject *obj);
bool gui_in_list(const GuiObject *head, const GuiObject *obj);

// The refresh and drawing steps that a scrollable applies to its rows.
void gui_refresh_list(GuiObject *head);
void gui_draw_list(GuiObject *head);
void gui_mark_list_dirty(GuiObject *head);
// The touch walk over a list (a scrollable's rows).
uint8_t gui_touch_list(GuiObject *head, const touch *point, uint8_t long_press);

// ---- Kind hooks the core needs ------------------------------------------------------
GuiObject *gui_scrollable_rows(GuiObject *scrollable);
uint8_t gui_scrollable_selectable_rows(GuiObject *scrollable);
bool gui_textsel_input(GuiObject *obj, int source, int value);
void gui_dialog_cancel(GuiObject *dialog);

// ---- Text ----------------------------------------------------------------------------
// A style's font, the theme's default font standing in for 0.
inline uint8_t gui_font(uint8_t font)
{
    return font ? font : DEFAULT_FONT.font;
}
// Prints text at (x, y), cut at the rectangle (cx, cy, cw, ch).
// Tells the text observer, if there is one, how the text just printed came out.
void gui_text_drawn(const char *text, int cx, int cy, int cw, int ch);
inline void gui_print_cut(int x, int y, const char *text, int cx, int cy, int cw, int ch)
{
    LCD_SetTextClip(cx, cy, cw, ch);
    LCD_PrintStringXY(x, y, text);
    gui_text_drawn(text, cx, cy, cw, ch);
    LCD_ResetTextClip();
}
