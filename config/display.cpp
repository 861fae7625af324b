// The display theme reader: "media/config.ini" into Display.  Section names
// and keys are compared without regard to case; unknown sections and keys
// are skipped, and only a font section naming an unknown text role is
// reported to the INI reader as an error.
#include "config/display.h"

#include <strings.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "common/common.h"
#include "config/ini.h"
#include "gui/lcd.h"

DisplayTheme Display;

// The position of a name is the number stored in LabelStyle::box, so the order is part of the
// meaning. Every slot needs a name, since the lookup hands each one to strcasecmp.
const char *const LABEL_BOX_NAMES[NUM_THEME_BOX_STYLES] = {
    "none", "center", "fill", "outline", "underline", "squarebox", "inverted",
};

// The position of a name is the index into Display.font. Adding or moving a role means changing
// this list and that numbering together.
const char *const FONT_ROLE_NAMES[NUM_LABEL_STYLES] = {
    "default",     "modelname",  "title",     "bigbox",       "smallbox", "battery",   "batt_alarm",
    "tiny",        "micro",      "bold",      "narrow",       "small",    "bigboxneg", "smallboxneg",
    "dialogtitle", "dialogbody", "normalbox", "normalboxneg", "section",  "textsel",   "button",
};

namespace {
// The first role name the theme asked for that does not exist, for the
// diagnostic after reading.
char unknown_role[24];

bool starts_with(const char *s, const char *prefix)
{
    // Only the length of prefix is compared, so longer section names pass as well.
    return strncasecmp(s, prefix, strlen(prefix)) == 0;
}

bool is(const char *s, const char *name)
{
    return strcasecmp(s, name) == 0;
}

// Ties a key of the theme file to the colour it sets. The tables are built inside the handlers,
// with pointers straight into Display, so a match writes the theme directly.
struct ColorKey {
    const char *key;
    uint16_t *field;
};

// Sets the colour named by key when it is in the table; true when it was.
template <size_t N>
bool set_color(const ColorKey (&keys)[N], const char *name, const char *value)
{
    for (const ColorKey &k : keys)
        if (is(name, k.key)) {
            *k.field = CONFIG_ThemeColor(value);
            return true;
        }
    return false;
}

// Handles one key of a font section. Returns 0, the INI reader's error result, only for an unknown
// role; an unknown key or box type leaves the style as it was and still returns 1.
int font_section(const char *role_name, const char *name, const char *value)
{
    int role = 0;
    while (role < NUM_LABEL_STYLES && !is(role_name, FONT_ROLE_NAMES[role]))
        role++;
    if (role == NUM_LABEL_STYLES) {
        // Later unknown roles must not replace the first one. The name is cut to 23 characters if
        // it is longer.
        if (!unknown_role[0])
            strlcpy(unknown_role, role_name, sizeof(unknown_role));
        return 0;
    }
    LabelStyle &style = Display.font[role];
    const ColorKey colors[] = {
        {"font_color", &style.font_color},
        {"bg_color", &style.fill_color},
        {"outline_color", &style.outline_color},
    };
    if (is(name, "font")) {
        style.font = FONT_GetFromString(value);
    } else if (is(name, "box_type")) {
        for (int i = 0; i < NUM_THEME_BOX_STYLES; i++)
            if (is(value, LABEL_BOX_NAMES[i]))
                style.box = static_cast<uint32_t>(i);
    } else {
        set_color(colors, name, value);
    }
    return 1;
}

// A boolean value (a number, non-zero is true) into a flag of Display.flags.
void set_flag(uint32_t flag, const char *value)
{
    // The flags of all sections share one word, so only the given bit may change. Text that is not
    // a number reads as 0 and clears the flag.
    if (atoi(value))
        Display.flags |= flag;
    else
        Display.flags &= ~flag;
}

void general_section(const char *name, const char *value)
{
    // The sizes below are kept in one byte each, so they have to lie between 0 and 255.
    DisplayMetrics &m = Display.metrics;
    if (is(name, "bat_icon")) {
        set_flag(SHOW_BAT_ICON, value);
    } else if (is(name, "header_height")) {
        m.header_height = static_cast<uint8_t>(atoi(value));
    } else if (is(name, "header_widget_height")) {
        m.header_widget_height = static_cast<uint8_t>(atoi(value));
    } else if (is(name, "line_height")) {
        m.line_height = static_cast<uint8_t>(atoi(value));
    } else if (is(name, "line_space")) {
        m.line_space = static_cast<uint8_t>(atoi(value));
    }
    // "header_time" is accepted and has nothing to set.
}

// [bargraph] and [trim]: one colour set and one transparency flag each;
// "fg_color" sets the positive, negative and zero bar colours at once.
void graph_section(DisplayBargraph &g, uint32_t transparent_flag, const char *name, const char *value)
{
    const ColorKey colors[] = {
        {"bg_color", &g.bg_color},           {"fg_color_pos", &g.fg_color_pos},   {"fg_color_neg", &g.fg_color_neg},
        {"fg_color_zero", &g.fg_color_zero}, {"outline_color", &g.outline_color},
    };
    if (is(name, "transparent")) {
        set_flag(transparent_flag, value);
    } else if (is(name, "fg_color")) {
        // Keys take effect in file order: a fg_color_neg after fg_color refines it, while one
        // before it is overwritten.
        g.fg_color_pos = g.fg_color_neg = g.fg_color_zero = CONFIG_ThemeColor(value);
    } else {
        set_color(colors, name, value);
    }
}

// Called by the INI reader for each key, with the section it stands in. The section picks the part
// of Display to fill, and keys that are not sizes, fonts or flags are looked up in that section's
// colour table.
int theme_handler(void *, const char *section, const char *name, const char *value)
{
    // The role name starts after "font" and one separator character, whichever that is:
    // "font_title" gives "title". A bare "font" section has no role, matches nothing further down
    // and is skipped.
    if (starts_with(section, "font") && strlen(section) > 5)
        return font_section(section + 5, name, value);
    if (starts_with(section, "general")) {
        general_section(name, value);
    } else if (starts_with(section, "select")) {
        const ColorKey colors[] = {{"color", &Display.select.color}};
        if (is(name, "width"))
            Display.select.width = static_cast<uint8_t>(atoi(value));
        else
            set_color(colors, name, value);
    } else if (starts_with(section, "keyboard")) {
        DisplayKeyboard &k = Display.keyboard;
        const ColorKey colors[] = {
            {"bg_key1", &k.bg_key1}, {"fg_key1", &k.fg_key1}, {"bg_key2", &k.bg_key2},   {"fg_key2", &k.fg_key2},
            {"bg_key3", &k.bg_key3}, {"fg_key3", &k.fg_key3}, {"bg_color", &k.bg_color},
        };
        if (is(name, "font"))
            k.font = FONT_GetFromString(value);
        else
            set_color(colors, name, value);
    } else if (starts_with(section, "listbox")) {
        DisplayListbox &l = Display.listbox;
        const ColorKey colors[] = {
            {"bg_color", &l.bg_color},
            {"fg_color", &l.fg_color},
            {"bg_select", &l.bg_select},
            {"fg_select", &l.fg_select},
        };
        if (is(name, "font"))
            l.font = FONT_GetFromString(value);
        else
            set_color(colors, name, value);
    } else if (starts_with(section, "scrollbar")) {
        const ColorKey colors[] = {
            {"bg_color", &Display.scrollbar.bg_color},
            {"fg_color", &Display.scrollbar.fg_color},
        };
        // From the next section on, names must match in full; the ones up to here need only begin
        // with the given word.
        set_color(colors, name, value);
    } else if (is(section, "xygraph")) {
        DisplayXYGraph &x = Display.xygraph;
        const ColorKey colors[] = {
            {"bg_color", &x.bg_color},     {"fg_color", &x.fg_color},       {"axis_color", &x.axis_color},
            {"grid_color", &x.grid_color}, {"point_color", &x.point_color}, {"outline_color", &x.outline_color},
        };
        set_color(colors, name, value);
    } else if (is(section, "background")) {
        const ColorKey colors[] = {
            {"bg_color", &Display.background.bg_color},
            {"hd_color", &Display.background.hd_color},
        };
        if (is(name, "drawn_background"))
            Display.background.drawn_background = static_cast<int16_t>(atoi(value));
        else
            set_color(colors, name, value);
    } else if (is(section, "bargraph")) {
        graph_section(Display.bargraph, BAR_TRANSPARENT, name, value);
    } else if (is(section, "trim")) {
        graph_section(Display.trim, TRIM_TRANSPARENT, name, value);
    }
    // Unknown sections and keys end here as well and count as success, so a theme may carry
    // entries this reader does not know.
    return 1;
}
}  // namespace

