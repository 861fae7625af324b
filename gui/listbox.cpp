// List boxes: the window of items shown, keeping the selection on it, the
// scroll requests of the scroll bar, Left/Right/Enter and touches on rows.
#include "gui/listbox.h"

#include "gui/gui_internal.h"

namespace {
uint8_t list_font()
{
    return gui_font(Display.listbox.font);
}

// The last possible first item.
int last_start(const GuiListbox *list)
{
    // entries_per_page is capped at item_count on creation, so this is 0 when everything fits; 20
    // items at 6 per page give 14.
    return list->item_count - list->entries_per_page;
}

// Also runs when a scroll left the selection where it was, so select_cb can get the same index
// again. A selection of -1 reaches it as 65535.
void selected_changed(GuiListbox *list)
{
    if (list->select_cb)
        list->select_cb(list, static_cast<uint16_t>(list->selected), list->data);
    GUI_Redraw(list);
}

void show_first(GuiListbox *list, int first)
{
    // With 20 items at 6 per page, a request for 17 becomes 14 and one for -3 becomes 0.
    first = first < 0 ? 0 : first > last_start(list) ? last_start(list) : first;
    list->cur_pos = static_cast<uint8_t>(first);
    GUI_SetScrollbar(&list->scrollbar, list->cur_pos);
}

// Scroll requests of the scroll bar: the selection that falls off the page
// is pulled onto it.
int scroll_cb(GuiObject *parent, uint8_t, int8_t dir, void *)
{
    GuiListbox *list = static_cast<GuiListbox *>(parent);
    // A dir of 2 or -2 moves a whole page, other values one row.
    const int by = dir == 2 || dir == -2 ? list->entries_per_page : 1;
    show_first(list, list->cur_pos + (dir > 0 ? by : -by));
    // At 6 per page, paging down from 0 with item 2 selected selects 6; paging up from 6 with item
    // 9 selected selects 5. A negative selection stays as it is.
    if (list->selected >= 0) {
        if (list->selected < list->cur_pos)
            list->selected = list->cur_pos;
        else if (list->selected >= list->cur_pos + list->entries_per_page)
            list->selected = static_cast<int16_t>(list->cur_pos + list->entries_per_page - 1);
    }
    selected_changed(list);
    return list->cur_pos;
}

// Left/Right move the selection, scrolling by a row where it leaves the
// page; Enter chooses the selected item while the list has the focus.  An
// Enter held long is left to the page (its "Ok").
int press_cb(uint32_t buttons, uint8_t flags, void *data)
{
    GuiListbox *list = static_cast<GuiListbox *>(data);
    // Releases stop here; otherwise one key press would move the selection twice.
    if (flags & BUTTON_RELEASE)
        return 1;
    if (buttons & BUTTON_Mask(BUT_RIGHT)) {
        // From -1 this selects item 0. At the last item the key is still consumed, without
        // wrapping round.
        if (list->selected + 1 < list->item_count) {
            list->selected++;
            // One row is enough for a selection that was on the page: moving from 5 to 6 with
            // items 0-5 shown makes item 1 the first.
            if (list->selected >= list->cur_pos + list->entries_per_page)
                show_first(list, list->cur_pos + 1);
            selected_changed(list);
        }
        return 1;
    }
    if (buttons & BUTTON_Mask(BUT_LEFT)) {
        if (list->selected > 0) {
            list->selected--;
            if (list->selected < list->cur_pos)
                show_first(list, list->cur_pos - 1);
            selected_changed(list);
        }
        return 1;
    }
    if ((buttons & BUTTON_Mask(BUT_ENTER)) && !(flags & BUTTON_LONGPRESS) && GUI_GetSelected() == list) {
        // A short Enter goes to longpress_cb when there is one; select_cb is only the fallback.
        if (list->longpress_cb)
            list->longpress_cb(list, static_cast<uint16_t>(list->selected), list->data);
        else if (list->select_cb)
            list->select_cb(list, static_cast<uint16_t>(list->selected), list->data);
        return 1;
    }
    return 0;
}

bool accepts(GuiObject *obj, const touch *point)
{
    return gui_inside(obj->box, point);
}

// Undoes the two registrations made on creation; press_cb would otherwise still be called with a
// list that is gone.
void remove(GuiObject *obj)
{
    GuiListbox *list = static_cast<GuiListbox *>(obj);
    BUTTON_UnregisterCallback(&list->action);
    GUI_RemoveObj(&list->scrollbar);
}
}  // namespace

const GuiKindOps GUI_ListboxOps = {GUI_DrawListbox, accepts, GUI_TouchListbox, nullptr, remove, false};

