// The reorder list sub-page.
#include "pages/reorder_list.h"

#include <cstring>

#include "common/common.h"
#include "pages/page_storage.h"
#include "pages/pages.h"

namespace {
ReorderListObjs *const gui = &gui_objs.u.reorder;

struct ReorderState {
    void (*return_cb)(uint8_t *list);
    const char *(*text_cb)(uint8_t entry);
    uint8_t *list;
    uint8_t count;
    uint8_t selected;
    uint8_t max;  // capacity
    uint8_t copy_target;
};
ReorderState rl;

void select_position(uint8_t pos)
{
    GUI_ListBoxSelect(&gui->list, pos);
}

const char *string_cb(uint8_t index, void *)
{
    return rl.text_cb(index < rl.max ? rl.list[index] : 0);
}

// A position below the item count becomes the selection and the copy
// target; an empty one puts the selection back.
void select_cb(GuiObject *, uint16_t index, void *)
{
    if (index < rl.count) {
        rl.selected = static_cast<uint8_t>(index);
        rl.copy_target = rl.selected;
        GUI_Redraw(&gui->target);
    } else {
        gui->list.selected = rl.selected;
        GUI_Redraw(&gui->list);
    }
}

const char *target_cb(GuiObject *, int8_t dir, void *)
{
    if (rl.count > 0)
        rl.copy_target =
            static_cast<uint8_t>(GUI_TextSelectHelper(rl.copy_target, 0, rl.count - 1, dir, 1, 5, nullptr));
    return rl.text_cb(rl.list[rl.copy_target]);
}

void swap_entries(uint8_t a, uint8_t b)
{
    const uint8_t t = rl.list[a];
    rl.list[a] = rl.list[b];
    rl.list[b] = t;
}

void up_cb(GuiObject *, void *)
{
    if (rl.selected > 0) {
        swap_entries(rl.selected - 1, rl.selected);
        select_position(rl.selected - 1);
    } else {
        select_position(rl.selected);
    }
}

void down_cb(GuiObject *, void *)
{
    if (rl.selected + 1 < rl.count) {
        swap_entries(rl.selected, rl.selected + 1);
        select_position(rl.selected + 1);
    } else {
        select_position(rl.selected);
    }
}

void copy_cb(GuiObject *, void *)
{
    if (rl.copy_target != rl.selected)
        rl.list[rl.copy_target] = rl.list[rl.selected];
    select_position(rl.selected);
}

void insert_cb(GuiObject *, void *)
{
    if (rl.count >= rl.max) {
        select_position(rl.selected);
        return;
    }
    memmove(&rl.list[rl.selected + 1], &rl.list[rl.selected], rl.count - rl.selected);
    rl.list[rl.selected] = REORDER_NEW;
    rl.count++;
    select_position(rl.selected + 1);
}

void remove_cb(GuiObject *, void *)
{
    if (rl.count < 2) {
        select_position(rl.selected);
        return;
    }
    memmove(&rl.list[rl.selected], &rl.list[rl.selected + 1], rl.count - rl.selected - 1);
    rl.list[rl.count - 1] = 0;
    rl.count--;
    select_position(rl.selected >= rl.count ? rl.count - 1 : rl.selected);
}

void close_cb(GuiObject *, void *data)
{
    PAGE_RemoveAllObjects();
    void (*cb)(uint8_t *) = rl.return_cb;
    if (cb)
        cb(PAGE_CmdValue(data) ? rl.list : nullptr);
}

const char *text_move_up(GuiObject *, void *)
{
    return _tr("Move Up");
}
const char *text_move_down(GuiObject *, void *)
{
    return _tr("Move Down");
}
const char *text_copy(GuiObject *, void *)
{
    return _tr("Copy To");
}
const char *text_insert(GuiObject *, void *)
{
    return _tr("Insert");
}
const char *text_remove(GuiObject *, void *)
{
    return _tr("Remove");
}
}  // namespace

void PAGE_ShowReorderList(uint8_t *list, uint8_t count, uint8_t selected, uint8_t max,
                          const char *(*text_cb)(uint8_t entry), void (*return_cb)(uint8_t *list))
{
    rl.return_cb = return_cb;
    rl.text_cb = text_cb;
    rl.list = list;
    rl.count = count;
    rl.max = max > count ? max : count;
    rl.selected = selected < count ? selected : static_cast<uint8_t>(count ? count - 1 : 0);
    rl.copy_target = rl.selected;
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    for (unsigned i = 0; i < rl.max; i++)
        list[i] = i < count ? static_cast<uint8_t>(i + 1) : 0;

    PAGE_CreateCancelButton(160, 4, close_cb);
    PAGE_CreateOkButton(264, 4, close_cb);
    GUI_CreateButton(&gui->up, 8, 40, BUTTON_96x16, text_move_up, up_cb, nullptr);
    GUI_CreateButton(&gui->down, 8, 60, BUTTON_96x16, text_move_down, down_cb, nullptr);
    GUI_CreateTextSelect(&gui->target, 8, 90, TEXTSELECT_96, nullptr, target_cb, nullptr);
    GUI_CreateButton(&gui->copy, 8, 110, BUTTON_96x16, text_copy, copy_cb, nullptr);
    if (max) {
        GUI_CreateButton(&gui->insert, 8, 140, BUTTON_96x16, text_insert, insert_cb, nullptr);
        GUI_CreateButton(&gui->remove, 8, 160, BUTTON_96x16, text_remove, remove_cb, nullptr);
    }
    GUI_CreateListBox(&gui->list, 112, 40, 200, 192, rl.max, rl.selected, string_cb, select_cb, nullptr, nullptr);
}
