// The page framework: which page is shown, the change from one page to
// another, the menu groups and quick pages, the page-level button handler
// and the standard headers.  It owns gui_objs and pagemem.
#include "pages/pages.h"

#include "common/ui_notify.h"
#include "common/version.h"

#include <cstring>
#include <iterator>

#include "common/common.h"
#include "common/telemetry.h"
#include "config/display.h"
#include "config/model.h"
#include "gui/widgets.h"
#include "pages/page_storage.h"
#include "protocol/interface.h"

// Page changes meet in show_page, which runs the old page's exit, empties the screen and calls the
// new page's init through PAGE_LIST. Buttons the GUI leaves over arrive in page_change_cb, which
// turns them into a group step, a quick-page step or one of the two stored long-press commands.
// The header functions set those commands while a page builds itself, and PAGE_RemoveAllObjects
// drops them again, so a page has to remove old widgets before it creates its header. cur_page and
// cur_section are separate state: the section decides whether the header arrows walk a menu group
// or the quick pages. PAGE_Init must run first, since it sets this state and registers the
// handler.
const char QuillfernVersion[] = QOVI_VERSION;

GuiObjs gui_objs;
PageMem pagemem;

namespace {
// Normal above pressed in each file.
constexpr ImageMapEntry ICONS[] = {
    {"media/exit.bmp", 32, 31, 0, 0},     {"media/options.bmp", 32, 31, 0, 0},  {"media/prevpage.bmp", 32, 31, 0, 0},
    {"media/nextpage.bmp", 32, 31, 0, 0}, {"media/chansico.bmp", 32, 31, 0, 0}, {"media/modelico.bmp", 32, 31, 0, 0},
    {"media/orderico.bmp", 32, 31, 0, 0}, {"media/lay_add.bmp", 32, 31, 0, 0},  {"media/lay_cfg.bmp", 32, 31, 0, 0},
};
// ICONS is indexed by PageIcon, so the rows must stand in the enum's order; this check catches a
// missing row but not two swapped ones.
static_assert(std::size(ICONS) == PAGE_ICON_COUNT);

// The menu groups: pages in cycling order.
struct GroupEntry {
    uint8_t group;
    uint8_t page;
};
// The rows of one group must stay adjacent, because PAGE_Change finds a group's ends by walking
// outwards until the group value changes. The first row of a group is also the page that
// PAGE_SetSection opens.
constexpr GroupEntry GROUPS[] = {
    {PAGE_GROUP_MAIN, PAGEID_MAIN},     {PAGE_GROUP_MODEL, PAGEID_MIXER},        {PAGE_GROUP_MODEL, PAGEID_MODEL},
    {PAGE_GROUP_MODEL, PAGEID_TIMER},   {PAGE_GROUP_MODEL, PAGEID_TELEMCFG},     {PAGE_GROUP_MODEL, PAGEID_TRIM},
    {PAGE_GROUP_MODEL, PAGEID_DATALOG}, {PAGE_GROUP_MODEL, PAGEID_MAINCFG},      {PAGE_GROUP_TX, PAGEID_TXCFG},
    {PAGE_GROUP_TX, PAGEID_TELEMMON},   {PAGE_GROUP_TX, PAGEID_CHANMON},         {PAGE_GROUP_TX, PAGEID_INPUTMON},
    {PAGE_GROUP_TX, PAGEID_BUTTONMON},  {PAGE_GROUP_TX, PAGEID_SCANNER},         {PAGE_GROUP_TX, PAGEID_RANGE},
    {PAGE_GROUP_TX, PAGEID_USB},        {PAGE_GROUP_STDMODEL, PAGEID_MODELMENU},
};
constexpr int NUM_GROUP_ENTRIES = static_cast<int>(std::size(GROUPS));

uint8_t cur_page;
// The PAGE_GROUP_* value last entered through PAGE_SetSection; changing pages by id or by quick
// page leaves it as it is.
uint8_t cur_section;
// Not reset by a page change, so whoever sets it has to restore it; PAGE_SetModal returns the old
// value for that.
uint8_t modal;
// The long Enter and long Exit commands with their data. Null means that the long press does
// nothing at page level.
PageCmdCallback enter_cmd;
void *enter_data;
PageCmdCallback exit_cmd;
void *exit_data;
// Survives page changes and PAGE_RemoveAllObjects; it stays in force until PAGE_SetActionCB
// replaces or clears it.
ButtonCallback action_cb;
buttonAction button_action;

bool standard_mode()
{
    return Model.mixer_mode == MIXER_STANDARD;
}

// gui_objs is zeroed when the widgets go, so a record that has not been created since reads as not
// live.
bool live(const GuiObject &obj)
{
    return obj.flags & OBJF_LIVE;
}

// Leaves the current page and builds page id (even when it is the current one).
void show_page(uint8_t id)
{
    // The exit function runs while cur_page still names the old page. Its widgets may already be
    // gone, as run_cmd empties the screen before a command that changes the page.
    PAGE_Exit();
    // Set before init, so that PAGE_GetID already answers with the new page while it builds
    // itself.
    cur_page = id;
    PAGE_RemoveAllObjects();
    PAGE_LIST[id].init(0);
}

int find_group_entry(uint8_t page)
{
    for (int i = 0; i < NUM_GROUP_ENTRIES; i++)
        if (GROUPS[i].page == page)
            return i;
    return -1;
}

void changepage_cb(GuiObject *, void *data)
{
    const int dir = PAGE_CmdValue(data);
    if (dir == 0)
        PAGE_SetSection(PAGE_GROUP_MAIN);
    else if (cur_section != PAGE_GROUP_MAIN)
        PAGE_Change(dir);
    else
        PAGE_ChangeQuick(dir);
}

// Runs a long Enter/Exit command: the widgets go first, so the command
// starts from an empty screen (it usually rebuilds a page).
int run_cmd(PageCmdCallback cmd, void *data)
{
    // This clears enter_cmd and exit_cmd, which is why the command and its data come in as copies
    // in the parameters.
    PAGE_RemoveAllObjects();
    cmd(nullptr, data);
    return 1;
}

// Sees only what the GUI's own handler (registered earlier, with priority)
// did not take: with a widget selected the GUI keeps Left/Right and every
// short Exit, so pages cycle only with nothing selected.
int page_change_cb(uint32_t buttons, uint8_t flags, void *data)
{
    const bool long_press = flags & BUTTON_LONGPRESS;
    if (cur_page == PAGEID_TELEMMON) {
        // Muting does not use up the button: the press goes on to the action callback or the
        // commands below.
        if (buttons & (BUTTON_Mask(BUT_ENTER) | BUTTON_Mask(BUT_EXIT)))
            TELEMETRY_MuteAlarm();
        if (long_press && (buttons & BUTTON_Mask(BUT_UP))) {
            // Ends the repeat of the held button, so one long press resets the values once.
            BUTTON_InterruptLongPress();
            TELEMETRY_ResetValues();
            return 1;
        }
    }
    if (action_cb)
        return action_cb(buttons, flags, data);
    if (long_press) {
        if ((buttons & BUTTON_Mask(BUT_ENTER)) && enter_cmd)
            return run_cmd(enter_cmd, enter_data);
        if ((buttons & BUTTON_Mask(BUT_EXIT)) && exit_cmd)
            return run_cmd(exit_cmd, exit_data);
        // A held Left or Right stops here, so page cycling reacts to short presses and does not
        // run on.
        return 0;
    }
    // Quick pages come first; PAGE_Change gets Left/Right when the section is not the main one or
    // no quick page is set.
    if (PAGE_QuickPage(buttons, flags))
        return 1;
    if (buttons & BUTTON_Mask(BUT_RIGHT)) {
        PAGE_Change(1);
        return 1;
    }
    if (buttons & BUTTON_Mask(BUT_LEFT)) {
        PAGE_Change(-1);
        return 1;
    }
    return 0;
}

void create_header_icon(GuiButton *obj, uint16_t x, PageIcon icon, PageCmdCallback cb, int value)
{
    GUI_CreateIcon(obj, x, 0, &ICONS[icon], cb, PAGE_CmdData(value));
}

void create_title(const char *title)
{
    if (title)
        GUI_CreateLabel(&gui_objs.title, 40, 10, nullptr, &TITLE_FONT, title);
}

const char *ok_text(GuiObject *, void *)
{
    return _tr("Ok");
}

const char *cancel_text(GuiObject *, void *)
{
    return _tr("Cancel");
}
}  // namespace

