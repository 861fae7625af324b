// Shared parts of the standard-mixer pages: function lines, names, titles,
// the response of one line, the header back to the model menu and the
// scrolled channel lists.
#include "pages/standard/common_standard.h"

#include "common/common.h"
#include "common/curves.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "common/mixer_standard.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/model_menu.h"
#include "protocol/interface.h"

namespace {
char text[64];

// The channel list shown (one page at a time).
const StdChannelList *cur_list;
StdChannelRows *cur_rows;
uint8_t *cur_first;

uint8_t last_first_row()
{
    return Model.num_channels > STDMIX_ROWS ? static_cast<uint8_t>(Model.num_channels - STDMIX_ROWS) : 0;
}

void header_cb(GuiObject *, void *data)
{
    if (PAGE_CmdValue(data) == 0) {
        MODELMENU_Show();
        return;
    }
    // A long Enter removed the widgets first: the page comes back as it was.
    PAGE_LIST[PAGE_GetID()].init(0);
}

void show_rows(uint8_t first)
{
    const StdChannelList &l = *cur_list;
    StdChannelRows &r = *cur_rows;
    *cur_first = first;
    if (GUI_IsObjectInsideCurrentList(&r.name[0])) {
        GUI_RemoveHierObjects(&r.name[0]);
        GUI_SetFullRedraw(0);
        GUI_DrawBackground(l.repaint.x, l.repaint.y, l.repaint.width, l.repaint.height);
    }
    for (unsigned i = 0; i < STDMIX_ROWS; i++) {
        const unsigned ch = first + i;
        if (ch >= Model.num_channels)
            break;
        const uint16_t y = static_cast<uint16_t>(l.row_y + l.row_dy * i);
        GUI_CreateLabelBox(&r.name[i], l.label_x, y, 0, 0, &DEFAULT_FONT, STDMIX_channelname_cb, nullptr,
                           STDMIX_ChannelData(ch));
        GUI_CreateTextSelect(&r.value[i], l.sel_x, y, l.sel_type, l.select_cb, l.value_cb, STDMIX_ChannelData(ch));
        if (l.sel2_x)
            GUI_CreateTextSelect(&r.value2[i], l.sel2_x, y, l.sel_type, nullptr, l.value2_cb, STDMIX_ChannelData(ch));
    }
}

int scroll_cb(GuiObject *, uint8_t pos, int8_t dir, void *)
{
    return STDMIX_ScrollCB(pos, dir, last_first_row(), show_rows);
}
}  // namespace

unsigned STDMIX_GetMixers(Mixer **lines, unsigned dest, unsigned n)
{
    unsigned found = 0;
    for (Mixer &m : Model.mixers) {
        if (found == n)
            break;
        if (m.src != 0 && m.dest == dest)
            lines[found++] = &m;
    }
    for (unsigned i = found; i < n; i++)
        lines[i] = nullptr;
    return found;
}

const char *STDMIX_channelname_cb(GuiObject *, const void *data)
{
    const unsigned ch = STDMIX_Channel(data);
    char name[SOURCE_NAME_SIZE];
    // Protocols without a stick order of their own carry the sticks as the
    // standard mixer seats them.
    const uint8_t *map = PROTOCOL_ChannelMap();
    if (!map)
        map = EATRG;
    if (ch < 5)
        tfp_snprintf(text, sizeof(text), "%d-%s", ch + 1, INPUT_SourceNameAbbrevSwitch(name, map[ch]));
    else if (ch == 5)
        tfp_snprintf(text, sizeof(text), "%d-%s", 6, _tr("PIT"));
    else
        tfp_snprintf(text, sizeof(text), "%d-%s%d", ch + 1, _tr("AUX"), ch - 4);
    return text;
}

const char *STDMIX_TitleString(GuiObject *, const void *data)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(data);
    const unsigned page = v & 0xFFFF, sw = (v >> 16) & 0xFFFF;
    char name[SOURCE_NAME_SIZE];
    const unsigned src = sw < SWITCHFUNC_LAST ? mapped_std_channels.switches[sw] : 0;
    const int n = tfp_snprintf(text, sizeof(text), "%s - ", PAGE_GetName(page));
    if (n >= 0 && n < static_cast<int>(sizeof(text)))
        tfp_snprintf(text + n, static_cast<int>(sizeof(text)) - n, "%s", INPUT_SourceNameAbbrevSwitch(name, src));
    return text;
}

const char *STDMIX_ModeName(int mode)
{
    switch (mode) {
        case 0: return _tr("Normal");
        case 1: return _tr("Idle Up 1");
        case 2: return _tr("Idle Up 2");
        default: return _tr("Thr hold");
    }
}

int32_t STDMIX_EvalMixerCb(int32_t x, const Mixer *line, int32_t max, int32_t min)
{
    if (line->src & SRC_INV)
        x = -x;
    int32_t y = CURVE_Evaluate(x, &line->curve) * line->scalar / 100 + line->offset * 100;
    return y > max ? max : y < min ? min : y;
}

int32_t STDMIX_SourceValue(const Mixer *line, const int32_t *cache)
{
    const unsigned src = line->src & ~SRC_INV;
    int32_t v = src <= static_cast<unsigned>(NUM_INPUTS) ? cache[src] : MIXER_GetInputs()[src];
    return v > 10000 ? 10000 : v < -10000 ? -10000 : v;
}

void STDMIX_ShowHeader(unsigned page, const char *title)
{
    PAGE_SetModal(0);
    PAGE_ShowHeader_ExitOnly(title ? title : PAGE_GetName(page), header_cb);
}

bool STDMIX_CheckMode(GuiLabel *reason)
{
    if (Model.mixer_mode == MIXER_STANDARD)
        return true;
    GUI_CreateLabelBox(reason, 0, 120, 320, 16, &NARROW_FONT, nullptr, nullptr, _tr("Only in the standard mixer mode"));
    return false;
}

void STDMIX_ShowInvalid(GuiLabel *label)
{
    GUI_CreateLabelBox(label, 0, 120, 240, 16, &NARROW_FONT, nullptr, nullptr, "Invalid model ini!");
}

int STDMIX_ScrollCB(uint8_t pos, int8_t dir, uint8_t last, void (*show)(uint8_t first))
{
    int next = pos + (dir > 1 ? 8 : dir > 0 ? 1 : dir < -1 ? -8 : dir < 0 ? -1 : 0);
    if (next < 0)
        next = 0;
    if (next > last)
        next = last;
    if (next != pos && show)
        show(static_cast<uint8_t>(next));
    return next;
}

bool STDMIX_StartPage(unsigned page, GuiLabel *reason)
{
    STDMIX_ShowHeader(page, nullptr);
    return STDMIX_CheckMode(reason);
}

void STDMIX_ShowChannelList(const StdChannelList *list, StdChannelRows *rows, uint8_t *first)
{
    cur_list = list;
    cur_rows = rows;
    cur_first = first;
    const uint8_t last = last_first_row();
    GUI_CreateScrollbar(&rows->scroll, 304, 32, 208, static_cast<uint8_t>(last + 1), nullptr, scroll_cb, nullptr);
    show_rows(0);
}

void STDMIX_ShowChannelPage(const StdChannelList *list, GuiLabel *reason, StdChannelRows *rows, uint8_t *first)
{
    if (STDMIX_StartPage(list->page, reason))
        STDMIX_ShowChannelList(list, rows, first);
}
