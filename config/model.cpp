// The model file: reading "models/model%d.ini" into Model and writing it
// back, templates that replace only the mixing part, main-page layouts from
// layout files or other models, model icons, and the change fingerprint.
// Everything is stored by its untranslated English name, never by number.
#include <strings.h>

#include <cstdint>
#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "common/mixer_standard.h"
#include "common/remap_channels.h"
#include "common/timer.h"
#include "config/config.h"
#include "config/ini.h"
#include "config/language.h"
#include "config/layout.h"
#include "config/model.h"
#include "config/model_file.h"
#include "config/tx.h"
#include "protocol/interface.h"

namespace {
constexpr char MODEL_DIR[] = "models";
constexpr char TEMPLATE_DIR[] = "template";
constexpr char DEFAULT_LAYOUT[] = "layout/default.ini";
constexpr char NO_ICON[] = "media/noicon.bmp";

inline constexpr const char *MODEL_ICONS[] = {"modelico/heli.bmp", "modelico/plane.bmp", "modelico/multi.bmp"};
// CONFIG_GetIcon indexes the table by model type, so a type added without its picture stops the
// build here.
static_assert(std::size(MODEL_ICONS) == MODELTYPE_LAST);

uint32_t model_crc;  // Crc of Model right after loading
bool model_read;     // a model file has been read: Model is worth saving
int load_error;      // reader result of the last model load
}  // namespace

namespace model_file {
int automap;                       // set by the top-level key "automap" of the file being read
int cur_mixer = -1;                // index of the mix line being assembled, -1 = none
uint16_t mixer_lines[NUM_MIXERS];  // the file's line of each mix line's "src" (notes)
bool template_top;                 // the top level of CONFIG_ReadTemplate's file is being read
const uint8_t *template_order;     // non-null: the model is in EATRG, moved from this order

void model_path(char *path, unsigned n)
{
    if (n == 0)
        tfp_snprintf(path, PATH_LEN, "%s/default.ini", MODEL_DIR);
    else
        tfp_snprintf(path, PATH_LEN, "%s/model%u.ini", MODEL_DIR, n);
}
}  // namespace model_file

using namespace model_file;

namespace {
bool is_ini_file(const char *name)
{
    const size_t len = strlen(name);
    return len >= 4 && strcasecmp(name + len - 4, ".ini") == 0;
}

// Reads a file with a handler: the source-name table is made first.  Returns
// the reader's result (0 = every line accepted) and names the first rejected
// line and why on the console.
// The handler of the file being read, and how many of its lines it took.
ini_handler counted_handler;
int accepted_lines;

int count_accepted(void *user, const char *section, const char *name, const char *value)
{
    const int r = counted_handler(user, section, name, value);
    accepted_lines += r == 1;
    return r;
}

int parse(const char *path, ini_handler handler)
{
    CONFIG_EnableLanguage(0);
    load_source_names();
    cur_mixer = -1;
    IniFault fault;
    counted_handler = handler;
    accepted_lines = 0;
    const int result = ini_parse(path, count_accepted, nullptr, &fault);
    cur_mixer = -1;
    CONFIG_EnableLanguage(1);
    if (result <= 0)
        return result;
    constexpr char REST[] = "; the rest of the file is applied";
    // Names from a damaged file may hold control bytes: shown escaped.
    char key[2 * sizeof(fault.key)];
    char section[2 * sizeof(fault.section)];
    char shown_path[2 * PATH_LEN];  // a template's name comes from a listing
    escape_text(key, sizeof(key), fault.key);
    escape_text(section, sizeof(section), fault.section);
    path = escape_text(shown_path, sizeof(shown_path), path);
    switch (fault.kind) {
        case IniFaultKind::NoSeparator:
            tfp_printf("%s:%d: neither '=' nor ':' on the line%s\n", path, result, REST);
            break;
        case IniFaultKind::NoBracket: tfp_printf("%s:%d: section header without ']'%s\n", path, result, REST); break;
        default:
            if (fault.section[0])
                tfp_printf("%s:%d: key '%s' in [%s] not understood%s\n", path, result, key, section, REST);
            else
                tfp_printf("%s:%d: key '%s' not understood%s\n", path, result, key, REST);
            break;
    }
    return result;
}
}  // namespace

// ---- Loading ---------------------------------------------------------------------------

uint8_t CONFIG_ReadModel(uint8_t model_num)
{
    CLOCK_ResetWatchdog();  // even a model without a file: the load takes long
    model_crc = 0;
    model_read = true;
    Transmitter.current_model = model_num;
    clear_model(true);
    automap = 0;
    char path[PATH_LEN];
    model_path(path, model_num);
    load_error = parse(path, model_handler);
    // A file that is there but gave nothing (it cannot be read, or not one
    // of its lines was understood) is no model to replace by defaults: it
    // stays as it is until the pilot changes or saves the model.
    const bool keep_file = model_num != 0 && (load_error == INI_UNREADABLE || (load_error > 0 && accepted_lines == 0));
    if (keep_file && load_error > 0)
        tfp_printf("%s: not one line understood; the file is kept until the model is changed\n", path);
    if (!PROTOCOL_HasPowerAmp(Model.protocol))
        Model.tx_power = TXPOWER_150mW;
    // Mix lines of channels that keep none are dropped now: checking tools
    // hear of each.
    for (int i = 0; i < NUM_MIXERS; i++) {
        const Mixer &m = Model.mixers[i];
        if ((m.src & ~SRC_INV) == INP_NONE || MIXER_LineKept(&m))
            continue;
        char what[96];
        const unsigned t = m.dest < NUM_CHANNELS ? Model.templates[m.dest] : static_cast<unsigned>(MIXERTEMPLATE_NONE);
        tfp_snprintf(what, sizeof(what), "mix line of %s, which has %s template: dropped",
                     m.dest < NUM_CHANNELS ? source_names[m.dest + INP_CH1] : "no channel",
                     t == MIXERTEMPLATE_NONE ? "no" : "a cyclic");
        ini_note_at(path, mixer_lines[i], what);
    }
    MIXER_SetMixers(nullptr, 0);
    if (automap)
        RemapChannelsForProtocol(EATRG);
    // The shared layout names the channels as they are sent, so it comes
    // after the model's own channels have moved to the protocol's order.
    if (Model.layout.elem[0].x == 0 && Model.layout.elem[0].y == 0)
        CONFIG_ReadLayout(DEFAULT_LAYOUT);
    TIMER_Init();
    MIXER_RegisterTrimButtons();
    model_crc = Crc(&Model, sizeof(Model));
    if (Model.name[0] == '\0')
        tfp_snprintf(Model.name, sizeof(Model.name), "Model%d", model_num);
    if (Model.ppmin_mode != PPM_IN_OFF)
        PPMin_Start();
    else
        PPMin_Stop();
    STDMIXER_Preset();
    if (keep_file)
        model_crc = Crc(&Model, sizeof(Model));
    return 1;
}