const ImageMapEntry *PAGE_Icon(unsigned index)
{
    // An index out of range gives the exit icon, so the result is never null.
    return index < std::size(ICONS) ? &ICONS[index] : &ICONS[0];
}

// ---- Start, events, page changes ------------------------------------------------

namespace {
// What the services below the pages tell them.
constexpr UiNotify NOTIFY = {
    .page_test = PAGE_Test,
    .low_battery = [] { PAGE_ShowLowBattDialog(); },
    .telemetry_alarm = PAGE_ShowTelemetryAlarm,
    .dialog_visible = PAGE_DialogVisible,
    .safety_dialog = [] { PAGE_ShowSafetyDialog(); },
    .binding_dialog = [](uint8_t update_only) { PAGE_ShowBindingDialog(update_only); },
    .close_binding_dialog = PAGE_CloseBindingDialog,
    .module_dialog = [](const char **missing) { PAGE_ShowModuleDialog(missing); },
    .input_changed = GUI_HandleInput,
};
}  // namespace

void PAGE_ConnectServices()
{
    UI_SetNotify(&NOTIFY);
}

void PAGE_Init()
{
    PAGE_ConnectServices();
    // Any page other than Welcome would do for PAGE_ChangeByID not to ignore the call below, but
    // show_page also runs this page's exit, and the last row of PAGE_LIST has none.
    cur_page = PAGEID_LAST - 1;
    cur_section = PAGE_GROUP_MAIN;
    modal = 0;
    action_cb = nullptr;
    GUI_RemoveAllObjects();
    memset(&gui_objs, 0, sizeof(gui_objs));
    enter_cmd = exit_cmd = nullptr;
    BUTTON_RegisterCallback(&button_action,
                            BUTTON_Mask(BUT_LEFT) | BUTTON_Mask(BUT_RIGHT) | BUTTON_Mask(BUT_UP) |
                                BUTTON_Mask(BUT_ENTER) | BUTTON_Mask(BUT_EXIT),
                            BUTTON_PRESS | BUTTON_LONGPRESS, page_change_cb, nullptr);
    PAGE_ChangeByID(PAGEID_SPLASH);
}

