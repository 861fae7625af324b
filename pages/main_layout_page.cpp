// The layout editor (page 7, "Main page config"): every layout element as a
// marker that is chosen by touch or by the focus and moved with the
// navigation keys (once Enter or a tap has started a move) or the X and Y
// selectors; the add dialog with the quick
// pages, the config dialog with each element's source and its deletion,
// layouts loaded from files, and the toggle icon chooser.  Edits go into
// Model.layout, which the model file stores when the model is saved.
#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/telemetry.h"
#include "config/display.h"
#include "config/model.h"
#include "gui/lcd.h"
#include "pages/main_layout.h"
#include "pages/model_page.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/model_menu.h"

namespace {
MainLayoutEditorObjs *const gui = &gui_objs.u.mainlayout.editor;
ToggleIconObjs *const tgl = &gui_objs.u.mainlayout.toggle;
MainLayoutMem *const lp = &pagemem.mainlayout;

buttonAction action;

// Where the editor's screen starts below its header strip.
constexpr int EDIT_TOP = 32;
// The add dialog offers the kinds up to "Model".
constexpr unsigned ADDABLE_LAST = ELEM_MODELICO;
// Battery and power markers, whose elements size themselves on the main page.
constexpr uint16_t LABEL_MARKER_W = 40, LABEL_MARKER_H = 12;

constexpr uint16_t WHITE = 0xFFFF, BLACK = 0x0000;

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

void open_config();
void open_add();
void show_editor();

void restyle_markers();

void choose(int i)
{
    if (i >= 0 && i < NUM_ELEMS && (gui->marker[i].flags & OBJF_LIVE))
        GUI_SetSelected(&gui->marker[i]);
}

// A touch chooses an element for moving at once.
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

// ---- The add dialog ---------------------------------------------------------------

constexpr uint16_t ADD_X = 16, ADD_Y = 10, ADD_W = 288, ADD_H = 220;

const char *type_text(GuiObject *, int8_t dir, void *)
{
    lp->add_type = static_cast<uint8_t>(GUI_TextSelectHelper(lp->add_type, 0, ADDABLE_LAST, dir, 1, 1, nullptr));
    return LAYOUT_ElemName(lp->add_type);
}

const char *quickpage_text(GuiObject *, int8_t dir, void *data)
{
    uint8_t &page = Model.layout.quickpage[index_of(data)];
    if (dir) {
        const int step = dir > 0 ? 1 : -1;
        for (int p = page + step; p >= 0 && p < static_cast<int>(PAGE_GetNumPages()); p += step) {
            if (p == 0 || PAGE_IsValid(p)) {
                page = static_cast<uint8_t>(p);
                break;
            }
        }
    }
    return PAGE_GetName(page);
}

const char *add_text(GuiObject *, void *)
{
    return _tr("Add");
}
const char *load_text(GuiObject *, void *)
{
    return _tr("Load");
}

void add_closed(uint8_t, void *) {}

void add_press(GuiObject *, void *)
{
    const int slot = MAINPAGE_NumElems();
    if (slot >= NUM_ELEMS)
        return;
    LayoutElement e = {};
    e.type = lp->add_type & 0xF;
    uint16_t x, y, w, h;
    e.x = e.y = 1;  // a placeholder place, so that the size can be asked
    MAINPAGE_WidgetLoc(&e, &x, &y, &w, &h);
    e.x = static_cast<uint32_t>((LCD_SCREEN_WIDTH - w) / 2) & 0x1FF;
    e.y = static_cast<uint32_t>((LCD_SCREEN_HEIGHT - EDIT_TOP - h) / 2 + EDIT_TOP) & 0x1FF;
    elem(slot) = e;
    DialogClose(&gui->dialog, 1);
    rebuild_markers();
    choose(slot);
}

void load_press(GuiObject *, void *)
{
    leave_for_subpage();
    MODELPage_ShowLoadSave(4, PAGE_MainLayoutRestoreDialog);
}

void open_add()
{
    LayoutAddDialog &d = gui->dlg.add;
    memset(&gui->dlg, 0, sizeof(gui->dlg));
    GUI_CreateDialog(&gui->dialog, ADD_X, ADD_Y, ADD_W, ADD_H, _tr("Page Config"), nullptr, add_closed, DIALOG_OK,
                     const_cast<char *>(""));
    constexpr uint16_t LABEL_X = ADD_X + 10, SEL_X = ADD_X + 100, BUTTON_X = SEL_X + 128 + 6;
    uint16_t y = ADD_Y + 32;
    GUI_CreateLabelBox(&d.type_label, LABEL_X, y, 0, 0, &DIALOGBODY_FONT, nullptr, nullptr, _tr("Type"));
    GUI_CreateTextSelect(&d.type_sel, SEL_X, y, TEXTSELECT_128, nullptr, type_text, nullptr);
    GUI_CreateButton(&d.add, BUTTON_X, y, BUTTON_48x16, add_text, add_press, nullptr);
    y += 24;
    GUI_CreateLabelBox(&d.template_label, LABEL_X, y, 0, 0, &DIALOGBODY_FONT, nullptr, nullptr, _tr("Template"));
    GUI_CreateButton(&d.load, BUTTON_X, y, BUTTON_48x16, load_text, load_press, nullptr);
    y += 28;
    for (int i = 0; i < NUM_QUICKPAGES; i++, y += 24) {
        GUI_CreateLabelBox(
            &d.menu_label[i], LABEL_X, y, 0, 0, &DIALOGBODY_FONT,
            [](GuiObject *, const void *data) {
                tfp_snprintf(lp->text, sizeof(lp->text), "%s %d", _tr("Menu"), index_of(data) + 1);
                return static_cast<const char *>(lp->text);
            },
            nullptr, data_of(i));
        GUI_CreateTextSelect(&d.menu_sel[i], SEL_X, y, TEXTSELECT_128, nullptr, quickpage_text, data_of(i));
    }
}

void add_icon_press(GuiObject *, void *)
{
    if (!GUI_IsModal())
        open_add();
}

// ---- The config dialog --------------------------------------------------------------

constexpr uint16_t CFG_Y = 42, CFG_H = 188, CFG_ROW_H = 20;

bool telemetry_code_ok(int code)
{
    static char reason[64];
    if (!PAGE_TelemStateCheck(reason, sizeof(reason)))
        return false;
    return code - BOX_TELEM_FIRST + 1 <= TELEMETRY_GetNumTelemSrc();
}

// One step of a box code; codes of telemetry that is off or not of the
// current kind are jumped over: upwards to the first channel, downwards to
// the kind's last value (the last timer when telemetry is off).
int step_box_code(int code, int step)
{
    int next = code + step;
    if (next < 0 || next > BOX_CHANNEL_LAST)
        return code;
    if (next >= BOX_TELEM_FIRST && next < BOX_CHANNEL_FIRST && !telemetry_code_ok(next)) {
        if (step > 0)
            next = BOX_CHANNEL_FIRST;
        else if (telemetry_code_ok(BOX_TELEM_FIRST))
            next = BOX_TELEM_FIRST + TELEMETRY_GetNumTelemSrc() - 1;
        else
            next = BOX_TELEM_FIRST - 1;
    }
    return next;
}

const char *source_text(GuiObject *, int8_t dir, void *data)
{
    LayoutElement &e = elem(index_of(data));
    const int steps = dir == 2 || dir == -2 ? 10 : 1;
    const int step = dir > 0 ? 1 : -1;
    switch (e.type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX:
            for (int n = 0; dir && n < steps; n++)
                e.src = static_cast<uint8_t>(step_box_code(e.src, step));
            return LAYOUT_BoxSource(lp->text, e.src);
        case ELEM_BAR:
            e.src = static_cast<uint8_t>(
                GUI_TextSelectHelper(e.src, 0, NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS, dir, 1, 5, nullptr));
            return e.src ? INPUT_SourceName(lp->text, INP_CH1 - 1 + e.src) : _tr("None");
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            e.src = static_cast<uint8_t>(GUI_TextSelectHelper(e.src, 0, NUM_TRIMS, dir, 1, 1, nullptr));
            if (!e.src)
                return _tr("None");
            tfp_snprintf(lp->text, sizeof(lp->text), "%s%d", _tr("Trim"), e.src);
            return lp->text;
        case ELEM_TOGGLE:
            for (int n = 0; dir && n < steps; n++)
                e.src = static_cast<uint8_t>(INPUT_SelectAbbrevSource(e.src, step));
            return INPUT_SourceNameAbbrevSwitch(lp->text, e.src);
        default: return "";
    }
}

const char *edit_text(GuiObject *, void *)
{
    return _tr("Edit");
}
const char *delete_text(GuiObject *, void *)
{
    return _tr("Delete");
}

void edit_press(GuiObject *obj, void *data)
{
    TGLICO_Select(obj, index_of(data));
}

void delete_press(GuiObject *, void *data)
{
    const int i = index_of(data);
    const unsigned type = elem(i).type;
    DialogClose(&gui->dialog, 0);
    uint16_t x, y, w, h;
    if (marker_loc(elem(i), &x, &y, &w, &h))
        clear_area(x, y, w, h);
    for (int k = i; k < NUM_ELEMS - 1; k++)
        elem(k) = elem(k + 1);
    elem(NUM_ELEMS - 1) = LayoutElement{};
    rebuild_markers();
    const int next = MAINPAGE_FindNextElem(type, 0);
    if (next >= 0 && (gui->marker[next].flags & OBJF_LIVE)) {
        choose(next);
        open_config();
    }
}

int cfg_row(int absrow, int relrow, int y, void *)
{
    LayoutCfgDialog &d = gui->dlg.cfg;
    const int i = lp->cfg_elem[absrow];
    const bool toggle = elem(i).type == ELEM_TOGGLE;
    const uint16_t x = gui->dialog.box.x + 6;
    GUI_CreateLabelBox(
        &d.number[relrow], x, static_cast<uint16_t>(y), 20, 16, &DIALOGBODY_FONT,
        [](GuiObject *, const void *n) {
            tfp_snprintf(lp->text, sizeof(lp->text), "%d", index_of(n) + 1);
            return static_cast<const char *>(lp->text);
        },
        nullptr, data_of(absrow));
    uint16_t bx = x + 24 + 128 + 4;
    if (elem(i).type == ELEM_MODELICO) {
        GUI_CreateLabelBox(&d.model[relrow], x + 24, static_cast<uint16_t>(y), 128, 16, &DIALOGBODY_FONT, nullptr,
                           nullptr, LAYOUT_ElemName(ELEM_MODELICO));
    } else {
        GUI_CreateTextSelect(&d.source[relrow], x + 24, static_cast<uint16_t>(y), TEXTSELECT_128, nullptr, source_text,
                             data_of(i));
    }
    int selectable = elem(i).type == ELEM_MODELICO ? 1 : 2;
    if (toggle) {
        GUI_CreateButton(&d.edit[relrow], bx, static_cast<uint16_t>(y), BUTTON_48x16, edit_text, edit_press,
                         data_of(i));
        bx += 48 + 4;
        selectable++;
    }
    GUI_CreateButton(&d.remove[relrow], bx, static_cast<uint16_t>(y), BUTTON_48x16, delete_text, delete_press,
                     data_of(i));
    return selectable;
}

// A row's widgets by column: the source (or the model row's Delete), then
// Edit and Delete.
GuiObject *cfg_widget(int relrow, int col, void *)
{
    LayoutCfgDialog &d = gui->dlg.cfg;
    GuiObject *cols[3] = {};
    int n = 0;
    if (d.source[relrow].flags & OBJF_LIVE)
        cols[n++] = &d.source[relrow];
    if (d.edit[relrow].flags & OBJF_LIVE)
        cols[n++] = &d.edit[relrow];
    cols[n++] = &d.remove[relrow];
    return col >= 0 && col < n ? cols[col] : nullptr;
}

void cfg_closed(uint8_t, void *)
{
    redraw_markers();
}

void open_config()
{
    if (lp->chosen < 0 || GUI_IsModal())
        return;
    const int chosen = lp->chosen;
    const unsigned type = elem(chosen).type;
    lp->cfg_count = 0;
    int chosen_row = 0;
    for (int k = MAINPAGE_FindNextElem(type, 0); k >= 0; k = MAINPAGE_FindNextElem(type, k + 1)) {
        if (k == chosen)
            chosen_row = lp->cfg_count;
        lp->cfg_elem[lp->cfg_count++] = static_cast<uint8_t>(k);
    }
    const bool toggle = type == ELEM_TOGGLE;
    const uint16_t x = toggle ? 11 : 45, w = toggle ? 293 : 229;
    memset(&gui->dlg, 0, sizeof(gui->dlg));
    GUI_CreateDialog(&gui->dialog, x, CFG_Y, w, CFG_H, _tr("Page Config"), nullptr, cfg_closed, DIALOG_OK,
                     const_cast<char *>(""));
    GuiScrollable &rows = gui->dlg.cfg.rows;
    GUI_CreateScrollable(&rows, x + 2, CFG_Y + 28, w - 4, LAYOUT_CFG_ROWS * CFG_ROW_H, CFG_ROW_H, lp->cfg_count,
                         cfg_row, cfg_widget, nullptr, nullptr);
    if (GuiObject *first = GUI_ShowScrollableRowCol(&rows, chosen_row, 0))
        GUI_SetSelected(first);
}

void cfg_icon_press(GuiObject *, void *)
{
    open_config();
}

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

// ---- The toggle icon chooser ----------------------------------------------------------

constexpr uint16_t TGL_POS_X = 94, TGL_POS_PITCH = 80, TGL_ICON_Y = 40;
constexpr uint16_t TGL_GRID_X = 8, TGL_GRID_Y = 80, TGL_GRID_PITCH = 40;
const LabelStyle FRAME_STYLE = {0, LABEL_OUTLINE, WHITE, WHITE, WHITE};

// The icons to choose from, in sheet order: every icon but index 0 (no icon).
int icon_count()
{
    int n = 0;
    for (int s = 0; s < TOGGLE_SHEETS; s++)
        n += TGLICO_Count(s);
    return n > 0 ? n - 1 : 0;
}
uint8_t icon_at(int n)
{
    n++;
    for (int s = 0; s < TOGGLE_SHEETS; s++) {
        if (n < TGLICO_Count(s))
            return static_cast<uint8_t>((s << 6) | n);
        n -= TGLICO_Count(s);
    }
    return 0;
}
int icon_rows()
{
    return (icon_count() + TGLICO_COLS - 1) / TGLICO_COLS;
}

int toggle_positions()
{
    const int n = INPUT_NumSwitchPos(elem(lp->toggle_elem).src & 0x7F);
    return n < 2 ? 2 : n > 3 ? 3 : n;
}

void show_icon(GuiImage &img, uint8_t index)
{
    const ImageMapEntry e = TGLICO_GetImage(index);
    GUI_ChangeImage(&img, e.file, e.x_off, e.y_off);
}

void update_chooser()
{
    LayoutElement &e = elem(lp->toggle_elem);
    GUI_DrawBackground(tgl->pos_frame.box.x, tgl->pos_frame.box.y, tgl->pos_frame.box.width, tgl->pos_frame.box.height);
    tgl->pos_frame.box.x = static_cast<uint16_t>(TGL_POS_X - 3 + lp->toggle_pos * TGL_POS_PITCH);
    for (int k = 0; k < toggle_positions(); k++)
        show_icon(tgl->pos_icon[k], e.extra[k]);
    GUI_DrawBackground(tgl->icon_frame.box.x, tgl->icon_frame.box.y, tgl->icon_frame.box.width,
                       tgl->icon_frame.box.height);
    bool framed = false;
    for (int slot = 0; slot < TGLICO_ROWS * TGLICO_COLS; slot++) {
        const int n = lp->toggle_row * TGLICO_COLS + slot;
        GuiImage &img = tgl->icon[slot];
        if (n >= icon_count()) {
            GUI_SetHidden(&img, true);
            continue;
        }
        show_icon(img, icon_at(n));
        GUI_SetHidden(&img, false);
        if (icon_at(n) == e.extra[lp->toggle_pos] && e.extra[lp->toggle_pos]) {
            tgl->icon_frame.box.x = static_cast<uint16_t>(img.box.x - 1);
            tgl->icon_frame.box.y = static_cast<uint16_t>(img.box.y - 1);
            framed = true;
        }
    }
    GUI_SetHidden(&tgl->icon_frame, !framed);
    GUI_RedrawAllObjects();
}

void pos_press(GuiObject *, int8_t press_type, const void *data)
{
    if (press_type != -1)
        return;
    const int k = index_of(data);
    if (k == lp->toggle_pos)
        elem(lp->toggle_elem).extra[k] = 0;
    else
        lp->toggle_pos = static_cast<uint8_t>(k);
    update_chooser();
}

void icon_press(GuiObject *, int8_t press_type, const void *data)
{
    if (press_type != -1)
        return;
    const int n = lp->toggle_row * TGLICO_COLS + index_of(data);
    if (n < icon_count())
        elem(lp->toggle_elem).extra[lp->toggle_pos] = icon_at(n);
    update_chooser();
}

int icon_scroll(GuiObject *, uint8_t pos, int8_t dir, void *)
{
    const int last = icon_rows() - TGLICO_ROWS;
    int row = pos + (dir > 0 ? 1 : -1);
    row = row < 0 ? 0 : row > last ? last : row;
    lp->toggle_row = static_cast<uint8_t>(row);
    update_chooser();
    return row;
}

const char *switch_name(GuiObject *, const void *)
{
    return INPUT_SourceNameAbbrevSwitch(lp->text, elem(lp->toggle_elem).src);
}

const char *pos_text(GuiObject *, const void *data)
{
    tfp_snprintf(lp->text, sizeof(lp->text), "%s %d", _tr("Pos"), index_of(data));
    return lp->text;
}

void chooser_done(GuiObject *, void *data)
{
    if (PAGE_CmdValue(data) == 0)
        memcpy(elem(lp->toggle_elem).extra, lp->toggle_saved, sizeof(lp->toggle_saved));
    back_from_subpage(lp->toggle_elem, open_config);
}
}  // namespace

