// The language list (a sub-page of page 8): English and every language file
// by the name on its first line; loading one makes it the transmitter's.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "common/buttons.h"
#include "common/common.h"
#include "common/music.h"
#include "common/timer.h"
#include "config/config.h"
#include "config/display.h"
#include "config/ini.h"
#include "config/tx.h"
#include "gui/lcd.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "pages/tx_configure_parts.h"
#include "protocol/interface.h"

using namespace tx_configure;

namespace {
// ---- Language list ------------------------------------------------------------------

void (*language_return)(int);
// Static because language_string_cb() returns a pointer into it; the text holds until the next
// language file's row is read.
char language_name[TEMPSTRINGLENGTH];

bool is_language_file(const char *name)
{
    return strncasecmp(name, "lang", 4) == 0;
}

int count_languages()
{
    // Starts at 1 for the built-in English, which is all that remains when the directory cannot be
    // opened. The 13 characters hold an 8.3 file name and its terminator.
    int count = 1;
    char name[13];
    if (FS_OpenDir("language")) {
        while (FS_ReadDir(name))
            if (is_language_file(name))
                count++;
        FS_CloseDir();
    }
    // The list box takes its row count as a uint8_t, so the count is capped there.
    return count > 255 ? 255 : count;
}

const char *language_string_cb(uint8_t row, void *)
{
    if (row == 0)
        return "English";
    char name[13], path[32];
    FILE *fh = nullptr;
    // Row n is the nth match of the same filter that count_languages() uses, so rows and count
    // agree.
    if (CONFIG_FindNthFile("language", is_language_file, row, name)) {
        tfp_snprintf(path, sizeof(path), "language/%s", name);
        fh = CONFIG_OpenForRead(path, nullptr, true);
    }
    const char *result = _tr("Unknown");
    if (fh) {
        if (fgets(language_name, sizeof(language_name), fh)) {
            // The line break (LF or CR LF) goes; a byte-order mark before the name too.
            language_name[strcspn(language_name, "\r\n")] = '\0';
            const char *text = language_name;
            if (memcmp(text, "\xEF\xBB\xBF", 3) == 0)
                text += 3;
            // An empty first line, or one that starts with a colon, is not taken as a name: the
            // row then reads "Unknown".
            if (text[0] != '\0' && text[0] != ':')
                result = text;
        }
        fclose(fh);
    }
    return result;
}

void language_select_cb(GuiObject *, uint16_t index, void *)
{
    cp->language_row = static_cast<uint8_t>(index);
}

void language_close(GuiObject *, void *data)
{
    // Serves both buttons; Load carries the value 1, and without it the chosen row is dropped.
    if (PAGE_CmdValue(data) == 1)
        CONFIG_ReadLang(cp->language_row);
    PAGE_RemoveAllObjects();
    if (language_return)
        language_return(0);
}

const char *load_text(GuiObject *, void *)
{
    return _tr("Load");
}
}  // namespace

void LANGPage_Select(void (*return_cb)(int))
{
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    language_return = return_cb;
    PAGE_CreateCancelButton(112, 4, language_close);
    GUI_CreateButton(&gui->load, 216, 4, BUTTON_96, load_text, language_close, PAGE_CmdData(1));
    const int count = count_languages();
    // If files have gone since the language was stored, its number may lie past the list: number 5
    // with three rows selects row 0, English.
    cp->language_row = Transmitter.language < count ? Transmitter.language : 0;
    GUI_CreateListBox(&gui->languages, 60, 40, 200, 192, static_cast<uint8_t>(count), cp->language_row,
                      language_string_cb, language_select_cb, nullptr, nullptr);
}
