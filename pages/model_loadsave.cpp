// The file list sub-page of the model page (and of the layout editor): load
// a model, copy the model to another number (a new one, or over another
// model after a question), apply a template, choose the
// model's icon, or load a main-page layout.  Rows name the files by the
// "name" or "template" key at their top, read when a row is drawn.
#include <strings.h>

#include <cstring>

#include "common/common.h"
#include "common/mixer.h"
#include "config/config.h"
#include "config/ini.h"
#include "config/model.h"
#include "config/tx.h"
#include "gui/lcd.h"
#include "pages/model_page.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "protocol/interface.h"

namespace {
auto *const gui = &gui_objs.u.model.u.list;

enum ListType : uint8_t { LIST_LOAD, LIST_COPY, LIST_TEMPLATE, LIST_ICON, LIST_LAYOUT };

constexpr int MAX_MODELS = 200;
constexpr int PATH_LEN = 48;
constexpr int FILE_NAME_LEN = 13;  // as the directory listing gives it
constexpr const char *NO_ICON = "media/noicon.bmp";
constexpr const char *ICON_DIR = "modelico";
constexpr size_t ICON_PREFIX_LEN = sizeof("modelico/") - 1;

// The list's state, apart from pagemem: the layout editor's state survives it.
struct ListState {
    void (*return_cb)(int page);
    uint8_t type;
    int16_t row;           // chosen row, 1-based; 0 none
    uint8_t rows;          // rows shown
    uint8_t models;        // model rows that have a file (Copy To: a row for a new model follows)
    uint8_t layout_files;  // layout rows before the model rows (type 4)
    char preview[MODEL_NAME_LEN];
} ls;

char row_text[64];

// ---- Files ---------------------------------------------------------------------------

bool has_extension(const char *name, const char *ext)
{
    const size_t n = strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ext) == 0;
}

// A plain file (directories and names cut by the listing do not open).
bool is_file(const char *dir, const char *name)
{
    char path[PATH_LEN];
    tfp_snprintf(path, sizeof(path), "%s/%s", dir, name);
    FILE *fh = CONFIG_OpenForRead(path, nullptr, true);
    if (!fh)
        return false;
    fclose(fh);
    return true;
}

// The n-th (1-based) file of dir with the extension, in directory order;
// 0 as n counts them all.  Returns the count seen (n when found).
unsigned find_file(const char *dir, const char *ext, unsigned n, char *name_out)
{
    char name[FILE_NAME_LEN];
    unsigned count = 0;
    if (!FS_OpenDir(dir))
        return 0;
    while (FS_ReadDir(name)) {
        if (!has_extension(name, ext) || !is_file(dir, name))
            continue;
        if (++count == n) {
            if (name_out)
                strlcpy(name_out, name, FILE_NAME_LEN);
            break;
        }
    }
    FS_CloseDir();
    return count;
}

void model_file(char *path, unsigned n)
{
    tfp_snprintf(path, PATH_LEN, "models/model%u.ini", n);
}

// Model numbers 1, 2, ... while their files exist; a gap ends the count.
uint8_t count_models()
{
    char path[PATH_LEN];
    int n = 0;
    while (n < MAX_MODELS) {
        model_file(path, static_cast<unsigned>(n + 1));
        if (!fexists(path))
            break;
        n++;
        CLOCK_ResetWatchdog();
    }
    return static_cast<uint8_t>(n);
}

// What the top section of a file says about itself.
struct FileHead {
    char name[MODEL_NAME_LEN + 8];  // "name" or "template", the first one found
    char icon[MODEL_NAME_LEN];      // "icon" composed as a path; "" without one
    uint32_t type;
    bool want_icon;  // read on past the name for icon and type
};

