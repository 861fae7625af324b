// The GUI core: the object list with its global pointers, the refresh pass,
// the background, selection order, touch dispatch and the toolkit's button
// handler.  Each widget kind is reached through its handler table
// (gui/gui_internal.h); this file knows no widget's fields beyond the head.
#include "gui/gui.h"

#include "common/buttons.h"
#include "common/common.h"
#include "config/display.h"
#include "gui/gui_internal.h"
#include "gui/lcd.h"
#include "gui/scrollable.h"
#include "gui/textsel.h"

// The first six entries follow the order of ButtonKind, which indexes them as kind - 1; moving
// them would change the button pictures. The last four share one sheet and differ in the x offset:
// 0, 16, 32 and 48.
const ImageMapEntry image_map[NUM_IMAGE_MAP] = {
    {"media/btn96_24.bmp", 96, 24, 0, 0},  {"media/btn48_24.bmp", 48, 24, 0, 0},  {"media/btn96_16.bmp", 96, 16, 0, 0},
    {"media/btn64_16.bmp", 64, 16, 0, 0},  {"media/btn48_16.bmp", 48, 16, 0, 0},  {"media/btn32_16.bmp", 32, 16, 0, 0},
    {"media/spin192.bmp", 192, 16, 0, 0},  {"media/spin96.bmp", 96, 16, 0, 0},    {"media/spin64.bmp", 64, 16, 0, 0},
    {"media/spin32.bmp", 32, 16, 0, 0},    {"media/spinp96.bmp", 96, 16, 0, 0},   {"media/spinp64.bmp", 64, 16, 0, 0},
    {"media/spinp32.bmp", 32, 16, 0, 0},   {"media/arrows16.bmp", 16, 16, 0, 0},  {"media/arrows16.bmp", 16, 16, 16, 0},
    {"media/arrows16.bmp", 16, 16, 32, 0}, {"media/arrows16.bmp", 16, 16, 48, 0},
};

