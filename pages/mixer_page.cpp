// Page 1, "Mixer": the channel list with its templates, the channel names,
// renaming virtual channels and reordering the channels.  The limits editor
// is in pages/mixer_limits.cpp, the mix setup editors in
// pages/mixer_setup.cpp, the curve editor in pages/mixer_curves.cpp.
#include "pages/mixer_page.h"

#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "config/display.h"
#include "pages/chantest_page.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/reorder_list.h"
#include "protocol/interface.h"

namespace {
MixerListObjs *const gui = &gui_objs.u.mixer.list;
MixerPageMem *const mp = &pagemem.mixer;

// Callbacks get a channel number in their data pointer, for switch_label_cb with a line index
// above it. It is never a real address.
void *as_data(unsigned v)
{
    return reinterpret_cast<void *>(static_cast<uintptr_t>(v));
}
unsigned from_data(const void *data)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data));
}

// Relies on the three cyclic templates being neighbours in the enum.
bool is_cyclic(unsigned tmpl)
{
    return tmpl >= MIXERTEMPLATE_CYC1 && tmpl <= MIXERTEMPLATE_CYC3;
}

// A helicopter whose outputs use the swash mixer names virtual channels 1-3
// after the cyclic inputs.
bool cyclic_virtual(unsigned ch)
{
    // Both ends are checked first, so callers may subtract NUM_OUT_CHANNELS afterwards and get an
    // axis index of 0 to 2.
    if (Model.type != MODELTYPE_HELI || ch < NUM_OUT_CHANNELS || ch > NUM_OUT_CHANNELS + 2)
        return false;
    for (int i = 0; i < NUM_OUT_CHANNELS; i++)
        if (is_cyclic(Model.templates[i]))
            return true;
    return false;
}

// The channel's name, with the reverse flag taken from reversed (-1: the model's).
const char *channel_text(char *str, unsigned ch, int reversed)
{
    // Tries the naming schemes in turn: cyclic axis, protocol input, then the plain source name.
    // str must hold SOURCE_NAME_SIZE characters. A channel out of range gives an empty text.
    if (ch >= NUM_CHANNELS) {
        str[0] = '\0';
        return str;
    }
    // Only outputs have a limit, so the test of ch must come before the table is read. A caller
    // editing a limit passes 0 or the flag itself to override the model.
    if (reversed < 0)
        reversed = ch < NUM_OUT_CHANNELS && (Model.limits[ch].flags & CH_REVERSE);
    if (cyclic_virtual(ch)) {
        static constexpr const char *AXES[] = {_tr_noop("AIL"), _tr_noop("ELE"), _tr_noop("COL")};
        tfp_snprintf(str, SOURCE_NAME_SIZE, "%s-%s", _tr("CYC"), _tr(AXES[ch - NUM_OUT_CHANNELS]));
        return str;
    }
    const uint8_t *map = PROTOCOL_ChannelMap();
    // The first five channels are shown with their number and the input the protocol expects
    // there, as in "!1-" followed by the input's name for a reversed channel 0. The map needs an
    // entry for each of the five; a protocol without one falls through to the plain name.
    if (ch < 5 && map) {
        char input[SOURCE_NAME_SIZE];
        INPUT_SourceNameAbbrevSwitch(input, map[ch]);
        tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%d-%s", reversed ? "!" : "", static_cast<int>(ch + 1), input);
        return str;
    }
    char name[SOURCE_NAME_SIZE];
    INPUT_SourceName(name, ch + INP_CH1);
    const bool bang = reversed && ch < Model.num_channels;
    tfp_snprintf(str, SOURCE_NAME_SIZE, "%s%s", bang ? "!" : "", name);
    return str;
}

// ---- Channel list ------------------------------------------------------------------

unsigned outputs()
{
    // Outputs the list shows: the model's channel count, limited to the size of the output tables.
    return Model.num_channels < NUM_OUT_CHANNELS ? Model.num_channels : NUM_OUT_CHANNELS;
}

unsigned row_channel(unsigned row)
{
    // The list skips outputs the model does not use. With 6 outputs, position 5 is channel 5, and
    // position 6 becomes 6 - 6 + NUM_OUT_CHANNELS, the first virtual channel.
    const unsigned c = mp->top_channel + row;
    return c < outputs() ? c : c - outputs() + NUM_OUT_CHANNELS;
}

unsigned max_top()
{
    // The last scroll position puts the third virtual channel in the first row: with 6 outputs it
    // is 8. Rows beyond the end of the list stay empty.
    return outputs() + 2u;
}

const char *name_button_cb(GuiObject *, void *data)
{
    return MIXPAGE_ChannelText(from_data(data));
}
const char *name_label_cb(GuiObject *, const void *data)
{
    return MIXPAGE_ChannelText(from_data(data));
}

