// The system dialogs raised over whatever page is shown: the safety warning
// and the binding notice of the protocol framework, the missing-module
// error, the low-battery warning, the two reset questions and the pages'
// own questions.  They share
// one dialog slot (gui_objs.dialog), one text buffer and one text checksum,
// so at most one is open at a time.
#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/timer.h"
#include "config/config.h"
#include "config/model.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "protocol/interface.h"

namespace {
constexpr uint16_t DIALOG_X = 10, DIALOG_Y = 42, DIALOG_W = 300, DIALOG_H = 188;
constexpr int DLG_STRING_LEN = 256;
constexpr int SAFETY_LINES = 5;
constexpr uint64_t ALL_ENTRIES = ~0ULL;

// Which system dialog the slot holds: the protocol framework's refreshes and
// closes act on their own dialog only, never on a warning that is open.
enum class Kind : uint8_t { None, Safety, Binding, Warning, Question };

// The slot counts as taken while dialog is non-null and its object still carries OBJF_LIVE. Code
// about to raise or refresh a dialog asks open_dialog() first, so that one wiped by a page change
// is noticed. The close callbacks give the slot back with forget_dialog().
GuiDialog *dialog;
Kind kind;
char dlg_string[DLG_STRING_LEN];
// Checksum that tells the safety and binding text callbacks whether tempstring still holds the
// text they last put there. Other code uses tempstring too, so a mismatch means the text has to be
// built again.
uint32_t dialogcrc;
// Bit i belongs to entry i of Model.safety. OK clears the bits of the entries it waives, and
// start_protocol() sets them all again.
uint64_t safety_enabled = ALL_ENTRIES;

// The text is just marked for translation here; build_binding_text() looks it up with _tr() at
// each use, so the language loaded at that moment applies.
const char BINDING_TEXT[] = _tr_noop(
    "Binding is in progress...\nMake sure model is on!\n\nPressing OK will NOT cancel binding procedure\nbut will "
    "allow full control of Tx.");

// The open dialog.  A page change removes every widget, a system dialog
// with them: its slot then counts as free again.
GuiDialog *open_dialog()
{
    if (dialog && !(dialog->flags & OBJF_LIVE)) {
        dialog = nullptr;
        kind = Kind::None;
    }
    return dialog;
}

void forget_dialog()
{
    dialog = nullptr;
    kind = Kind::None;
}

// Takes the slot without checking it: callers must have found open_dialog() null, or the widget of
// an open dialog would be overwritten.
GuiObject *create(Kind k, const char *title, DialogTextCallback text_cb, DialogCloseCallback close_cb, DialogType type,
                  void *data)
{
    dialog = &gui_objs.dialog;
    kind = k;
    GUI_CreateDialog(dialog, DIALOG_X, DIALOG_Y, DIALOG_W, DIALOG_H, title, text_cb, close_cb, type, data);
    return dialog;
}

uint32_t text_crc()
{
    return Crc(tempstring, static_cast<uint32_t>(strlen(tempstring)));
}

// Closes the slot's dialog without running its close action.
void close_quietly()
{
    // The pointer is kept because forget_dialog() clears the shared one. Without the null
    // close_cb, closing a safety dialog would run safety_ok_cb() and count as the user's OK. The
    // slot must be taken, as d is used unchecked.
    GuiDialog *d = dialog;
    forget_dialog();
    d->close_cb = nullptr;
    DialogClose(d, 0);
}

// ---- Safety ------------------------------------------------------------------------

int safe_percent(uint8_t safe)
{
    // Any setting other than the two ends counts as the middle, 0%.
    switch (safe) {
        case SAFE_MIN: return -100;
        case SAFE_MAX: return 100;
        default: return 0;
    }
}

uint64_t violations()
{
    // A set bit i means that entry i is out of its safe position and has not been waived by OK.
    return PROTOCOL_CheckSafe() & safety_enabled;
}

void build_safety_text()
{
    tempstring[0] = '\0';
    const uint64_t unsafe = violations();
    int lines = 0;
    size_t len = 0;
    // Walks the entries from bit 0 up and stops after SAFETY_LINES lines; the rest get their turn
    // after an OK. The shift needs all NUM_SOURCES + 1 entries to fit in 64 bits.
    for (int i = 0; i < NUM_SOURCES + 1 && lines < SAFETY_LINES; i++) {
        if (!(unsafe & (1ULL << i)))
            continue;
        // Entry 0 is the throttle, looked up through the protocol's channel map; entry i above it
        // is source i - 1. Names are numbered one higher than the index, so bit 3 gives index 2
        // and name 3.
        const int index = i == 0 ? PROTOCOL_MapChannel(INP_THROTTLE, INP_CH1 + 1) : i - 1;
        char name[SOURCE_NAME_SIZE];
        INPUT_SourceName(name, static_cast<unsigned>(index + 1));
        // The room includes the terminating zero, so at 1 no character would fit any more.
        const int room = TEMPSTRINGLENGTH - static_cast<int>(len);
        if (room <= 1)
            break;
        tfp_snprintf(tempstring + len, room, "%s is %d%%, safe value = %d%%\n", name, PROTOCOL_SafetyPercent(index),
                     safe_percent(Model.safety[i]));
        len = strlen(tempstring);
        lines++;
    }
}

const char *safety_text_cb(GuiObject *obj, void *)
{
    // A redraw reuses the text while the checksum matches; a null obj forces a new build.
    if (obj && text_crc() == dialogcrc)
        return tempstring;
    build_safety_text();
    return tempstring;
}

void start_protocol()
{
    PROTOCOL_Init(1);
    // A waiver holds for one start: with all bits set again, the next check asks about every entry
    // afresh.
    safety_enabled = ALL_ENTRIES;
}

void safety_ok_cb(uint8_t, void *)
{
    forget_dialog();
    // Waives at most SAFETY_LINES violations, in the same bit order as build_safety_text(). With
    // seven open, the first OK clears five bits and two remain, so the protocol does not start
    // yet.
    uint64_t unsafe = violations();
    for (int i = 0, n = 0; i < NUM_SOURCES + 1 && n < SAFETY_LINES; i++) {
        if (unsafe & (1ULL << i)) {
            safety_enabled &= ~(1ULL << i);
            n++;
        }
    }
    if (!violations())
        start_protocol();
    // Otherwise the protocol framework's next pass opens a dialog listing the rest.
}

// ---- Binding -----------------------------------------------------------------------

void build_binding_text()
{
    tempstring_cpy(_tr(BINDING_TEXT));
    // The time left is in milliseconds, and -1 leaves the countdown line out. The division drops
    // fractions: 2999 ms shows as 2 seconds.
    const int32_t ms = PROTOCOL_Binding();
    const size_t len = strlen(tempstring);
    if (ms != -1 && len < TEMPSTRINGLENGTH - 1)
        tfp_snprintf(tempstring + len, static_cast<int>(TEMPSTRINGLENGTH - len),
                     _tr_format("\n\nBinding will end in %d seconds..."), ms / 1000);
}

const char *binding_text_cb(GuiObject *obj, void *)
{
    if (obj && text_crc() == dialogcrc)
        return tempstring;
    build_binding_text();
    return tempstring;
}

void binding_ok_cb(uint8_t, void *)
{
    // OK gives the slot back and nothing more; binding goes on, as the text promises.
    forget_dialog();
}

// ---- Warnings and questions ------------------------------------------------------------

void warning_ok_cb(uint8_t, void *)
{
    forget_dialog();
}

const char *stdmixer_text_cb(GuiObject *, void *)
{
    return _tr("Model needs to be reset\nin order to switch to the standard mixer");
}

void stdmixer_ok_cb(uint8_t result, void *data)
{
    // The slot is freed for either answer; anything but 1 leaves the model as it was. data is the
    // object to redraw afterwards and may be null.
    forget_dialog();
    if (result != 1)
        return;
    PAGE_RemoveHeader();
    {
        // The inner block ends the ClockAtomic object's life right after the two memsets, so the
        // template file is read without it.
        ClockAtomic atomic;
        memset(Model.mixers, 0, sizeof(Model.mixers));
        memset(Model.limits, 0, sizeof(Model.limits));
    }
    // Must follow the clearing, which would otherwise wipe the mixers and limits that the template
    // brings.
    CONFIG_ReadTemplate("heli_std.ini");
    if (data)
        GUI_Redraw(static_cast<GuiObject *>(data));
}

// The caller's action for the open question. The dialog itself gets question_close_cb(), which
// frees the slot and then passes the result on.
DialogCloseCallback question_cb;

const char *question_text_cb(GuiObject *, void *)
{
    return dlg_string;
}

void question_close_cb(uint8_t result, void *data)
{
    // Freed before the caller's action runs, so that the action can raise a dialog of its own. A
    // null action is allowed.
    forget_dialog();
    if (question_cb)
        question_cb(result, data);
}

const char *permtimer_text_cb(GuiObject *, void *data)
{
    // The timer index travels in the data pointer and counts from 0, while the user sees it from
    // 1: index 2 is shown as timer 3.
    tfp_snprintf(dlg_string, DLG_STRING_LEN, _tr_format("Do you really want\nto reset the\n permanent timer %d?"),
                 PAGE_CmdValue(data) + 1);
    return dlg_string;
}

void permtimer_ok_cb(uint8_t result, void *data)
{
    forget_dialog();
    if (result != 1)
        return;
    const int index = PAGE_CmdValue(data);
    // An index outside the timer array is dropped before it can reach Model.timers.
    if (index < 0 || index >= NUM_TIMERS)
        return;
    Model.timers[index].val = 0;
    TIMER_Init();
}
}  // namespace

