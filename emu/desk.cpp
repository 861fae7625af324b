// The desk's layout at each zoom, the mouse mappings and the window
// preferences file (see emu/desk.h).
#include "emu/desk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int MARGIN = 8;
constexpr int TOP_STRIP = 64;  // switch levers and the power switch
constexpr int LCD_SIDE = 61;   // each side of the LCD: the TRIM_L and TRIM_R pairs
constexpr int LEVER_W = 46, LEVER_H = 56;
constexpr int LINE_H = 16;  // the line under the LCD
constexpr int LOCK_STRIP = 16;
constexpr int TRIM_THICK = 24, TRIM_LONG = 40;
constexpr int NAV_CELL = 32;
constexpr int KNOB_W = 40, KNOB_H = 50, KNOB_GAP = 8;
constexpr int PANEL_GAP = 12, PANEL_W = 230;
constexpr int BAR_ROW = 14, HEAD_H = 16;

int case_width(int zoom)
{
    return LCD_WIDTH * zoom + 2 * LCD_SIDE;
}

// Odd, so that one pixel is the centre.
int gimbal_size(int zoom)
{
    return 131 + 20 * (zoom - 1);
}

DeskRect rect(int x, int y, int w, int h)
{
    return DeskRect{x, y, w, h};
}

int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}
}  // namespace

int DESK_LeverOfSwitch(int sw)
{
    if (sw == SW_DR_SECOND || sw < 0 || sw >= EMU_NUM_SWITCHES)
        return -1;
    return sw < SW_DR_SECOND ? sw : sw - 1;
}

int DESK_SwitchOfLever(int lever)
{
    return lever < SW_DR_SECOND ? lever : lever + 1;
}

void DESK_Layout(int zoom, DeskLayout *l)
{
    zoom = clamp(zoom, DESK_MIN_ZOOM, DESK_MAX_ZOOM);
    *l = DeskLayout{};
    l->zoom = zoom;
    const int cw = case_width(zoom);
    const int left = MARGIN, right = MARGIN + cw;

    // Shoulders: DR MIX SW A EXTRA1 from the left edge, GEAR FMODE SW B
    // EXTRA2 from the right one; the power switch in the middle.
    constexpr int LEFT_LEVERS[] = {SW_DR, SW_MIX, SW_A, SW_EXTRA1};
    constexpr int RIGHT_LEVERS[] = {SW_GEAR, SW_FMODE, SW_B, SW_EXTRA2};
    for (int i = 0; i < 4; i++) {
        l->levers[DESK_LeverOfSwitch(LEFT_LEVERS[i])] = rect(left + i * LEVER_W, MARGIN, LEVER_W - 2, LEVER_H);
        l->levers[DESK_LeverOfSwitch(RIGHT_LEVERS[i])] =
            rect(right - (i + 1) * LEVER_W + 2, MARGIN, LEVER_W - 2, LEVER_H);
    }
    l->power = rect(left + cw / 2 - 30, MARGIN, 60, LEVER_H);

    l->lcd = rect(left + LCD_SIDE, MARGIN + TOP_STRIP, LCD_WIDTH * zoom, LCD_HEIGHT * zoom);
    // TRIM_L beside the LCD on the left, TRIM_R on the right, + above -.
    const int mid = l->lcd.y + l->lcd.h / 2;
    const int side_x[2] = {left + (LCD_SIDE - TRIM_THICK) / 2, right - LCD_SIDE + (LCD_SIDE - TRIM_THICK) / 2};
    for (int s = 0; s < 2; s++) {
        l->trims[9 + 2 * s] = rect(side_x[s], mid - TRIM_LONG - 2, TRIM_THICK, TRIM_LONG);  // TRIM_x+
        l->trims[8 + 2 * s] = rect(side_x[s], mid + 2, TRIM_THICK, TRIM_LONG);              // TRIM_x-
    }
    l->desk_line = rect(l->lcd.x, l->lcd.y + l->lcd.h + 2, l->lcd.w, LINE_H);

    // Gimbals with their trims: vertical trims outside, horizontal below.
    const int g = gimbal_size(zoom);
    const int gy = l->desk_line.y + LINE_H + 4 + LOCK_STRIP;
    const int gx[2] = {left + TRIM_THICK + 6, right - TRIM_THICK - 6 - g};
    for (int s = 0; s < 2; s++) {
        l->gimbals[s] = rect(gx[s], gy, g, g);
        const int vstick = DESK_GIMBAL_STICKS[s][1], hstick = DESK_GIMBAL_STICKS[s][0];
        l->locks[vstick] = rect(gx[s], gy - LOCK_STRIP, g / 2 - 1, LOCK_STRIP - 2);
        l->locks[hstick] = rect(gx[s] + g - g / 2 + 1, gy - LOCK_STRIP, g / 2 - 1, LOCK_STRIP - 2);
        // Vertical trims: TRIMLV (buttons 1, 2) left of the left stick,
        // TRIMRV (3, 4) right of the right one.
        const int vx = s == 0 ? left : right - TRIM_THICK;
        const int vminus = s == 0 ? 0 : 2;
        l->trims[vminus + 1] = rect(vx, gy + g / 2 - TRIM_LONG - 2, TRIM_THICK, TRIM_LONG);
        l->trims[vminus] = rect(vx, gy + g / 2 + 2, TRIM_THICK, TRIM_LONG);
        // Horizontal trims: TRIMLH (5, 6), TRIMRH (7, 8), - left of +.
        const int hminus = s == 0 ? 4 : 6;
        const int cx = gx[s] + g / 2;
        l->trims[hminus] = rect(cx - TRIM_LONG - 2, gy + g + 4, TRIM_LONG, TRIM_THICK);
        l->trims[hminus + 1] = rect(cx + 2, gy + g + 4, TRIM_LONG, TRIM_THICK);
    }
    // Navigation buttons between the sticks: Exit top left, Up, then Left
    // Enter Right, then Down.
    const int nx = left + cw / 2 - NAV_CELL * 3 / 2, ny = gy + g / 2 - NAV_CELL * 3 / 2;
    constexpr int CELLS[DESK_NUM_NAV][2] = {{0, 1}, {2, 1}, {1, 2}, {1, 0}, {1, 1}, {0, 0}};
    for (int i = 0; i < DESK_NUM_NAV; i++)
        l->nav[i] = rect(nx + CELLS[i][0] * NAV_CELL, ny + CELLS[i][1] * NAV_CELL, NAV_CELL - 2, NAV_CELL - 2);

    const int ky = gy + g + 4 + TRIM_THICK + 6;
    const int kx = left + (cw - (EMU_NUM_KNOBS * KNOB_W + (EMU_NUM_KNOBS - 1) * KNOB_GAP)) / 2;
    for (int i = 0; i < EMU_NUM_KNOBS; i++)
        l->knobs[i] = rect(kx + i * (KNOB_W + KNOB_GAP), ky, KNOB_W, KNOB_H);
    const int case_bottom = ky + KNOB_H + MARGIN;

    const int px = right + PANEL_GAP;
    l->inputs_head = rect(px, MARGIN, PANEL_W, HEAD_H);
    for (int i = 0; i < DESK_NUM_INPUT_BARS; i++)
        l->input_bars[i] = rect(px, MARGIN + HEAD_H + i * BAR_ROW, PANEL_W, BAR_ROW - 1);
    const int oy = MARGIN + HEAD_H + DESK_NUM_INPUT_BARS * BAR_ROW + 6;
    l->outputs_head = rect(px, oy, PANEL_W, HEAD_H);
    for (int i = 0; i < DESK_NUM_OUTPUT_BARS; i++)
        l->output_bars[i] = rect(px, oy + HEAD_H + i * BAR_ROW, PANEL_W, BAR_ROW - 1);
    const int panel_bottom = oy + HEAD_H + DESK_NUM_OUTPUT_BARS * BAR_ROW + MARGIN;

    l->w = px + PANEL_W + MARGIN;
    l->h = case_bottom > panel_bottom ? case_bottom : panel_bottom;
}

