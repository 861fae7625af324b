// Storage of page 18, "Model menu" of the standard mixer mode: its widgets (gui_objs.u.modelmenu) and its
// working state (pagemem.modelmenu).  Empty until the page is built.
#pragma once

#include "gui/widgets.h"

struct ModelMenuObjs {};

struct ModelMenuMem {};

// Shows the model menu (page 18).
void MODELMENU_Show();
