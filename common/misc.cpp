// Small shared routines: checksum, UTF-8 decoding, the shift-register random
// source, bounded copies, strict number parsing and waits on the Enter button.
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/common.h"

// Provides independent helpers for the rest of the program, sharing little beyond two globals: the
// random state, advanced by every rand32 call, and one scratch string. The waiting loops follow
// one pattern: reset the watchdog, test the power switch, then idle.
uint32_t rand_seed = 0xB2C54A2F;
// One buffer for all users: the next write replaces the text.
char tempstring[TEMPSTRINGLENGTH];

namespace {
constexpr uint32_t LFSR_FEEDBACK = 0x80200003;
constexpr int LFSR_INTAP = 31;

constexpr std::array<uint32_t, 256> make_crc_table()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        // Eight shifts fold one byte into its table entry: 128 reaches 1 after seven, and the
        // eighth gives 0xEDB88320.
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320 : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> crc_table = make_crc_table();
}  // namespace

// Standard CRC-32, starting from all ones and inverted at the end; a size of 0 gives 0.
uint32_t Crc(const void *buffer, uint32_t size)
{
    const uint8_t *p = static_cast<const uint8_t *>(buffer);
    uint32_t crc = 0xFFFFFFFF;
    while (size--)
        crc = crc_table[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Returns the position after the character, or null with *ch untouched when the first byte cannot
// start one. The bytes C3 A9 give 3 << 6 | 0x29 = 0xE9. A terminating zero is decoded like any
// character, so callers must stop on *ch == 0 before using the returned pointer.
const char *utf8_to_u32(const char *str, uint32_t *ch)
{
    const uint8_t *s = reinterpret_cast<const uint8_t *>(str);
    uint8_t c = s[0];
    int len;
    uint32_t v;
    if (c < 0x80) {
        *ch = c;
        return str + 1;
    }
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        v = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        v = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        v = c & 0x07;
    } else if ((c & 0xFC) == 0xF8) {
        len = 5;
        v = c & 0x03;
    } else if ((c & 0xFE) == 0xFC) {
        len = 6;
        v = c & 0x01;
    } else {
        return nullptr;
    }
    for (int i = 1; i < len; i++)
        v = (v << 6) | (s[i] & 0x3F);
    *ch = v;
    return str + len;
}

void update_lfsr(uint32_t *state, uint8_t b)
{
    for (int i = 0; i < 8; i++) {
        // Takes the bits of b lowest first. The complement flips the whole word for a 0 bit and
        // all but the top bit for a 1, so a zero state does not stay zero.
        uint32_t s = *state;
        *state = (s >> 1) ^ ((s & 1) ? LFSR_FEEDBACK : 0) ^ ~(static_cast<uint32_t>(b & 1) << LFSR_INTAP);
        b >>= 1;
    }
}

uint32_t rand32_r(uint32_t *seed, uint8_t update)
{
    if (!seed)
        seed = &rand_seed;
    update_lfsr(seed, update);
    return *seed;
}

uint32_t rand32()
{
    return rand32_r(nullptr, 0);
}

size_t strlcpy(char *dst, const char *src, size_t size)
{
    size_t n = strlen(src);
    if (size) {
        size_t len = n < size - 1 ? n : size - 1;
        memcpy(dst, src, len);
        dst[len] = '\0';
    }
    // The full source length, so a result of size or more means the copy was cut.
    return n;
}

size_t tempstring_cpy(const char *src)
{
    return strlcpy(tempstring, src, sizeof(tempstring));
}

// The whole text must be a number: "12x" and "" give 0, which callers cannot tell from a real 0.
int exact_atoi(const char *str)
{
    char *end;
    errno = 0;
    long v = strtol(str, &end, 10);
    if (end == str || *end != '\0')
        return 0;
    return static_cast<int>(v);
}

int fexists(const char *file)
{
    // Something stands there, readable or not (opened without waiting).
    const char *why;
    FILE *fh = FS_OpenStream(file, &why);
    if (fh)
        fclose(fh);
    return fh || why;
}

const char *escape_text(char *out, size_t size, const char *text)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    size_t n = 0;
    for (const char *p = text; *p && size > 0; p++) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool control = c < 0x20 || c == 0x7F;
        // Stops before an escape that would not fit whole with the terminator: a control byte
        // needs a size of at least 5.
        if (n + (control ? 4 : 1) >= size)
            break;
        if (control) {
            out[n++] = '\\';
            out[n++] = 'x';
            out[n++] = HEX[c >> 4];
            out[n++] = HEX[c & 15];
        } else {
            out[n++] = static_cast<char>(c);
        }
    }
    if (size > 0)
        out[n] = '\0';
    return out;
}

// press must be 0x10000 or 0, as the masked button state can equal nothing else.
void wait_press_release(uint32_t press)
{
    while (true) {
        CLOCK_ResetWatchdog();
        if ((ScanButtons() & 0x10000) == press)
            return;
        if (PWR_CheckPowerSwitch())
            PWR_Shutdown();
        CLOCK_Spin();
    }
}

void wait_press()
{
    wait_press_release(0x10000);
}

void wait_release()
{
    wait_press_release(0);
}

void Delay(uint32_t count)
{
    // volatile keeps the compiler from removing the empty loop.
    volatile uint32_t c = count;
    while (c)
        c = c - 1;
}

void USB_Connect()
{
    USB_Enable(0, 1);
    while (true) {
        CLOCK_ResetWatchdog();
        if (PWR_CheckPowerSwitch())
            PWR_Shutdown();
        PWR_Sleep();
    }
}
