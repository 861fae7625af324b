// gui_gallery: every widget kind of the GUI toolkit in its states, drawn by
// the toolkit itself in the theme of a file-system root, saved as one PNG of
// eight screens (two rows of four), for looking at the whole toolkit at once
// while working on it or on the theme.
//
//   gui_gallery [-C ROOT] OUT.png      (ROOT: default filesystem/qovi6)
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "config/display.h"
#include "emu/host.h"
#include "emu/png_file.h"
#include "gui/lcd.h"
#include "gui/widgets.h"
#include "tools/tool_version.h"

namespace {
// The product must equal the number of entries in main's screens table, since main runs one screen
// for each panel.
constexpr int COLS = 4, ROWS = 2;
// One row-major RGB565 buffer for the whole picture. A row is COLS * LCD_SCREEN_WIDTH pixels long,
// so neighbouring panels interleave row by row.
std::vector<uint16_t> sheet(COLS *LCD_SCREEN_WIDTH *ROWS *LCD_SCREEN_HEIGHT);

// Draws the objects made since the last screen, copies the screen into its
// panel of the sheet, and empties the object list for the next one.
void take_screen(int panel)
{
    GUI_DrawScreen();
    // Panels fill from left to right, then downwards: panel 5 has 5 % 4 = 1 and 5 / 4 = 1, so it
    // starts one screen width in and one screen height down.
    const int x0 = panel % COLS * LCD_SCREEN_WIDTH, y0 = panel / COLS * LCD_SCREEN_HEIGHT;
    for (int y = 0; y < LCD_SCREEN_HEIGHT; y++)
        for (int x = 0; x < LCD_SCREEN_WIDTH; x++)
            sheet[(y0 + y) * COLS * LCD_SCREEN_WIDTH + x0 + x] = EMU_PixelRGB565(x, y);
}

void clear_screen()
{
    // The loop relies on each DialogClose changing what GUI_IsModal returns. The type test keeps
    // the cast valid and ends the loop at a modal object of another kind.
    while (GUI_IsModal() && GUI_IsModal()->type == GuiObjectType::Dialog)
        DialogClose(static_cast<GuiDialog *>(GUI_IsModal()), 0);
    // Some screens leave a touch held so that it shows in the picture. It is released while the
    // touched object still exists, before the list is emptied.
    GUI_TouchRelease();
    GUI_RemoveAllObjects();
}

bool write_sheet(const char *path)
{
    AtomicFile af;
    FILE *f = ATOMIC_Open(&af, path, "wb");
    if (!f)
        return false;
    // Encoding failures abort the file, so a partly written picture is not committed. A false
    // result covers opening, encoding and committing alike.
    if (!PNG_WriteRgb565(f, COLS * LCD_SCREEN_WIDTH, ROWS * LCD_SCREEN_HEIGHT, sheet.data())) {
        ATOMIC_Abort(&af);
        return false;
    }
    return ATOMIC_Commit(&af);
}

// ---- The widgets of all screens (a page's storage) -------------------------------
struct Gallery {
    GuiButton icons[3];
    GuiLabel title;
    GuiButton buttons[6];
    GuiLabel labels[10];
    GuiRect rects[2];
    GuiImage image;
    GuiTextSelect selectors[8];
    GuiBarGraph bars[5];
    GuiXYGraph graph;
    GuiListbox list;
    GuiScrollable scrollable;
    // Indexed by the row's slot in the view, not by the setting's number, hence
    // SCROLLABLE_MAX_ROWS entries and not SETTINGS.
    GuiLabel row_labels[SCROLLABLE_MAX_ROWS];
    GuiTextSelect row_selectors[SCROLLABLE_MAX_ROWS];
    GuiDialog dialog;
    GuiKeyboard keyboard;
};
// At file scope because the widgets are drawn after the function that creates them has returned.
// main zeroes it bytewise between screens, so its members have to stay types that memset may
// clear.
Gallery g;

const ImageMapEntry HEADER_ICONS[3] = {
    {"media/exit.bmp", 32, 31, 0, 0}, {"media/prevpage.bmp", 32, 31, 0, 0}, {"media/nextpage.bmp", 32, 31, 0, 0}};

// The callback data is the string itself, so whatever is passed must still be valid when the
// screen is drawn; the callers use literals.
const char *text_of(GuiObject *, void *data)
{
    return static_cast<const char *>(data);
}

const char *value_of(GuiObject *, int8_t, void *data)
{
    return static_cast<const char *>(data);
}

void pressed(GuiObject *, void *) {}
void selected(GuiObject *, void *) {}
void label_pressed(GuiObject *, int8_t, const void *) {}

// The number travels inside the pointer value and is never dereferenced. Going through intptr_t on
// both sides keeps the sign, so -40 comes back as -40.
int32_t bar_value(void *data)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
}