void PAGE_Event()
{
    if (PAGE_LIST[cur_page].event)
        PAGE_LIST[cur_page].event();
}

void PAGE_Exit()
{
    if (PAGE_LIST[cur_page].exit)
        PAGE_LIST[cur_page].exit();
}

void PAGE_ChangeByID(int id)
{
    // Asking for the current page does nothing; rebuilding it takes show_page itself, as in
    // PAGE_Test.
    if (id == cur_page || id < 0 || id >= PAGEID_LAST)
        return;
    show_page(static_cast<uint8_t>(id));
}

void PAGE_SetSection(int group)
{
    if (group == PAGE_GROUP_MODEL && standard_mode())
        group = PAGE_GROUP_STDMODEL;
    for (const GroupEntry &e : GROUPS) {
        if (e.group != group)
            continue;
        PAGE_ChangeByID(e.page);
        // Set after the change, so the new page's init still sees the previous section. It is also
        // set when the group's first page was already shown. An unknown group changes nothing.
        cur_section = static_cast<uint8_t>(group);
        return;
    }
}

uint8_t PAGE_GetSection()
{
    return cur_section;
}

void PAGE_Change(int direction)
{
    if (modal || GUI_IsModal())
        return;
    // Ids from PAGEID_SETTIMER up are sub-pages and standard-mixer pages, which do not cycle even
    // where GROUPS lists them, as with the model menu.
    if (cur_page == PAGEID_SPLASH || cur_page >= PAGEID_SETTIMER)
        return;
    const int at = find_group_entry(cur_page);
    if (at < 0)
        return;
    const uint8_t group = GROUPS[at].group;
    if (group == PAGE_GROUP_MODEL && standard_mode())
        return;
    // Example: the transmitter group fills rows 8 to 15. From USB at row 15, a step forward gives
    // 16, beyond last, and wraps to row 8, PAGEID_TXCFG.
    int first = at, last = at;
    while (first > 0 && GROUPS[first - 1].group == group)
        first--;
    while (last + 1 < NUM_GROUP_ENTRIES && GROUPS[last + 1].group == group)
        last++;
    int next = at + (direction > 0 ? 1 : -1);
    if (next > last)
        next = first;
    else if (next < first)
        next = last;
    PAGE_ChangeByID(GROUPS[next].page);
}

