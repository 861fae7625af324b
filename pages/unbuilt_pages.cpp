// Pages that are not built yet.  Each shows the standard header with its
// title, so that every menu and quick page can be reached.  A page that
// lands deletes its block here (its entry points move to its own file).
#include "pages/page_storage.h"
#include "pages/pages.h"

namespace {
void placeholder(PageId id)
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(id));
}
}  // namespace

// ---- Main page config (page 7) --------------------------------------------------
void PAGE_MainLayoutInit(int)
{
    placeholder(PAGEID_MAINCFG);
}
void PAGE_MainLayoutEvent() {}
void PAGE_MainLayoutExit() {}