// Integer division truncates toward zero at each step, which keeps the curve symmetric: 50 gives
// 25 + 3 = 28 and -50 gives -28. The ends reach 50 + 25 = 75 and -75, inside the graph's range of
// -100 to 100.
int16_t curve(int16_t x, void *)
{
    // An expo-like curve through the origin.
    return static_cast<int16_t>(x / 2 + static_cast<int32_t>(x) * x / 200 * x / 200);
}

// Supplies the marked points by index and returns false past the last one, leaving x and y
// untouched. Each y comes from curve, so the points lie on the drawn line.
bool curve_points(int16_t *x, int16_t *y, uint8_t index, void *)
{
    static const int16_t xs[] = {-100, -50, 0, 50, 100};
    if (index >= 5)
        return false;
    *x = xs[index];
    *y = curve(*x, nullptr);
    return true;
}

const char *list_item(uint8_t index, void *)
{
    // Every call overwrites the same buffer, so a returned name is good only until the next call.
    // Index 0 gives model1.ini, and the largest index, 255, gives model256.ini, which fits.
    static char text[24];
    snprintf(text, sizeof(text), "model%d.ini", index + 1);
    return text;
}

// Sizes both tables below, which pair up by position: a setting's name and value share one index.
constexpr int SETTINGS = 16;
const char *const ROW_NAMES[SETTINGS] = {"Model name", "Icon",     "Mixer mode", "Type",    "Template", "Protocol",
                                         "Channels",   "Fixed ID", "Tx power",   "Binding", "Swash",    "ELE inv",
                                         "AIL inv",    "COL inv",  "Trainer",    "PPM in"};
const char *const ROW_VALUES[SETTINGS] = {"Trex 450", "Heli", "Advanced", "Heli",   "None",   "DSMX",   "7",    "None",
                                          "100mW",    "Bind", "120",      "Normal", "Normal", "Normal", "None", "Off"};

// absrow picks the text and relrow the widget storage, so the same few widgets serve whichever
// settings are scrolled into view.
int setting_row(int absrow, int relrow, int y, void *)
{
    GUI_CreateLabelBox(&g.row_labels[relrow], 4, static_cast<uint16_t>(y), 120, 18, &DEFAULT_FONT, nullptr, nullptr,
                       ROW_NAMES[absrow]);
    GUI_CreateTextSelect(&g.row_selectors[relrow], 130, static_cast<uint16_t>(y + 1), TEXTSELECT_128, nullptr, value_of,
                         const_cast<char *>(ROW_VALUES[absrow]));
    return 1;
}

void header(const char *title)
{
    GUI_CreateIcon(&g.icons[0], 0, 0, &HEADER_ICONS[0], pressed, nullptr);
    GUI_CreateLabel(&g.title, 40, 10, nullptr, &TITLE_FONT, title);
    GUI_CreateIcon(&g.icons[1], 256, 0, &HEADER_ICONS[1], pressed, nullptr);
    GUI_CreateIcon(&g.icons[2], 288, 0, &HEADER_ICONS[2], pressed, nullptr);
    GUI_SetSelectable(&g.icons[1], false);
    GUI_SetSelectable(&g.icons[2], false);
}