int PAGE_QuickPage(uint32_t buttons, uint8_t)
{
    if (cur_section != PAGE_GROUP_MAIN)
        return 0;
    // A quick page of 0 marks an empty slot; with every slot empty the buttons are left to the
    // caller.
    bool any = false;
    for (uint8_t page : Model.layout.quickpage)
        any |= page != 0;
    if (!any)
        return 0;
    if (buttons & BUTTON_Mask(BUT_RIGHT)) {
        PAGE_ChangeQuick(1);
        return 1;
    }
    if (buttons & BUTTON_Mask(BUT_LEFT)) {
        PAGE_ChangeQuick(-1);
        return 1;
    }
    return 0;
}

void PAGE_ChangeQuick(int direction)
{
    // Position 0 is the main page, 1-4 the quick pages: a ring of five.
    constexpr int RING = NUM_QUICKPAGES + 1;
    const uint8_t *quick = Model.layout.quickpage;
    // A page that is not a quick page counts as position 0, and a page listed twice counts at its
    // first slot.
    int pos = 0;
    for (int i = 0; i < NUM_QUICKPAGES; i++) {
        if (quick[i] != 0 && quick[i] == cur_page) {
            pos = i + 1;
            break;
        }
    }
    // Going back is a step of RING - 1, which keeps the remainder from going negative: from
    // position 0, (0 + 4) % 5 is 4.
    const int step = direction > 0 ? 1 : RING - 1;
    // Skips empty slots and pages not valid in the current mixer mode. Position 0 ends the search
    // at the latest, so with no usable slot the main page is chosen. Example: with slots {0, 5, 0,
    // 0}, both directions from the main page stop at position 2, page 5.
    do {
        pos = (pos + step) % RING;
    } while (pos != 0 && !(quick[pos - 1] != 0 && PAGE_IsValid(quick[pos - 1])));
    PAGE_ChangeByID(pos == 0 ? static_cast<int>(PAGEID_MAIN) : quick[pos - 1]);
}

unsigned PAGE_GetID()
{
    return cur_page;
}

bool PAGE_IsValid(int id)
{
    // The Welcome page and the timer page's sub-page are no pages of their own.
    if (id < 0 || id >= PAGEID_LAST || id == PAGEID_SPLASH || id == PAGEID_SETTIMER)
        return false;
    // Standard mode excludes just the mixer page; otherwise the standard-mixer pages, from
    // PAGEID_MODELMENU up, are excluded.
    return standard_mode() ? id != PAGEID_MIXER : id < PAGEID_MODELMENU;
}

uint8_t PAGE_SetModal(uint8_t on)
{
    const uint8_t old = modal;
    modal = on;
    return old;
}

uint8_t PAGE_GetModal()
{
    return modal;
}

void PAGE_SetActionCB(ButtonCallback callback)
{
    action_cb = callback;
}

