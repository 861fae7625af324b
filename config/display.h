// The display theme: fonts, colours and metrics of the whole GUI, read once at
// start-up from "media/config.ini" into the record Display.  Colours are
// RGB565; fonts are font numbers of the registry (gui/lcd.h).
#pragma once

#include <cstdint>

// Box styles of a label.  The first seven are named in the theme file;
// the last three are set only by code.
enum LabelBox : uint32_t {
    LABEL_NO_BOX = 0,
    LABEL_CENTER,
    LABEL_FILL,
    LABEL_OUTLINE,
    LABEL_UNDERLINE,
    LABEL_SQUAREBOX,
    LABEL_INVERTED,
    LABEL_LEFT,
    LABEL_RIGHT,
    LABEL_BRACKET,  // rounded frame
};
constexpr int NUM_THEME_BOX_STYLES = 7;
// The theme file's names of box styles 0-6.
extern const char *const LABEL_BOX_NAMES[NUM_THEME_BOX_STYLES];

struct LabelStyle {
    uint8_t font;  // 0 = the theme's default font
    uint32_t box;  // LabelBox
    uint16_t font_color;
    uint16_t fill_color;
    uint16_t outline_color;  // no frame when equal to fill_color
};

// Text roles, in the order of Display.font; each has a [font-<role>] section.
enum FontRole {
    FONT_ROLE_DEFAULT,
    FONT_ROLE_MODELNAME,
    FONT_ROLE_TITLE,
    FONT_ROLE_BIGBOX,
    FONT_ROLE_SMALLBOX,
    FONT_ROLE_BATTERY,
    FONT_ROLE_BATTALARM,
    FONT_ROLE_TINY,
    FONT_ROLE_MICRO,
    FONT_ROLE_BOLD,
    FONT_ROLE_NARROW,
    FONT_ROLE_SMALL,
    FONT_ROLE_BIGBOXNEG,
    FONT_ROLE_SMALLBOXNEG,
    FONT_ROLE_DIALOGTITLE,
    FONT_ROLE_DIALOGBODY,
    FONT_ROLE_NORMALBOX,
    FONT_ROLE_NORMALBOXNEG,
    FONT_ROLE_SECTION,
    FONT_ROLE_TEXTSEL,
    FONT_ROLE_BUTTON,
    NUM_LABEL_STYLES
};
// The role names of the section headers, indexed by FontRole.
extern const char *const FONT_ROLE_NAMES[NUM_LABEL_STYLES];

struct DisplayKeyboard {
    uint16_t bg_color;
    uint16_t fg_key1, bg_key1;
    uint16_t fg_key2, bg_key2;
    uint16_t fg_key3, bg_key3;
    uint8_t font;
};

struct DisplayListbox {
    uint8_t font;
    uint16_t bg_color, fg_color;
    uint16_t bg_select, fg_select;
};

struct DisplayScrollbar {
    uint16_t bg_color, fg_color;
};

struct DisplayMetrics {
    uint8_t header_height;
    uint8_t header_widget_height;
    uint8_t line_height;
    uint8_t line_space;
};

struct DisplayBackground {
    int16_t drawn_background;  // 0: the picture "media/qovi8.bmp"; else plain colours
    uint16_t bg_color;
    uint16_t hd_color;  // the header strip
};

// Bar graphs and trim indicators share this colour set.
struct DisplayBargraph {
    uint16_t bg_color;
    uint16_t fg_color_pos, fg_color_neg, fg_color_zero;
    uint16_t outline_color;
};

struct DisplayXYGraph {
    uint16_t bg_color, fg_color;
    uint16_t grid_color, axis_color;
    uint16_t point_color, outline_color;
};

struct DisplaySelect {
    uint16_t color;
    uint8_t width;  // frames drawn inside a selected widget
};

// Display.flags
constexpr uint32_t BAR_TRANSPARENT = 0x01;   // bar graphs paint the screen background behind the bar
constexpr uint32_t TRIM_TRANSPARENT = 0x02;  // trim graphs likewise
constexpr uint32_t SHOW_BAT_ICON = 0x80;     // the main page shows the battery picture, not the voltage

struct DisplayTheme {
    LabelStyle font[NUM_LABEL_STYLES];
    DisplayKeyboard keyboard;
    DisplayListbox listbox;
    DisplayScrollbar scrollbar;
    DisplayMetrics metrics;
    DisplayBackground background;
    DisplayBargraph bargraph;
    DisplayXYGraph xygraph;
    DisplayBargraph trim;
    DisplaySelect select;
    uint32_t flags;
};
extern DisplayTheme Display;

#define DEFAULT_FONT (Display.font[FONT_ROLE_DEFAULT])
#define MODELNAME_FONT (Display.font[FONT_ROLE_MODELNAME])
#define TITLE_FONT (Display.font[FONT_ROLE_TITLE])
#define BIGBOX_FONT (Display.font[FONT_ROLE_BIGBOX])
#define SMALLBOX_FONT (Display.font[FONT_ROLE_SMALLBOX])
#define BATTERY_FONT (Display.font[FONT_ROLE_BATTERY])
#define BATTALARM_FONT (Display.font[FONT_ROLE_BATTALARM])
#define TINY_FONT (Display.font[FONT_ROLE_TINY])
#define MICRO_FONT (Display.font[FONT_ROLE_MICRO])
#define BOLD_FONT (Display.font[FONT_ROLE_BOLD])
#define NARROW_FONT (Display.font[FONT_ROLE_NARROW])
#define SMALL_FONT (Display.font[FONT_ROLE_SMALL])
#define BIGBOXNEG_FONT (Display.font[FONT_ROLE_BIGBOXNEG])
#define SMALLBOXNEG_FONT (Display.font[FONT_ROLE_SMALLBOXNEG])
#define DIALOGTITLE_FONT (Display.font[FONT_ROLE_DIALOGTITLE])
#define DIALOGBODY_FONT (Display.font[FONT_ROLE_DIALOGBODY])
#define NORMALBOX_FONT (Display.font[FONT_ROLE_NORMALBOX])
#define NORMALBOXNEG_FONT (Display.font[FONT_ROLE_NORMALBOXNEG])
#define SECTION_FONT (Display.font[FONT_ROLE_SECTION])
#define TEXTSEL_FONT (Display.font[FONT_ROLE_TEXTSEL])
#define BUTTON_FONT (Display.font[FONT_ROLE_BUTTON])

// The theme picture of the screen background and its file.
constexpr const char *BACKGROUND_PICTURE = "media/qovi8.bmp";
constexpr const char *THEME_FILE = "media/config.ini";

// Clears Display, sets the defaults (the default role's font 7 in white)
// and reads the theme file over them; a missing file leaves the defaults.
void CONFIG_ReadDisplay();
// A theme colour value: hexadecimal RRGGBB (an "0x" prefix allowed) as RGB565.
uint16_t CONFIG_ThemeColor(const char *value);