void TGLICO_Select(GuiObject *, int element)
{
    if (element < 0 || element >= NUM_ELEMS || elem(element).type != ELEM_TOGGLE || elem(element).src == 0)
        return;
    leave_for_subpage();
    memset(tgl, 0, sizeof(*tgl));
    lp->toggle_elem = static_cast<uint8_t>(element);
    lp->toggle_pos = 0;
    lp->toggle_row = 0;
    memcpy(lp->toggle_saved, elem(element).extra, sizeof(lp->toggle_saved));
    PAGE_CreateOkButton(165, 4, chooser_done);
    PAGE_CreateCancelButton(216, 4, chooser_done);
    GUI_CreateLabelBox(&tgl->name, 4, 47, 70, 22, &DEFAULT_FONT, switch_name, nullptr, nullptr);
    GUI_CreateRect(&tgl->pos_frame, TGL_POS_X - 3, TGL_ICON_Y - 1, 77, 33, &FRAME_STYLE);
    GUI_CreateRect(&tgl->icon_frame, TGL_GRID_X - 1, TGL_GRID_Y - 1, 34, 33, &FRAME_STYLE);
    for (int k = 0; k < toggle_positions(); k++) {
        const uint16_t x = static_cast<uint16_t>(TGL_POS_X + k * TGL_POS_PITCH);
        GUI_CreateLabelBox(&tgl->pos_label[k], x, 47, 0, 0, &DEFAULT_FONT, pos_text, nullptr, data_of(k));
        const ImageMapEntry img = TGLICO_GetImage(elem(element).extra[k]);
        GUI_CreateImageOffset(&tgl->pos_icon[k], x + 30, TGL_ICON_Y, TOGGLE_W, TOGGLE_H, img.x_off, img.y_off, img.file,
                              pos_press, data_of(k));
    }
    for (int slot = 0; slot < TGLICO_ROWS * TGLICO_COLS; slot++) {
        const ImageMapEntry img = TGLICO_GetImage(0);
        GUI_CreateImageOffset(&tgl->icon[slot], static_cast<uint16_t>(TGL_GRID_X + slot % TGLICO_COLS * TGL_GRID_PITCH),
                              static_cast<uint16_t>(TGL_GRID_Y + slot / TGLICO_COLS * TGL_GRID_PITCH), TOGGLE_W,
                              TOGGLE_H, img.x_off, img.y_off, img.file, icon_press, data_of(slot));
    }
    if (icon_rows() > TGLICO_ROWS)
        GUI_CreateScrollbar(&tgl->scroll, 304, TGL_GRID_Y, 160, static_cast<uint8_t>(icon_rows() - TGLICO_ROWS + 1),
                            &tgl->scroll, icon_scroll, nullptr);
    update_chooser();
}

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
