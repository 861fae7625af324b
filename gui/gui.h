// The GUI object model and screen refresh: the object head every widget
// record begins with, the object list, selection, touch and button dispatch,
// modal state and the refresh that draws what changed.  The toolkit never
// allocates: each widget record belongs to the page that creates it and
// stays valid until it is removed (or the page's storage is cleared after
// GUI_RemoveAllObjects).  The widget kinds have their own headers
// (gui/button.h, gui/label.h, ...); gui/widgets.h includes them all.
#pragma once

#include <cstdint>

#include "common/target.h"

// Widget kinds; 0, 4 and 5 belong to no widget.
enum class GuiObjectType : uint8_t {
    None = 0,
    Button = 1,
    Label = 2,
    Image = 3,
    Dialog = 6,
    XYGraph = 7,
    BarGraph = 8,
    TextSelect = 9,
    Listbox = 10,
    Keyboard = 11,
    Scrollbar = 12,
    Scrollable = 13,
    Rect = 14,
};

// GuiObject.flags
constexpr uint8_t OBJF_LIVE = 0x01;           // linked into a list
constexpr uint8_t OBJF_HIDDEN = 0x02;         // not drawn, touched or selected
constexpr uint8_t OBJF_MODAL = 0x04;          // captures touches and selection (dialog, keyboard)
constexpr uint8_t OBJF_DIRTY = 0x08;          // drawn at the next refresh
constexpr uint8_t OBJF_TRANSPARENT = 0x10;    // background painted under it before each redraw
constexpr uint8_t OBJF_SELECTABLE = 0x20;     // reached by Up/Down and Enter
constexpr uint8_t OBJF_IN_SCROLLABLE = 0x40;  // a row widget of a scrollable

struct GuiBox {
    uint16_t x, y, width, height;
};

// The head of every widget record.  Widget records derive from it, so a
// pointer to any widget converts to GuiObject * where the toolkit asks for one.
struct GuiObject {
    GuiBox box;
    GuiObject *next;
    GuiObjectType type;
    uint8_t flags;
};

// A window of a picture sheet: width x height at (x_off, y_off) of file.
// Sheets stack the normal picture above the pressed one: index 1 of a sheet
// is the window one height lower.
struct ImageMapEntry {
    const char *file;
    uint8_t width;
    uint8_t height;
    uint16_t x_off;
    uint16_t y_off;
};

enum ImageMapIndex {
    FILE_BTN96_24,
    FILE_BTN48_24,
    FILE_BTN96_16,
    FILE_BTN64_16,
    FILE_BTN48_16,
    FILE_BTN32_16,
    FILE_SPIN192,
    FILE_SPIN96,
    FILE_SPIN64,
    FILE_SPIN32,
    FILE_SPINPRESS96,
    FILE_SPINPRESS64,
    FILE_SPINPRESS32,
    FILE_ARROW_16_UP,
    FILE_ARROW_16_DOWN,
    FILE_ARROW_16_RIGHT,
    FILE_ARROW_16_LEFT,
    NUM_IMAGE_MAP
};
extern const ImageMapEntry image_map[NUM_IMAGE_MAP];

// Draws image_map-style entry (its picture number index) at (x, y).
void GUI_DrawImageHelper(uint16_t x, uint16_t y, const ImageMapEntry *entry, uint8_t index);

