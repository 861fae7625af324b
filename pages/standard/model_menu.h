// Storage of page 18, "Model menu" of the standard mixer mode: the icon
// grid (gui_objs.u.modelmenu) and the registration of its arrow-key
// handler (pagemem.modelmenu).
#pragma once

#include "common/buttons.h"
#include "gui/widgets.h"

constexpr unsigned MODELMENU_ICONS = 17;

struct ModelMenuObjs {
    GuiButton icon[MODELMENU_ICONS];
    GuiLabel reason;  // outside the standard mixer mode
};

struct ModelMenuMem {
    buttonAction action;
};

// Shows the model menu (page 18).
void MODELMENU_Show();