namespace {
// The list is singly linked in order of creation, which is also the drawing order: later objects
// are painted over earlier ones.
GuiObject *objHEAD;
// The focus may be on a row inside a scrollable, and such rows are kept in a list of their own.
GuiObject *objSELECTED;
// The object that holds the current touch, whether from the panel or from a key; null between
// touches.
GuiObject *objTOUCHED;
GuiObject *objDIALOG;
// 0 draws dirty objects, 1 asks for a full repaint that an open dialog suppresses, and 2 forces
// the repaint even then.
uint8_t FullRedraw;
void (*select_notify)(GuiObject *obj);
GuiTextObserver text_observer;
GuiObject *drawing;  // the object GUI_DrawObject is drawing

// The rectangle of the dialog last drawn, repainted once the dialog is gone.
bool dlg_active;
// Holds a meaningful rectangle while dlg_active is set.
GuiBox dlg_box;

// The page keys and the dialog keys have separate handler records, so both can be registered at
// once. Both lead to handle_buttons.
buttonAction button_action;
buttonAction button_modalaction;

// The background picture's header strip, whatever the theme's header height.
constexpr int HEADER_ROWS = 32;

// Returns null for an object without a kind, and the callers check for that before using a
// handler.
const GuiKindOps *kind_ops(const GuiObject *obj)
{
    switch (obj->type) {
        case GuiObjectType::Button: return &GUI_ButtonOps;
        case GuiObjectType::Label: return &GUI_LabelOps;
        case GuiObjectType::Image: return &GUI_ImageOps;
        case GuiObjectType::Dialog: return &GUI_DialogOps;
        case GuiObjectType::XYGraph: return &GUI_XYGraphOps;
        case GuiObjectType::BarGraph: return &GUI_BarGraphOps;
        case GuiObjectType::TextSelect: return &GUI_TextSelectOps;
        case GuiObjectType::Listbox: return &GUI_ListboxOps;
        case GuiObjectType::Keyboard: return &GUI_KeyboardOps;
        case GuiObjectType::Scrollbar: return &GUI_ScrollbarOps;
        case GuiObjectType::Scrollable: return &GUI_ScrollableOps;
        case GuiObjectType::Rect: return &GUI_RectOps;
        case GuiObjectType::None: break;
    }
    return nullptr;
}

inline bool visible(const GuiObject *obj)
{
    return !(obj->flags & OBJF_HIDDEN);
}

inline bool is(const GuiObject *obj, GuiObjectType type)
{
    return obj && obj->type == type;
}

bool scrollable_with_rows(const GuiObject *obj)
{
    return is(obj, GuiObjectType::Scrollable) && gui_scrollable_rows(const_cast<GuiObject *>(obj));
}

void draw_selection_frame(const GuiObject *obj)
{
    const GuiBox &b = obj->box;
    // The frame is built from nested one-pixel rectangles. The size tests stop it when the box is
    // used up: a box 10 rows high takes at most 5 of them.
    for (int i = 0; i < Display.select.width && 2 * i < b.width && 2 * i < b.height; i++)
        LCD_DrawRect(static_cast<int16_t>(b.x + i), static_cast<int16_t>(b.y + i),
                     static_cast<int16_t>(b.width - 2 * i), static_cast<int16_t>(b.height - 2 * i),
                     Display.select.color);
}

void paint_box(const GuiObject *obj)
{
    GUI_DrawBackground(obj->box.x, obj->box.y, obj->box.width, obj->box.height);
}

// The edges are compared inclusively, so boxes that merely adjoin count as touching: one covering
// columns 0 to 9 touches one starting at column 10.
bool touches(const GuiBox &a, const GuiBox &b)
{
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Everything that lay under a dialog that has closed: the objects that touch
// its rectangle (a scrollable with all its rows), and every label.
void mark_under_dialog(GuiObject *head)
{
    for (GuiObject *obj = head; obj; obj = obj->next) {
        if (!visible(obj))
            continue;
        if (touches(obj->box, dlg_box) || obj->type == GuiObjectType::Label) {
            obj->flags |= OBJF_DIRTY;
            if (scrollable_with_rows(obj))
                gui_mark_list_dirty(gui_scrollable_rows(obj));
        }
    }
}

void full_redraw()
{
    // Set again below if a dialog is among the objects drawn.
    dlg_active = false;
    GUI_DrawBackground(0, 0, LCD_SCREEN_WIDTH, LCD_SCREEN_HEIGHT);
    // While this is set, GUI_DrawBackground ignores requests for parts of the screen, and a dialog
    // draws its frame again.
    FullRedraw = 1;
    for (GuiObject *obj = objHEAD; obj; obj = obj->next) {
        if (!visible(obj)) {
            // The new background has already wiped a hidden object, so it needs no further
            // clearing.
            obj->flags &= ~OBJF_DIRTY;
            continue;
        }
        if (obj->type == GuiObjectType::Dialog) {
            dlg_active = true;
            dlg_box = obj->box;
        }
        GUI_DrawObject(obj);
    }
    FullRedraw = 0;
}

void refresh()
{
    GuiObject *modal = GUI_IsModal();
    // With a dialog open, a request of level 1 is dropped and the pass goes on with the dirty
    // objects, so that the page is not painted over the dialog.
    if (FullRedraw && is(modal, GuiObjectType::Dialog) && FullRedraw != 2) {
        FullRedraw = 0;
    } else if (FullRedraw) {
        full_redraw();
        return;
    }
    if (dlg_active && !objDIALOG) {
        dlg_active = false;
        // The closed dialog's rectangle gets its background first and the objects there are marked
        // afterwards, so the refresh below draws them on top. This needs objDIALOG to be null, or
        // the fill would use the dialog's body colour.
        GUI_DrawBackground(dlg_box.x, dlg_box.y, dlg_box.width, dlg_box.height);
        mark_under_dialog(objHEAD);
    }
    // Starting at the modal object leaves out what was created before it, while its own buttons,
    // which come after it, are still refreshed.
    gui_refresh_list(modal ? modal : objHEAD);
}

GuiObject *modal_or_head()
{
    GuiObject *modal = GUI_IsModal();
    return modal ? modal : objHEAD;
}

// Returns null both for the head, which has no predecessor, and for an object that is not in the
// list.
GuiObject *find_prev(GuiObject *head, const GuiObject *obj)
{
    for (GuiObject *o = head; o; o = o->next)
        if (o->next == obj)
            return o;
    return nullptr;
}

inline bool can_select(const GuiObject *obj)
{
    return visible(obj) && (obj->flags & OBJF_SELECTABLE);
}

// A scrollable that the search lands on hands the focus to its rows: its
// first (or last) selectable row widget, or itself when its rows hold none.
GuiObject *enter_scrollable(GuiObject *obj, bool forward)
{
    if (!is(obj, GuiObjectType::Scrollable) || gui_scrollable_selectable_rows(obj) == 0)
        return obj;
    GuiObject *row =
        forward ? GUI_ScrollableGetNextSelectable(obj, nullptr) : GUI_ScrollableGetPrevSelectable(obj, nullptr);
    return row ? row : obj;
}

bool pressed(uint32_t buttons, TxButton b)
{
    return buttons & BUTTON_Mask(b);
}

// While something modal is up, keys the toolkit has no use for are still reported as handled, so
// they do not act on the page beneath.
int modal_answer()
{
    return GUI_IsModal() ? 1 : 0;
}

int handle_release(uint32_t buttons, uint8_t flags)
{
    const bool key_of_selection =
        pressed(buttons, BUT_LEFT) || pressed(buttons, BUT_RIGHT) || pressed(buttons, BUT_ENTER);
    // This ends a touch that a key began in handle_press. It comes before the long-press test, so
    // a key held for long still releases its object.
    if (objSELECTED && objSELECTED == objTOUCHED && key_of_selection) {
        GUI_TouchRelease();
        return 1;
    }
    if (flags & BUTTON_HAD_LONGPRESS)
        return 0;
    // With nothing selected, Up behaves like Down and picks the first selectable object.
    if (pressed(buttons, BUT_DOWN) || (pressed(buttons, BUT_UP) && !objSELECTED)) {
        // The search may rebuild a scrollable's rows, which takes the old
        // selection away: compare with the selection after it.
        GuiObject *next = GUI_GetNextSelectable(objSELECTED);
        if (!next)
            return modal_answer();
        if (next != objSELECTED)
            GUI_SetSelected(next);
        return 1;
    }
    if (pressed(buttons, BUT_UP)) {
        GuiObject *prev = GUI_GetPrevSelectable(objSELECTED);
        if (prev && prev != objSELECTED)
            GUI_SetSelected(prev);
        return modal_answer();
    }
    if (pressed(buttons, BUT_EXIT) && objSELECTED) {
        if (objDIALOG) {
            gui_dialog_cancel(objDIALOG);
        } else {
            // Outside a dialog, Exit first drops the selection. A further Exit finds none and is
            // left to other handlers unless something is modal.
            objSELECTED->flags |= OBJF_DIRTY;
            objSELECTED = nullptr;
            if (select_notify)
                select_notify(nullptr);
        }
        return 1;
    }
    return modal_answer();
}

int handle_press(uint32_t buttons, uint8_t flags)
{
    const bool long_press = flags & BUTTON_LONGPRESS;
    if (!objHEAD)
        return modal_answer();
    // These keys act on release. The short press is claimed here, so it does not go to another
    // handler in the meantime.
    if (pressed(buttons, BUT_DOWN) || pressed(buttons, BUT_UP) || pressed(buttons, BUT_EXIT))
        return long_press ? modal_answer() : 1;
    if ((pressed(buttons, BUT_ENTER) && long_press) || !objSELECTED)
        return modal_answer();
    // When another object is already being touched, the keys must not take over its touch, or its
    // release would be lost.
    const bool other_touched = objTOUCHED && objTOUCHED != objSELECTED;
    if (pressed(buttons, BUT_ENTER)) {
        if (other_touched)
            return 1;
        // A text select gets the key itself. Other widgets are touched at their centre, so Enter
        // takes the same path as a finger: a box at x = 10 with a width of 96 is touched at x =
        // 58.
        if (objSELECTED->type == GuiObjectType::TextSelect) {
            GUI_PressTextSelect(objSELECTED, BUT_ENTER, 0);
            objTOUCHED = objSELECTED;
        } else {
            const GuiBox &b = objSELECTED->box;
            struct touch centre = {static_cast<uint16_t>(b.x + b.width / 2), static_cast<uint16_t>(b.y + b.height / 2),
                                   0, 0};
            GUI_CheckTouch(&centre, 0);
        }
        return 1;
    }
    if (pressed(buttons, BUT_LEFT) || pressed(buttons, BUT_RIGHT)) {
        if (objSELECTED->type == GuiObjectType::TextSelect && !other_touched) {
            GUI_PressTextSelect(objSELECTED, pressed(buttons, BUT_LEFT) ? BUT_LEFT : BUT_RIGHT, long_press);
            // Recording the touch lets the release of the key end in GUI_TouchRelease.
            objTOUCHED = objSELECTED;
        }
        return 1;
    }
    return modal_answer();
}

int handle_buttons(uint32_t buttons, uint8_t flags, void *)
{
    if (flags & BUTTON_RELEASE)
        return handle_release(buttons, flags);
    return handle_press(buttons, flags);
}
}  // namespace

// ---- Internal state ---------------------------------------------------------------

GuiObject *gui_head()
{
    return objHEAD;
}

void gui_set_head(GuiObject *head)
{
    objHEAD = head;
}

GuiObject *gui_touched()
{
    return objTOUCHED;
}

void gui_set_touched(GuiObject *obj)
{
    objTOUCHED = obj;
}

GuiObject *gui_dialog()
{
    return objDIALOG;
}

void gui_set_dialog(GuiObject *dialog)
{
    objDIALOG = dialog;
}

// Sets the focus without marking objects dirty or calling the selection callback, unlike
// GUI_SetSelected.
void gui_set_selected_raw(GuiObject *obj)
{
    objSELECTED = obj;
}

bool gui_in_list(const GuiObject *head, const GuiObject *obj)
{
    for (const GuiObject *o = head; o; o = o->next)
        if (o == obj)
            return true;
    return false;
}

// The objects cut off a list still get their clean-up (button handlers out
// of the chain, an open dialog closed): their records are cleared or
// re-created next, and a cleared handler record left in the chain would
// break it.
bool gui_prepare_link(GuiObject *obj)
{
    if (!gui_in_list(objHEAD, obj))
        return false;
    GuiObject *tail = obj->next;
    // Cutting the tail first keeps a dialog's clean-up from removing the objects behind it through
    // its own next pointer; the loop below deals with them. obj stays linked, now as the last
    // object.
    obj->next = nullptr;
    // The clean-up handlers may change the redraw level, so it is saved here and put back at the
    // end.
    const uint8_t full = FullRedraw;
    if (const GuiKindOps *ops = kind_ops(obj); ops && ops->remove)
        ops->remove(obj);
    for (GuiObject *o = tail, *next; o; o = next) {
        // The successor is read first, because the link is cleared at the end of the round.
        next = o->next;
        if (const GuiKindOps *ops = kind_ops(o); ops && ops->remove)
            ops->remove(o);
        // Pointers to an object that has been cut off are dropped, or later key and touch handling
        // would work on an object outside the list.
        if (o == objSELECTED)
            objSELECTED = nullptr;
        if (o == objTOUCHED)
            objTOUCHED = nullptr;
        o->flags &= ~OBJF_LIVE;
        o->next = nullptr;
    }
    FullRedraw = full;
    return true;
}

void gui_append(GuiObject *obj)
{
    obj->next = nullptr;
    // Walking the links rather than the objects lets an empty list take the same path as a filled
    // one.
    GuiObject **link = &objHEAD;
    while (*link)
        link = &(*link)->next;
    *link = obj;
}

// Refresh steps for the objects from head on: hidden dirty objects leave
// background behind, then the dirty visible ones are drawn (transparent ones
// over fresh background); a scrollable refreshes its rows the same way.
void gui_refresh_list(GuiObject *head)
{
    // Hidden objects are cleared in a pass of their own before anything is drawn; otherwise their
    // background could wipe out a neighbour that has just been painted.
    for (GuiObject *obj = head; obj; obj = obj->next) {
        if (visible(obj) || !(obj->flags & OBJF_DIRTY))
            continue;
        paint_box(obj);
        obj->flags &= ~OBJF_DIRTY;
    }
    for (GuiObject *obj = head; obj; obj = obj->next) {
        if (!visible(obj))
            continue;
        if (obj->type == GuiObjectType::Scrollable) {
            if (obj->flags & OBJF_DIRTY) {
                // The whole container is cleared, so every row goes back on.
                paint_box(obj);
                obj->flags &= ~OBJF_DIRTY;
                gui_mark_list_dirty(gui_scrollable_rows(obj));
            }
            // The rows are refreshed even when the container is clean, since a single row may be
            // dirty.
            gui_refresh_list(gui_scrollable_rows(obj));
            continue;
        }
        if (!(obj->flags & OBJF_DIRTY))
            continue;
        // Opaque objects cover their own box, so they skip the background.
        if (obj->flags & OBJF_TRANSPARENT)
            paint_box(obj);
        if (obj->type == GuiObjectType::Dialog) {
            // The rectangle is kept here because the dialog's record may be gone by the time the
            // area has to be repainted.
            dlg_active = true;
            dlg_box = obj->box;
        }
        GUI_DrawObject(obj);
    }
}

// Draws the visible objects whether dirty or not, without painting background under them.
void gui_draw_list(GuiObject *head)
{
    for (GuiObject *obj = head; obj; obj = obj->next) {
        if (visible(obj))
            GUI_DrawObject(obj);
        else
            obj->flags &= ~OBJF_DIRTY;
    }
}

// Hidden objects lose their mark instead of gaining one; a dirty hidden object would make the next
// refresh paint background over its box.
void gui_mark_list_dirty(GuiObject *head)
{
    for (GuiObject *obj = head; obj; obj = obj->next) {
        if (!visible(obj)) {
            obj->flags &= ~OBJF_DIRTY;
            continue;
        }
        obj->flags |= OBJF_DIRTY;
        if (scrollable_with_rows(obj))
            gui_mark_list_dirty(gui_scrollable_rows(obj));
    }
}

// The first visible object in list order that accepts the point gets the touch. The result is
// nonzero when the touch was used.
uint8_t gui_touch_list(GuiObject *head, const touch *point, uint8_t long_press)
{
    for (GuiObject *obj = head; obj; obj = obj->next) {
        if (!visible(obj))
            continue;
        const GuiKindOps *ops = kind_ops(obj);
        if (!ops || !ops->accepts || !ops->accepts(obj, point))
            continue;
        // A container hands the touch on and does not become the touched object itself.
        if (ops->container)
            return ops->touch ? ops->touch(obj, point, static_cast<int8_t>(long_press)) : 0;
        // A touch that slides onto another object is ignored until it is released; a repeated
        // touch on the same object goes through.
        if (objTOUCHED && objTOUCHED != obj)
            return 0;
        // Set before the handler runs, so that a redraw shows the object as pressed.
        objTOUCHED = obj;
        return ops->touch ? ops->touch(obj, point, static_cast<int8_t>(long_press)) : 1;
    }
    return 0;
}

// ---- Drawing -------------------------------------------------------------------------

void GUI_DrawImageHelper(uint16_t x, uint16_t y, const ImageMapEntry *entry, uint8_t index)
{
    // The states of a picture lie below one another: for an entry 24 rows high with y_off 0, index
    // 1 starts at row 24.
    LCD_DrawWindowedImageFromFile(static_cast<int16_t>(x), static_cast<int16_t>(y), entry->file, entry->width,
                                  entry->height, entry->x_off,
                                  static_cast<uint16_t>(entry->y_off + entry->height * index));
}

void gui_text_drawn(const char *text, int cx, int cy, int cw, int ch)
{
    // The observer is told which object is being drawn; this is null for text printed outside
    // GUI_DrawObject.
    if (text_observer)
        text_observer(drawing, text, GuiTextCut{cx, cy, cw, ch}, LCD_TextInk());
}

void GUI_SetTextObserver(GuiTextObserver observer)
{
    text_observer = observer;
}

GuiObject *GUI_FirstObject()
{
    return objHEAD;
}

void GUI_DrawObject(GuiObject *obj)
{
    const GuiKindOps *ops = kind_ops(obj);
    // The previous value is put back afterwards, because the draw handler of one object may draw
    // others.
    GuiObject *const outer = drawing;
    drawing = obj;
    if (ops && ops->draw)
        ops->draw(obj);
    drawing = outer;
    // The frame goes on after the widget so that it lies on top. A selected scrollable gets no
    // frame.
    if (obj == objSELECTED && obj->type != GuiObjectType::Scrollable)
        draw_selection_frame(obj);
    obj->flags &= ~OBJF_DIRTY;
}

void GUI_DrawObjects()
{
    gui_draw_list(objHEAD);
}

void GUI_RefreshScreen()
{
    refresh();
    LCD_ForceUpdate();
}

void GUI_DrawScreen()
{
    // Level 2 repaints the page even under an open dialog.
    FullRedraw = 2;
    refresh();
    LCD_ForceUpdate();
}

// Marks the object and draws nothing; the change appears with the next refresh. Null is ignored.
void GUI_Redraw(GuiObject *obj)
{
    if (obj)
        obj->flags |= OBJF_DIRTY;
}

void GUI_RedrawAllObjects()
{
    gui_mark_list_dirty(objHEAD);
}

uint8_t GUI_GetFullRedraw()
{
    return FullRedraw;
}

void GUI_SetFullRedraw(uint8_t full)
{
    FullRedraw = full;
}

// The rectangle is cut to the screen: the background picture has no pixels
// beyond it, and a window reaching past the picture would draw nothing.
void GUI_DrawBackground(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    // In a full redraw the screen has its background already, and painting a part again could
    // erase objects drawn since.
    if (FullRedraw && !(w == LCD_SCREEN_WIDTH && h == LCD_SCREEN_HEIGHT))
        return;
    // The far edges are computed before x and y are cut: x = -5 with w = 20 ends at 15, so columns
    // 0 to 14 remain.
    int x1 = x + w, y1 = y + h;
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    x1 = x1 > LCD_SCREEN_WIDTH ? LCD_SCREEN_WIDTH : x1;
    y1 = y1 > LCD_SCREEN_HEIGHT ? LCD_SCREEN_HEIGHT : y1;
    if (x1 <= x || y1 <= y)
        return;
    // Parts repainted while a dialog is open take its body colour, so transparent objects such as
    // its buttons blend in.
    if (!FullRedraw && objDIALOG) {
        LCD_FillRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x1 - x),
                     static_cast<int16_t>(y1 - y), DIALOGBODY_FONT.fill_color);
        return;
    }
    if (Display.background.drawn_background == 0) {
        // The source offset equals the screen position, so a repainted part lines up with the
        // picture around it.
        LCD_DrawWindowedImageFromFile(static_cast<int16_t>(x), static_cast<int16_t>(y), BACKGROUND_PICTURE,
                                      static_cast<int16_t>(x1 - x), static_cast<int16_t>(y1 - y),
                                      static_cast<uint16_t>(x), static_cast<uint16_t>(y));
        return;
    }
    // A rectangle across the header edge is filled in two colours: with y = 20 and 30 rows, 20 to
    // 31 get the header colour and 32 to 49 the other.
    if (y < HEADER_ROWS) {
        const int split = y1 < HEADER_ROWS ? y1 : HEADER_ROWS;
        LCD_FillRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x1 - x),
                     static_cast<int16_t>(split - y), Display.background.hd_color);
        y = split;
    }
    if (y < y1)
        LCD_FillRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x1 - x),
                     static_cast<int16_t>(y1 - y), Display.background.bg_color);
}

