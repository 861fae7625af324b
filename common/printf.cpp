// The small formatter through which all texts and settings files are written:
// %d %u %x %X %c %s %% with zero-padding and a field width, 32-bit arguments,
// an optional output limit and a per-character sink.
#include "common/common.h"

namespace {
// This is the smallest int, and emit compares it by equality, so every other value is taken as a
// real buffer size.
constexpr int NO_LIMIT = static_cast<int>(0x80000000u);

struct Out {
    void *putp;
    tfp_putc putf;
    int limit;
    int count;
};

// The limit counts the terminator: with a limit of 8, seven characters pass and the rest are
// dropped. Dropped ones do not raise count, so once the limit is reached nothing later gets
// through.
void emit(Out &o, char c)
{
    if (o.limit != NO_LIMIT && o.count + 1 >= o.limit)
        return;
    o.putf(o.putp, c);
    o.count++;
}

// Writes digits of v in the given base into buf (reversed order undone),
// returns the length.
int utoa(uint32_t v, unsigned base, bool upper, char *buf)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // The longest result is ten decimal digits, for 4294967295. No terminator is written, so
    // callers must use the returned length.
    char tmp[12];
    int n = 0;
    // The body runs once even for 0, which therefore gives "0" and not an empty text.
    do {
        tmp[n++] = digits[v % base];
        v /= base;
    } while (v);
    for (int i = 0; i < n; i++)
        buf[i] = tmp[n - 1 - i];
    return n;
}

// The width is a minimum only: a longer text is written in full. The limit is applied per
// character, so a field can be cut in the middle.
void emit_field(Out &o, const char *s, int len, int width, char pad)
{
    for (int i = len; i < width; i++)
        emit(o, pad);
    for (int i = 0; i < len; i++)
        emit(o, s[i]);
}

struct BufSink {
    char *pos;
};

void buf_putc(void *p, char c)
{
    BufSink *b = static_cast<BufSink *>(p);
    *b->pos++ = c;
    // Ending the text after each character keeps it terminated however early the formatting stops.
    if (c)
        *b->pos = '\0';
}

void file_putc(void *p, char c)
{
    fputc(c, static_cast<FILE *>(p));
}

}  // namespace

void tfp_format(void *putp, tfp_putc putf, int limit, const char *fmt, va_list va)
{
    Out o{putp, putf, limit, 0};
    char buf[12];
    char ch;
    while ((ch = *fmt++)) {
        if (ch != '%') {
            emit(o, ch);
            continue;
        }
        char pad = ' ';
        int width = 0;
        ch = *fmt++;
        if (ch == '0') {
            pad = '0';
            ch = *fmt++;
        }
        while (ch >= '0' && ch <= '9') {
            width = width * 10 + (ch - '0');
            ch = *fmt++;
        }
        // Arguments are 32-bit; a long (64 bits on this host) is read as
        // a long and cut to 32 bits, so that %ld never reads half an argument.
        bool is_long = false;
        if (ch == 'l') {
            is_long = true;
            ch = *fmt++;
        }
        auto next_u32 = [&] {
            return is_long ? static_cast<uint32_t>(va_arg(va, unsigned long)) : va_arg(va, uint32_t);
        };
        switch (ch) {
            case 0: return;
            case 'u': emit_field(o, buf, utoa(next_u32(), 10, false, buf), width, pad); break;
            case 'd': {
                int32_t v = static_cast<int32_t>(next_u32());
                int n = 0;
                uint32_t mag = static_cast<uint32_t>(v);
                if (v < 0) {
                    buf[n++] = '-';
                    mag = 0u - mag;
                }
                n += utoa(mag, 10, false, buf + n);
                emit_field(o, buf, n, width, pad);
                break;
            }
            case 'x':
            case 'X': emit_field(o, buf, utoa(next_u32(), 16, ch == 'X', buf), width, pad); break;
            case 'c':
                buf[0] = static_cast<char>(va_arg(va, int));
                emit_field(o, buf, 1, width, pad);
                break;
            case 's': {
                const char *s = va_arg(va, const char *);
                int n = 0;
                while (s[n])
                    n++;
                emit_field(o, s, n, width, ' ');
                break;
            }
            case '%': emit(o, '%'); break;
            default: break;
        }
    }
}

namespace {
// Runs the engine and reports how many characters went to the sink.
struct CountSink {
    void *putp;
    tfp_putc putf;
    int count;
};
void count_putc(void *p, char c)
{
    CountSink *s = static_cast<CountSink *>(p);
    s->putf(s->putp, c);
    s->count++;
}
// The count covers what reached the sink. For tfp_snprintf that is the length after cutting, where
// the standard snprintf returns the length the whole text would have had.
int vformat(void *putp, tfp_putc putf, int limit, const char *fmt, va_list va)
{
    CountSink cs{putp, putf, 0};
    tfp_format(&cs, count_putc, limit, fmt, va);
    return cs.count;
}
}  // namespace

int tfp_sprintf(char *s, const char *fmt, ...)
{
    BufSink b{s};
    // A call that produces nothing still leaves an empty, terminated text.
    *s = '\0';
    va_list va;
    va_start(va, fmt);
    int n = vformat(&b, buf_putc, NO_LIMIT, fmt, va);
    va_end(va);
    return n;
}

int tfp_snprintf(char *s, int size, const char *fmt, ...)
{
    // With no room even for the terminator, s is left untouched.
    if (size <= 0)
        return 0;
    BufSink b{s};
    *s = '\0';
    va_list va;
    va_start(va, fmt);
    int n = vformat(&b, buf_putc, size, fmt, va);
    va_end(va);
    return n;
}

int tfp_fprintf(FILE *f, const char *fmt, ...)
{
    va_list va;
    va_start(va, fmt);
    int n = vformat(f, file_putc, NO_LIMIT, fmt, va);
    va_end(va);
    return n;
}

// Diagnostics: standard output, flushed at once, so that a message printed
// just before the process ends reaches a file or pipe too.
int tfp_printf(const char *fmt, ...)
{
    va_list va;
    va_start(va, fmt);
    int n = vformat(stdout, file_putc, NO_LIMIT, fmt, va);
    va_end(va);
    fflush(stdout);
    return n;
}
