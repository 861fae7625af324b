// Scrollable row containers: building the window of rows, the index of the
// focused widget across rebuilds, the selection order through the rows and
// the scroll requests of the container's scroll bar.
#include "gui/scrollable.h"

#include "gui/gui_internal.h"

namespace {
inline bool can_select(const GuiObject *obj)
{
    return !(obj->flags & OBJF_HIDDEN) && (obj->flags & OBJF_SELECTABLE);
}

// The place of widget among the selectable row widgets, -1 when it is none of them.
int selectable_index(const GuiScrollable *s, const GuiObject *widget)
{
    int i = 0;
    for (const GuiObject *obj = s->head; obj; obj = obj->next) {
        if (!can_select(obj))
            continue;
        if (obj == widget)
            return i;
        i++;
    }
    return -1;
}

GuiObject *nth_selectable(const GuiScrollable *s, int n)
{
    if (n < 0)
        return nullptr;
    for (GuiObject *obj = s->head; obj; obj = obj->next)
        if (can_select(obj) && n-- == 0)
            return obj;
    return nullptr;
}

GuiObject *last_of(GuiObject *head)
{
    while (head && head->next)
        head = head->next;
    return head;
}

void remove_rows(GuiScrollable *s)
{
    const uint8_t full = GUI_GetFullRedraw();
    GuiObject *screen = gui_head();
    gui_set_head(s->head);
    while (gui_head())
        GUI_RemoveObj(gui_head());
    gui_set_head(screen);
    s->head = nullptr;
    GUI_SetFullRedraw(full);
}

// Rows first, first + 1, ... for as long as they fit the box and the window.
void build_rows(GuiScrollable *s, int first)
{
    GuiObject *screen = gui_head();
    gui_set_head(nullptr);
    const int bottom = s->box.y + s->box.height;
    int y = s->box.y;
    int made = 0, selectable = 0;
    for (int row = first; row < s->item_count && made < s->max_visible_rows && y < bottom; row++, made++) {
        GuiObject *before = last_of(gui_head());
        if (s->row_cb)
            s->row_cb(row, made, y, s->data);
        // The widgets the row made, counted as they are (hidden ones aside).
        int count = 0;
        for (GuiObject *obj = before ? before->next : gui_head(); obj; obj = obj->next)
            count += can_select(obj);
        s->row_selectable[made] = static_cast<uint8_t>(count);
        selectable += count;
        const int units = s->size_cb ? s->size_cb(row, s->data) : 1;
        y += (units > 1 ? units : 1) * s->row_height;
    }
    s->head = gui_head();
    for (GuiObject *obj = s->head; obj; obj = obj->next)
        obj->flags |= OBJF_IN_SCROLLABLE;
    gui_set_head(screen);
    s->cur_row = static_cast<uint8_t>(first);
    s->visible_rows = static_cast<uint8_t>(made);
    s->num_selectable = static_cast<uint8_t>(selectable);
}

void place_scrollbar(GuiScrollable *s)
{
    const bool all_shown = s->cur_row == 0 && s->visible_rows >= s->item_count;
    GUI_SetHidden(&s->scrollbar, all_shown);
    if (all_shown)
        return;
    int pos;
    if (s->cur_row == 0)
        pos = 0;
    else if (s->cur_row + s->visible_rows >= s->item_count)
        pos = s->item_count - 1;
    else
        pos = s->cur_row + s->visible_rows / 2;
    GUI_SetScrollbar(&s->scrollbar, static_cast<uint8_t>(pos));
}

int sum_of(const uint8_t *counts, int n)
{
    int sum = 0;
    for (int i = 0; i < n; i++)
        sum += counts[i];
    return sum;
}

// Shows the rows from `first` (or, with first 0 and a step, from the current
// row moved by the step), the window kept full.  Returns the index that the
// focused widget has among the new selectable row widgets: -1 when the focus
// was on no row widget (or its row left at the top), num_selectable when its
// row left at the bottom.
int rebuild(GuiScrollable *s, int first, int step)
{
    const int old_index = selectable_index(s, GUI_GetSelected());
    int target = first == 0 && step != 0 ? s->cur_row + step : first;
    const int last_first = s->item_count - s->max_visible_rows;
    target = target > last_first ? last_first : target;
    target = target < 0 ? 0 : target;
    if (s->head && target == s->cur_row)
        return old_index;
    const int old_first = s->cur_row;
    const int old_visible = s->visible_rows;
    uint8_t old_counts[SCROLLABLE_MAX_ROWS];
    for (int i = 0; i < SCROLLABLE_MAX_ROWS; i++)
        old_counts[i] = s->row_selectable[i];
    remove_rows(s);
    build_rows(s, target);
    place_scrollbar(s);
    GUI_Redraw(s);
    if (old_index < 0)
        return -1;
    int index = old_index;
    if (target > old_first) {
        const int gone = target - old_first;
        index -= sum_of(old_counts, gone < old_visible ? gone : old_visible);
    } else {
        const int came = old_first - target;
        index += sum_of(s->row_selectable, came < s->visible_rows ? came : s->visible_rows);
    }
    if (index < 0)
        return -1;
    return index < s->num_selectable ? index : s->num_selectable;
}

// Scroll requests of the bar: a step of one row or a page.  The focus stays
// on the row widgets, on the one the focused widget became when it is
// still shown, else on the nearest one.
int scroll_cb(GuiObject *parent, uint8_t, int8_t dir, void *)
{
    GuiScrollable *s = static_cast<GuiScrollable *>(parent);
    const bool focus_in_rows = selectable_index(s, GUI_GetSelected()) >= 0;
    int index;
    if (dir >= 2)
        index = rebuild(s, s->cur_row + s->visible_rows, 0);
    else if (dir <= -2)
        index = rebuild(s, s->cur_row > s->visible_rows ? s->cur_row - s->visible_rows : 0, 0);
    else
        index = rebuild(s, 0, dir > 0 ? 1 : -1);
    if (focus_in_rows && s->num_selectable > 0 && !GUI_GetSelected()) {
        index = index < 0 ? 0 : index >= s->num_selectable ? s->num_selectable - 1 : index;
        GUI_SetSelected(nth_selectable(s, index));
    }
    return -1;
}

bool accepts(GuiObject *obj, const touch *point)
{
    return gui_inside(obj->box, point);
}

uint8_t touch_rows(GuiObject *obj, const touch *point, int8_t long_press)
{
    return gui_touch_list(static_cast<GuiScrollable *>(obj)->head, point, static_cast<uint8_t>(long_press));
}

void remove(GuiObject *obj)
{
    GuiScrollable *s = static_cast<GuiScrollable *>(obj);
    remove_rows(s);
    GUI_RemoveObj(&s->scrollbar);
}
}  // namespace

