// The reorder list, a modal sub-page over a caller-owned list of item
// numbers: move an entry up or down, copy one over another position, and
// (for lists that allow it) insert and remove entries.  Its widgets live in
// gui_objs.u.reorder; its state is kept apart from pagemem, so the caller's
// page memory survives while the list is shown.
#pragma once

#include <cstdint>

#include "gui/widgets.h"

// Entries of the list: 1..n the item that stood at position entry - 1 when
// the list was opened, REORDER_NEW an inserted item, 0 an empty position.
constexpr uint8_t REORDER_NEW = 255;

struct ReorderListObjs {
    GuiButton up;
    GuiButton down;
    GuiTextSelect target;
    GuiButton copy;
    GuiButton insert;
    GuiButton remove;
    GuiListbox list;
};

struct ReorderListMem {};

// The reorder sub-page over the caller's list (at least max(max, count)
// entries, overwritten with the initial order 1..count): count items,
// selected the position chosen at the start, max 0 for a fixed-length list
// (no Insert/Remove) or the most items allowed.  text_cb names an entry
// (1..n, 255 or 0).  return_cb gets the list after "Ok" and null after
// "Cancel", with all widgets removed; it rebuilds the caller's page.
void PAGE_ShowReorderList(uint8_t *list, uint8_t count, uint8_t selected, uint8_t max,
                          const char *(*text_cb)(uint8_t entry), void (*return_cb)(uint8_t *list));
