// 16-bit BMP pictures drawn straight from their files, and the run-length
// pictures (the USB logo).  Nothing of a picture is kept between draws: the
// rows of a window are read in a few large reads into one span buffer, so a
// picture costs an open, two or three reads and a close -- no stdio stream and
// no heap.  A damaged or missing picture is reported once on the console.
//
// Accepted files: "BM", 1 plane, 16 bits per pixel, compression 0 (drawn as
// RGB565) or 3 with the masks of RGB565 or of ARGB1555 (bit 15 set = opaque).
#include <cstring>
#include <iterator>

#include "common/common.h"
#include "gui/lcd.h"

namespace {
constexpr int HEADER_BYTES = 70;
constexpr int MAX_ROW_PIXELS = 480;
constexpr int64_t MAX_IMAGE_WIDTH = 0xFFFFFF;
// Whole rows of a window are read together into this buffer (the full-screen
// background takes five reads); a row longer than the buffer is read alone.
constexpr size_t SPAN_BYTES = 32 * 1024;
uint8_t span[SPAN_BYTES];

enum class Layout { Rejected, Rgb565, Argb1555 };

struct BmpHeader {
    Layout layout;
    uint32_t data_offset;
    uint32_t width;
    int64_t height;  // rows; negative in the file for top-down row order
    bool top_down;
};

inline uint16_t u16_at(const uint8_t *h, int64_t at)
{
    return static_cast<uint16_t>(h[at] | (h[at + 1] << 8));
}

inline uint32_t u32_at(const uint8_t *h, int at)
{
    return static_cast<uint32_t>(h[at]) | (static_cast<uint32_t>(h[at + 1]) << 8) |
           (static_cast<uint32_t>(h[at + 2]) << 16) | (static_cast<uint32_t>(h[at + 3]) << 24);
}

// The masks of compression 3 (low 16 bits of red, green, blue, alpha at 54).
bool argb1555_masks(const uint8_t *h)
{
    return u16_at(h, 54) == 0x7C00 && u16_at(h, 58) == 0x03E0 && u16_at(h, 62) == 0x001F && u16_at(h, 66) == 0x8000;
}

bool rgb565_masks(const uint8_t *h)
{
    return u16_at(h, 54) == 0xF800 && u16_at(h, 58) == 0x07E0 && u16_at(h, 62) == 0x001F;
}

// Up to len bytes at offset; fewer at the end of the file, 0 on an error.
size_t read_at(int fd, void *buf, size_t len, int64_t offset)
{
    return offset < 0 ? 0 : FS_ReadAt(fd, buf, len, static_cast<uint64_t>(offset));
}

// The header read into h (all 70 bytes, or as many as the file has).
size_t read_header_bytes(int fd, uint8_t *h)
{
    memset(h, 0, HEADER_BYTES);
    return read_at(fd, h, HEADER_BYTES, 0);
}

// Checks the header of an open file.  The masks of compression 3 lie at
// bytes 54-69, so such a file must hold all 70 header bytes; an
// uncompressed one needs only the 34 bytes up to its compression field.
BmpHeader read_header(int fd)
{
    uint8_t h[HEADER_BYTES];
    const size_t got = read_header_bytes(fd, h);
    BmpHeader bmp{};
    bmp.layout = Layout::Rejected;
    if (got < 34 || h[0] != 'B' || h[1] != 'M' || u16_at(h, 26) != 1 || u16_at(h, 28) != 16)
        return bmp;
    const uint32_t compression = u32_at(h, 30);
    if (compression == 0)
        bmp.layout = Layout::Rgb565;
    else if (compression == 3 && got == HEADER_BYTES && argb1555_masks(h))
        bmp.layout = Layout::Argb1555;
    else if (compression == 3 && got == HEADER_BYTES && rgb565_masks(h))
        bmp.layout = Layout::Rgb565;
    bmp.data_offset = u32_at(h, 10);
    bmp.width = u32_at(h, 18);
    const int32_t height = static_cast<int32_t>(u32_at(h, 22));
    bmp.top_down = height < 0;
    bmp.height = bmp.top_down ? -static_cast<int64_t>(height) : height;
    return bmp;
}

// Only a regular file opens (a pipe or a device would hold the screen); why
// (when given) is null for a missing file, else the reason.
int open_picture(const char *file, const char **why = nullptr)
{
    const char *reason;
    const int fd = FS_OpenRead(file, &reason);
    if (why)
        *why = reason;
    return fd;
}

// Opaque pixels of an ARGB1555 row: red and green move up one bit, the
// lowest green bit is 0.
inline uint16_t argb1555_to_rgb565(uint16_t p)
{
    return static_cast<uint16_t>(((p & 0x7FE0) << 1) | (p & 0x001F));
}

// One console line per picture that cannot be drawn, not one per draw: the
// paths already reported are remembered by their checksum (the first 32;
// later ones go untold rather than repeated).
void report(const char *file, const char *what)
{
    static uint32_t reported[32];
    static unsigned count;
    const uint32_t crc = Crc(file, static_cast<uint32_t>(strlen(file)));
    for (unsigned i = 0; i < count; i++)
        if (reported[i] == crc)
            return;
    if (count == std::size(reported))
        return;
    reported[count++] = crc;
    printf("%s: %s\n", file, what);
}

// Streams the pixels of one row of the window (columns pixels at p) into
// the open window.  Transparent rows skip their holes: the next opaque
// pixel, and the first opaque pixel of the row after a row with a hole, are
// placed at their own screen position.
struct RowPainter {
    bool transparent;
    int32_t x0;
    bool row_had_hole = false;