int DESK_ZoomFor(int w, int h)
{
    for (int z = DESK_MAX_ZOOM; z > DESK_MIN_ZOOM; z--) {
        DeskLayout l;
        DESK_Layout(z, &l);
        if (l.w <= w && l.h <= h)
            return z;
    }
    return DESK_MIN_ZOOM;
}

void DESK_LcdPixel(const DeskLayout &l, int wx, int wy, int *lx, int *ly)
{
    // Floor division: a point left of or above the LCD is its edge.
    const int dx = wx - l.lcd.x, dy = wy - l.lcd.y;
    *lx = clamp(dx < 0 ? -1 : dx / l.zoom, 0, LCD_WIDTH - 1);
    *ly = clamp(dy < 0 ? -1 : dy / l.zoom, 0, LCD_HEIGHT - 1);
}

int32_t DESK_GimbalReading(int offset, int size, bool vertical)
{
    if (size < 3)
        return 0;
    const int span = size - 1;
    int64_t r = (2 * static_cast<int64_t>(clamp(offset, 0, span)) - span) * 10000 / span;
    return static_cast<int32_t>(vertical ? -r : r);
}

int DESK_GimbalOffset(int32_t reading, int size, bool vertical)
{
    const int span = size - 1;
    const int64_t r = clamp(vertical ? -reading : reading, -10000, 10000);
    // Rounded to the nearest pixel, halves away from the centre.
    const int64_t twice = (r + 10000) * span;  // offset * 20000
    return static_cast<int>((twice + 10000) / 20000);
}

bool DESK_DefaultHold(int stick_mode, int stick)
{
    // The throttle (input 3) sits on the right vertical stick in modes 1
    // and 3, on the left vertical one in modes 2 and 4.
    const int throttle = stick_mode == 2 || stick_mode == 4 ? 1 : 2;
    return stick == throttle;
}