void PAGE_RemoveAllObjects()
{
    // Done before the empty check, so old commands go even when no widget is on screen.
    enter_cmd = exit_cmd = nullptr;
    if (GUI_IsEmpty())
        return;
    GUI_RemoveAllObjects();
    // The selection notifier of the old widgets would reach into cleared records.
    GUI_SelectionNotify(nullptr);
    // Follows the removal, so no record is wiped while the GUI still has it on screen.
    memset(&gui_objs, 0, sizeof(gui_objs));
    BUTTON_InterruptLongPress();
}

void PAGE_Test()
{
    if (cur_page == PAGEID_RANGE)
        show_page(PAGEID_RANGE);
}

// ---- Headers -----------------------------------------------------------------------

void PAGE_ShowHeader(const char *title)
{
    create_header_icon(&gui_objs.exit_icon, 0, PAGE_ICON_EXIT, changepage_cb, 0);
    create_title(title);
    create_header_icon(&gui_objs.prev_icon, 256, PAGE_ICON_PREVPAGE, changepage_cb, -1);
    create_header_icon(&gui_objs.next_icon, 288, PAGE_ICON_NEXTPAGE, changepage_cb, 1);
    // The arrows stay out of the button selection; Left and Right reach page changes through
    // page_change_cb instead.
    GUI_SetSelectable(&gui_objs.prev_icon, false);
    GUI_SetSelectable(&gui_objs.next_icon, false);
    exit_cmd = changepage_cb;
    exit_data = PAGE_CmdData(0);
}

void PAGE_ShowHeader_ExitOnly(const char *title, PageCmdCallback callback)
{
    create_header_icon(&gui_objs.exit_icon, 0, PAGE_ICON_EXIT, callback, 0);
    create_title(title);
    // An Ok or Cancel button created afterwards takes over the matching command, as the last
    // assignment counts.
    enter_cmd = callback;
    enter_data = PAGE_CmdData(1);
    exit_cmd = callback;
    exit_data = PAGE_CmdData(0);
}

void PAGE_ShowHeader_SetLabel(LabelTextCallback text_cb, const void *data)
{
    // The record is reused for the new label, so a title already on screen must be removed first.
    if (live(gui_objs.title))
        GUI_RemoveObj(&gui_objs.title);
    GUI_CreateLabel(&gui_objs.title, 40, 10, text_cb, &TITLE_FONT, data);
}

// Also removes Ok and Cancel, which live in the icon slots. The long Enter and Exit commands stay
// set.
void PAGE_RemoveHeader()
{
    for (GuiObject *obj :
         {static_cast<GuiObject *>(&gui_objs.exit_icon), static_cast<GuiObject *>(&gui_objs.title),
          static_cast<GuiObject *>(&gui_objs.prev_icon), static_cast<GuiObject *>(&gui_objs.next_icon)})
        if (live(*obj))
            GUI_RemoveObj(obj);
}

GuiObject *PAGE_CreateOkButton(uint16_t x, uint16_t y, PageCmdCallback callback)
{
    // The button uses the next-icon record, so it cannot share a screen with the arrows of
    // PAGE_ShowHeader.
    enter_cmd = callback;
    enter_data = PAGE_CmdData(1);
    return GUI_CreateButton(&gui_objs.next_icon, x, y, BUTTON_48, ok_text, callback, enter_data);
}

GuiObject *PAGE_CreateCancelButton(uint16_t x, uint16_t y, PageCmdCallback callback)
{
    exit_cmd = callback;
    exit_data = PAGE_CmdData(0);
    return GUI_CreateButton(&gui_objs.prev_icon, x, y, BUTTON_96, cancel_text, callback, exit_data);
}

bool PAGE_TelemStateCheck(char *buf, size_t size)
{
    // State 1 is on and leaves buf untouched, 0 is turned off, and any other value reads as not
    // supported.
    const int state = PROTOCOL_GetTelemetryState();
    if (state == 1)
        return true;
    tfp_snprintf(buf, static_cast<int>(size), "%s%s%s", _tr("Telemetry"), " ",
                 state == 0 ? _tr("is turned off") : _tr("is not supported"));
    return false;
}
