// The on-screen keyboard: layouts, key rectangles and captions, editing the
// text, touch and button handling.  Keys and the text field are drawn at
// once when they change; a layout change redraws the whole keyboard at the
// next refresh.
#include "gui/keyboard.h"

#include <cstring>

#include "common/common.h"
#include "common/music.h"
#include "gui/gui_internal.h"

namespace {
// Key codes besides the printable characters.
constexpr char KEY_TO_DIGITS = 1;
constexpr char KEY_TO_LETTERS = 2;
constexpr char KEY_DONE = 6;
constexpr char KEY_DEL = 8;
constexpr char KEY_CAPS = 9;
constexpr char KEY_SPACE = ' ';

constexpr int ROWS = 4;
constexpr const char *LAYOUTS[3][ROWS] = {
    {"QWERTYUIOP", "ASDFGHJKL", "\x09ZXCVBNM\x08", "\x01 \x06"},
    {"123", "456", "789\x08", "0\x06"},
    {"1234567890", "-/:#()$&@\"", ".,?!'\x08", "\x02 \x06"},
};

constexpr int KEY_W = 32, KEY_H = 52, TOP = 30;
constexpr uint16_t FIELD_COLOR = LCD_WHITE;
constexpr uint16_t FIELD_TEXT = LCD_BLACK;

inline bool printable(char k)
{
    return static_cast<unsigned char>(k) > ' ';
}

const char *row_keys(const GuiKeyboard *kb, int row)
{
    return LAYOUTS[kb->layout][row];
}

int row_len(const GuiKeyboard *kb, int row)
{
    return static_cast<int>(strlen(row_keys(kb, row)));
}

// The key rectangle before its inner margin.  Printable keys are centred on
// a grid of ten keys.
GuiBox key_rect(const GuiKeyboard *kb, int row, int index)
{
    const char *keys = row_keys(kb, row);
    switch (keys[index]) {
        case KEY_CAPS: return {0, 134, 44, 52};
        case KEY_DEL: return {275, 134, 44, 52};
        case KEY_TO_DIGITS:
        case KEY_TO_LETTERS: return {0, 186, 50, 52};
        case KEY_SPACE: return {50, 186, 219, 52};
        case KEY_DONE: return {269, 186, 50, 52};
        default: break;
    }
    int first = -1, last = -1;
    for (int j = 0; keys[j]; j++) {
        if (printable(keys[j])) {
            if (first < 0)
                first = j;
            last = j;
        }
    }
    const int n = last - first + 1;
    return {static_cast<uint16_t>((index - first) * KEY_W + (10 - n) * KEY_W / 2),
            static_cast<uint16_t>(row * KEY_H + TOP), KEY_W, KEY_H};
}

bool find_key(const GuiKeyboard *kb, char key, int *row, int *index)
{
    for (int r = 0; r < ROWS; r++)
        for (int j = 0; row_keys(kb, r)[j]; j++)
            if (row_keys(kb, r)[j] == key) {
                *row = r;
                *index = j;
                return true;
            }
    return false;
}

const char *caption(const GuiKeyboard *kb, char key, char *buf)
{
    switch (key) {
        case KEY_CAPS: return _tr("CAPS");
        case KEY_DEL: return _tr("DEL");
        case KEY_TO_DIGITS: return ".?123";
        case KEY_TO_LETTERS: return "ABC";
        case KEY_DONE: return _tr("DONE");
        case KEY_SPACE: return "";
        default: break;
    }
    buf[0] = (key >= 'A' && key <= 'Z' && !(kb->kb_flags & KEYBOARD_CAPS)) ? static_cast<char>(key - 'A' + 'a') : key;
    buf[1] = '\0';
    return buf;
}

uint8_t keyboard_font()
{
    return gui_font(Display.keyboard.font);
}

void draw_key(const GuiKeyboard *kb, int row, int index, bool highlighted)
{
    const char key = row_keys(kb, row)[index];
    const DisplayKeyboard &c = Display.keyboard;
    uint16_t fg = c.fg_key1, bg = c.bg_key1;
    if (key == KEY_CAPS || key == KEY_DEL || key == KEY_TO_DIGITS || key == KEY_TO_LETTERS) {
        fg = c.fg_key2;
        bg = c.bg_key2;
    } else if (key == KEY_DONE) {
        fg = c.fg_key3;
        bg = c.bg_key3;
    }
    if (highlighted) {
        const uint16_t t = fg;
        fg = bg;
        bg = t;
    }
    const GuiBox r = key_rect(kb, row, index);
    const int x = r.x + 3, y = r.y + 7, w = r.width - 6, h = r.height - 14;
    LCD_FillRoundRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                      static_cast<int16_t>(h), 3, bg);
    char buf[2];
    const char *text = caption(kb, key, buf);
    LCD_SetFont(keyboard_font());
    LCD_SetFontColor(fg);
    uint16_t tw, th;
    LCD_GetStringDimensions(text, &tw, &th);
    gui_print_cut(x + (w - tw) / 2, y + (h - th) / 2, text, x, y, w, h);
}

