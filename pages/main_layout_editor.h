// Private to the layout editor's files (pages/main_layout_page.cpp and
// pages/main_layout_dialogs.cpp): the page memory they share and the editor
// functions the dialogs call back.  Nothing else includes this header.
#pragma once

#include <cstdint>

#include "config/model.h"
#include "gui/gui.h"
#include "pages/main_layout.h"
#include "pages/page_storage.h"

namespace main_layout_editor {
MainLayoutEditorObjs *const gui = &gui_objs.u.mainlayout.editor;
MainLayoutMem *const lp = &pagemem.mainlayout;

// Where the editor's screen starts below its header strip.
constexpr int EDIT_TOP = 32;

constexpr uint16_t WHITE = 0xFFFF, BLACK = 0x0000;

int index_of(const void *data);
void *data_of(int index);
LayoutElement &elem(int i);
// Size of an element's marker; false when it is not drawn (an empty slot,
// an unknown type, or a place off the screen).
bool marker_loc(const LayoutElement &e, uint16_t *x, uint16_t *y, uint16_t *w, uint16_t *h);
void choose(int i);
void redraw_markers();
// Paints the background over an element's area, one pixel larger on each
// side, cut to the screen.
void clear_area(uint16_t x, uint16_t y, uint16_t w, uint16_t h);
void rebuild_markers();
// Leaving the editor for a sub-page, and coming back to it with an element
// chosen (-1 = none) and then a dialog opened (null = none).
void leave_for_subpage();
void back_from_subpage(int chosen, void (*then)());

// The dialogs (pages/main_layout_dialogs.cpp) and the header icons that open them.
void open_add();
void open_config();
void add_icon_press(GuiObject *, void *);
void cfg_icon_press(GuiObject *, void *);
}  // namespace main_layout_editor
