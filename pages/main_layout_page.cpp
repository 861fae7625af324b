// The layout editor (page 7, "Main page config"): every layout element as a
// marker that is chosen by touch or by the focus and moved with the
// navigation keys (once Enter or a tap has started a move) or the X and Y
// selectors.  The add dialog with the quick pages and layouts loaded from
// files, the config dialog with each element's source and its deletion, and
// the toggle icon chooser are in pages/main_layout_dialogs.cpp.  Edits go
// into Model.layout, which the model file stores when the model is saved.
#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/telemetry.h"
#include "config/display.h"
#include "config/model.h"
#include "gui/lcd.h"
#include "pages/main_layout.h"
#include "pages/main_layout_editor.h"
#include "pages/model_page.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/model_menu.h"

using namespace main_layout_editor;

namespace {
buttonAction action;

// Battery and power markers, whose elements size themselves on the main page.
constexpr uint16_t LABEL_MARKER_W = 40, LABEL_MARKER_H = 12;

}  // namespace

namespace main_layout_editor {
int index_of(const void *data)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(data));
}
void *data_of(int index)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(index));
}

LayoutElement &elem(int i)
{
    return Model.layout.elem[i];
}

// Size of an element's marker; false when it is not drawn (an empty slot,
// an unknown type, or a place off the screen).
bool marker_loc(const LayoutElement &e, uint16_t *x, uint16_t *y, uint16_t *w, uint16_t *h)
{
    if (!MAINPAGE_WidgetLoc(&e, x, y, w, h))
        return false;
    if (*w == 0 || *h == 0) {
        *w = LABEL_MARKER_W;
        *h = LABEL_MARKER_H;
    }
    return *x < LCD_SCREEN_WIDTH && *y < LCD_SCREEN_HEIGHT && *x + *w <= LCD_SCREEN_WIDTH &&
           *y + *h <= LCD_SCREEN_HEIGHT;
}

// The element's number within its kind, from 1.
}  // namespace main_layout_editor

namespace {
int number_in_kind(int i)
{
    int n = 0;
    for (int k = MAINPAGE_FindNextElem(elem(i).type, 0); k >= 0 && k <= i;
         k = MAINPAGE_FindNextElem(elem(i).type, k + 1))
        n++;
    return n;
}

// A marker with the focus has a white frame; one being moved is drawn
// inverted.
LabelStyle marker_style(unsigned type, bool chosen, bool moving)
{
    uint16_t fill;
    uint8_t font = 0;
    switch (type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX:
        case ELEM_BATTERY:
        case ELEM_TXPOWER: fill = 0x4235; break;
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            fill = 0x4548;
            font = TINY_FONT.font;
            break;
        case ELEM_BAR: fill = 0x4228; break;
        case ELEM_TOGGLE: fill = 0x3186; break;
        default: fill = 0xAA28; break;
    }
    LabelStyle s = {font, LABEL_FILL, WHITE, fill, BLACK};
    if (chosen && moving) {
        s.font_color = static_cast<uint16_t>(~s.font_color);
        s.fill_color = static_cast<uint16_t>(~s.fill_color);
    } else if (chosen) {
        s.outline_color = WHITE;
    }
    return s;
}

const char *marker_text(GuiObject *, const void *data)
{
    const int i = index_of(data);
    const LayoutElement &e = elem(i);
    switch (e.type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX: return LAYOUT_BoxSource(lp->text, e.src);
        case ELEM_MODELICO: return LAYOUT_ElemName(ELEM_MODELICO);
        case ELEM_BATTERY: tfp_snprintf(lp->text, sizeof(lp->text), "B: %d", number_in_kind(i)); return lp->text;
        case ELEM_TXPOWER: tfp_snprintf(lp->text, sizeof(lp->text), "P: %d", number_in_kind(i)); return lp->text;
        default: tfp_snprintf(lp->text, sizeof(lp->text), "%d", number_in_kind(i)); return lp->text;
    }
}

bool is_marker(const GuiObject *obj)
{
    return obj >= &gui->marker[0] && obj < &gui->marker[NUM_ELEMS];
}

void show_editor();

void restyle_markers();

}  // namespace