// ---- Objects ----------------------------------------------------------------------------

void GUI_SetHidden(GuiObject *obj, bool hidden)
{
    if (!obj || static_cast<bool>(obj->flags & OBJF_HIDDEN) == hidden)
        return;
    if (hidden)
        obj->flags |= OBJF_HIDDEN;
    else
        obj->flags &= ~OBJF_HIDDEN;
    // Both changes need a refresh: a hidden object leaves background behind, and a shown one is
    // drawn.
    obj->flags |= OBJF_DIRTY;
}

void GUI_SetSelectable(GuiObject *obj, bool selectable)
{
    if (!obj)
        return;
    if (selectable) {
        obj->flags |= OBJF_SELECTABLE;
        return;
    }
    // An object that can no longer be selected loses the focus, and the redraw removes its frame.
    // The selection callback is not called.
    obj->flags &= ~OBJF_SELECTABLE;
    if (obj == objSELECTED) {
        objSELECTED = nullptr;
        obj->flags |= OBJF_DIRTY;
    }
}

void GUI_RemoveObj(GuiObject *obj)
{
    if (!obj || !gui_in_list(objHEAD, obj))
        return;
    // The clean-up runs while the object is still linked, as a dialog finds its buttons through
    // the next pointer.
    const GuiKindOps *ops = kind_ops(obj);
    if (ops && ops->remove)
        ops->remove(obj);
    if (obj == objTOUCHED)
        objTOUCHED = nullptr;
    if (obj == objSELECTED)
        objSELECTED = nullptr;
    obj->flags &= ~OBJF_LIVE;
    // The clean-up may have removed objects around it.
    if (objHEAD == obj) {
        objHEAD = obj->next;
    } else if (GuiObject *prev = find_prev(objHEAD, obj)) {
        prev->next = obj->next;
    }
    obj->next = nullptr;
    // A closed dialog needs no full repaint, because refresh() restores just its rectangle. This
    // also cancels the level 1 that removing its buttons has set. For other kinds an emptied list
    // asks for level 2.
    if (obj->type == GuiObjectType::Dialog)
        FullRedraw = 0;
    else
        FullRedraw = objHEAD ? 1 : 2;
}

