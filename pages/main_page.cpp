// The main page (page 0): the fixed header with the menu icons, the model
// name, battery and transmit power.
#include "config/display.h"
#include "config/model.h"
#include "pages/page_storage.h"
#include "pages/pages.h"

namespace {
MainPageObjs *const gui = &gui_objs.u.mainpage;

void open_menu(GuiObject *, void *data)
{
    PAGE_SetSection(PAGE_CmdValue(data));
}

void name_press(GuiObject *, int8_t press_type, const void *)
{
    if (press_type == -1) {
        PAGE_SetModal(1);
        MODELPage_ShowLoadSave(0, PAGE_MainInit);
    }
}
}  // namespace

void PAGE_MainInit(int)
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    GUI_CreateIcon(&gui->options_icon, 0, 0, PAGE_Icon(PAGE_ICON_OPTIONS), open_menu, PAGE_CmdData(PAGE_GROUP_TX));
    GUI_CreateIcon(&gui->model_icon, 32, 0, PAGE_Icon(PAGE_ICON_MODEL), open_menu, PAGE_CmdData(PAGE_GROUP_MODEL));
    GUI_CreateLabelBox(&gui->name, 96, 8, 128, 24, &MODELNAME_FONT, nullptr, name_press, Model.name);
}

void PAGE_MainEvent() {}

void PAGE_MainExit() {}
