// Page 5, "Trims": the model's ten trims in a list (input, buttons, step,
// the step editable in place) and the trim editor sub-page for one trim
// (input, step, buttons and the switch that picks its stored value).
// Inputs are shown through the stick mode: Trim.src keeps the stick as
// placed on the case.
#include "pages/trim_page.h"

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/standard/model_menu.h"

namespace {
// These pointers name this page's part of the shared page storage. The list and the editor each
// have their own widgets in gui, while tp holds the editor's working copy of one trim and that
// trim's index.
TrimPageObjs *const gui = &gui_objs.u.trim;
TrimPageMem *const tp = &pagemem.trim;

// Trim.step values with switch behaviour.
constexpr uint8_t STEP_ONOFF = 191, STEP_TOGGLE = 192, STEP_MOMENTARY = 193, STEP_3POS = 194;
// The selector runs over positions 0-193: the four switch types first,
// then 0.1 ... 9.9 and 10 ... 100.
constexpr int STEP_POSITIONS = 194;

// One scratch buffer serves every formatted text here, so a returned string lasts only until the
// next source name or numeric step is formatted. Use or draw it before asking for another.
char text[SOURCE_NAME_SIZE];

// Unpacks the trim number that row_cb put into the widget's data with PAGE_CmdData. The data is a
// number in pointer form and must not be dereferenced.
int index_of(const void *data)
{
    return PAGE_CmdValue(data);
}

unsigned mapped(unsigned src)
{
    // The inversion flag is taken off before the mapping, because MIXER_MapChannel gets a plain
    // channel number, and is put back afterwards so that an inverted source stays inverted.
    return static_cast<unsigned>(MIXER_MapChannel(static_cast<int>(src & ~SRC_INV))) | (src & SRC_INV);
}

const char *step_text(uint8_t step)
{
    switch (step) {
        case STEP_ONOFF: return _tr("On/Off");
        case STEP_TOGGLE: return _tr("Toggle");
        case STEP_MOMENTARY: return _tr("Momentary");
        case STEP_3POS: return _tr("3 Pos");
        default: break;
    }
    // Below 100 the value counts tenths, so 35 reads "3.5" and 99 reads "9.9". From 100 on it
    // counts whole units offset by 90, so 100 reads "10" and 190 reads "100".
    if (step < 100)
        tfp_snprintf(text, sizeof(text), "%d.%d", step / 10, step % 10);
    else
        tfp_snprintf(text, sizeof(text), "%d", step - 90);
    return text;
}

// One step of the step selector; true when the step changed.
bool step_step(uint8_t *step, int dir)
{
    // Rotates the stored values so that the switch types come first: 191 gives 194 % 194 = 0, 194
    // gives 3, 1 gives 4 and 190 gives 193. The assignment below is the inverse: position 0 gives
    // 190 + 1 = 191, and position 4 gives 194 % 194 + 1 = 1. Change both formulas together.
    const int pos = (*step + 3) % STEP_POSITIONS;
    uint8_t changed = 0;
    const int next = GUI_TextSelectHelper(pos, 0, STEP_POSITIONS - 1, dir, 1, 5, &changed);
    if (!changed)
        return false;
    *step = static_cast<uint8_t>((next + 190) % STEP_POSITIONS + 1);
    return true;
}

// Toggle and momentary steps work with the "Trim +" button alone. The list and the editor then
// show "None" for the other button, but the stored neg is left as it is and shows again when
// another step is chosen.
bool no_neg(uint8_t step)
{
    return step == STEP_TOGGLE || step == STEP_MOMENTARY;
}

// ---- List ----------------------------------------------------------------------

const char *src_text(GuiObject *, void *data)
{
    return INPUT_SourceName(text, mapped(Model.trims[index_of(data)].src));
}

// Declared ahead because row_cb needs it as the button's action, while its body needs show_editor
// from the editor section.
void src_press(GuiObject *, void *data);

const char *neg_text(GuiObject *, const void *data)
{
    const Trim &t = Model.trims[index_of(data)];
    return no_neg(t.step) ? _tr("None") : INPUT_ButtonName(t.neg);
}

const char *pos_text(GuiObject *, const void *data)
{
    return INPUT_ButtonName(Model.trims[index_of(data)].pos);
}

const char *list_step_value(GuiObject *, int8_t dir, void *data)
{
    const int i = index_of(data);
    // The step is changed in a local copy first, so the model is written once, and only when the
    // selector really moved.
    uint8_t step = Model.trims[i].step;
    if (dir != 0 && step_step(&step, dir)) {
        {
            // The inner braces end the ClockAtomic right after the write, so the redraw search
            // below runs outside it.
            ClockAtomic atomic;
            Model.trims[i].step = step;
        }
        // A new step can switch the "Trim -" text between a button name and "None". The row
        // widgets are numbered by screen position and not by trim, so the right label is found by
        // the trim number in its data, among the live ones only.
        for (TrimRowObjs &row : gui->list.row)
            if ((row.neg.flags & OBJF_LIVE) && index_of(row.neg.data) == i)
                GUI_Redraw(&row.neg);
    }
    return step_text(step);
}

int row_cb(int absrow, int relrow, int y, void *)
{
    // relrow chooses the widget storage and absrow the trim shown in it, so the same widgets serve
    // other trims after scrolling. The returned 2 matches the two widgets that getobj_cb hands out
    // for a row.
    TrimRowObjs &row = gui->list.row[relrow];
    void *const data = PAGE_CmdData(absrow);
    const uint16_t y16 = static_cast<uint16_t>(y);
    GUI_CreateButton(&row.src, 4, y16, BUTTON_64x16, src_text, src_press, data);
    GUI_CreateLabel(&row.neg, 78, y16, neg_text, &DEFAULT_FONT, data);
    GUI_CreateLabel(&row.pos, 140, y16, pos_text, &DEFAULT_FONT, data);
    GUI_CreateTextSelect(&row.step, 202, y16, TEXTSELECT_96, nullptr, list_step_value, data);
    return 2;
}

GuiObject *getobj_cb(int relrow, int col, void *)
{
    TrimRowObjs &row = gui->list.row[relrow];
    // Every column other than 0 yields the step selector. The cast is needed because the two
    // branches have different widget types with no common pointer type of their own.
    return col == 0 ? static_cast<GuiObject *>(&row.src) : &row.step;
}

void header_exit(GuiObject *, void *)
{
    MODELMENU_Show();
}

// ---- Editor ----------------------------------------------------------------------

const char *edit_src_value(GuiObject *, int8_t dir, void *)
{
    // Stepping works on the stored source, and the mapping is applied only to the name shown.
    // Storing the mapped value would make the selection depend on the stick mode.
    if (dir != 0)
        tp->trim.src = static_cast<uint8_t>(INPUT_SelectSource(tp->trim.src, dir, nullptr));
    return INPUT_SourceName(text, mapped(tp->trim.src));
}

void edit_src_input(GuiObject *, int source, int, void *)
{
    // A source picked by moving an input is mapped before it is stored, because edit_src_value
    // maps the stored source again when it shows the name.
    tp->trim.src =
        static_cast<uint8_t>(INPUT_SelectInput(tp->trim.src, static_cast<unsigned>(MIXER_MapChannel(source)), nullptr));
}

const char *edit_step_value(GuiObject *, int8_t dir, void *)
{
    if (dir != 0)
        step_step(&tp->trim.step, dir);
    const uint8_t step = tp->trim.step;
    // This runs on every call, also with dir 0, so the other selectors follow the step. Both must
    // already exist, which is why show_editor makes its own call only after creating them all.
    GUI_TextSelectEnable(&gui->edit.neg, !no_neg(step));
    // Only the numeric steps, 1 to 190, leave the switch selector enabled; the four switch types
    // from 191 up disable it.
    GUI_TextSelectEnable(&gui->edit.sw, step <= 190);
    return step_text(step);
}

bool button_absent(int button)
{
    return Transmitter.ignore_buttons & (1u << button);
}

// The button selectors: data 0 "Trim -", 1 "Trim +".  They pass buttons
// that this transmitter lacks.
const char *button_value(GuiObject *obj, int8_t dir, void *data)
{
    // A reference into the working copy, so the model's buttons stay unchanged until "Ok".
    uint8_t &button = index_of(data) ? tp->trim.pos : tp->trim.neg;
    if (dir != 0) {
        const int d = dir > 0 ? 1 : -1;
        int b = button;
        uint8_t changed = 0;
        // Moves one button at a time in the chosen direction until it reaches one that is present,
        // or the helper reports no change at the end of the range. With buttons 5 and 6 absent, a
        // step up from 4 lands on 7.
        do {
            b = GUI_TextSelectHelper(b, 0, NUM_TX_BUTTONS, d, 1, 1, &changed);
        } while (changed && button_absent(b));
        // If the search stopped at the end of the range on an absent button, the previous choice
        // is kept.
        if (!button_absent(b))
            button = static_cast<uint8_t>(b);
    }
    if (!GUI_IsTextSelectEnabled(static_cast<GuiTextSelect *>(obj)))
        return _tr("None");
    return INPUT_ButtonName(button);
}

const char *edit_sw_value(GuiObject *, int8_t dir, void *)
{
    if (dir != 0)
        tp->trim.sw = static_cast<uint8_t>(INPUT_SelectAbbrevSource(tp->trim.sw, dir));
    return INPUT_SourceNameAbbrevSwitch(text, tp->trim.sw);
}

void edit_sw_input(GuiObject *obj, int source, int, void *)
{
    // An input moved while the selector is disabled must not replace the stored switch.
    if (GUI_IsTextSelectEnabled(static_cast<GuiTextSelect *>(obj)))
        tp->trim.sw = static_cast<uint8_t>(source);
}

// data 1 "Ok", 0 "Cancel".
void edit_done(GuiObject *, void *data)
{
    // "Ok" copies the whole trim back in one write under ClockAtomic and then registers the trim
    // buttons again, since they may have changed. "Cancel" simply drops the working copy. Both
    // rebuild the list, which also ends the modal state.
    if (PAGE_CmdValue(data)) {
        {
            ClockAtomic atomic;
            Model.trims[tp->index] = tp->trim;
        }
        MIXER_RegisterTrimButtons();
    }
    PAGE_TrimInit(0);
}

void show_editor(int index)
{
    PAGE_SetModal(1);
    // The index is kept because edit_done needs to know which trim to replace. All editing happens
    // on the copy taken next, which is what makes "Cancel" possible.
    tp->index = static_cast<uint8_t>(index);
    tp->trim = Model.trims[index];
    PAGE_RemoveAllObjects();
    PAGE_CreateCancelButton(160, 4, edit_done);
    PAGE_CreateOkButton(264, 4, edit_done);

    TrimEditObjs &e = gui->edit;
    constexpr uint16_t LX = 64, SX = 160;
    // The boxed labels keep their text at the left, in line with the others.
    LabelStyle boxed = DEFAULT_FONT;
    boxed.box = LABEL_LEFT;
    GUI_CreateLabel(&e.src_label, LX, 80, nullptr, &DEFAULT_FONT, _tr("Input"));
    GUI_CreateTextSource(&e.src, SX, 80, TEXTSELECT_96, nullptr, edit_src_value, edit_src_input, nullptr);
    GUI_CreateLabel(&e.step_label, LX, 104, nullptr, &DEFAULT_FONT, _tr("Trim Step"));
    GUI_CreateTextSelect(&e.step, SX, 104, TEXTSELECT_96, nullptr, edit_step_value, nullptr);
    GUI_CreateLabelBox(&e.neg_label, LX, 128, 96, 24, &boxed, nullptr, nullptr, _tr("Trim -"));
    GUI_CreateTextSelect(&e.neg, SX, 128, TEXTSELECT_96, nullptr, button_value, PAGE_CmdData(0));
    GUI_CreateLabel(&e.pos_label, LX, 152, nullptr, &DEFAULT_FONT, _tr("Trim +"));
    GUI_CreateTextSelect(&e.pos, SX, 152, TEXTSELECT_96, nullptr, button_value, PAGE_CmdData(1));
    GUI_CreateLabelBox(&e.sw_label, LX, 176, 96, 24, &boxed, nullptr, nullptr, _tr("Switch"));
    GUI_CreateTextSource(&e.sw, SX, 176, TEXTSELECT_96, nullptr, edit_sw_value, edit_sw_input, nullptr);
    // The step decides which of the others are enabled.
    edit_step_value(&e.step, 0, nullptr);
}

void src_press(GuiObject *, void *data)
{
    show_editor(index_of(data));
}
}  // namespace