const char *template_cb(GuiObject *, void *data)
{
    return MIXER_TemplateName(MIXER_GetTemplate(from_data(data)));
}

// Shared by the source and switch labels; each text lasts until the next one is made.
char label_buf[SOURCE_NAME_SIZE];

const char *source_label_cb(GuiObject *, const void *data)
{
    // One line is enough here, because the label shows the source of the channel's first line.
    Mixer line;
    if (MIXER_GetMixers(from_data(data), &line, 1) == 0)
        return "";
    return INPUT_SourceName(label_buf, line.src);
}

// data: channel | (line index << 8), line 1 or 2.
const char *switch_label_cb(GuiObject *, const void *data)
{
    const unsigned v = from_data(data);
    Mixer lines[3];
    const unsigned n = MIXER_GetMixers(v & 0xFF, lines, 3);
    const unsigned k = v >> 8;
    // The line may no longer exist when the label is drawn; the text is then empty.
    if (k >= n)
        return "";
    return INPUT_SourceName(label_buf, lines[k].sw);
}

void open_limits(GuiObject *, void *data)
{
    MIXPAGE_EditLimits(from_data(data));
}

void open_setup(GuiObject *, void *data)
{
    MIXPAGE_ChangeTemplate(from_data(data));
}

void rename_done(GuiObject *, void *)
{
    // mp->channel was set by rename_virtual and is a virtual channel, so the subtraction cannot go
    // below 0.
    const unsigned v = mp->channel - NUM_OUT_CHANNELS;
    PAGE_RemoveAllObjects();
    if (mp->kb_result == 1) {
        mp->name_text[VIRT_NAME_LEN - 1] = '\0';  // at most 9 letters
        // The whole field is cleared first, so that no letters of a longer old name remain behind
        // the new one. Any result other than 1 leaves the model's name as it was.
        memset(Model.virtname[v], 0, sizeof(Model.virtname[v]));
        strlcpy(Model.virtname[v], mp->name_text, VIRT_NAME_LEN);
    }
    MIXPAGE_ShowList();
}

void rename_virtual(GuiObject *, void *data)
{
    const unsigned ch = from_data(data);
    const unsigned v = ch - NUM_OUT_CHANNELS;
    mp->channel = static_cast<uint8_t>(ch);
    // The keyboard edits this copy, not the model. Clearing it supplies the terminating zero,
    // because the memcpy below takes only VIRT_NAME_LEN - 1 bytes.
    memset(mp->name_text, 0, sizeof(mp->name_text));
    if (Model.virtname[v][0]) {
        memcpy(mp->name_text, Model.virtname[v], VIRT_NAME_LEN - 1);
    } else {
        // A channel without a name starts from a suggestion: the first virtual channel gets
        // "Virt1".
        tfp_snprintf(mp->name_text, sizeof(mp->name_text), "Virt%d", static_cast<int>(v + 1));
    }
    // Reset before the keyboard gets its address, so that a result from an earlier renaming is not
    // taken for this one.
    mp->kb_result = 0;
    mp->view = MixerView::Keyboard;
    PAGE_RemoveAllObjects();
    GUI_CreateKeyboard(&gui->keyboard, KEYBOARD_ALPHA, mp->name_text, VIRT_NAME_LEN - 1, rename_done, &mp->kb_result);
}

// Fills the visible rows from top_channel on. Each row has a name and a template button; source
// and switch labels depend on the channel's mix lines. ShowList and scroll_cb call it with the old
// rows already removed.
void build_rows()
{
    for (unsigned i = 0; i < MIXER_LIST_ROWS; i++) {
        // The list ends with the last virtual channel, so the lower rows may stay empty.
        if (mp->top_channel + i >= outputs() + NUM_VIRT_CHANNELS)
            break;
        const unsigned ch = row_channel(i);
        const uint16_t y = static_cast<uint16_t>(24 * i + 44);
        // An output's name opens its limits and a virtual channel's name the keyboard. The cyclic
        // channels have fixed names, so theirs is only a label.
        if (ch < NUM_OUT_CHANNELS)
            GUI_CreateButton(&gui->name[i], 4, y, BUTTON_64x16, name_button_cb, open_limits, as_data(ch));
        else if (cyclic_virtual(ch))
            GUI_CreateLabelBox(&gui->cyc_name[i], 4, y, 64, 18, &DEFAULT_FONT, name_label_cb, nullptr, as_data(ch));
        else
            GUI_CreateButton(&gui->name[i], 4, y, BUTTON_64x16, name_button_cb, rename_virtual, as_data(ch));
        GUI_CreateButton(&gui->tmpl[i], 132, y, BUTTON_64x16, template_cb, open_setup, as_data(ch));
        Mixer lines[3];
        const unsigned n = MIXER_GetMixers(ch, lines, 3);
        if (n == 0)
            continue;
        if (lines[0].curve.type != CURVE_FIXED)
            GUI_CreateLabelBox(&gui->src[i], 68, y, 60, 18, &NARROW_FONT, source_label_cb, nullptr, as_data(ch));
        if (MIXER_GetTemplate(ch) != MIXERTEMPLATE_EXPO_DR)
            continue;
        for (unsigned k = 1; k < n; k++) {
            if (lines[k].src != lines[0].src || lines[k].dest != lines[0].dest || !lines[k].sw)
                continue;
            GuiLabel *label = k == 1 ? &gui->sw1[i] : &gui->sw2[i];
            GUI_CreateLabelBox(label, k == 1 ? 200 : 252, y, 52, 18, &SMALL_FONT, switch_label_cb, nullptr,
                               as_data(ch | (k << 8)));
        }
    }
}