// ---- Preferences ------------------------------------------------------------

std::string DESK_PrefsPath()
{
    const char *xdg = getenv("XDG_CONFIG_HOME");
    const char *home = getenv("HOME");
    if (xdg && *xdg)
        return std::string(xdg) + "/qovi-emu/window.ini";
    if (home && *home)
        return std::string(home) + "/.config/qovi-emu/window.ini";
    return "";
}

namespace {
char *trim(char *s)
{
    while (*s == ' ' || *s == '\t')
        s++;
    char *e = s + strlen(s);
    while (e > s && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r' || e[-1] == '\n'))
        *--e = 0;
    return s;
}

bool parse_int(const char *s, int lo, int hi, int *out)
{
    if (!*s)
        return false;
    char *end;
    errno = 0;
    const long v = strtol(s, &end, 10);
    if (*end || errno || v < lo || v > hi)
        return false;
    *out = static_cast<int>(v);
    return true;
}

bool make_dirs(const std::string &dir)
{
    struct stat st;
    if (dir.empty() || stat(dir.c_str(), &st) == 0)
        return true;
    const size_t slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0 && !make_dirs(dir.substr(0, slash)))
        return false;
    return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}
}  // namespace

namespace {
// One "name = value" of the preferences into p; have gathers the bits of
// x, y, width and height seen.  Null, or why the line is ignored.
const char *take_pref(DeskPrefs *p, const char *name, const char *value, int *have)
{
    constexpr int FAR = 1 << 20;
    int v;
    if (!strcmp(name, "zoom")) {
        if (!parse_int(value, DESK_MIN_ZOOM, DESK_MAX_ZOOM, &v))
            return "value out of range";
        p->zoom = v;
    } else if (!strcmp(name, "x") || !strcmp(name, "y")) {
        if (!parse_int(value, -FAR, FAR, &v))
            return "value out of range";
        (name[0] == 'x' ? p->x : p->y) = v;
        *have |= name[0] == 'x' ? 1 : 2;
    } else if (!strcmp(name, "width") || !strcmp(name, "height")) {
        if (!parse_int(value, 1, FAR, &v))
            return "value out of range";
        (name[0] == 'w' ? p->w : p->h) = v;
        *have |= name[0] == 'w' ? 4 : 8;
    } else {
        return "unknown name";
    }
    return nullptr;
}
}  // namespace

DeskPrefs DESK_LoadPrefs(const std::string &path)
{
    DeskPrefs p;
    FILE *f = path.empty() ? nullptr : fopen(path.c_str(), "r");
    if (!f) {
        if (!path.empty() && errno != ENOENT)
            printf("qovi-emu: cannot read window preferences '%s': %s\n", path.c_str(), strerror(errno));
        return p;
    }
    char raw[256];
    int line = 0, have = 0;
    while (fgets(raw, sizeof(raw), f)) {
        line++;
        char *s = trim(raw);
        if (!*s || *s == '#' || *s == ';')
            continue;
        char *eq = strchr(s, '=');
        const char *why = "not 'name = value'";
        if (eq) {
            *eq = 0;
            why = take_pref(&p, trim(s), trim(eq + 1), &have);
        }
        if (why)
            printf("%s:%d: %s, line ignored\n", path.c_str(), line, why);
    }
    fclose(f);
    // A position or a size counts only whole (both numbers given).
    p.has_pos = (have & 3) == 3;
    p.has_size = (have & 12) == 12;
    fflush(stdout);
    return p;
}

bool DESK_SavePrefs(const std::string &path, const DeskPrefs &p)
{
    if (path.empty())
        return false;
    const size_t slash = path.rfind('/');
    const std::string tmp = path + ".tmp";
    int err = 0;
    if (slash != std::string::npos && !make_dirs(path.substr(0, slash)))
        err = errno;
    int fd = -1;
    if (!err) {
        unlink(tmp.c_str());  // a link left there is removed, never followed
        fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            err = errno;
    }
    if (!err) {
        char text[160];
        int n = snprintf(text, sizeof(text), "zoom = %d\n", p.zoom);
        if (p.has_pos)
            n += snprintf(text + n, sizeof(text) - n, "x = %d\ny = %d\n", p.x, p.y);
        if (p.has_size)
            n += snprintf(text + n, sizeof(text) - n, "width = %d\nheight = %d\n", p.w, p.h);
        if (write(fd, text, n) != n || fsync(fd) != 0)
            err = errno ? errno : EIO;
        if (close(fd) != 0 && !err)
            err = errno;
        if (!err && rename(tmp.c_str(), path.c_str()) != 0)
            err = errno;
        if (err)
            unlink(tmp.c_str());
    }
    if (err) {
        printf("qovi-emu: cannot keep the window's zoom and place in '%s': %s\n", path.c_str(), strerror(err));
        fflush(stdout);
        return false;
    }
    return true;
}