// Meant to be called again and again: it opens the dialog, refreshes it, or closes it once the
// violations are gone. With the slot free it opens without looking at the violations, so the
// caller must have found one. Null means that the protocol has been started.
GuiObject *PAGE_ShowSafetyDialog()
{
    if (!open_dialog()) {
        tempstring[0] = '\0';
        dialogcrc = 0;
        return create(Kind::Safety, _tr("Safety"), safety_text_cb, safety_ok_cb, DIALOG_OK, nullptr);
    }
    if (kind != Kind::Safety)
        return dialog;  // another system dialog is up: the safety check waits for it
    // The user has moved the controls to their safe positions: the dialog goes and the protocol
    // starts without an OK.
    if (!violations()) {
        close_quietly();
        start_protocol();
        return nullptr;
    }
    build_safety_text();
    // Repaints when the text has changed, for instance when "is 40%" becomes "is 39%", and not on
    // every pass.
    const uint32_t crc = text_crc();
    if (crc != dialogcrc) {
        GUI_Redraw(dialog);
        dialogcrc = crc;
    }
    return dialog;
}

GuiObject *PAGE_ShowBindingDialog(uint8_t update_only)
{
    open_dialog();
    // An update never raises the dialog, so one dismissed with OK stays away while binding goes
    // on.
    if (update_only && !dialog)
        return nullptr;
    build_binding_text();
    const uint32_t crc = text_crc();
    if (dialog) {
        if (crc != dialogcrc)
            GUI_Redraw(dialog);
    } else {
        create(Kind::Binding, Model.name[0] ? Model.name : _tr("Binding"), binding_text_cb, binding_ok_cb, DIALOG_OK,
               nullptr);
    }
    dialogcrc = crc;
    return dialog;
}