    void paint(const uint8_t *p, int64_t columns, int32_t screen_y)
    {
        if (!transparent) {
            for (int64_t c = 0; c < columns; c++)
                LCD_DrawPixel(u16_at(p, 2 * c));
            return;
        }
        bool place = row_had_hole;
        row_had_hole = false;
        for (int64_t c = 0; c < columns; c++) {
            const uint16_t px = u16_at(p, 2 * c);
            if (!(px & 0x8000)) {
                place = true;
                row_had_hole = true;
                continue;
            }
            if (place) {
                LCD_DrawPixelXY(static_cast<unsigned>(x0 + c), static_cast<unsigned>(screen_y), argb1555_to_rgb565(px));
                place = false;
            } else {
                LCD_DrawPixel(argb1555_to_rgb565(px));
            }
        }
    }
};
}  // namespace

namespace {
// Where the window's rows lie in the file and on the screen.
struct Window {
    int64_t rows_start;  // file position of the first row read
    int64_t row_bytes;
    int64_t columns;  // drawn of each row
    int64_t in_row;   // the window's first pixel in a row, in bytes
    int64_t rows;
    int32_t y_top, y_bottom;
    bool top_down;
};

// The picture file for a draw, or -1 after telling why (a missing picture
// leaves a black window, one that is there but cannot be read nothing).
int open_for_drawing(const char *file, int16_t x, int16_t y, int16_t w, int16_t h)
{
    const char *why;
    const int fd = open_picture(file, &why);
    if (fd < 0 && why) {  // there, but no picture: nothing is drawn
        char what[96];
        tfp_snprintf(what, sizeof(what), "cannot be read: %s", why);
        report(file, what);
    } else if (fd < 0) {
        report(file, "picture missing");
        if (w > 0 && h > 0)
            LCD_FillRect(x, y, w, h, LCD_BLACK);
    }
    return fd;
}

// The window's rows, read in whole spans where they fit the buffer; a short
// read ends the drawing at the first row it does not hold.
void paint_rows(int fd, const Window &win, RowPainter &painter)
{
    const int64_t rows_per_read = win.row_bytes <= static_cast<int64_t>(SPAN_BYTES) ? SPAN_BYTES / win.row_bytes : 0;
    for (int64_t r = 0; r < win.rows;) {
        if (rows_per_read == 0) {
            // A row longer than the buffer: only the window's part is read.
            const size_t want = static_cast<size_t>(2 * win.columns);
            if (read_at(fd, span, want, win.rows_start + r * win.row_bytes + win.in_row) != want)
                return;
            painter.paint(span, win.columns, static_cast<int32_t>(win.top_down ? win.y_top + r : win.y_bottom - r));
            r++;
            continue;
        }
        const int64_t n = win.rows - r < rows_per_read ? win.rows - r : rows_per_read;
        const size_t got =
            read_at(fd, span, static_cast<size_t>(n * win.row_bytes), win.rows_start + r * win.row_bytes);
        for (int64_t i = 0; i < n; i++, r++) {
            if (static_cast<int64_t>(got) < i * win.row_bytes + win.in_row + 2 * win.columns)
                return;
            painter.paint(span + i * win.row_bytes + win.in_row, win.columns,
                          static_cast<int32_t>(win.top_down ? win.y_top + r : win.y_bottom - r));
        }
    }
}
}  // namespace