const GuiKindOps GUI_ScrollableOps = {GUI_DrawScrollable, accepts, touch_rows, nullptr, remove, true};

GuiObject *gui_scrollable_rows(GuiObject *scrollable)
{
    return static_cast<GuiScrollable *>(scrollable)->head;
}

uint8_t gui_scrollable_selectable_rows(GuiObject *scrollable)
{
    return static_cast<GuiScrollable *>(scrollable)->num_selectable;
}

GuiObject *GUI_CreateScrollable(GuiScrollable *s, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                uint8_t row_height, uint8_t item_count, ScrollableRowCallback row_cb,
                                ScrollableGetObjCallback getobj_cb, ScrollableSizeCallback size_cb, void *data)
{
    const uint16_t rows_w = width > 16 ? static_cast<uint16_t>(width - 16) : 0;
    gui_create(s, GuiObjectType::Scrollable, x, y, rows_w, height);
    s->flags |= OBJF_SELECTABLE;
    s->row_height = row_height ? row_height : 1;
    s->item_count = item_count;
    int max_rows = (height + s->row_height / 2) / s->row_height;
    max_rows = max_rows < item_count ? max_rows : item_count;
    s->max_visible_rows = static_cast<uint8_t>(max_rows < SCROLLABLE_MAX_ROWS ? max_rows : SCROLLABLE_MAX_ROWS);
    s->row_cb = row_cb;
    s->getobj_cb = getobj_cb;
    s->size_cb = size_cb;
    s->data = data;
    GUI_CreateScrollbar(&s->scrollbar, static_cast<uint16_t>(x + rows_w), y, height, item_count, s, scroll_cb, nullptr);
    rebuild(s, 0, 0);
    if (s->num_selectable == 0)
        GUI_SetSelected(s);
    return s;
}

void GUI_DrawScrollable(GuiObject *obj)
{
    gui_draw_list(static_cast<GuiScrollable *>(obj)->head);
}

GuiObject *GUI_ShowScrollableRowCol(GuiScrollable *s, int row, int col)
{
    if (row < s->cur_row || row >= s->cur_row + s->visible_rows)
        rebuild(s, row, 0);
    return s->getobj_cb ? s->getobj_cb(row - s->cur_row, col, s->data) : nullptr;
}

int GUI_ScrollableCurrentRow(const GuiScrollable *s)
{
    return s->cur_row;
}

GuiObject *GUI_FindScrollableParent(const GuiObject *widget)
{
    for (GuiObject *obj = gui_head(); obj; obj = obj->next)
        if (obj->type == GuiObjectType::Scrollable && gui_in_list(static_cast<GuiScrollable *>(obj)->head, widget))
            return obj;
    return nullptr;
}

GuiObject *GUI_ScrollableGetNextSelectable(GuiObject *obj, GuiObject *widget)
{
    GuiScrollable *s = static_cast<GuiScrollable *>(obj);
    if (!widget && s->num_selectable > 0) {
        rebuild(s, 0, 0);
        GuiObject *first = nth_selectable(s, 0);
        return first ? first : obj;
    }
    int candidate = widget ? selectable_index(s, widget) + 1 : -1;
    const bool below = s->cur_row + s->visible_rows < s->item_count;
    if ((candidate == -1 || candidate >= s->num_selectable) && below) {
        const int index = rebuild(s, 0, 1);
        const int last = s->num_selectable - 1;
        candidate = index + 1 < last ? index + 1 : last;
    }
    const bool valid = candidate >= 0 && candidate < s->num_selectable;
    if (!valid && !below)
        return nullptr;
    GuiObject *found = valid ? nth_selectable(s, candidate) : nullptr;
    return found ? found : obj;
}

GuiObject *GUI_ScrollableGetPrevSelectable(GuiObject *obj, GuiObject *widget)
{
    GuiScrollable *s = static_cast<GuiScrollable *>(obj);
    const bool above = s->cur_row > 0;
    int candidate;
    if (!widget && s->num_selectable > 0) {
        rebuild(s, s->item_count, 0);
        candidate = s->num_selectable - 1;
    } else {
        // From the container itself (no widget), the first row counts as left.
        candidate = (widget ? selectable_index(s, widget) : 0) - 1;
        if (candidate == -1 && above) {
            const int index = rebuild(s, 0, -1);
            candidate = index - 1 > 0 ? index - 1 : 0;
        }
    }
    const bool valid = candidate >= 0 && candidate < s->num_selectable;
    if (!valid && !above)
        return nullptr;
    GuiObject *found = valid ? nth_selectable(s, candidate) : nullptr;
    return found ? found : obj;
}

void GUI_RemoveScrollableObjs(GuiScrollable *s)
{
    remove_rows(s);
    GUI_Redraw(s);
}
