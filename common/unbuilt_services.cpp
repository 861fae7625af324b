// Services that are called at their real places in the start-up sequence and
// the main loop but are not built yet.  Each is an empty function here until
// its module exists; a module that lands removes its entries from this file.
#include "common/common.h"
#include "pages/pages.h"

// System dialogs.
GuiObject *PAGE_ShowLowBattDialog()
{
    return nullptr;
}
GuiObject *PAGE_ShowSafetyDialog()
{
    return nullptr;
}
GuiObject *PAGE_ShowBindingDialog(uint8_t)
{
    return nullptr;
}
void PAGE_CloseBindingDialog() {}
GuiObject *PAGE_ShowModuleDialog(const char **)
{
    return nullptr;
}
GuiObject *PAGE_ShowInvalidStandardMixerDialog(GuiObject *)
{
    return nullptr;
}
GuiObject *PAGE_ShowResetPermTimerDialog(GuiObject *, int)
{
    return nullptr;
}
bool PAGE_DialogVisible()
{
    return false;
}