void draw_code(const GuiKeyboard *kb, char key, bool highlighted)
{
    int row, index;
    if (key && find_key(kb, key, &row, &index))
        draw_key(kb, row, index, highlighted);
}

void draw_keys(const GuiKeyboard *kb)
{
    for (int r = 0; r < ROWS; r++)
        for (int j = 0; row_keys(kb, r)[j]; j++)
            draw_key(kb, r, j, row_keys(kb, r)[j] == static_cast<char>(kb->key));
}

void draw_text_field(const GuiKeyboard *kb)
{
    LCD_FillRoundRect(5, 2, 310, 24, 3, FIELD_COLOR);
    LCD_SetFont(keyboard_font());
    LCD_SetFontColor(FIELD_TEXT);
    uint16_t w, h;
    LCD_GetCharDimensions('A', &w, &h);
    gui_print_cut(7, (24 - h) / 2 + 2, kb->text ? kb->text : "", 6, 2, 308, 24);
}

// Deletes the last character (all bytes of it).
void delete_last(char *text)
{
    size_t len = strlen(text);
    while (len > 0 && (static_cast<unsigned char>(text[len - 1]) & 0xC0) == 0x80)
        len--;
    if (len > 0)
        len--;
    text[len] = '\0';
}

unsigned digits_of(uint32_t v)
{
    unsigned n = 1;
    while (v >= 10) {
        v /= 10;
        n++;
    }
    return n;
}

void add_key(GuiKeyboard *kb, char key)
{
    if (!kb->text)
        return;
    if (key == KEY_DEL) {
        delete_last(kb->text);
    } else if (kb->layout == KEYBOARD_NUM) {
        if (key < '0' || key > '9')
            return;
        uint64_t value = 0;
        for (const char *p = kb->text; *p >= '0' && *p <= '9'; p++)
            value = value * 10 + static_cast<unsigned>(*p - '0');
        value = value * 10 + static_cast<unsigned>(key - '0');
        if (value > kb->max)
            return;
        tfp_snprintf(kb->text, static_cast<int>(digits_of(kb->max) + 1), "%u", static_cast<unsigned>(value));
    } else {
        const size_t len = strlen(kb->text);
        if (len >= kb->max) {
            MUSIC_Play(MUSIC_MAXLEN);
            return;
        }
        const bool small = key >= 'A' && key <= 'Z' && !(kb->kb_flags & KEYBOARD_CAPS);
        kb->text[len] = small ? static_cast<char>(key - 'A' + 'a') : key;
        kb->text[len + 1] = '\0';
    }
    draw_text_field(kb);
}

void clear_text(GuiKeyboard *kb)
{
    if (kb->text)
        kb->text[0] = '\0';
    draw_text_field(kb);
}

