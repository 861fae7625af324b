// Storage of the reorder list, a sub-page of the mixer pages: its widgets (gui_objs.u.reorder) and its
// working state (pagemem.reorder).  Empty until the page is built.
#pragma once

#include <cstdint>

#include "gui/widgets.h"

struct ReorderListObjs {};

struct ReorderListMem {};

// The reorder sub-page over the caller's list (at least max(max, count)
// entries, overwritten with the initial order 1..count): count items,
// selected the position chosen at the start, max 0 for a fixed-length list
// (no Insert/Remove) or the most items allowed.  text_cb names an entry
// (1..n, 255 or 0).  return_cb gets the list after "Ok" and null after
// "Cancel", with all widgets removed; it rebuilds the caller's page.
void PAGE_ShowReorderList(uint8_t *list, uint8_t count, uint8_t selected, uint8_t max,
                          const char *(*text_cb)(uint8_t entry), void (*return_cb)(uint8_t *list));
