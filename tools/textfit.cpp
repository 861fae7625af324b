// textfit: finds every text of the GUI that does not fit its box.  It starts
// the transmitter from a scratch copy of a file system, in each language
// that the file system ships, and walks the GUI as a pilot does: every page,
// then on each screen every focus stop that Down reaches (which scrolls the
// scrollables through all their rows), every position of a scroll bar that
// pages a screen, every value of each text selector, every item of each
// list, and what Enter opens on a stop (sub-pages, dialogs, keyboards with
// their capitals and digits faces), down to a few levels.  Each text the toolkit draws
// is checked as it is drawn: where a set pixel of it is cut at its box or at
// the screen edge, or its widget's box runs past the screen, one line:
//
//   page / widget / language: "text" needs WxH, has wxh
//
// (W x H: the box the text would need at its place; w x h: the box it has).
//
//   textfit [-C ROOT] [--lang CODE]... [--shots DIR] [--boxes FILE] [--quiet] [--verbose]
//
// ROOT: the file system (default filesystem/qovi6).  --lang: only these
// languages ("en" is the built-in English, the others are named by their
// files: language/lang_de.txt is "de").  --shots: a PNG of each screen
// walked, into DIR.  --boxes: each English text shown, with its font and the
// narrowest box it was shown in, as "font<TAB>width<TAB>text" lines for
// lang_check.  --quiet: only the counts.  --verbose: the screens.
// Exit status: 0 every text fits, 1 some do not (or the start failed),
// 2 bad arguments.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/buttons.h"
#include "common/common.h"
#include "common/telemetry.h"
#include "common/timer.h"
#include "config/config.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/headless.h"
#include "emu/host.h"
#include "gui/lcd.h"
#include "gui/widgets.h"
#include "pages/pages.h"
#include "tools/tool_version.h"

namespace fs = std::filesystem;