int head_handler(void *user, const char *section, const char *key, const char *value)
{
    FileHead *head = static_cast<FileHead *>(user);
    if (section[0])
        return -1;  // the top section is over
    if (!head->name[0] && (strcasecmp(key, "name") == 0 || strcasecmp(key, "template") == 0)) {
        strlcpy(head->name, value, sizeof(head->name));
        return head->want_icon ? 1 : -1;
    }
    if (strcasecmp(key, "icon") == 0) {
        // Only a plain file name inside the icon directory, as the model reader takes it.
        if (value[0] && !strchr(value, '/') && !strchr(value, '\\') && !strstr(value, ".."))
            CONFIG_ParseIconName(head->icon, value);
    } else if (strcasecmp(key, "type") == 0) {
        head->type = CONFIG_ParseModelType(value);
    }
    return 1;
}

// False when the file cannot be opened.
bool read_head(const char *path, FileHead *head, bool want_icon)
{
    memset(head, 0, sizeof(*head));
    head->type = MODELTYPE_HELI;
    head->want_icon = want_icon;
    return CONFIG_IniParse(path, head_handler, head) >= 0;
}

// "%d: %s" with the file's name, "%d: NONE" without one.
const char *file_row(unsigned r, const char *path, bool translate, const char *suffix)
{
    FileHead head;
    if (read_head(path, &head, false) && head.name[0])
        tfp_snprintf(row_text, sizeof(row_text), "%u: %s%s", r, translate ? _tr(head.name) : head.name, suffix);
    else
        tfp_snprintf(row_text, sizeof(row_text), "%u: NONE%s", r, suffix);
    return row_text;
}

// ---- Rows ----------------------------------------------------------------------------

const char *string_cb(uint8_t index, void *)
{
    const unsigned r = index + 1u;
    char path[PATH_LEN];
    char name[FILE_NAME_LEN];
    switch (ls.type) {
        case LIST_LOAD:
        case LIST_COPY:
            if (ls.type == LIST_COPY && r > ls.models) {
                tfp_snprintf(row_text, sizeof(row_text), "%u: %s", r, _tr("New"));
                return row_text;
            }
            if (r == Transmitter.current_model) {
                char model_name[MODEL_NAME_LEN + 1];
                memcpy(model_name, Model.name, MODEL_NAME_LEN);
                model_name[MODEL_NAME_LEN] = '\0';
                tfp_snprintf(row_text, sizeof(row_text), "%u: %s%s%s", r, model_name,
                             CONFIG_IsModelChanged() ? " " : "", CONFIG_IsModelChanged() ? _tr("(unsaved)") : "");
                return row_text;
            }
            model_file(path, r);
            return file_row(r, path, false, "");
        case LIST_TEMPLATE:
            if (find_file("template", ".ini", r, name) != r)
                return _tr("Unknown");
            tfp_snprintf(path, sizeof(path), "template/%s", name);
            return file_row(r, path, true, "");
        case LIST_ICON:
            if (r == 1)
                return _tr("Default");
            if (find_file(ICON_DIR, ".bmp", r - 1, name) != r - 1)
                return _tr("Unknown");
            strlcpy(row_text, name, sizeof(row_text));
            return row_text;
        default:
            if (r <= ls.layout_files) {
                if (find_file("layout", ".ini", r, name) != r)
                    return _tr("Unknown");
                tfp_snprintf(path, sizeof(path), "layout/%s", name);
                return file_row(r, path, false, "");
            }
            model_file(path, r - ls.layout_files);
            return file_row(r, path, false, "(M)");
    }
}

void set_preview(const char *path)
{
    strlcpy(ls.preview, fexists(path) ? path : NO_ICON, sizeof(ls.preview));
}

// The icon a model file shows: its "icon", else the picture of its type.
void model_file_icon(unsigned model, char *out)
{
    char path[PATH_LEN];
    model_file(path, model);
    FileHead head;
    read_head(path, &head, true);
    strlcpy(out, head.icon[0] ? head.icon : CONFIG_GetIcon(head.type), MODEL_NAME_LEN);
}