// Only the top 5, 6 and 5 bits of red, green and blue are kept.
uint16_t CONFIG_ThemeColor(const char *value)
{
    // Read as hexadecimal RRGGBB without regard to the case of the digits. Text that does not
    // start with a hexadecimal number gives 0, which is black.
    const uint32_t v = static_cast<uint32_t>(strtoul(value, nullptr, 16));
    // Packs to 5-6-5 bits. For FF8040, red FF becomes F800, green 80 becomes 0400 and blue 40
    // becomes 0008, together FC08. The masks remove the bits of the neighbouring colours that the
    // shifts bring along.
    return static_cast<uint16_t>(((v >> 19) << 11) | (((v >> 10) << 5) & 0x07E0) | ((v >> 3) & 0x001F));
}

void CONFIG_ReadDisplay()
{
    memset(&Display, 0, sizeof(Display));
    DEFAULT_FONT.font = 7;
    DEFAULT_FONT.font_color = 0xFFFF;
    unknown_role[0] = '\0';
    const int line = CONFIG_IniParse(THEME_FILE, theme_handler, nullptr);
    if (line > 0 && unknown_role[0]) {
        char shown[4 * sizeof(unknown_role)];
        tfp_fprintf(stdout, "%s:%d: unknown text role '%s'\n", THEME_FILE, line,
                    escape_text(shown, sizeof(shown), unknown_role));
    }
}