namespace main_layout_editor {
void choose(int i)
{
    if (i >= 0 && i < NUM_ELEMS && (gui->marker[i].flags & OBJF_LIVE))
        GUI_SetSelected(&gui->marker[i]);
}

// A touch chooses an element for moving at once.
}  // namespace main_layout_editor

namespace {
void choose_for_moving(int i)
{
    choose(i);
    if (lp->chosen == i) {
        lp->moving = 1;
        restyle_markers();
    }
}

void marker_press(GuiObject *, int8_t press_type, const void *data)
{
    const int i = index_of(data);
    if (press_type == 0) {
        lp->marker_held = 0;
    } else if (press_type == 1) {
        if (!lp->marker_held) {
            lp->marker_held = 1;
            choose_for_moving(i);
            open_config();
        }
    } else {
        if (!lp->marker_held)
            choose_for_moving(i);
        lp->marker_held = 0;
    }
}

void restyle_markers()
{
    for (int i = 0; i < NUM_ELEMS; i++) {
        GuiLabel &m = gui->marker[i];
        if (!(m.flags & OBJF_LIVE))
            continue;
        const LabelStyle s = marker_style(elem(i).type, i == lp->chosen, lp->moving);
        GUI_SetLabelDesc(&m, &s);
    }
}

void enable_position(bool on)
{
    GUI_TextSelectEnable(&gui->x_sel, on);
    GUI_TextSelectEnable(&gui->y_sel, on);
    GUI_SetHidden(&gui->cfg_icon, !on);
    GUI_Redraw(&gui->x_sel);
    GUI_Redraw(&gui->y_sel);
}

// Choosing a marker chooses its element; the focus leaving for nothing ends
// the choice; any other focus (a dialog's widgets) keeps it.
void selection_changed(GuiObject *obj)
{
    if (obj && !is_marker(obj))
        return;
    const int8_t chosen = obj ? static_cast<int8_t>(static_cast<const GuiLabel *>(obj) - gui->marker) : int8_t(-1);
    if (chosen != lp->chosen)
        lp->moving = 0;
    lp->chosen = chosen;
    restyle_markers();
    enable_position(lp->chosen >= 0);
}

}  // namespace