void update_preview()
{
    char icon[MODEL_NAME_LEN];
    if (ls.type == LIST_ICON) {
        char name[FILE_NAME_LEN];
        if (ls.row <= 1)
            strlcpy(icon, CONFIG_GetIcon(Model.type), sizeof(icon));
        else if (find_file(ICON_DIR, ".bmp", static_cast<unsigned>(ls.row - 1), name) ==
                 static_cast<unsigned>(ls.row - 1))
            CONFIG_ParseIconName(icon, name);
        else
            strlcpy(icon, NO_ICON, sizeof(icon));
    } else if (ls.row == Transmitter.current_model || ls.row > ls.models) {
        strlcpy(icon, CONFIG_GetCurrentIcon(), sizeof(icon));  // a new model is the copy
    } else {
        model_file_icon(static_cast<unsigned>(ls.row), icon);
    }
    set_preview(icon);
    GUI_ReplaceImage(&gui->preview, ls.preview, 0, 0);
}

void select_cb(GuiObject *, uint16_t index, void *)
{
    ls.row = static_cast<int16_t>(index + 1);
    if (ls.type == LIST_LOAD || ls.type == LIST_COPY || ls.type == LIST_ICON)
        update_preview();
}

// ---- Closing -------------------------------------------------------------------------

void load_model(unsigned model)
{
    if (model == 0 || model == Transmitter.current_model)
        return;
    CONFIG_SaveModelIfNeeded();
    PROTOCOL_DeInit();
    CONFIG_ReadModel(static_cast<uint8_t>(model));
    if (CONFIG_ModelLoadError() == -1)  // a file that cannot be read has been named
        printf("models/model%u.ini: no such file; the model starts from the defaults\n", model);
    CONFIG_SaveTxIfNeeded();
    MIXER_Init();
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
}

void copy_model(unsigned model)
{
    if (model == 0)
        return;
    // A copy that was not written is not loaded: the current model, with its
    // changes, stays as it is.
    if (!CONFIG_WriteModel(static_cast<uint8_t>(model))) {
        printf("models/model%u.ini: cannot be written; the model was not copied\n", model);
        return;
    }
    CONFIG_ReadModel(static_cast<uint8_t>(model));
}

void load_icon(unsigned row)
{
    if (row == 1) {
        Model.icon[0] = '\0';
        return;
    }
    char name[FILE_NAME_LEN];
    if (row > 1 && find_file(ICON_DIR, ".bmp", row - 1, name) == row - 1)
        CONFIG_ParseIconName(Model.icon, name);
}

void load_layout(unsigned row)
{
    if (row == 0)
        return;
    char path[PATH_LEN];
    if (row > ls.layout_files) {
        model_file(path, row - ls.layout_files);
    } else {
        char name[FILE_NAME_LEN];
        if (find_file("layout", ".ini", row, name) != row)
            return;
        tfp_snprintf(path, sizeof(path), "layout/%s", name);
    }
    CONFIG_ReadLayout(path);
}

void close_list()
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    if (ls.return_cb)
        ls.return_cb(-1);
}

// The answer to "overwrite?": Ok copies and closes the list, Cancel stays in it.
void overwrite_cb(uint8_t result, void *data)
{
    if (result != 1)
        return;
    copy_model(static_cast<unsigned>(PAGE_CmdValue(data)));
    close_list();
}

// Another model's file is replaced only when the pilot says so.
bool ask_before_overwrite(unsigned row)
{
    if (row == 0 || row > ls.models || row == Transmitter.current_model)
        return false;
    char text[80];
    tfp_snprintf(text, sizeof(text), _tr_format("Overwrite model %d?"), static_cast<int>(row));
    PAGE_ShowQuestion(_tr("Copy To..."), text, overwrite_cb, PAGE_CmdData(static_cast<int>(row)));
    return true;
}

// data: 0 cancel, else the list type + 1.
void close_cb(GuiObject *, void *data)
{
    const int code = PAGE_CmdValue(data);
    const unsigned row = ls.row > 0 ? static_cast<unsigned>(ls.row) : 0;
    switch (code) {
        case LIST_LOAD + 1: load_model(row); break;
        case LIST_COPY + 1:
            if (ask_before_overwrite(row))
                return;
            copy_model(row);
            break;
        case LIST_TEMPLATE + 1: {
            char name[FILE_NAME_LEN];
            if (row && find_file("template", ".ini", row, name) == row)
                CONFIG_ReadTemplate(name);
            break;
        }
        case LIST_ICON + 1: load_icon(row); break;
        case LIST_LAYOUT + 1: load_layout(row); break;
        default: break;
    }
    close_list();
}

