// The main page's layout elements on screen: positions, kinds, toggle icons,
// and the layout editor's entry points.  Their names and box codes (part of
// the model file's format) are in config/layout.h.
#pragma once

#include <cstdint>

#include "config/layout.h"
#include "config/model.h"
#include "gui/widgets.h"

// Position and size of an element on the main page: the model icon takes
// its picture's size, cut to the screen.  False for an empty slot or an
// unknown type.
bool MAINPAGE_WidgetLoc(const LayoutElement *elem, uint16_t *x, uint16_t *y, uint16_t *w, uint16_t *h);
// Whether elements of the two types are of one kind (the two boxes, the
// two trims).
bool MAINPAGE_SameKind(unsigned a, unsigned b);
// Index of the next element of the same kind as type from start on, -1
// at the end of the list.
int MAINPAGE_FindNextElem(unsigned type, int start);
// Element slots in use (the list ends at the first slot at 0, 0).
int MAINPAGE_NumElems();

// Toggle icons: index (sheet << 6) | number of the sheet files toggle0-3,
// 32 pixels wide side by side; a number beyond its sheet gives sheet 0,
// icon 0.
constexpr int TOGGLE_SHEETS = 4;
constexpr uint16_t TOGGLE_W = 32, TOGGLE_H = 31;
ImageMapEntry TGLICO_GetImage(uint8_t index);
// Icons on sheet (counted once from its width).
int TGLICO_Count(int sheet);

// ---- The layout editor (page 7, "Main page config") -----------------------------
// Rows of the config dialog shown at once (20 pixels each).
constexpr int LAYOUT_CFG_ROWS = 6;
// The icon chooser's grid: 4 rows of 7.
constexpr int TGLICO_COLS = 7, TGLICO_ROWS = 4;

// The add dialog: element type, template, the four quick pages.
struct LayoutAddDialog {
    GuiLabel type_label;
    GuiTextSelect type_sel;
    GuiButton add;
    GuiLabel template_label;
    GuiButton load;
    GuiLabel menu_label[NUM_QUICKPAGES];
    GuiTextSelect menu_sel[NUM_QUICKPAGES];
};

// The config dialog: one row per element of the chosen element's kind.
struct LayoutCfgDialog {
    GuiScrollable rows;
    GuiLabel number[LAYOUT_CFG_ROWS];
    GuiLabel model[LAYOUT_CFG_ROWS];
    GuiTextSelect source[LAYOUT_CFG_ROWS];
    GuiButton edit[LAYOUT_CFG_ROWS];
    GuiButton remove[LAYOUT_CFG_ROWS];
};

struct MainLayoutEditorObjs {
    GuiButton add_icon;
    GuiButton cfg_icon;
    GuiLabel x_label, y_label;
    GuiTextSelect x_sel, y_sel;
    GuiLabel marker[NUM_ELEMS];
    GuiDialog dialog;
    union {
        LayoutAddDialog add;
        LayoutCfgDialog cfg;
    } dlg;
};

// The toggle icon chooser, a sub-page of the editor.
struct ToggleIconObjs {
    GuiLabel name;
    GuiRect pos_frame;
    GuiLabel pos_label[3];
    GuiImage pos_icon[3];
    GuiRect icon_frame;
    GuiImage icon[TGLICO_ROWS * TGLICO_COLS];
    GuiScrollbar scroll;
};

struct MainLayoutObjs {
    union {
        MainLayoutEditorObjs editor;
        ToggleIconObjs toggle;
    };
};

struct MainLayoutMem {
    int8_t chosen;                // element slot that has the focus, -1 none
    uint8_t moving;               // the arrows move the chosen element (else the focus)
    uint8_t add_type;             // the add dialog's element type
    uint8_t marker_held;          // a long touch on a marker opened the config dialog
    uint8_t cfg_count;            // rows of the config dialog
    uint8_t cfg_elem[NUM_ELEMS];  // their element slots
    uint8_t toggle_elem;          // the icon chooser's element
    uint8_t toggle_pos;           // the position being edited
    uint8_t toggle_row;           // first icon row shown
    uint8_t toggle_saved[3];      // the icons before the chooser, for Cancel
    char text[BOX_NAME_LEN];      // marker and selector texts
};

// Page 7's return point from the layout file list: the editor again with
// its add dialog open.
void PAGE_MainLayoutRestoreDialog(int page);
// The icon chooser of toggle element slot element (one with a source);
// its Ok and Cancel return to the config dialog.
void TGLICO_Select(GuiObject *obj, int element);