void GUI_RemoveAllObjects()
{
    // The head is read afresh each round, since removing a dialog takes further objects with it.
    while (objHEAD)
        GUI_RemoveObj(objHEAD);
    FullRedraw = 2;
}

// Removes obj and what follows it in the list; objects before it stay.
void GUI_RemoveHierObjects(GuiObject *obj)
{
    if (!obj)
        return;
    // The head has no predecessor for the loop below to work from.
    if (obj == objHEAD) {
        GUI_RemoveAllObjects();
        return;
    }
    GuiObject *prev = find_prev(objHEAD, obj);
    if (!prev)
        return;
    while (prev->next)
        GUI_RemoveObj(prev->next);
    FullRedraw = 1;
}

bool GUI_IsEmpty()
{
    return objHEAD == nullptr;
}

bool GUI_IsObjectInsideCurrentList(const GuiObject *obj)
{
    return gui_in_list(objHEAD, obj);
}

void GUI_GetSize(const GuiObject *obj, uint16_t *width, uint16_t *height)
{
    *width = obj->box.width;
    *height = obj->box.height;
}

// ---- Selection ------------------------------------------------------------------------------

GuiObject *GUI_GetSelected()
{
    return objSELECTED;
}

void GUI_SetSelected(GuiObject *obj)
{
    // Null does not clear the selection, and selecting the same object again causes no redraw or
    // callback.
    if (!obj || obj == objSELECTED)
        return;
    // The old and the new object are both redrawn, one to lose the selection frame and the other
    // to get it.
    if (objSELECTED)
        objSELECTED->flags |= OBJF_DIRTY;
    objSELECTED = obj;
    if (select_notify)
        select_notify(obj);
    obj->flags |= OBJF_DIRTY;
}