void switch_layout(GuiKeyboard *kb)
{
    kb->layout = kb->layout == KEYBOARD_ALPHA ? KEYBOARD_SPECIAL : KEYBOARD_ALPHA;
    GUI_Redraw(kb);
}

void toggle_caps(GuiKeyboard *kb)
{
    kb->kb_flags ^= KEYBOARD_CAPS;
    draw_keys(kb);
}

// "DONE": the result flag (when given and not positive) becomes 1.
void finish(GuiKeyboard *kb, bool done)
{
    if (!kb->done_cb)
        return;
    if (kb->data) {
        int *result = static_cast<int *>(kb->data);
        if (!done)
            *result = 0;
        else if (*result <= 0)
            *result = 1;
    }
    BUTTON_UnregisterCallback(&kb->action);
    kb->done_cb(kb, kb->data);
}

// The highlighted key acts (Enter, or the end of a touch).
void act(GuiKeyboard *kb, char key)
{
    switch (key) {
        case 0: break;
        case KEY_CAPS: toggle_caps(kb); break;
        case KEY_TO_DIGITS:
        case KEY_TO_LETTERS: switch_layout(kb); break;
        case KEY_DONE: finish(kb, true); break;
        default: add_key(kb, key); break;
    }
}

// The button cursor: columns wrap within a row; the last row of the letter
// layouts moves by its keys' places, leaving the column for the rows above.
void navigate(GuiKeyboard *kb, int dx, int dy)
{
    MUSIC_Play(MUSIC_KEY_PRESSING);
    const char previous = static_cast<char>(kb->key);
    if (!(kb->kb_flags & KEYBOARD_NAVIGATING)) {
        kb->kb_flags |= KEYBOARD_NAVIGATING;
        kb->row = 0;
        kb->column = 0;
        kb->key = static_cast<uint8_t>(row_keys(kb, 0)[0]);
    }
    char next;
    if (dx) {
        const int len = row_len(kb, kb->row);
        if (kb->row < ROWS - 1 || kb->layout == KEYBOARD_NUM) {
            const int col = kb->column < len ? kb->column : len - 1;
            kb->column = static_cast<uint8_t>((col + dx + len) % len);
            next = row_keys(kb, kb->row)[kb->column];
        } else {
            int row, place;
            if (!find_key(kb, static_cast<char>(kb->key), &row, &place) || row != kb->row)
                place = kb->column < len ? kb->column : len - 1;
            next = row_keys(kb, kb->row)[(place + dx + len) % len];
        }
    } else {
        kb->row = static_cast<uint8_t>((kb->row + dy + ROWS) % ROWS);
        const int len = row_len(kb, kb->row);
        next = row_keys(kb, kb->row)[kb->column < len ? kb->column : len - 1];
    }
    draw_code(kb, previous, false);
    kb->key = static_cast<uint8_t>(next);
    draw_code(kb, next, true);
}

int press_cb(uint32_t buttons, uint8_t flags, void *data)
{
    GuiKeyboard *kb = static_cast<GuiKeyboard *>(data);
    if (flags & BUTTON_RELEASE)
        return 1;
    if (buttons & BUTTON_Mask(BUT_LEFT)) {
        navigate(kb, -1, 0);
    } else if (buttons & BUTTON_Mask(BUT_RIGHT)) {
        navigate(kb, 1, 0);
    } else if (buttons & BUTTON_Mask(BUT_UP)) {
        navigate(kb, 0, -1);
    } else if (buttons & BUTTON_Mask(BUT_DOWN)) {
        navigate(kb, 0, 1);
    } else if (buttons & BUTTON_Mask(BUT_ENTER)) {
        if ((flags & BUTTON_LONGPRESS) && kb->key == static_cast<uint8_t>(KEY_DEL))
            clear_text(kb);
        else
            act(kb, static_cast<char>(kb->key));
    } else if (buttons & BUTTON_Mask(BUT_EXIT)) {
        finish(kb, false);
    }
    return 1;
}