// 0 when every line was accepted, -1 when the file could not be opened, else the number of the
// first rejected line.
int CONFIG_ModelLoadError()
{
    return load_error;
}

bool CONFIG_ReadTemplate(const char *file_name)
{
    clear_model(false);
    char path[PATH_LEN];
    tfp_snprintf(path, sizeof(path), "%s/%s", TEMPLATE_DIR, file_name);
    // Both must be set before parsing, since model_handler consults them from the first key on.
    // The value left by an earlier file would otherwise count for a template without the key.
    automap = 0;
    template_top = true;
    const int result = parse(path, model_handler);
    end_template_top();  // a file of top-level keys only
    // The move back comes before the result is checked, so a template with a rejected line still
    // leaves the model in the protocol's order. On a false return the accepted lines have been
    // applied and the old mixing part is not restored.
    if (template_order) {
        RemapChannels(EATRG, template_order);
        template_order = nullptr;
    }
    if (result != 0)
        return false;
    MIXER_RegisterTrimButtons();
    STDMIXER_Preset();
    if (Model.mixer_mode == MIXER_STANDARD)
        STDMIXER_SetChannelOrderByProtocol();
    return true;
}

bool CONFIG_ReadTemplateByIndex(unsigned n)
{
    // Room for twelve characters and the terminator, the length of an 8.3 file name. The index n
    // counts from 1, so 0 finds nothing.
    char name[13];
    return CONFIG_FindNthFile(TEMPLATE_DIR, is_ini_file, n, name) && CONFIG_ReadTemplate(name);
}

bool CONFIG_ReadLayout(const char *path)
{
    // Cleared first so that all slots are free and no element of the old layout remains. A false
    // result can still mean a partly filled layout, because the lines after a rejected one are
    // applied.
    memset(&Model.layout, 0, sizeof(Model.layout));
    return parse(path, layout_handler) == 0;
}

// ---- Saving ------------------------------------------------------------------------------

bool CONFIG_IsModelChanged()
{
    // Covers the whole record byte for byte, so a change in a member that is not saved to the file
    // counts as well.
    return Crc(&Model, sizeof(Model)) != model_crc;
}

bool CONFIG_SaveModelIfNeeded()
{
    // A record that was never read is no model, and model 0 holds the
    // reset defaults: neither is saved.  Once saved, the file holds the
    // record: the fingerprint is taken again, so that the model counts as
    // unchanged until the next edit (a failed save leaves it changed).
    if (!model_read || Transmitter.current_model == 0 || !CONFIG_IsModelChanged())
        return true;
    if (!CONFIG_WriteModel(Transmitter.current_model))
        return false;
    model_crc = Crc(&Model, sizeof(Model));
    return true;
}

void CONFIG_ResetModel()
{
    // Kept aside because reading model 0 sets the current number to 0. With the number restored,
    // the defaults belong to the selected model and a later save goes to its own file, not to the
    // default one.
    const uint8_t current = Transmitter.current_model;
    PROTOCOL_DeInit();
    CONFIG_ReadModel(0);
    Transmitter.current_model = current;
    tfp_snprintf(Model.name, sizeof(Model.name), "Model%d", current);
}

// ---- Icons and types ----------------------------------------------------------------------

void CONFIG_ParseIconName(char *dst, const char *file_name)
{
    // The limit covers directory and name together: nine characters go to "modelico/", and a name
    // too long for the rest is cut.
    tfp_snprintf(dst, MODEL_NAME_LEN, "%s%s", ICON_DIR, file_name);
}

// Unlike the "type" key in a model file, which is rejected when unknown, an unknown text here
// gives the helicopter.
uint32_t CONFIG_ParseModelType(const char *text)
{
    const int t = find_exact(text, MODELTYPE_NAMES);
    return t < 0 ? MODELTYPE_HELI : static_cast<uint32_t>(t);
}

const char *CONFIG_GetIcon(uint32_t type)
{
    return MODEL_ICONS[type < MODELTYPE_LAST ? type : MODELTYPE_HELI];
}

const char *CONFIG_GetCurrentIcon()
{
    // A model's own icon whose file is missing shows the no-icon picture, not the picture of its
    // type; that one is used only when no icon is set.
    if (Model.icon[0]) {
        // Model.icon always ends within its field (it is written with a bound).
        return fexists(Model.icon) ? Model.icon : NO_ICON;
    }
    return CONFIG_GetIcon(Model.type);
}
