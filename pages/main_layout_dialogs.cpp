// The layout editor's dialogs: the add dialog with the quick pages and
// layouts loaded from files, the config dialog with each element's source
// and its deletion, and the toggle icon chooser.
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
// Shares a union with the editor's own widgets, so it may be written after the editor's objects
// are gone; TGLICO_Select() calls leave_for_subpage() first.
ToggleIconObjs *const tgl = &gui_objs.u.mainlayout.toggle;

// The add dialog offers the kinds up to "Model".
constexpr unsigned ADDABLE_LAST = ELEM_MODELICO;

// ---- The add dialog ---------------------------------------------------------------

constexpr uint16_t ADD_X = 16, ADD_Y = 10, ADD_W = 288, ADD_H = 220;

const char *type_text(GuiObject *, int8_t dir, void *)
{
    // add_press() takes this value as the new element's type. open_add() does not reset it, so the
    // last choice can be offered again.
    lp->add_type = static_cast<uint8_t>(GUI_TextSelectHelper(lp->add_type, 0, ADDABLE_LAST, dir, 1, 1, nullptr));
    return LAYOUT_ElemName(lp->add_type);
}

const char *quickpage_text(GuiObject *, int8_t dir, void *data)
{
    uint8_t &page = Model.layout.quickpage[index_of(data)];
    if (dir) {
        const int step = dir > 0 ? 1 : -1;
        // Skips pages that are not valid: if 4 and 5 are not, a step up from 3 lands on 6. Page 0
        // is accepted without the check. With no valid page in that direction the old one stays.
        // The reference writes straight into the model.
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

// Nothing to do on closing: add_press() rebuilds the markers itself, and the quick pages are
// already in the model.
void add_closed(uint8_t, void *) {}

void add_press(GuiObject *, void *)
{
    // The list has no gaps, so the count of used slots is also the first free one. With the list
    // full the press is ignored and the dialog stays open.
    const int slot = MAINPAGE_NumElems();
    if (slot >= NUM_ELEMS)
        return;
    LayoutElement e = {};
    e.type = lp->add_type & 0xF;
    uint16_t x, y, w, h;
    e.x = e.y = 1;  // a placeholder place, so that the size can be asked
    // At 0, 0 the element would count as an empty slot and w and h would stay unset.
    MAINPAGE_WidgetLoc(&e, &x, &y, &w, &h);
    e.x = static_cast<uint32_t>((LCD_SCREEN_WIDTH - w) / 2) & 0x1FF;
    // Centred in the area below EDIT_TOP. If the screen were 240 high, EDIT_TOP 40 and h 20, y
    // would be 180 / 2 + 40 = 130, with 90 pixels free on either side. The mask keeps the value to
    // nine bits.
    e.y = static_cast<uint32_t>((LCD_SCREEN_HEIGHT - EDIT_TOP - h) / 2 + EDIT_TOP) & 0x1FF;
    elem(slot) = e;
    DialogClose(&gui->dialog, 1);
    rebuild_markers();
    // Comes last, as the new element has its marker only after the rebuild.
    choose(slot);
}

void load_press(GuiObject *, void *)
{
    // The editor is left before the file list takes over the screen; the list comes back through
    // PAGE_MainLayoutRestoreDialog().
    leave_for_subpage();
    MODELPage_ShowLoadSave(4, PAGE_MainLayoutRestoreDialog);
}

}  // namespace

namespace main_layout_editor {
void open_add()
{
    LayoutAddDialog &d = gui->dlg.add;
    // The add and config dialogs share this union, so what the other one left, its flags included,
    // is cleared before widgets are made in it.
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
    // The row number travels in the data pointer, so one pair of callbacks serves all rows. The
    // labels are built in the shared lp->text, which the next text callback may overwrite.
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
    // Nothing is opened while a modal dialog or page is up.
    if (!GUI_IsModal())
        open_add();
}

}  // namespace main_layout_editor

namespace {
// ---- The config dialog --------------------------------------------------------------

constexpr uint16_t CFG_Y = 42, CFG_H = 188, CFG_ROW_H = 20;

bool telemetry_code_ok(int code)
{
    // The check wants a buffer for its reason; the text is not used here.
    static char reason[64];
    if (!PAGE_TelemStateCheck(reason, sizeof(reason)))
        return false;
    // Turns the code into a source number from 1: with 10 sources, BOX_TELEM_FIRST + 9 passes and
    // + 10 does not. There is no lower check, so the code must not be below BOX_TELEM_FIRST.
    return code - BOX_TELEM_FIRST + 1 <= TELEMETRY_GetNumTelemSrc();
}

// One step of a box code; codes of telemetry that is off or not of the
// current kind are jumped over: upwards to the first channel, downwards to
// the kind's last value (the last timer when telemetry is off).
int step_box_code(int code, int step)
{
    int next = code + step;
    // No wrapping: a step past either end keeps the old code.
    if (next < 0 || next > BOX_CHANNEL_LAST)
        return code;
    // With 10 sources, a step up from BOX_TELEM_FIRST + 9 lands on BOX_CHANNEL_FIRST, and a step
    // down from there goes back to + 9, so both directions visit the same codes.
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
    // A big step is made of ten single ones, so that each of them can jump over telemetry codes or
    // sources that cannot be chosen. With dir 0 the loops do not run and the text is just read.
    const int steps = dir == 2 || dir == -2 ? 10 : 1;
    const int step = dir > 0 ? 1 : -1;
    switch (e.type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX:
            for (int n = 0; dir && n < steps; n++)
                e.src = static_cast<uint8_t>(step_box_code(e.src, step));
            return LAYOUT_BoxSource(lp->text, e.src);
        case ELEM_BAR:
            // A bar's source counts channels from 1, with 0 for none: 1 gives INP_CH1 - 1 + 1, the
            // first channel.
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
    // Noted before the list moves, because the slot will then hold another element, and the type
    // decides what the reopened dialog lists.
    const unsigned type = elem(i).type;
    // Has to close before open_config() below, which refuses to open over a modal dialog.
    DialogClose(&gui->dialog, 0);
    uint16_t x, y, w, h;
    // The old marker's place is cleared while the slot still has its position; after the shift it
    // can no longer be asked for.
    if (marker_loc(elem(i), &x, &y, &w, &h))
        clear_area(x, y, w, h);
    // Closes the gap, as searching and counting stop at the first empty slot. Deleting slot 2 of
    // five elements moves 3 and 4 down to 2 and 3.
    for (int k = i; k < NUM_ELEMS - 1; k++)
        elem(k) = elem(k + 1);
    // Without this a full list would keep its last element twice.
    elem(NUM_ELEMS - 1) = LayoutElement{};
    rebuild_markers();
    // The dialog comes back on the first remaining element of the kind; when none is left it stays
    // closed.
    const int next = MAINPAGE_FindNextElem(type, 0);
    if (next >= 0 && (gui->marker[next].flags & OBJF_LIVE)) {
        choose(next);
        open_config();
    }
}

// absrow is the place in cfg_elem, relrow the set of widgets that shows it. The line number uses
// absrow, while the callbacks that change an element get its slot i, which differs as soon as
// other kinds lie between.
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
    // The number of columns that can be selected: 1 for the model icon, 2 for a source and Delete,
    // 3 with Edit. It has to agree with the widgets that cfg_widget() finds.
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
    // Packs the live widgets to the left, so a toggle row gives source, Edit, Delete, a plain row
    // source, Delete, and a model row has Delete as column 0. A column beyond those gives null.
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

}  // namespace

namespace main_layout_editor {
void open_config()
{
    // Needs a chosen element, since its type decides which rows are listed.
    if (lp->chosen < 0 || GUI_IsModal())
        return;
    const int chosen = lp->chosen;
    const unsigned type = elem(chosen).type;
    lp->cfg_count = 0;
    int chosen_row = 0;
    // Collects the slots of the kind in list order and notes the row of the chosen one. Each slot
    // is found at most once, so cfg_elem with its NUM_ELEMS places cannot overflow.
    for (int k = MAINPAGE_FindNextElem(type, 0); k >= 0; k = MAINPAGE_FindNextElem(type, k + 1)) {
        if (k == chosen)
            chosen_row = lp->cfg_count;
        lp->cfg_elem[lp->cfg_count++] = static_cast<uint8_t>(k);
    }
    const bool toggle = type == ELEM_TOGGLE;
    // Toggle rows have the Edit button as well, hence the wider box.
    const uint16_t x = toggle ? 11 : 45, w = toggle ? 293 : 229;
    memset(&gui->dlg, 0, sizeof(gui->dlg));
    GUI_CreateDialog(&gui->dialog, x, CFG_Y, w, CFG_H, _tr("Page Config"), nullptr, cfg_closed, DIALOG_OK,
                     const_cast<char *>(""));
    GuiScrollable &rows = gui->dlg.cfg.rows;
    GUI_CreateScrollable(&rows, x + 2, CFG_Y + 28, w - 4, LAYOUT_CFG_ROWS * CFG_ROW_H, CFG_ROW_H, lp->cfg_count,
                         cfg_row, cfg_widget, nullptr, nullptr);
    // Opens scrolled to the chosen element's row, with its first column selected.
    if (GuiObject *first = GUI_ShowScrollableRowCol(&rows, chosen_row, 0))
        GUI_SetSelected(first);
}

void cfg_icon_press(GuiObject *, void *)
{
    open_config();
}

}  // namespace main_layout_editor

namespace {
// ---- The toggle icon chooser ----------------------------------------------------------

constexpr uint16_t TGL_POS_X = 94, TGL_POS_PITCH = 80, TGL_ICON_Y = 40;
constexpr uint16_t TGL_POS_FRAME_W = 77;  // a position's label and icon, with a margin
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
    // Skips index 0, then walks the sheets. With 10 icons on sheet 0, n = 8 gives index 9, while n
    // = 9 becomes 10, less 10 is 0 on sheet 1: index 0x40. Past the last icon the result is 0, no
    // icon.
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
    // Rounded up: 29 icons make (29 + 6) / 7 = 5 rows.
    return (icon_count() + TGLICO_COLS - 1) / TGLICO_COLS;
}

int toggle_positions()
{
    const int n = INPUT_NumSwitchPos(elem(lp->toggle_elem).src & 0x7F);
    // Kept to 2 or 3, as the chooser has widgets, and a saved copy, for three positions.
    return n < 2 ? 2 : n > 3 ? 3 : n;
}

void show_icon(GuiImage &img, uint8_t index)
{
    const ImageMapEntry e = TGLICO_GetImage(index);
    GUI_ChangeImage(&img, e.file, e.x_off, e.y_off);
}

// Brings the whole chooser in line with lp and the element; the press and scroll callbacks change
// their one value and then call this.
void update_chooser()
{
    LayoutElement &e = elem(lp->toggle_elem);
    // The old frame's area is painted over before the box moves; afterwards its place would be
    // lost.
    GUI_DrawBackground(tgl->pos_frame.box.x, tgl->pos_frame.box.y, tgl->pos_frame.box.width, tgl->pos_frame.box.height);
    // The frame for position 1 stands at 94 - 3 + 80 = 171.
    tgl->pos_frame.box.x = static_cast<uint16_t>(TGL_POS_X - 3 + lp->toggle_pos * TGL_POS_PITCH);
    // The last position's frame stops at the screen's edge (its icon ends
    // 4 pixels before it).
    const int room = LCD_SCREEN_WIDTH - tgl->pos_frame.box.x;
    tgl->pos_frame.box.width = static_cast<uint16_t>(room < TGL_POS_FRAME_W ? room : TGL_POS_FRAME_W);
    for (int k = 0; k < toggle_positions(); k++)
        show_icon(tgl->pos_icon[k], e.extra[k]);
    GUI_DrawBackground(tgl->icon_frame.box.x, tgl->icon_frame.box.y, tgl->icon_frame.box.width,
                       tgl->icon_frame.box.height);
    bool framed = false;
    for (int slot = 0; slot < TGLICO_ROWS * TGLICO_COLS; slot++) {
        const int n = lp->toggle_row * TGLICO_COLS + slot;
        GuiImage &img = tgl->icon[slot];
        // The last row may be partly filled: places without an icon are hidden, and shown again
        // once scrolling gives them one.
        if (n >= icon_count()) {
            GUI_SetHidden(&img, true);
            continue;
        }
        show_icon(img, icon_at(n));
        GUI_SetHidden(&img, false);
        // The frame goes one pixel outside the icon in use. It stays hidden when the position has
        // no icon or its icon is scrolled out of view.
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
    // Pressing another position selects it; pressing the selected one again removes its icon.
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
    // The pressed place counts from the first row shown: place 3 with toggle_row 2 is icon 2 * 7 +
    // 3 = 17. The choice goes straight into the model; Cancel takes it back from toggle_saved.
    const int n = lp->toggle_row * TGLICO_COLS + index_of(data);
    if (n < icon_count())
        elem(lp->toggle_elem).extra[lp->toggle_pos] = icon_at(n);
    update_chooser();
}

int icon_scroll(GuiObject *, uint8_t pos, int8_t dir, void *)
{
    // The scrollbar is made only for more than TGLICO_ROWS rows, so last is at least 1 here. Any
    // dir above 0 moves one row down, any other one row up, within 0 to last.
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
    // Both buttons end here. The changes are already in the model, so OK has nothing to store, and
    // the value 0 puts the old icons back.
    if (PAGE_CmdValue(data) == 0)
        memcpy(elem(lp->toggle_elem).extra, lp->toggle_saved, sizeof(lp->toggle_saved));
    back_from_subpage(lp->toggle_elem, open_config);
}
}  // namespace

void TGLICO_Select(GuiObject *, int element)
{
    // A toggle without a source has no switch positions to give icons to, so the chooser does not
    // open and the page stays as it is.
    if (element < 0 || element >= NUM_ELEMS || elem(element).type != ELEM_TOGGLE || elem(element).src == 0)
        return;
    leave_for_subpage();
    memset(tgl, 0, sizeof(*tgl));
    lp->toggle_elem = static_cast<uint8_t>(element);
    lp->toggle_pos = 0;
    lp->toggle_row = 0;
    // Saved before the first change can be made, for Cancel.
    memcpy(lp->toggle_saved, elem(element).extra, sizeof(lp->toggle_saved));
    PAGE_CreateOkButton(165, 4, chooser_done);
    PAGE_CreateCancelButton(216, 4, chooser_done);
    GUI_CreateLabelBox(&tgl->name, 4, 47, 70, 22, &DEFAULT_FONT, switch_name, nullptr, nullptr);
    GUI_CreateRect(&tgl->pos_frame, TGL_POS_X - 3, TGL_ICON_Y - 1, TGL_POS_FRAME_W, 33, &FRAME_STYLE);
    GUI_CreateRect(&tgl->icon_frame, TGL_GRID_X - 1, TGL_GRID_Y - 1, 34, 33, &FRAME_STYLE);
    for (int k = 0; k < toggle_positions(); k++) {
        const uint16_t x = static_cast<uint16_t>(TGL_POS_X + k * TGL_POS_PITCH);
        GUI_CreateLabelBox(&tgl->pos_label[k], x, 47, 0, 0, &DEFAULT_FONT, pos_text, nullptr, data_of(k));
        const ImageMapEntry img = TGLICO_GetImage(elem(element).extra[k]);
        GUI_CreateImageOffset(&tgl->pos_icon[k], x + 30, TGL_ICON_Y, TOGGLE_W, TOGGLE_H, img.x_off, img.y_off, img.file,
                              pos_press, data_of(k));
    }
    // The grid starts with icon 0 in each place; update_chooser() at the end puts in the real ones
    // or hides the place.
    for (int slot = 0; slot < TGLICO_ROWS * TGLICO_COLS; slot++) {
        const ImageMapEntry img = TGLICO_GetImage(0);
        GUI_CreateImageOffset(&tgl->icon[slot], static_cast<uint16_t>(TGL_GRID_X + slot % TGLICO_COLS * TGL_GRID_PITCH),
                              static_cast<uint16_t>(TGL_GRID_Y + slot / TGLICO_COLS * TGL_GRID_PITCH), TOGGLE_W,
                              TOGGLE_H, img.x_off, img.y_off, img.file, icon_press, data_of(slot));
    }
    // The bar counts the possible first rows: 6 rows with 4 in view can start at 0, 1 or 2, so it
    // gets 3.
    if (icon_rows() > TGLICO_ROWS)
        GUI_CreateScrollbar(&tgl->scroll, 304, TGL_GRID_Y, 160, static_cast<uint8_t>(icon_rows() - TGLICO_ROWS + 1),
                            &tgl->scroll, icon_scroll, nullptr);
    update_chooser();
}