void GUI_SelectionNotify(void (*notify)(GuiObject *obj))
{
    select_notify = notify;
}

GuiObject *GUI_GetNextSelectable(GuiObject *cur)
{
    if (!objHEAD)
        return nullptr;
    if (cur && (cur->flags & OBJF_IN_SCROLLABLE)) {
        GuiObject *scrollable = GUI_FindScrollableParent(cur);
        if (scrollable) {
            if (GuiObject *row = GUI_ScrollableGetNextSelectable(scrollable, cur))
                return row;
            // When the rows are used up, the search goes on behind the scrollable, since the rows
            // are not in the main list.
            cur = scrollable;
        }
    } else if (is(cur, GuiObjectType::Scrollable) && gui_scrollable_selectable_rows(cur) == 0) {
        // A scrollable whose rows hold nothing to select keeps the focus
        // itself and scrolls on while rows remain below.
        if (GuiObject *row = GUI_ScrollableGetNextSelectable(cur, nullptr))
            return row;
    }
    GuiObject *start = modal_or_head();
    // If the current object is gone from the list, or there is none, the search starts from the
    // beginning.
    const bool in_list = cur && gui_in_list(objHEAD, cur);
    for (GuiObject *obj = in_list ? cur->next : start; obj; obj = obj->next)
        if (can_select(obj))
            return enter_scrollable(obj, true);
    // Wrap around to the beginning.
    for (GuiObject *obj = start; obj; obj = obj->next)
        if (can_select(obj))
            return enter_scrollable(obj, true);
    return nullptr;
}

