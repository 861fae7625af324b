// Scrollable row containers: a window of rows whose widgets the page
// creates through its row callback; scrolling removes the rows and creates
// the new ones, keeping the keyboard focus on the right widget.  Pages keep
// no pointers to row widgets across scrolls: they ask for them with
// GUI_ShowScrollableRowCol or their get-object callback.
#pragma once

#include "gui/gui.h"
#include "gui/scrollbar.h"

// Rows shown at once are at most this many.
constexpr int SCROLLABLE_MAX_ROWS = 32;

// Creates the widgets of row absrow at y (relrow: its place in the window);
// returns how many selectable widgets it made.
using ScrollableRowCallback = int (*)(int absrow, int relrow, int y, void *data);
// A widget of a visible row (relrow in the window), for the page to reach.
using ScrollableGetObjCallback = GuiObject *(*)(int relrow, int col, void *data);
// Height of a row in row units (null: every row is one unit).
using ScrollableSizeCallback = int (*)(int absrow, void *data);

struct GuiScrollable : GuiObject {
    uint8_t item_count;
    uint8_t row_height;  // pixels of one row unit
    uint8_t num_selectable;
    uint8_t cur_row;  // first row shown
    uint8_t visible_rows;
    uint8_t max_visible_rows;
    GuiObject *head;  // the row widgets: a list of their own
    GuiScrollbar scrollbar;
    ScrollableRowCallback row_cb;
    ScrollableGetObjCallback getobj_cb;
    ScrollableSizeCallback size_cb;
    void *data;
    uint8_t row_selectable[SCROLLABLE_MAX_ROWS];  // selectable widgets of each visible row
};

// The rows take (x, y, width - 16, height), the scroll bar the last 16
// columns.  Rows 0 on are built at once; when none of their widgets is
// selectable the container itself takes the focus (Up/Down then scroll it).
GuiObject *GUI_CreateScrollable(GuiScrollable *scrollable, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                uint8_t row_height, uint8_t item_count, ScrollableRowCallback row_cb,
                                ScrollableGetObjCallback getobj_cb, ScrollableSizeCallback size_cb, void *data);
void GUI_DrawScrollable(GuiObject *obj);
// Scrolls so that row is shown and returns the widget of it at col.
GuiObject *GUI_ShowScrollableRowCol(GuiScrollable *scrollable, int row, int col);
int GUI_ScrollableCurrentRow(const GuiScrollable *scrollable);
// The scrollable whose rows hold widget, or null.
GuiObject *GUI_FindScrollableParent(const GuiObject *widget);
// The row widget that Down (Up) moves to from widget (null: from outside),
// scrolling the rows where needed; the container itself when no row widget
// fits, null when the focus leaves the container.
GuiObject *GUI_ScrollableGetNextSelectable(GuiObject *scrollable, GuiObject *widget);
GuiObject *GUI_ScrollableGetPrevSelectable(GuiObject *scrollable, GuiObject *widget);
void GUI_RemoveScrollableObjs(GuiScrollable *scrollable);