namespace {
constexpr int MAX_DEPTH = 3;      // Enter presses below a page
constexpr int MAX_STOPS = 160;    // focus stops walked on one screen
constexpr int MAX_VALUES = 48;    // values of one selector, each way of stepping
constexpr int MAX_ITEMS = 64;     // items of one list
constexpr uint32_t SETTLE = 150;  // ms of main loop after each step: a refresh and a page event

// ---- What is found ------------------------------------------------------------------
// language -> widget and text -> the report line of the first screen that showed it
std::map<std::string, std::map<std::string, std::string>> findings;
std::string lang;      // being walked
std::string screen;    // name of the screen being walked
unsigned screen_page;  // the page it belongs to

const char *kind_name(GuiObjectType t)
{
    switch (t) {
        case GuiObjectType::Button: return "button";
        case GuiObjectType::Label: return "label";
        case GuiObjectType::Image: return "image";
        case GuiObjectType::Dialog: return "dialog";
        case GuiObjectType::XYGraph: return "graph";
        case GuiObjectType::BarGraph: return "bar";
        case GuiObjectType::TextSelect: return "selector";
        case GuiObjectType::Listbox: return "list";
        case GuiObjectType::Keyboard: return "keyboard";
        case GuiObjectType::Scrollbar: return "scrollbar";
        case GuiObjectType::Scrollable: return "scrollable";
        case GuiObjectType::Rect: return "rect";
        default: return "object";
    }
}

std::string widget_name(const GuiObject *obj)
{
    if (!obj)
        return "drawing";
    char buf[64];
    snprintf(buf, sizeof(buf), "%s at %d,%d", kind_name(obj->type), obj->box.x, obj->box.y);
    return buf;
}

std::string one_line(const char *text)
{
    std::string out;
    for (const char *p = text; *p; p++) {
        if (*p == '\n')
            out += "\\n";
        else if (*p == '"')
            out += "\\\"";
        else
            out += *p;
    }
    return out;
}

void report(const GuiObject *obj, const char *text, int need_w, int need_h, int has_w, int has_h)
{
    char sizes[80];
    snprintf(sizes, sizeof(sizes), " needs %dx%d, has %dx%d", need_w, need_h, has_w, has_h);
    // A page that shows itself (a telemetry alarm) is named by its own name.
    const std::string where = PAGE_GetID() == screen_page ? screen : PAGE_GetNameReal(PAGE_GetID());
    const std::string shown = widget_name(obj) + " / " + lang + ": \"" + one_line(text) + "\"" + sizes;
    // Of the screens that show it, the one with the shortest name.
    auto [it, fresh] = findings[lang].emplace(shown, where + " / " + shown);
    if (!fresh && where.size() + 3 + shown.size() < it->second.size())
        it->second = where + " / " + shown;
}

// English texts and the boxes they are shown in (--boxes): text -> font and
// the narrowest box width.
std::map<std::string, std::pair<std::string, int>> boxes;

void observe(const GuiObject *obj, const char *text, const GuiTextCut &cut, const LcdTextInk &ink)
{
    if (ink.pixels == 0)
        return;
    // A label that sizes itself to its text has no box of its own to fit.
    const bool own_box = !(obj && obj->type == GuiObjectType::Label && static_cast<const GuiLabel *>(obj)->self_sized);
    if (lang == "en" && *text && own_box) {
        auto [it, fresh] = boxes.emplace(text, std::make_pair(std::string(FONT_GetName(LCD_GetFont())), cut.width));
        if (!fresh && cut.width < it->second.second)
            it->second = {FONT_GetName(LCD_GetFont()), cut.width};
    }
    if (ink.cut) {
        const int x0 = std::min(ink.x0, cut.x), x1 = std::max(ink.x1 + 1, cut.x + cut.width);
        const int y0 = std::min(ink.y0, cut.y), y1 = std::max(ink.y1 + 1, cut.y + cut.height);
        const int sx0 = std::max(cut.x, 0), sx1 = std::min(cut.x + cut.width, LCD_SCREEN_WIDTH);
        const int sy0 = std::max(cut.y, 0), sy1 = std::min(cut.y + cut.height, LCD_SCREEN_HEIGHT);
        report(obj, text, x1 - x0, y1 - y0, sx1 - sx0, sy1 - sy0);
        return;
    }
    // A box past the screen edge: its frame is cut even where its text is not.
    if (obj && (obj->box.x + obj->box.width > LCD_SCREEN_WIDTH || obj->box.y + obj->box.height > LCD_SCREEN_HEIGHT))
        report(obj, text, obj->box.width, obj->box.height, std::min<int>(obj->box.width, LCD_SCREEN_WIDTH - obj->box.x),
               std::min<int>(obj->box.height, LCD_SCREEN_HEIGHT - obj->box.y));
}

// ---- Driving the transmitter ------------------------------------------------------------
// A nested loop of a page (the stick calibration waits for Enter and Exit)
// lets the clock run on without coming back to the walker; the host hears
// from it when it draws or checks the power switch.  After a while the
// walker answers it as a pilot would: Enter twice, then Exit.
uint32_t step_ms;  // the clock when the walker last stepped it
bool nested;
bool walking;  // off during the start-up, which waits for the clock itself
void check_nested()
{
    if (!walking)
        return;
    const uint32_t late = CLOCK_getms() - step_ms;
    if (late < 50)
        return;
    nested = true;
    const uint32_t phase = (late - 50) / 300;
    const bool held = (late - 50) % 300 < 150;
    emu.buttons = !held ? 0 : phase < 2 ? BUTTON_Mask(BUT_ENTER) : BUTTON_Mask(BUT_EXIT);
}

void run(uint32_t ms)
{
    const uint32_t end = CLOCK_getms() + ms;
    while (static_cast<int32_t>(CLOCK_getms() - end) < 0) {
        VCLOCK_Step();
        step_ms = CLOCK_getms();
        if (priority_ready)
            EventLoop();
        if (nested)
            emu.buttons = 0;
        nested = false;
    }
}

void key(TxButton b)
{
    emu.buttons |= BUTTON_Mask(b);
    run(60);
    emu.buttons &= ~BUTTON_Mask(b);
    run(SETTLE);
}

std::string work_root;
struct Model saved_model;
struct Transmitter saved_tx;

bool start(const std::string &root, unsigned language)
{
    std::error_code ec;
    fs::remove_all(work_root, ec);
    fs::create_directories(work_root, ec);
    fs::copy(root, work_root, fs::copy_options::recursive, ec);
    if (ec) {
        printf("textfit: cannot copy %s: %s\n", root.c_str(), ec.message().c_str());
        return false;
    }
    FILE *f = fopen((work_root + "/tx.ini").c_str(), "w");
    if (!f)
        return false;
    fputs("splash_delay=0\n", f);
    fclose(f);
    static const HostBackend backend = {nullptr, check_nested, nullptr, HEADLESS_Wait, nullptr, nullptr};
    HOST_SetFsRoot(work_root.c_str());
    HOST_SetBackend(&backend);
    CLOCK_SetMode(ClockMode::Virtual);
    VCLOCK_Reset();
    memset(&emu, 0, sizeof(emu));
    for (int i = 0; i < EMU_NUM_STICKS; i++)
        emu.sticks[i] = 5;
    BUTTON_Reset();
    TIMER_ResetState();
    TELEMETRY_ResetState();
    walking = false;
    TX_Start();
    walking = true;
    step_ms = CLOCK_getms();
    CONFIG_ReadLang(static_cast<uint8_t>(language));
    run(300);
    saved_model = Model;
    saved_tx = Transmitter;
    return true;
}

// ---- Screens ------------------------------------------------------------------------------
// Where a screen is: a page, and the focus stops at which Enter was pressed
// on the way from the page to it.
struct Stop {
    GuiObject *obj;
    std::string where;  // the scroll positions around it
    int taps;           // 0: Enter on obj; else taps on the down arrow of the scroll bar obj
};
struct Route {
    int page;
    std::vector<Stop> presses;
    std::string name;
    std::string opener;  // what the last press was on
};

std::string scroll_state()
{
    std::string where;
    for (GuiObject *o = GUI_FirstObject(); o; o = o->next)
        if (o->type == GuiObjectType::Scrollable)
            where += std::to_string(GUI_ScrollableCurrentRow(static_cast<GuiScrollable *>(o))) + ",";
    return where;
}

GuiDialog *open_dialog()
{
    GuiObject *m = GUI_IsModal();
    return m && m->type == GuiObjectType::Dialog ? static_cast<GuiDialog *>(m) : nullptr;
}

// The layout of the screen: page, modal state and every object's kind and box.
std::string signature()
{
    std::string s = std::to_string(PAGE_GetID()) + (GUI_IsModal() ? "m" : "") + ":";
    for (GuiObject *o = GUI_FirstObject(); o; o = o->next) {
        char buf[48];
        snprintf(buf, sizeof(buf), "%d.%d.%d.%d.%d;", static_cast<int>(o->type), o->box.x, o->box.y, o->box.width,
                 o->box.height);
        s += buf;
    }
    return s;
}

void down()
{
    GuiObject *next = GUI_GetNextSelectable(GUI_GetSelected());
    if (next && next != GUI_GetSelected())
        GUI_SetSelected(next);
    GUI_RefreshScreen();
}

// Moves the focus down to stop; false when the walk does not come to it.
bool seek(const Stop &stop)
{
    for (int k = 0; k <= MAX_STOPS; k++) {
        if (GUI_GetSelected() == stop.obj && scroll_state() == stop.where)
            return true;
        down();
    }
    return false;
}

// Closes whatever dialog stands over the page after its texts were seen.
void close_dialogs()
{
    for (int i = 0; i < 4 && open_dialog(); i++) {
        GUI_RefreshScreen();
        DialogClose(open_dialog(), 0);
        run(SETTLE);
    }
}

void show_page(int page)
{
    Model = saved_model;
    Transmitter = saved_tx;
    close_dialogs();
    if (GUI_IsModal())
        key(BUT_EXIT);
    PAGE_ChangeByID(page == PAGEID_MAIN ? PAGEID_TRIM : PAGEID_MAIN);
    run(SETTLE);
    close_dialogs();
    PAGE_ChangeByID(page);
    GUI_DrawScreen();
    run(SETTLE);
}

// Goes to the screen of route; false when it cannot be reached again.
// A touch at screen (x, y), as the pilot's finger gives it.
void tap(int x, int y)
{
    EMU_TouchAt(x, y + EMU_IMAGE_YPOS);
    run(60);
    EMU_TouchRelease();
    run(SETTLE);
}

void scroll_down(const GuiObject *bar, int taps)
{
    for (int i = 0; i < taps; i++)
        tap(bar->box.x + bar->box.width / 2, bar->box.y + bar->box.height - 4);
}

bool go(const Route &r)
{
    show_page(r.page);
    for (const Stop &stop : r.presses) {
        if (stop.taps) {
            if (!(stop.obj->flags & OBJF_LIVE) || stop.obj->type != GuiObjectType::Scrollbar)
                return false;
            scroll_down(stop.obj, stop.taps);
            continue;
        }
        if (!seek(stop))
            return false;
        key(BUT_ENTER);
    }
    return true;
}

std::set<std::string> explored;
std::vector<std::string> route_layouts;  // of the screens on the way to the one walked
bool verbose;
std::string shots;  // directory for a picture of each screen, or empty
int shot_count;

// A picture of the screen as first drawn, named by language, number and screen.
void take_shot()
{
    if (shots.empty())
        return;
    std::string name;
    for (char c : screen)
        name += isalnum(static_cast<unsigned char>(c)) ? c : '_';
    char prefix[32];
    snprintf(prefix, sizeof(prefix), "%s-%03d-", lang.c_str(), shot_count++);
    const std::string path = shots + "/" + prefix + name.substr(0, 80) + ".png";
    if (!HEADLESS_WritePNG(path.c_str()))
        printf("textfit: cannot write %s\n", path.c_str());
}

std::string stop_text(GuiObject *obj)
{
    switch (obj->type) {
        case GuiObjectType::Button: {
            GuiButton *b = static_cast<GuiButton *>(obj);
            const char *t = b->text_cb ? b->text_cb(b, b->data) : nullptr;
            return t ? t : "";
        }
        case GuiObjectType::Label: {
            GuiLabel *l = static_cast<GuiLabel *>(obj);
            const char *t = l->text_cb ? l->text_cb(l, l->data) : static_cast<const char *>(l->data);
            return t ? t : "";
        }
        case GuiObjectType::TextSelect: {
            GuiTextSelect *s = static_cast<GuiTextSelect *>(obj);
            const char *t = s->value_cb ? s->value_cb(s, 0, s->data) : nullptr;
            return t ? t : "";
        }
        default: return "";
    }
}

// Steps a selector through its values (one step, then the big step, each
// way) and lets every value be drawn.
void step_values(GuiTextSelect *sel)
{
    for (int dir : {1, 2, -1, -2}) {
        std::string last = stop_text(sel);
        for (int n = 0; n < MAX_VALUES; n++) {
            if (!(sel->flags & OBJF_LIVE) || sel->type != GuiObjectType::TextSelect || !sel->value_cb)
                return;
            sel->value_cb(sel, static_cast<int8_t>(dir), sel->data);
            GUI_Redraw(sel);
            GUI_RefreshScreen();
            const std::string now = stop_text(sel);
            if (now == last)
                break;
            last = now;
        }
        close_dialogs();
    }
}

void step_items(GuiListbox *list)
{
    for (int i = 0; i < list->item_count && i < MAX_ITEMS; i++) {
        GUI_ListBoxSelect(list, static_cast<int16_t>(i));
        GUI_RefreshScreen();
    }
}

void explore(const Route &route, int depth);

// What Enter on stop k of the route's screen opens.
void open_stop(const Route &route, const Stop &stop, const std::string &before, int depth)
{
    if (!go(route) || !seek(stop)) {
        if (verbose)
            printf("textfit:   %s: a stop is not reached again (page %u)\n", route.name.c_str(), PAGE_GetID());
        return;
    }
    GuiObject *obj = stop.obj;
    const std::string what = std::string(kind_name(obj->type)) + " \"" + one_line(stop_text(obj).c_str()) + "\"";
    const std::string parent = screen;
    screen = route.name + " > " + what;
    key(BUT_ENTER);
    if (GUI_IsModal() && GUI_IsModal()->type == GuiObjectType::Keyboard) {
        GUI_DrawScreen();
        GUI_RefreshScreen();
        take_shot();
        // The letter keyboards' other faces: capitals, then digits and signs
        // (the keys at the left end of the two bottom rows).
        if (static_cast<GuiKeyboard *>(GUI_IsModal())->layout != KEYBOARD_NUM) {
            for (int y : {160, 212}) {
                tap(22, y);
                GUI_RefreshScreen();
                take_shot();
            }
        }
        screen = parent;
        return;
    }
    if (open_dialog()) {
        GUI_RefreshScreen();
        take_shot();
        close_dialogs();
        screen = parent;
        return;
    }
    // Another page is walked as a page of its own; a new layout of the same
    // page (or a modal page) is a sub-screen, walked again for each stop that
    // opens it (each mixer channel's editor).
    const std::string layout = signature();
    const bool sub_screen = PAGE_GetID() == screen_page || PAGE_GetModal();
    if (verbose)
        printf("textfit:   %s: %s\n", screen.c_str(),
               layout == before ? "same screen"
               : sub_screen     ? "sub-screen"
                                : "another page");
    // A way back to a screen on the way here is no sub-screen.
    const bool on_the_way = std::find(route_layouts.begin(), route_layouts.end(), layout) != route_layouts.end();
    if (layout != before && sub_screen && !on_the_way && depth < MAX_DEPTH && !explored.count(layout) &&
        !explored.count(layout + "|" + what)) {
        Route sub = route;
        sub.presses.push_back(stop);
        sub.name = screen;
        sub.opener = what;
        explore(sub, depth + 1);
    }
    screen = parent;
}

void explore(const Route &route, int depth)
{
    if (!go(route))
        return;
    // A page is walked once; a sub-screen once for each stop that opens it,
    // but not when it is a page walked already (a sub-page's way back).
    const std::string layout = signature();
    const std::string sig = layout + (route.presses.empty() ? "" : "|" + route.opener);
    if (explored.count(sig) || explored.count(layout))
        return;
    explored.insert(sig);
    route_layouts.push_back(layout);
    struct Pop {
        ~Pop() { route_layouts.pop_back(); }
    } pop;
    screen = route.name;
    screen_page = PAGE_GetID();
    if (verbose)
        printf("textfit: screen %s\n", screen.c_str());
    GUI_DrawScreen();
    GUI_RefreshScreen();
    take_shot();
    close_dialogs();
    // The focus stops: Down from the page's own start until the walk
    // comes round again.
    struct Found {
        Stop stop;
        GuiObjectType type;
        bool opens;
    };
    std::vector<Found> stops;
    std::set<std::pair<GuiObject *, std::string>> seen;
    for (int k = 1; k <= MAX_STOPS; k++) {
        down();
        GuiObject *obj = GUI_GetSelected();
        if (!obj)
            break;
        const std::string where = scroll_state();
        if (!seen.insert({obj, where}).second)
            break;
        bool opens = obj->type == GuiObjectType::Button || obj->type == GuiObjectType::Listbox;
        if (obj->type == GuiObjectType::Label)
            opens = static_cast<GuiLabel *>(obj)->press_cb != nullptr;
        if (obj->type == GuiObjectType::Image)
            opens = static_cast<GuiImage *>(obj)->press_cb != nullptr;
        if (obj->type == GuiObjectType::TextSelect)
            opens = static_cast<GuiTextSelect *>(obj)->select_cb != nullptr;
        stops.push_back({{obj, where, 0}, obj->type, opens});
        if (verbose)
            printf("textfit:     stop %s at %d,%d [%s]%s\n", kind_name(obj->type), obj->box.x, obj->box.y,
                   where.c_str(), opens ? " opens" : "");
    }
    if (verbose)
        printf("textfit:   %zu stops\n", stops.size());
    // The values of the selectors and lists, each from a fresh screen.
    for (const Found &f : stops) {
        if (f.type != GuiObjectType::TextSelect && f.type != GuiObjectType::Listbox)
            continue;
        if (!go(route) || !seek(f.stop))
            continue;
        if (f.type == GuiObjectType::TextSelect)
            step_values(static_cast<GuiTextSelect *>(f.stop.obj));
        else
            step_items(static_cast<GuiListbox *>(f.stop.obj));
    }
    // What the stops open.
    for (const Found &f : stops) {
        if (f.opens) {
            open_stop(route, f.stop, sig, depth);
            screen = route.name;
        }
    }
    // The other positions of a scroll bar that pages the screen itself (one
    // that belongs to no list or scrollable): each is the screen scrolled.
    if (!go(route))
        return;
    std::vector<std::pair<GuiObject *, int>> bars;
    for (GuiObject *o = GUI_FirstObject(); o; o = o->next)
        if (o->type == GuiObjectType::Scrollbar && !(o->flags & OBJF_HIDDEN) && !static_cast<GuiScrollbar *>(o)->parent)
            bars.emplace_back(o, GUI_GetScrollbarNumItems(static_cast<GuiScrollbar *>(o)));
    if (!route.presses.empty() && route.presses.back().taps)
        return;  // the screen is a scrolled one: its first screen walks the positions
    for (const auto &[bar, positions] : bars)
        for (int pos = 1; pos < positions && pos < MAX_ITEMS; pos++) {
            Route sub = route;
            sub.presses.push_back({bar, "", pos});
            sub.name = route.name + " (scrolled " + std::to_string(pos) + ")";
            sub.opener = "scroll " + std::to_string(pos);
            explore(sub, depth);
            screen = route.name;
        }
}

std::string code_of(const std::string &file)
{
    std::string c = file.substr(4);
    if (!c.empty() && (c[0] == '_' || c[0] == '-'))
        c = c.substr(1);
    return c.substr(0, c.find('.'));
}

bool is_language_file(const char *name)
{
    return strncasecmp(name, "lang", 4) == 0;
}

void walk_language(const std::string &root, unsigned n)
{
    if (!start(root, n))
        return;
    explored.clear();
    for (int page = 0; page < PAGEID_LAST; page++) {
        if (page == PAGEID_USB)  // the USB screen waits for the cable: nothing to walk
            continue;
        Route r{page, {}, PAGE_GetNameReal(page), ""};
        if (page == PAGEID_MAIN)
            r.name = "Main page";
        explore(r, 0);
    }
    // A second walk in the standard mixer mode, whose menus differ.
    if (saved_model.mixer_mode != MIXER_STANDARD) {
        saved_model.mixer_mode = MIXER_STANDARD;
        for (int page : {PAGEID_MODELMENU, PAGEID_MODEL, PAGEID_MAIN}) {
            Route r{page, {}, std::string(PAGE_GetNameReal(page)) + " (standard)", ""};
            if (page == PAGEID_MAIN)
                r.name = "Main page (standard)";
            explore(r, 0);
        }
    }
}
}  // namespace