GuiObject *GUI_CreateListBox(GuiListbox *list, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                             uint8_t item_count, int16_t selected, ListboxStringCallback string_cb,
                             ListboxSelectCallback select_cb, ListboxSelectCallback longpress_cb, void *data)
{
    // The right 16 pixels belong to the scroll bar; a narrower list gets width 0 instead of
    // wrapping round.
    const uint16_t list_w = width > 16 ? static_cast<uint16_t>(width - 16) : 0;
    gui_create(list, GuiObjectType::Listbox, x, y, list_w, height);
    list->flags |= OBJF_SELECTABLE;
    // The list font is selected only to measure a row; the font in use before is put back.
    const uint8_t font = LCD_SetFont(list_font());
    uint16_t w, h;
    LCD_GetCharDimensions('A', &w, &h);
    LCD_SetFont(font);
    list->text_height = static_cast<uint8_t>(h + 2);
    // The spacing under the last row need not fit: with rows of 14, a height of 68 gives 70 / 14 =
    // 5 rows, not 4.
    const int per_page = (height + 2) / list->text_height;
    list->entries_per_page = static_cast<uint8_t>(per_page < item_count ? per_page : item_count);
    list->item_count = item_count;
    list->selected = selected;
    list->string_cb = string_cb;
    list->select_cb = select_cb;
    list->longpress_cb = longpress_cb;
    list->data = data;
    // The selection starts mid-page where it can: of 20 items at 6 per page, item 10 puts 7 first,
    // item 2 puts 0 first, and items from 14 on put 14 first.
    int first = 0;
    if (selected >= 0)
        first = selected >= last_start(list) ? last_start(list) : selected - list->entries_per_page / 2;
    list->cur_pos = static_cast<uint8_t>(first < 0 ? 0 : first);
    // The bar counts possible first items, not items: 15 for 20 items at 6 per page.
    GUI_CreateScrollbar(&list->scrollbar, static_cast<uint16_t>(x + list_w), y, height,
                        static_cast<uint8_t>(last_start(list) + 1), list, scroll_cb, nullptr);
    GUI_SetScrollbar(&list->scrollbar, list->cur_pos);
    if (item_count <= list->entries_per_page)
        GUI_SetHidden(&list->scrollbar, true);
    BUTTON_RegisterCallback(&list->action, BUTTON_Mask(BUT_LEFT) | BUTTON_Mask(BUT_RIGHT) | BUTTON_Mask(BUT_ENTER),
                            BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY, press_cb, list);
    return list;
}

void GUI_DrawListbox(GuiObject *obj)
{
    GuiListbox *list = static_cast<GuiListbox *>(obj);
    const GuiBox &b = obj->box;
    if (list->item_count <= list->entries_per_page)
        GUI_SetHidden(&list->scrollbar, true);
    const DisplayListbox &c = Display.listbox;
    LCD_FillRect(static_cast<int16_t>(b.x), static_cast<int16_t>(b.y), static_cast<int16_t>(b.width),
                 static_cast<int16_t>(b.height), c.bg_color);
    // The selection can lie off the page or be negative; then no row is highlighted.
    const int row = list->selected - list->cur_pos;
    if (list->selected >= 0 && row >= 0 && row < list->entries_per_page)
        LCD_FillRect(static_cast<int16_t>(b.x), static_cast<int16_t>(b.y + list->text_height * row),
                     static_cast<int16_t>(b.width), list->text_height, c.bg_select);
    if (!list->string_cb)
        return;
    LCD_SetFont(list_font());
    // Each item is cut at its row of the box.
    for (int i = 0; i < list->entries_per_page; i++) {
        const int index = list->cur_pos + i;
        const char *text = list->string_cb(static_cast<uint8_t>(index), list->data);
        LCD_SetFontColor(index == list->selected ? c.fg_select : c.fg_color);
        const int row_y = b.y + list->text_height * i;
        // The last row may be shorter: at 14 per row in a box 68 high, the fifth starts at 56 and
        // gets 12.
        const int row_h = row_y + list->text_height <= b.y + b.height ? list->text_height : b.y + b.height - row_y;
        gui_print_cut(b.x + 5, row_y + 1, text ? text : "", b.x, row_y, b.width, row_h);
    }
}

// Neither checks the index nor scrolls to it, and it calls select_cb, so a select_cb that calls
// this unconditionally would recurse.
void GUI_ListBoxSelect(GuiListbox *list, int16_t index)
{
    list->selected = index;
    selected_changed(list);
}

// Touching another item selects it; holding the selected one chooses it.
uint8_t GUI_TouchListbox(GuiObject *obj, const struct touch *point, int8_t long_press)
{
    GuiListbox *list = static_cast<GuiListbox *>(obj);
    // The zero test protects the division below.
    if (!point || long_press < 0 || list->text_height == 0)
        return 1;
    // With the box at y 20, rows of 14 and item 7 first, a touch at y 65 gives 45 / 14 = 3, so
    // item 10.
    const int index = (point->y - obj->box.y) / list->text_height + list->cur_pos;
    // Touches on the space below the last row select nothing.
    if (index >= list->item_count || index >= list->cur_pos + list->entries_per_page)
        return 1;
    if (index != list->selected) {
        list->selected = static_cast<int16_t>(index);
        selected_changed(list);
    } else if (long_press == 1 && list->longpress_cb) {
        // Unlike Enter, a hold has no fallback to select_cb.
        list->longpress_cb(obj, static_cast<uint16_t>(index), list->data);
    }
    return 1;
}