GuiObject *GUI_GetPrevSelectable(GuiObject *cur)
{
    if (cur && (cur->flags & OBJF_IN_SCROLLABLE)) {
        GuiObject *scrollable = GUI_FindScrollableParent(cur);
        if (scrollable) {
            if (GuiObject *row = GUI_ScrollableGetPrevSelectable(scrollable, cur))
                return row;
            cur = scrollable;
        }
    } else if (is(cur, GuiObjectType::Scrollable) && gui_scrollable_selectable_rows(cur) == 0) {
        if (GuiObject *row = GUI_ScrollableGetPrevSelectable(cur, nullptr))
            return row;
    }
    GuiObject *start = modal_or_head();
    GuiObject *last = nullptr;
    // The list has no backward links, so the walk runs forward and remembers the last selectable
    // object before cur. With no cur it ends with the last one of all.
    for (GuiObject *obj = start; obj && obj != cur; obj = obj->next)
        if (can_select(obj))
            last = obj;
    // Nothing selectable lies before cur, so the search wraps to the last selectable object after
    // it.
    if (!last && cur && gui_in_list(objHEAD, cur))
        for (GuiObject *obj = cur->next; obj; obj = obj->next)
            if (can_select(obj))
                last = obj;
    // If no other object can be selected, the focus stays where it is.
    if (!last)
        last = cur;
    return last ? enter_scrollable(last, false) : nullptr;
}