void PAGE_CloseBindingDialog()
{
    // The order matters: open_dialog() resets kind for a dialog that a page change removed, and
    // kind is read after that.
    if (open_dialog() && kind == Kind::Binding)
        close_quietly();
}

// An open dialog wins: the new warning is dropped and the open one returned, so a non-null result
// does not prove that this text is on screen.
GuiObject *PAGE_ShowWarning(const char *title, const char *text)
{
    if (open_dialog())
        return dialog;
    // The text is copied, cut to 255 characters, so the caller may reuse its buffer at once. The
    // title is handed on as a pointer.
    tfp_snprintf(dlg_string, DLG_STRING_LEN, "%s", text);
    dialogcrc = 0;
    return create(Kind::Warning, title, nullptr, warning_ok_cb, DIALOG_OK, dlg_string);
}

GuiObject *PAGE_ShowLowBattDialog()
{
    return PAGE_ShowWarning(_tr("Low Battery"), _tr("Critical battery level detected.\nSettings have been saved.\n"
                                                    "Any future configuration settings\nwill NOT be saved.\n\n"
                                                    "Change batteries now!"));
}

GuiObject *PAGE_ShowModuleDialog(const char **missing)
{
    // Checked before tempstring is written, since an open safety or binding dialog may be showing
    // it.
    if (open_dialog())
        return dialog;
    dialogcrc = 0;
    tempstring_cpy(_tr("Missing Modules:\n"));
    // missing needs TX_MODULE_LAST entries; a null one adds no line.
    for (int m = 0; m < TX_MODULE_LAST; m++) {
        const size_t len = strlen(tempstring);
        if (missing[m] && len < TEMPSTRINGLENGTH - 1)
            tfp_snprintf(tempstring + len, static_cast<int>(TEMPSTRINGLENGTH - len), "%s\n", missing[m]);
    }
    return PAGE_ShowWarning(_tr("Module Error"), tempstring);
}

GuiObject *PAGE_ShowInvalidStandardMixerDialog(GuiObject *obj)
{
    if (open_dialog())
        return dialog;
    return create(Kind::Question, _tr("Standard Mixer"), stdmixer_text_cb, stdmixer_ok_cb, DIALOG_OKCANCEL, obj);
}

GuiObject *PAGE_ShowResetPermTimerDialog(GuiObject *, int index)
{
    if (open_dialog())
        return dialog;
    return create(Kind::Question, _tr("Reset Permanent Timer?"), permtimer_text_cb, permtimer_ok_cb, DIALOG_OKCANCEL,
                  PAGE_CmdData(index));
}

GuiObject *PAGE_ShowQuestion(const char *title, const char *text, void (*close_cb)(uint8_t result, void *data),
                             void *data)
{
    if (open_dialog())
        return dialog;
    // Text and action are stored after the slot was found free, so an open question keeps its own.
    tfp_snprintf(dlg_string, DLG_STRING_LEN, "%s", text);
    question_cb = close_cb;
    return create(Kind::Question, title, question_text_cb, question_close_cb, DIALOG_OKCANCEL, data);
}

bool PAGE_DialogVisible()
{
    return open_dialog() != nullptr;
}