// ---- Refresh -------------------------------------------------------------------
// The 100-ms refresh: draws the dirty objects (or the whole screen when a
// full redraw is pending), then updates the LCD.
void GUI_RefreshScreen();
// Repaints the whole screen now, even under an open dialog.
void GUI_DrawScreen();
// Draw regardless of the dirty flag (with the selection frame).
void GUI_DrawObject(GuiObject *obj);
void GUI_DrawObjects();
// Marks obj for redraw at the next refresh.
void GUI_Redraw(GuiObject *obj);
inline void _GUI_Redraw(GuiObject *obj)
{
    GUI_Redraw(obj);
}
// Marks every visible object (rows of scrollables too) for redraw.
void GUI_RedrawAllObjects();
// Full-redraw request: 0 only dirty objects; 1 the whole screen at the next
// refresh unless a dialog is open; 2 the whole screen even under a dialog.
// A page that rebuilds part of its objects saves it, rebuilds, and puts it
// back, so that only its own region is repainted.
uint8_t GUI_GetFullRedraw();
void GUI_SetFullRedraw(uint8_t full);
// Paints the screen background into a rectangle (the theme's picture or
// colours; the dialog body inside an open dialog).  Ignored for anything
// but the whole screen while a full redraw is pending.
void GUI_DrawBackground(int x, int y, int w, int h);

// ---- Objects ------------------------------------------------------------------
void GUI_SetHidden(GuiObject *obj, bool hidden);
inline bool GUI_IsHidden(const GuiObject *obj)
{
    return obj->flags & OBJF_HIDDEN;
}
void GUI_SetSelectable(GuiObject *obj, bool selectable);
inline bool GUI_IsSelectable(const GuiObject *obj)
{
    return obj->flags & OBJF_SELECTABLE;
}
void GUI_RemoveObj(GuiObject *obj);
void GUI_RemoveAllObjects();
// Removes obj and every object linked after it.
void GUI_RemoveHierObjects(GuiObject *obj);
bool GUI_IsEmpty();
bool GUI_IsObjectInsideCurrentList(const GuiObject *obj);
void GUI_GetSize(const GuiObject *obj, uint16_t *width, uint16_t *height);

// ---- Selection ---------------------------------------------------------------------
GuiObject *GUI_GetSelected();
void GUI_SetSelected(GuiObject *obj);
// Told the new selection (or null) whenever it changes.
void GUI_SelectionNotify(void (*notify)(GuiObject *obj));
GuiObject *GUI_GetNextSelectable(GuiObject *cur);
GuiObject *GUI_GetPrevSelectable(GuiObject *cur);
// The open dialog, else the keyboard, else null.
GuiObject *GUI_IsModal();

// ---- Input ---------------------------------------------------------------------------
// Registers (1) or unregisters (0) the toolkit's button handler for the
// navigation buttons; registered once at start-up.
void GUI_HandleButtons(uint8_t enable);
// The same handler for every button while a dialog is open.
void GUI_HandleModalButtons(uint8_t enable);
// Touch entry points of the main loop: long_press 0 on the first sample, 1
// every 100 ms while held (from 500 ms), then one release.  Returns whether
// an object took the touch.
uint8_t GUI_CheckTouch(struct touch *coords, uint8_t long_press);
void GUI_TouchRelease();
// A moved stick or switch, offered to the selected source selector.
void GUI_HandleInput(int source, int value);

// ---- Checking tools ------------------------------------------------------------------
// Told of every text the toolkit draws, right after it is drawn: the object
// being drawn (null outside GUI_DrawObject), the text, the rectangle
// (x, y, width, height) that cuts it and its ink (gui/lcd.h).  Null (the
// default) turns it off.
struct LcdTextInk;
struct GuiTextCut {
    int x, y, width, height;
};
using GuiTextObserver = void (*)(const GuiObject *obj, const char *text, const GuiTextCut &cut, const LcdTextInk &ink);
void GUI_SetTextObserver(GuiTextObserver observer);
// The first object of the screen list (the others follow through next).
GuiObject *GUI_FirstObject();

// Value stepping of the selectors' value callbacks (gui/textsel.cpp): dir +-1
// moves by step, +-2 by big_step, then the value is held to min..max and, for
// step > 1, rounded to the nearest multiple of step.  changed (may be null)
// tells whether the result differs from value.
int32_t GUI_TextSelectHelper(int32_t value, int32_t min, int32_t max, int dir, int step, int big_step,
                             uint8_t *changed);