GuiObject *first_row_object()
{
    // The rows are whatever was created after the scrollbar, so the scrollbar has to be the last
    // fixed object of the page.
    return gui->scroll.next;
}

int scroll_cb(GuiObject *, uint8_t pos, int8_t dir, void *)
{
    // A dir of 1 or -1 moves by one row, a larger one by a whole screen of rows. The result is
    // then limited to 0 to max_top(): from 0, a step up gives -1, becomes 0 and changes nothing.
    int top = pos + (dir == 1 ? 1 : dir == -1 ? -1 : dir > 0 ? MIXER_LIST_ROWS : -MIXER_LIST_ROWS);
    top = top < 0 ? 0 : top > static_cast<int>(max_top()) ? static_cast<int>(max_top()) : top;
    if (top == mp->top_channel)
        return top;
    mp->top_channel = static_cast<uint8_t>(top);
    // Removing and creating objects must not change the full-redraw state, so it is saved and put
    // back. Only the list's area, left of the scrollbar and below the header, is cleared of the
    // old rows.
    const uint8_t full = GUI_GetFullRedraw();
    if (GuiObject *first = first_row_object())
        GUI_RemoveHierObjects(first);
    build_rows();
    GUI_SetFullRedraw(full);
    GUI_DrawBackground(0, 32, 304, 208);
    return top;
}

void chanmon_return(int top)
{
    // The list continues at the place the monitor was scrolled to; ShowList limits it if it lies
    // too far down.
    mp->top_channel = static_cast<uint8_t>(top);
    MIXPAGE_ShowList();
}

void open_monitor(GuiObject *, void *)
{
    // The view decides where PAGE_MixerEvent sends events; from here on they go to the monitor.
    mp->view = MixerView::Monitor;
    PAGE_ChantestModal(chanmon_return, mp->top_channel);
}

const char *reorder_text_cb(uint8_t entry)
{
    // Entries count channels from 1, so 0 and values past the last channel are shown as blank.
    return entry >= 1 && entry <= NUM_CHANNELS ? MIXPAGE_ChannelText(entry - 1u) : "";
}

// Position p takes the channel its entry holds: its lines (with p as their
// destination), its limit (a default one for a virtual channel) and its template.
void reorder_return(uint8_t *list)
{
    // No list means that the order was not accepted; the model stays as it is and only the page is
    // rebuilt.
    if (list) {
        static Mixer lines[NUM_MIXERS];
        // The array is static and is copied to the model in full, so lines from an earlier call
        // must not remain in its unused end.
        memset(lines, 0, sizeof(lines));
        Limit limits[NUM_OUT_CHANNELS];
        uint8_t templates[NUM_CHANNELS];
        unsigned n = 0, wanted = 0;
        for (unsigned p = 0; p < NUM_CHANNELS; p++) {
            // An entry of 0 wraps to the largest unsigned value and so matches no channel. With a
            // list starting 2, 1, position 0 collects the lines of channel 1 and position 1 those
            // of channel 0. The model is only read in this loop, since changing it in place would
            // mix up moved and unmoved lines.
            const unsigned c = list[p] - 1u;  // beyond the channels: an empty position
            for (const Mixer &m : Model.mixers) {
                if ((m.src & 0x7F) == INP_NONE || m.dest != c)
                    continue;
                // A channel listed at several positions has its lines copied for each, so more may
                // be needed than the table holds. Counting goes on past the limit to report how
                // many were left out.
                wanted++;
                if (n < NUM_MIXERS) {
                    lines[n] = m;
                    lines[n].dest = static_cast<uint8_t>(p);
                    n++;
                }
            }
            if (p < NUM_OUT_CHANNELS) {
                // A limit moves only between outputs. A virtual channel has none to bring along,
                // and an output moved to a virtual position leaves its own behind.
                if (c < NUM_OUT_CHANNELS) {
                    limits[p] = Model.limits[c];
                } else {
                    memset(&limits[p], 0, sizeof(limits[p]));
                    MIXER_SetDefaultLimit(&limits[p]);
                }
            }
            templates[p] = c < NUM_CHANNELS ? Model.templates[c] : +MIXERTEMPLATE_NONE;
        }
        if (wanted > n)
            printf("Mixer: the new channel order needs %u mix lines; the last %u are dropped\n", wanted, wanted - n);
        {
            // Held to the end of the block, so that the lines, limits and templates change
            // together; new lines with the old limits would drive the wrong outputs.
            ClockAtomic atomic;
            memcpy(Model.mixers, lines, sizeof(Model.mixers));
            memcpy(Model.limits, limits, sizeof(Model.limits));
            memcpy(Model.templates, templates, sizeof(Model.templates));
            MIXER_SetMixers(nullptr, 0);
        }
    }
    MIXPAGE_ShowList();
}