// Rows are stored bottom-up (top-down when the height is negative), each
// padded to a multiple of 4 bytes.  The window is drawn in the order its rows
// lie in the file.  A window wider than the row limit is cut to 480 columns:
// the screen is narrower.  A short read ends the drawing at the first row
// whose window part it does not hold.
void LCD_DrawWindowedImageFromFile(int16_t x, int16_t y, const char *file, int16_t w, int16_t h, uint16_t x_off,
                                   uint16_t y_off)
{
    if (w == 0 || h == 0)
        return;
    const int fd = open_for_drawing(file, x, y, w, h);
    if (fd < 0)
        return;
    const BmpHeader bmp = read_header(fd);
    const int64_t width = bmp.width;
    const int64_t win_w = w < 0 ? width : w;
    const int64_t win_h = h < 0 ? bmp.height : h;
    // No file holds a row of more than 2^24 pixels; refusing such widths keeps
    // the file positions below from overflowing.
    if (bmp.layout == Layout::Rejected || width > MAX_IMAGE_WIDTH) {
        report(file, "not a 16-bit BMP picture");
        FS_CloseRead(fd);
        return;
    }
    if (win_w == 0 || win_h == 0 || x_off + win_w > width || y_off + win_h > bmp.height) {
        report(file, "window reaches past the picture");
        FS_CloseRead(fd);
        return;
    }
    Window win{};
    win.row_bytes = 2 * width + ((width & 1) ? 2 : 0);
    const int64_t first_row = bmp.top_down ? y_off : bmp.height - y_off - win_h;
    win.rows_start = static_cast<int64_t>(bmp.data_offset) + first_row * win.row_bytes;
    win.columns = win_w < MAX_ROW_PIXELS ? win_w : MAX_ROW_PIXELS;
    win.in_row = 2 * static_cast<int64_t>(x_off);
    win.rows = win_h;
    win.y_top = y;
    win.y_bottom = static_cast<int32_t>(y + win_h - 1);
    win.top_down = bmp.top_down;
    LCD_DrawStart(static_cast<unsigned>(x), static_cast<unsigned>(win.y_top),
                  static_cast<unsigned>(x + win.columns - 1), static_cast<unsigned>(win.y_bottom),
                  bmp.top_down ? 0 : 1);
    RowPainter painter{bmp.layout == Layout::Argb1555, x};
    paint_rows(fd, win, painter);
    LCD_DrawStop();
    FS_CloseRead(fd);
}

void LCD_DrawImageFromFile(int16_t x, int16_t y, const char *file)
{
    LCD_DrawWindowedImageFromFile(x, y, file, -1, -1, 0, 0);
}

// Only the signature, the compression and the masks count; the bit depth is
// not looked at.
bool LCD_ImageIsTransparent(const char *file)
{
    const int fd = open_picture(file);
    if (fd < 0)
        return false;
    uint8_t h[HEADER_BYTES];
    const bool whole = read_header_bytes(fd, h) == sizeof(h);
    FS_CloseRead(fd);
    return whole && h[0] == 'B' && h[1] == 'M' && u32_at(h, 30) == 3 && argb1555_masks(h);
}

// The low 16 bits of the header's width and height.  A top-down file gives
// its row count, not the negative field.
bool LCD_ImageDimensions(const char *file, uint16_t *w, uint16_t *h)
{
    const int fd = open_picture(file);
    if (fd < 0)
        return false;
    uint8_t hd[HEADER_BYTES];
    const bool whole = read_header_bytes(fd, hd) >= 26;
    FS_CloseRead(fd);
    if (!whole || hd[0] != 'B' || hd[1] != 'M')
        return false;
    const int32_t height = static_cast<int32_t>(u32_at(hd, 22));
    *w = static_cast<uint16_t>(u32_at(hd, 18));
    *h = static_cast<uint16_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    return true;
}

void LCD_DrawRLE(const uint8_t *data, int len, uint32_t color)
{
    for (int i = 0; i < len; i++) {
        const uint16_t c = (data[i] & 0x80) ? static_cast<uint16_t>(color) : LCD_BLACK;
        for (int n = data[i] & 0x7F; n > 0; n--)
            LCD_DrawPixel(c);
    }
}

void LCD_DrawUSBLogo(int lcd_width, int lcd_height)
{
    const int x = (lcd_width - USB_LOGO_WIDTH) / 2;
    const int y = (lcd_height - (USB_LOGO_HEIGHT - 1)) / 2;
    LCD_DrawStart(static_cast<unsigned>(x), static_cast<unsigned>(y), static_cast<unsigned>(x + USB_LOGO_WIDTH - 1),
                  static_cast<unsigned>(y + USB_LOGO_HEIGHT - 1), 0);
    LCD_DrawRLE(usb_logo, usb_logo_len, LCD_WHITE);
    LCD_DrawStop();
}