namespace main_layout_editor {
void redraw_markers()
{
    for (int i = 0; i < NUM_ELEMS; i++)
        if (gui->marker[i].flags & OBJF_LIVE)
            GUI_Redraw(&gui->marker[i]);
}

// Paints the background over an element's area, one pixel larger on each
// side, cut to the screen.
void clear_area(uint16_t x, uint16_t y, uint16_t w, uint16_t h)
{
    const int x0 = x > 0 ? x - 1 : 0, y0 = y > 0 ? y - 1 : 0;
    int x1 = x + w + 1, y1 = y + h + 1;
    x1 = x1 > LCD_SCREEN_WIDTH ? LCD_SCREEN_WIDTH : x1;
    y1 = y1 > LCD_SCREEN_HEIGHT ? LCD_SCREEN_HEIGHT : y1;
    GUI_DrawBackground(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace main_layout_editor

namespace {
// Moves the chosen element to (x, y), held to the screen below the header.
void move_to(int x, int y)
{
    if (lp->chosen < 0)
        return;
    LayoutElement &e = elem(lp->chosen);
    uint16_t ox, oy, w, h;
    if (!marker_loc(e, &ox, &oy, &w, &h))
        return;
    x = x < 0 ? 0 : x > LCD_SCREEN_WIDTH - w ? LCD_SCREEN_WIDTH - w : x;
    y = y < EDIT_TOP ? EDIT_TOP : y > LCD_SCREEN_HEIGHT - h ? LCD_SCREEN_HEIGHT - h : y;
    if (x == ox && y == oy)
        return;
    clear_area(ox, oy, w, h);
    e.x = static_cast<uint32_t>(x) & 0x1FF;
    e.y = static_cast<uint32_t>(y) & 0x1FF;
    GuiLabel &m = gui->marker[lp->chosen];
    m.box.x = static_cast<uint16_t>(x);
    m.box.y = static_cast<uint16_t>(y);
    redraw_markers();
    GUI_Redraw(&gui->x_sel);
    GUI_Redraw(&gui->y_sel);
}

void move_by(int dx, int dy)
{
    if (lp->chosen >= 0)
        move_to(elem(lp->chosen).x + dx, elem(lp->chosen).y + dy);
}

const char *position_text(GuiObject *, int8_t dir, void *data)
{
    if (lp->chosen < 0)
        return "";
    const bool is_x = index_of(data) == 0;
    const LayoutElement &e = elem(lp->chosen);
    uint16_t x, y, w, h;
    if (!marker_loc(e, &x, &y, &w, &h))
        return "";
    if (dir) {
        if (is_x)
            move_to(GUI_TextSelectHelper(x, 0, LCD_SCREEN_WIDTH - w, dir, 1, 10, nullptr), y);
        else
            move_to(x, GUI_TextSelectHelper(y, EDIT_TOP, LCD_SCREEN_HEIGHT - h, dir, 1, 10, nullptr));
    }
    tfp_snprintf(lp->text, sizeof(lp->text), "%d",
                 is_x ? static_cast<int>(elem(lp->chosen).x) : static_cast<int>(elem(lp->chosen).y));
    return lp->text;
}

// The focus on the previous or next marker, round the layout.
void focus_step(int dir)
{
    for (int n = 1; n <= NUM_ELEMS; n++) {
        const int i = ((lp->chosen + dir * n) % NUM_ELEMS + NUM_ELEMS) % NUM_ELEMS;
        if (gui->marker[i].flags & OBJF_LIVE) {
            choose(i);
            return;
        }
    }
}

// The editor's keys while an element has the focus and no dialog is open.
// Until a move starts, the arrows move the focus (Up and Down through every
// selectable object, as elsewhere; Left and Right from marker to marker)
// and Enter starts a move.  While moving, the arrows move the element (1
// pixel a press, 10 each repeat), Enter opens its config dialog and Exit
// ends the move.  Exit without a move is the toolkit's: its release drops
// the focus.
int editor_buttons(uint32_t buttons, uint8_t flags, void *)
{
    if (lp->chosen < 0 || GUI_IsModal() || GUI_GetSelected() != &gui->marker[lp->chosen])
        return 0;
    const bool enter = buttons & BUTTON_Mask(BUT_ENTER);
    if (!lp->moving) {
        if (enter) {
            if (flags & BUTTON_PRESS) {
                lp->moving = 1;
                restyle_markers();
            }
            return 1;
        }
        const bool left = buttons & BUTTON_Mask(BUT_LEFT), right = buttons & BUTTON_Mask(BUT_RIGHT);
        if (!left && !right)
            return 0;  // Up, Down and Exit: the toolkit moves or drops the focus
        if ((flags & BUTTON_PRESS) && !(flags & BUTTON_RELEASE))
            focus_step(right ? 1 : -1);
        return 1;
    }
    if (buttons & BUTTON_Mask(BUT_EXIT)) {
        if (flags & BUTTON_LONGPRESS)
            return 0;  // a long Exit still leaves the page
        if (flags & BUTTON_RELEASE) {
            lp->moving = 0;
            restyle_markers();
        }
        return 1;
    }
    if (flags & BUTTON_RELEASE)
        return 1;
    const int step = (flags & BUTTON_LONGPRESS) ? 10 : 1;
    if (buttons & BUTTON_Mask(BUT_LEFT))
        move_by(-step, 0);
    else if (buttons & BUTTON_Mask(BUT_RIGHT))
        move_by(step, 0);
    else if (buttons & BUTTON_Mask(BUT_UP))
        move_by(0, -step);
    else if (buttons & BUTTON_Mask(BUT_DOWN))
        move_by(0, step);
    else if (flags & BUTTON_LONGPRESS)
        return 1;
    else if (enter)
        open_config();
    return 1;
}

void create_markers()
{
    for (int i = 0; i < NUM_ELEMS; i++) {
        const LayoutElement &e = elem(i);
        if (e.x == 0 && e.y == 0)
            break;
        uint16_t x, y, w, h;
        if (!marker_loc(e, &x, &y, &w, &h))
            continue;
        const LabelStyle s = marker_style(e.type, false, false);
        GUI_CreateLabelBox(&gui->marker[i], x, y, w, h, &s, marker_text, marker_press, data_of(i));
    }
}

// Markers again after the layout's slots changed.
}  // namespace

namespace main_layout_editor {
void rebuild_markers()
{
    GUI_SelectionNotify(nullptr);
    for (GuiLabel &m : gui->marker)
        GUI_RemoveObj(&m);
    memset(gui->marker, 0, sizeof(gui->marker));
    lp->chosen = -1;
    lp->moving = 0;
    create_markers();
    GUI_SelectionNotify(selection_changed);
    enable_position(false);
}

// ---- Sub-pages --------------------------------------------------------------------

void leave_for_subpage()
{
    BUTTON_UnregisterCallback(&action);
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
}

void back_from_subpage(int chosen, void (*then)())
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    show_editor();
    choose(chosen);
    if (then)
        then();
}

}  // namespace main_layout_editor

namespace {
// ---- The page ---------------------------------------------------------------------

void header_exit(GuiObject *, void *)
{
    PAGE_ChangeByID(PAGEID_MODELMENU);
}

void show_editor()
{
    memset(&gui_objs.u.mainlayout, 0, sizeof(gui_objs.u.mainlayout));
    lp->chosen = -1;
    lp->moving = 0;
    lp->marker_held = 0;
    BUTTON_RegisterCallback(&action, BUTTON_NAV_MASK,
                            BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY, editor_buttons,
                            nullptr);
    if (Model.mixer_mode == MIXER_STANDARD)
        PAGE_ShowHeader_ExitOnly(nullptr, header_exit);
    else
        PAGE_ShowHeader(nullptr);
    GUI_CreateIcon(&gui->add_icon, 32, 0, PAGE_Icon(PAGE_ICON_LAYOUT_ADD), add_icon_press, nullptr);
    GUI_CreateIcon(&gui->cfg_icon, 64, 0, PAGE_Icon(PAGE_ICON_LAYOUT_CONFIG), cfg_icon_press, nullptr);
    GUI_CreateLabelBox(&gui->x_label, 98, 9, 0, 0, &DEFAULT_FONT, nullptr, nullptr, "X");
    GUI_CreateTextSelect(&gui->x_sel, 106, 8, TEXTSELECT_64, nullptr, position_text, data_of(0));
    GUI_CreateLabelBox(&gui->y_label, 180, 9, 0, 0, &DEFAULT_FONT, nullptr, nullptr, "Y");
    GUI_CreateTextSelect(&gui->y_sel, 188, 8, TEXTSELECT_64, nullptr, position_text, data_of(1));
    GUI_SetSelectable(&gui->x_sel, false);
    GUI_SetSelectable(&gui->y_sel, false);
    create_markers();
    enable_position(false);
    GUI_SelectionNotify(selection_changed);
}
}  // namespace

void PAGE_MainLayoutInit(int)
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    lp->add_type = 0;
    show_editor();
}

void PAGE_MainLayoutEvent() {}

void PAGE_MainLayoutExit()
{
    BUTTON_UnregisterCallback(&action);
    GUI_SelectionNotify(nullptr);
}

void PAGE_MainLayoutRestoreDialog(int)
{
    back_from_subpage(-1, open_add);
}