bool accepts(GuiObject *, const touch *)
{
    return true;
}

char key_at(const GuiKeyboard *kb, const touch *point)
{
    for (int r = 0; r < ROWS; r++)
        for (int j = 0; row_keys(kb, r)[j]; j++)
            if (gui_inside(key_rect(kb, r, j), point))
                return row_keys(kb, r)[j];
    return 0;
}

void release(GuiObject *obj)
{
    GUI_TouchKeyboard(obj, nullptr, -1);
}

void remove(GuiObject *obj)
{
    BUTTON_UnregisterCallback(&static_cast<GuiKeyboard *>(obj)->action);
}
}  // namespace

const GuiKindOps GUI_KeyboardOps = {GUI_DrawKeyboard, accepts, GUI_TouchKeyboard, release, remove, false};

GuiObject *GUI_CreateKeyboard(GuiKeyboard *kb, KeyboardLayout layout, char *text, uint32_t max,
                              KeyboardDoneCallback done_cb, void *data)
{
    gui_create(kb, GuiObjectType::Keyboard, 0, 0, LCD_SCREEN_WIDTH, LCD_SCREEN_HEIGHT);
    kb->flags |= OBJF_MODAL;
    kb->layout = layout <= KEYBOARD_SPECIAL ? layout : KEYBOARD_ALPHA;
    kb->text = text;
    kb->max = max;
    kb->done_cb = done_cb;
    kb->data = data;
    kb->kb_flags = KEYBOARD_NAVIGATING;
    kb->key = static_cast<uint8_t>(row_keys(kb, 0)[0]);
    BUTTON_RegisterCallback(&kb->action, BUTTON_NAV_MASK,
                            BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY, press_cb, kb);
    return kb;
}

void GUI_DrawKeyboard(GuiObject *obj)
{
    GuiKeyboard *kb = static_cast<GuiKeyboard *>(obj);
    LCD_Clear(Display.keyboard.bg_color);
    // After a layout change the new layout's switch key keeps the highlight.
    if (kb->key == static_cast<uint8_t>(KEY_TO_DIGITS) || kb->key == static_cast<uint8_t>(KEY_TO_LETTERS))
        kb->key = static_cast<uint8_t>(kb->layout == KEYBOARD_ALPHA     ? KEY_TO_DIGITS
                                       : kb->layout == KEYBOARD_SPECIAL ? KEY_TO_LETTERS
                                                                        : 0);
    draw_keys(kb);
    draw_text_field(kb);
}

uint8_t GUI_TouchKeyboard(GuiObject *obj, const struct touch *point, int8_t long_press)
{
    GuiKeyboard *kb = static_cast<GuiKeyboard *>(obj);
    const bool navigating = kb->kb_flags & KEYBOARD_NAVIGATING;
    if (long_press < 0 || !point) {
        const char key = static_cast<char>(kb->key);
        if (navigating || !key)
            return 1;
        kb->key = 0;
        switch (key) {
            case KEY_DONE: finish(kb, true); break;
            case KEY_CAPS: toggle_caps(kb); break;
            case KEY_TO_DIGITS:
            case KEY_TO_LETTERS: switch_layout(kb); break;
            default:
                draw_code(kb, key, false);
                add_key(kb, key);
                break;
        }
        return 1;
    }
    if (long_press == 0) {
        if (!kb->key || navigating) {
            const char previous = static_cast<char>(kb->key);
            const char hit = key_at(kb, point);
            if (previous && previous != hit)
                draw_code(kb, previous, false);
            kb->key = static_cast<uint8_t>(hit);
            draw_code(kb, hit, true);
            kb->kb_flags &= ~KEYBOARD_NAVIGATING;
        }
    } else if (kb->key == static_cast<uint8_t>(KEY_DEL)) {
        clear_text(kb);
    }
    return 1;
}