int main(int argc, char **argv)
{
    if (TOOL_Version(argc, argv, "textfit"))
        return 0;
    constexpr char USAGE[] =
        "usage: textfit [-C ROOT] [--lang CODE]... [--shots DIR] [--boxes FILE] [--quiet] [--verbose]\n"
        "Walks every page, sub-page, dialog and keyboard in every shipped language and\n"
        "reports each text cut at its box or at the screen edge as\n"
        "  page / widget / language: \"text\" needs WxH, has wxh\n"
        "ROOT: the file system (default filesystem/qovi6); --lang: only these languages\n"
        "(en, or the code of language/lang_CODE.txt); --shots: a PNG of each screen\n"
        "walked into DIR; --boxes: each English text shown, with its font and the\n"
        "narrowest box it has (for lang_check --boxes); --quiet: only the counts;\n"
        "--verbose: the screens walked.\n"
        "Exit status: 0 every text fits, 1 some do not or the start failed, 2 bad arguments.\n";
    std::string root = "filesystem/qovi6";
    std::set<std::string> only;
    std::string boxes_file;
    bool quiet = false;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            fputs(USAGE, stdout);
            return 0;
        }
        if ((a == "-C" || a == "--lang" || a == "--shots" || a == "--boxes") && i + 1 < argc) {
            if (a == "-C")
                root = argv[i + 1];
            else if (a == "--boxes")
                boxes_file = fs::absolute(argv[i + 1]).string();
            else if (a == "--shots")
                shots = fs::absolute(argv[i + 1]).string();
            else
                only.insert(argv[i + 1]);
            i++;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--quiet") {
            quiet = true;
        } else {
            fprintf(stderr, "textfit: bad argument '%s'\n%s", a.c_str(), USAGE);
            return 2;
        }
    }
    std::error_code ec;
    root = fs::absolute(root, ec).string();
    if (!fs::is_directory(root + "/media")) {
        printf("textfit: %s is no file system (no media directory)\n", root.c_str());
        return 1;
    }
    work_root = (fs::temp_directory_path() / ("textfit." + std::to_string(getpid()))).string();
    // The languages: English, then the files in the order the transmitter numbers them.
    std::vector<std::pair<std::string, unsigned>> langs = {{"en", 0}};
    {
        char cwd[4096];
        if (!getcwd(cwd, sizeof(cwd)) || chdir(root.c_str()) != 0)
            return 1;
        char name[256];
        for (unsigned n = 1; n < 32 && CONFIG_FindNthFile("language", is_language_file, n, name); n++)
            langs.emplace_back(code_of(name), n);
        if (chdir(cwd) != 0)
            return 1;
    }
    GUI_SetTextObserver(observe);
    size_t total = 0;
    std::string counts;
    for (const auto &[code, n] : langs) {
        if (!only.empty() && !only.count(code))
            continue;
        lang = code;
        findings[lang];
        walk_language(root, n);
        if (!quiet)
            for (const auto &[key, line] : findings[lang])
                printf("%s\n", line.c_str());
        total += findings[lang].size();
        counts += " " + code + " " + std::to_string(findings[lang].size());
    }
    GUI_SetTextObserver(nullptr);
    fs::remove_all(work_root, ec);
    if (!boxes_file.empty()) {
        // One line per English text: font, box width, the text (newlines as \n).
        FILE *f = fopen(boxes_file.c_str(), "w");
        if (!f) {
            printf("textfit: cannot write %s\n", boxes_file.c_str());
            return 1;
        }
        for (const auto &[text, box] : boxes) {
            std::string escaped;
            for (char c : text)
                escaped += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : std::string(1, c);
            fprintf(f, "%s\t%d\t%s\n", box.first.c_str(), box.second, escaped.c_str());
        }
        fclose(f);
    }
    printf("textfit: cut texts:%s\n", counts.c_str());
    fflush(stdout);
    _exit(total ? 1 : 0);
}