// Buttons of every kind (one held down), labels of the theme's styles, a
// rectangle and a picture.
void buttons_and_labels()
{
    header("Buttons, labels");
    static const char *const CAPTIONS[6] = {"96x24", "48x24", "96x16", "64x16", "48", "32"};
    const struct {
        int x, y;
    } at[6] = {{4, 38}, {104, 38}, {156, 38}, {4, 66}, {72, 66}, {124, 66}};
    // Button kinds start at enum value 1 here, so CAPTIONS and the positions must follow the
    // enum's order, shifted by one.
    for (int k = 0; k < 6; k++)
        GUI_CreateButton(&g.buttons[k], static_cast<uint16_t>(at[k].x), static_cast<uint16_t>(at[k].y),
                         static_cast<ButtonKind>(k + 1), text_of, pressed, const_cast<char *>(CAPTIONS[k]));
    static const struct {
        const LabelStyle *style;
        const char *text;
    } styles[] = {
        {&DEFAULT_FONT, "default"},  {&SMALL_FONT, "small"},  {&NARROW_FONT, "narrow"},
        {&SECTION_FONT, "section"},  {&TINY_FONT, "tiny"},    {&NORMALBOX_FONT, "normalbox"},
        {&NORMALBOXNEG_FONT, "neg"}, {&BIGBOX_FONT, "12:34"},
    };
    // Three labels to a row. The last row is taller to hold the big style: i = 7 gives column 1,
    // row 2, so x = 108, y = 134 and height 40, ending above the bracket label at 180.
    for (int i = 0; i < 8; i++) {
        const int col = i % 3, row = i / 3;
        const uint16_t h = static_cast<uint16_t>(row == 2 ? 40 : 18);
        GUI_CreateLabelBox(&g.labels[i], static_cast<uint16_t>(4 + 104 * col), static_cast<uint16_t>(90 + 22 * row),
                           100, h, styles[i].style, nullptr, nullptr, styles[i].text);
    }
    // A touchable label with the rounded frame.
    static LabelStyle bracket = DEFAULT_FONT;
    // Changes a copy, so the theme's default style keeps its own box. The copy is static because
    // the label is drawn after this function returns.
    bracket.box = LABEL_BRACKET;
    GUI_CreateLabelBox(&g.labels[8], 4, 180, 100, 20, &bracket, nullptr, label_pressed, "bracket");
    // A touchable filled label, selected.
    GUI_CreateLabelBox(&g.labels[9], 4, 206, 100, 20, &NORMALBOX_FONT, nullptr, label_pressed, "selected");
    static const LabelStyle outline = {0, LABEL_OUTLINE, 0, 0, 0xFFE0};
    GUI_CreateRect(&g.rects[0], 112, 180, 60, 40, &outline);
    static const LabelStyle filled = {0, LABEL_FILL, 0, 0x3186, 0x7BEF};
    GUI_CreateRect(&g.rects[1], 178, 180, 32, 40, &filled);
    GUI_CreateImage(&g.image, 216, 134, 96, 96, "modelico/heli.bmp");
    GUI_SetSelected(&g.labels[9]);
    // The 96 x 24 button is held down.
    struct touch t = {20, 44, 0, 0};
    // The point (20, 44) lies in the first button, which spans 96 x 24 pixels from (4, 38). No
    // release follows here; clear_screen does that after the picture is taken.
    GUI_CheckTouch(&t, 0);
}

