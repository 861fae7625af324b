// Storage of page 2, "Model setup", with its sub-pages and the file list: its widgets (gui_objs.u.model) and its
// working state (pagemem.model).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct ModelPageObjs {};

struct ModelPageMem {};

// The file list sub-page: type 0 load model, 1 copy model to, 2 load
// template, 3 choose icon, 4 load layout.  When it closes, modal mode ends,
// all widgets are removed and return_cb is called with -1.
void MODELPage_ShowLoadSave(int type, void (*return_cb)(int page));