void open_reorder(GuiObject *, void *)
{
    mp->view = MixerView::Reorder;
    // The list is edited in mp->order, and reorder_return gets the outcome.
    PAGE_ShowReorderList(mp->order, NUM_CHANNELS, 0, 0, reorder_text_cb, reorder_return);
}

}  // namespace

// ---- Names ---------------------------------------------------------------------------

const char *MIXPAGE_ChannelLabel(char *str, unsigned ch, int reversed)
{
    return channel_text(str, ch, reversed);
}

const char *MIXPAGE_ChannelText(unsigned ch)
{
    // One buffer for all callers: a second call replaces the first text. Use MIXPAGE_ChannelLabel
    // with a buffer of your own to keep two names at once.
    static char str[SOURCE_NAME_SIZE];
    return channel_text(str, ch, -1);
}

const char *MIXPAGE_ChannelNameCB(GuiObject *, const void *data)
{
    static char str[SOURCE_NAME_SIZE];
    // The plain source name, without the reverse mark or the protocol's input;
    // MIXPAGE_ChanNameProtoCB gives the full form.
    return INPUT_SourceName(str, from_data(data) + INP_CH1);
}

const char *MIXPAGE_ChanNameProtoCB(GuiObject *, const void *data)
{
    return MIXPAGE_ChannelText(from_data(data));
}

// ---- Page ------------------------------------------------------------------------------

void MIXPAGE_ShowList()
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    mp->view = MixerView::List;
    // The number of outputs may have shrunk, or the position may come from a caller, so it is
    // limited before any row is computed from it.
    if (mp->top_channel > max_top())
        mp->top_channel = static_cast<uint8_t>(max_top());
    PAGE_ShowHeader(PAGE_GetName(PAGEID_MIXER));
    GUI_CreateIcon(&gui->chan_icon, 192, 0, PAGE_Icon(PAGE_ICON_CHANNELS), open_monitor, nullptr);
    GUI_CreateIcon(&gui->order_icon, 224, 0, PAGE_Icon(PAGE_ICON_ORDER), open_reorder, nullptr);
    // Positions run from 0 to max_top(), hence one more than the maximum: 9 with 6 outputs. It is
    // created after the icons and right before the rows, as first_row_object expects.
    GUI_CreateScrollbar(&gui->scroll, 304, 32, 208, static_cast<uint8_t>(max_top() + 1), nullptr, scroll_cb, nullptr);
    GUI_SetScrollbar(&gui->scroll, mp->top_channel);
    build_rows();
}

void PAGE_MixerInit(int page)
{
    // A negative page starts at the top; one too far down is limited by ShowList.
    mp->top_channel = static_cast<uint8_t>(page < 0 ? 0 : page);
    mp->limit_changed = 0;
    MIXPAGE_ShowList();
}

void PAGE_MixerEvent()
{
    switch (mp->view) {
        case MixerView::Monitor: PAGE_ChantestEvent(); return;
        case MixerView::Limits:
            // Limit edits are applied here and not in the callbacks, so several steps between two
            // events cost a single MIXER_SetLimit.
            if (mp->limit_changed) {
                MIXER_SetLimit(mp->channel, &mp->limit);
                mp->limit_changed = 0;
            }
            return;
        case MixerView::Setup:
            // The graphs are redrawn only when the call reports a change in the inputs kept in
            // mp->raw.
            if (MIXER_GetCachedInputs(mp->raw, 100))
                MIXPAGE_RedrawGraphs();
            return;
        default: return;
    }
}

void PAGE_MixerExit() {}