// Text selectors of every width and state.
void selectors()
{
    header("Text selectors");
    static const char *const LABELS[] = {"type 0",     "type 1",   "pressable", "left held",
                                         "right held", "disabled", "type 3",    "type 2"};
    const TextSelectType types[] = {TEXTSELECT_224, TEXTSELECT_128, TEXTSELECT_128, TEXTSELECT_128,
                                    TEXTSELECT_128, TEXTSELECT_128, TEXTSELECT_96,  TEXTSELECT_64};
    for (int i = 0; i < 8; i++) {
        const uint16_t y = static_cast<uint16_t>(40 + 24 * i);
        const bool wide = types[i] == TEXTSELECT_224;
        // The widest selector starts at x = 4 and takes up the name column, so it gets no label
        // and LABELS[0] is not shown.
        if (!wide)
            GUI_CreateLabelBox(&g.labels[i], 4, y, 90, 16, &DEFAULT_FONT, nullptr, nullptr, LABELS[i]);
        GUI_CreateTextSelect(&g.selectors[i], wide ? 4 : 100, y, types[i], i == 2 ? selected : nullptr, value_of,
                             const_cast<char *>(i == 5 ? "off" : "42 %"));
    }
    // Sets the held states directly, as a single touch could not hold two selectors at once. 1 is
    // the left side and 2 the right, matching the labels of these rows.
    g.selectors[3].state = 1;
    g.selectors[4].state = 2;
    GUI_TextSelectEnable(&g.selectors[5], false);
    GUI_SetSelected(&g.selectors[1]);
}

// Bar graphs of every direction, an XY graph, a list box with its bar.
void graphs_and_list()
{
    header("Graphs, list");
    const struct {
        int x, y, w, h;
        BarGraphDirection dir;
        int value;
    } bars[] = {
        {4, 40, 120, 12, BAR_HORIZONTAL, 60},      {4, 58, 120, 12, TRIM_HORIZONTAL, -40},
        {4, 76, 120, 12, TRIM_INVHORIZONTAL, -40}, {130, 40, 12, 90, BAR_VERTICAL, -30},
        {148, 40, 12, 90, TRIM_VERTICAL, 50},
    };
    for (int i = 0; i < 5; i++)
        GUI_CreateBarGraph(&g.bars[i], static_cast<uint16_t>(bars[i].x), static_cast<uint16_t>(bars[i].y),
                           static_cast<uint16_t>(bars[i].w), static_cast<uint16_t>(bars[i].h), -100, 100, bars[i].dir,
                           bar_value, reinterpret_cast<void *>(static_cast<intptr_t>(bars[i].value)));
    GUI_CreateXYGraph(&g.graph, 4, 136, 120, 100, -100, -100, 100, 100, 25, 25, curve, curve_points, nullptr, nullptr);
    GUI_CreateListBox(&g.list, 170, 40, 146, 196, 30, 4, list_item, nullptr, nullptr, nullptr);
    GUI_SetSelected(&g.list);
}

// A settings page: a scrollable of label + selector rows, scrolled down.
void scrollable_page()
{
    header("Scrollable");
    GUI_CreateScrollable(&g.scrollable, 0, 36, 320, 204, 20, SETTINGS, setting_row, nullptr, nullptr, nullptr);
    // Scrolling refills the row slots through setting_row, so it comes before the selection below.
    // Slot 2 then stands for whichever setting landed there, not for setting 2.
    GUI_ShowScrollableRowCol(&g.scrollable, 12, 0);
    GUI_SetSelected(&g.row_selectors[2]);
}

void dialog_over_page()
{
    // The page is built first so that the dialog is created on top of it.
    scrollable_page();
    GUI_CreateDialog(&g.dialog, 10, 42, 300, 188, "Reset Permanent Timer?", nullptr, nullptr, DIALOG_OKCANCEL,
                     const_cast<char *>("Do you really want\nto reset the\n permanent timer 1?"));
}