GuiObject *GUI_IsModal()
{
    // An open dialog takes precedence over other modal objects; among those, the first visible one
    // in the list counts.
    if (objDIALOG)
        return objDIALOG;
    for (GuiObject *obj = objHEAD; obj; obj = obj->next)
        if ((obj->flags & OBJF_LIVE) && visible(obj) && (obj->flags & OBJF_MODAL))
            return obj;
    return nullptr;
}

// ---- Input ------------------------------------------------------------------------------------

void GUI_HandleButtons(uint8_t enable)
{
    if (enable)
        BUTTON_RegisterCallback(&button_action, BUTTON_NAV_MASK,
                                BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY, handle_buttons,
                                nullptr);
    else
        BUTTON_UnregisterCallback(&button_action);
}

void GUI_HandleModalButtons(uint8_t enable)
{
    // The mask covers the buttons below BUT_LAST rather than the navigation keys alone, so other
    // keys cannot reach the page while a dialog is open.
    if (enable)
        BUTTON_RegisterCallback(&button_modalaction, BUTTON_Mask(BUT_LAST) - 1,
                                BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY, handle_buttons,
                                nullptr);
    else
        BUTTON_UnregisterCallback(&button_modalaction);
}

uint8_t GUI_CheckTouch(struct touch *coords, uint8_t long_press)
{
    // Objects created before the modal one are not searched, so touches on them have no effect.
    return gui_touch_list(modal_or_head(), coords, long_press);
}

void GUI_TouchRelease()
{
    GuiObject *obj = objTOUCHED;
    if (!obj)
        return;
    // Cleared before the handler runs, so a button is redrawn as released and the handler is free
    // to remove the object.
    objTOUCHED = nullptr;
    const GuiKindOps *ops = kind_ops(obj);
    if (ops && ops->release)
        ops->release(obj);
}

void GUI_HandleInput(int source, int value)
{
    // Input is passed on when a text select has the focus and is dropped otherwise.
    if (is(objSELECTED, GuiObjectType::TextSelect))
        gui_textsel_input(objSELECTED, source, value);
}