void PAGE_TrimInit(int)
{
    // The editor also returns through here, so the modal state it set has to be cleared before the
    // list is built.
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    // In standard mixer mode the page is left through header_exit to the model menu; otherwise it
    // gets the ordinary page header.
    if (Model.mixer_mode == MIXER_STANDARD)
        PAGE_ShowHeader_ExitOnly(PAGE_GetName(PAGEID_TRIM), header_exit);
    else
        PAGE_ShowHeader(PAGE_GetName(PAGEID_TRIM));
    TrimListObjs &l = gui->list;
    GUI_CreateLabelBox(&l.title_input, 4, 40, 64, 15, &NARROW_FONT, nullptr, nullptr, _tr("Input"));
    GUI_CreateLabelBox(&l.title_neg, 72, 40, 64, 15, &NARROW_FONT, nullptr, nullptr, _tr("Trim -"));
    GUI_CreateLabelBox(&l.title_pos, 134, 40, 64, 15, &NARROW_FONT, nullptr, nullptr, _tr("Trim +"));
    GUI_CreateLabelBox(&l.title_step, 196, 40, 108, 15, &NARROW_FONT, nullptr, nullptr, _tr("Trim Step"));
    GUI_CreateScrollable(&l.scrollable, 4, 64, 312, 160, 24, NUM_TRIMS, row_cb, getobj_cb, nullptr, nullptr);
}

// The list and the editor work entirely through their widget callbacks, so nothing has to be done
// periodically.
void PAGE_TrimEvent() {}