// text is the caller's writable buffer and must outlive the call, because the screen is drawn
// later. key_x and key_y are a screen position inside the key to show as held.
void keyboard(KeyboardLayout layout, char *text, uint32_t max, int key_x, int key_y)
{
    GUI_CreateKeyboard(&g.keyboard, layout, text, max, nullptr, nullptr);
    // A key held down by touch.
    struct touch t = {static_cast<uint16_t>(key_x), static_cast<uint16_t>(key_y), 0, 0};
    GUI_TouchKeyboard(&g.keyboard, &t, 0);
}

const char USAGE[] =
    "Usage: gui_gallery [-C ROOT] OUT.png\n"
    "Draws every widget kind of the GUI toolkit in its states, in the theme of\n"
    "the transmitter file system ROOT (default filesystem/qovi6), as one PNG of\n"
    "eight screens.  Exit status: 0; 1 when the theme's root or the picture\n"
    "cannot be used; 2 for a bad command line.\n";

// A bad command line: exit status 2.
[[noreturn]] void usage(const char *why)
{
    fprintf(stderr, "gui_gallery: %s\n%s", why, USAGE);
    exit(2);
}
}  // namespace

int main(int argc, char **argv)
{
    if (TOOL_Version(argc, argv, "gui_gallery"))
        return 0;
    const char *root = "filesystem/qovi6";
    int i = 1;
    if (i < argc && (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0)) {
        fputs(USAGE, stdout);
        return 0;
    }
    if (i < argc && strcmp(argv[i], "-C") == 0) {
        if (i + 1 >= argc)
            usage("option -C needs a directory");
        root = argv[i + 1];
        i += 2;
    }
    if (i >= argc)
        usage("no output file");
    if (argv[i][0] == '-')
        usage("unknown option (an output file starting with '-' needs a directory: ./-name.png)");
    if (i + 1 != argc)
        usage("one output file only");
    std::string out = argv[i];
    char cwd[4096];
    // Made absolute before the chdir below, or a relative name would end up under ROOT: out.png
    // started from /work becomes /work/out.png.
    if (out[0] != '/' && getcwd(cwd, sizeof(cwd)))
        out = std::string(cwd) + "/" + out;
    // The pictures are named relative to the file-system root, such as media/exit.bmp, so the root
    // has to be the current directory before anything is loaded.
    if (chdir(root) != 0) {
        fprintf(stderr, "gui_gallery: cannot enter %s\n", root);
        return 1;
    }
    // Must precede the font calls and the screens, which take their styles from the theme read
    // here.
    CONFIG_ReadDisplay();
    LCD_SetFont(DEFAULT_FONT.font);
    LCD_SetFontColor(DEFAULT_FONT.font_color);

    // Static, so the lambdas below can use these buffers without capturing them; only lambdas
    // without captures convert to plain function pointers.
    static char name[16] = "Cessna";
    static char digits[16] = "3.5";
    static char number[16] = "250";
    // Table order is panel order: the first four screens form the top row and the last four the
    // bottom one.
    void (*const screens[])() = {
        buttons_and_labels,
        selectors,
        graphs_and_list,
        scrollable_page,
        dialog_over_page,
        [] { keyboard(KEYBOARD_ALPHA, name, 15, 64 + 48 + 16, 30 + 26); },
        [] { keyboard(KEYBOARD_SPECIAL, digits, 15, 22, 186 + 26); },
        [] { keyboard(KEYBOARD_NUM, number, 9999, 144 + 16, 30 + 52 + 26); },
    };
    for (int s = 0; s < COLS * ROWS; s++) {
        // Safe to wipe at this point only because clear_screen has already emptied the object list
        // of the previous screen, so no listed widget is zeroed.
        memset(&g, 0, sizeof(g));
        screens[s]();
        take_screen(s);
        clear_screen();
    }
    if (!write_sheet(out.c_str())) {
        fprintf(stderr, "gui_gallery: cannot write %s\n", out.c_str());
        return 1;
    }
    printf("gui_gallery: %s (%d screens)\n", out.c_str(), COLS * ROWS);
    return 0;
}