const char *ok_text_cb(GuiObject *, void *)
{
    return ls.type == LIST_COPY ? _tr("Save") : _tr("Load");
}

// The row of the model's icon among the icon files (1 when it has none or
// it is not there).
int16_t icon_row()
{
    if (!Model.icon[0])
        return 1;
    char icon[MODEL_NAME_LEN + 1];
    memcpy(icon, Model.icon, MODEL_NAME_LEN);
    icon[MODEL_NAME_LEN] = '\0';
    const char *file = strncmp(icon, "modelico/", ICON_PREFIX_LEN) == 0 ? icon + ICON_PREFIX_LEN : icon;
    char name[FILE_NAME_LEN];
    int16_t row = 1;
    if (!FS_OpenDir(ICON_DIR))
        return 1;
    while (FS_ReadDir(name)) {
        if (!has_extension(name, ".bmp") || !is_file(ICON_DIR, name))
            continue;
        row++;
        if (strncasecmp(name, file, FILE_NAME_LEN) == 0) {
            FS_CloseDir();
            return row;
        }
    }
    FS_CloseDir();
    return 1;
}

// The row of "default.ini" among the layout files, 1 without one.
int16_t default_layout_row()
{
    char name[FILE_NAME_LEN];
    for (unsigned n = 1; n <= ls.layout_files; n++)
        if (find_file("layout", ".ini", n, name) == n && strcasecmp(name, "default.ini") == 0)
            return static_cast<int16_t>(n);
    return 1;
}
}  // namespace

void MODELPage_ShowLoadSave(int type, void (*return_cb)(int page))
{
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    ls.return_cb = return_cb;
    ls.type = static_cast<uint8_t>(type >= LIST_LOAD && type <= LIST_LAYOUT ? type : LIST_LOAD);
    ls.layout_files = 0;
    ls.models = 0;
    PAGE_CreateCancelButton(112, 4, close_cb);
    GUI_CreateButton(&gui->ok, 216, 4, BUTTON_96, ok_text_cb, close_cb, PAGE_CmdData(ls.type + 1));

    unsigned rows = 0;
    switch (ls.type) {
        case LIST_LOAD:
        case LIST_COPY:
            rows = count_models();
            ls.models = static_cast<uint8_t>(rows);
            if (ls.type == LIST_COPY && rows < MAX_MODELS)
                rows++;  // the next free number: a new model
            ls.row = ls.type == LIST_LOAD ? Transmitter.current_model : 0;
            if (ls.row > static_cast<int>(rows))
                ls.row = 0;
            set_preview(CONFIG_GetCurrentIcon());
            break;
        case LIST_TEMPLATE:
            rows = find_file("template", ".ini", 0, nullptr);
            ls.row = rows ? 1 : 0;
            break;
        case LIST_ICON:
            rows = 1 + find_file(ICON_DIR, ".bmp", 0, nullptr);
            ls.row = icon_row();
            set_preview(ls.row > 1 ? CONFIG_GetCurrentIcon() : CONFIG_GetIcon(Model.type));
            break;
        default: {
            const unsigned layouts = find_file("layout", ".ini", 0, nullptr);
            ls.layout_files = static_cast<uint8_t>(layouts > 255 ? 255 : layouts);
            rows = ls.layout_files + count_models();
            ls.row = default_layout_row();
            if (rows == 0)
                ls.row = 0;
            break;
        }
    }
    if (rows > 255)
        rows = 255;
    ls.rows = static_cast<uint8_t>(rows);
    GUI_CreateListBox(&gui->list, 8, 40, 200, 192, ls.rows, static_cast<int16_t>(ls.row - 1), string_cb, select_cb,
                      nullptr, nullptr);
    if (ls.type == LIST_LOAD || ls.type == LIST_COPY || ls.type == LIST_ICON) {
        uint16_t w = 0, h = 0;
        if (!LCD_ImageDimensions(ls.preview, &w, &h))
            w = h = 0;
        GUI_CreateImage(&gui->preview, 212, 88, w, h, ls.preview);
    }
}
