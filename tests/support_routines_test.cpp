// Checksum, UTF-8 decoding, random source, string helpers and the formatter.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/common.h"

// Checks the shared low-level routines against fixed expected values, and the checksum also
// against zlib. Most tests walk a table of inputs and results, so a new case is usually one more
// row. Buffers and outputs are filled with a marker before a call, which makes a write that should
// not happen visible. The formatter is driven through its callback, its bounded and unbounded
// buffer forms, a file and standard output. The random test borrows the global seed and puts it
// back.
TEST(Crc, MatchesZlibOnRandomData)
{
    // The fixed seed gives the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 gen(1234);
    for (size_t len : {0u, 1u, 7u, 64u, 140u, 1000u, 4099u}) {
        std::vector<uint8_t> data(len);
        for (auto &b : data)
            b = static_cast<uint8_t>(gen());
        uint32_t expected = crc32(0L, data.data(), static_cast<uInt>(len));
        EXPECT_EQ(Crc(data.data(), static_cast<uint32_t>(len)), expected) << "length " << len;
    }
    EXPECT_EQ(Crc("", 0), 0u);
    EXPECT_EQ(Crc("123456789", 9), 0xCBF43926u);  // the standard check value
}

TEST(Utf8, DecodesSequencesAndRejectsContinuationBytes)
{
    struct Case {
        const char *text;
        uint32_t code;
        int length;  // 0: rejected
    } cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF8\x88\x80\x80\x80", 0x200000, 5},
        {"\xFC\x84\x80\x80\x80\x80", 0x4000000, 6},
        {"\xC0\x80", 0, 2},  // overlong forms are taken as they come
        {"\x80", 0, 0},
        {"\xBF", 0, 0},
        {"\xFE", 0, 0},
        {"\xFF", 0, 0},
    };
    for (const Case &c : cases) {
        uint32_t code = 0xDEADBEEF;
        const char *next = utf8_to_u32(c.text, &code);
        if (c.length == 0) {
            EXPECT_EQ(next, nullptr) << c.text;
            EXPECT_EQ(code, 0xDEADBEEFu) << "nothing written";
        } else {
            // The result points just past the sequence, so a caller can step through a text with
            // it.
            EXPECT_EQ(next, c.text + c.length);
            EXPECT_EQ(code, c.code);
        }
    }
}

TEST(Random, FirstValuesFromTheInitialSeedAndPrivateStates)
{
    uint32_t saved = rand_seed;
    rand_seed = 0xB2C54A2F;
    EXPECT_EQ(rand32(), 0x9DBF054Au);
    EXPECT_EQ(rand32(), 0x8A95BF05u);
    EXPECT_EQ(rand32(), 0x9384D5BFu);
    rand_seed = saved;

    // A private state seeded with the same bytes gives the same sequence and
    // leaves the shared one alone.
    uint32_t a = 0x12345678, b = 0x12345678;
    uint32_t shared = rand_seed;
    for (uint8_t byte : {1, 2, 3})
        EXPECT_EQ(rand32_r(&a, byte), rand32_r(&b, byte));
    EXPECT_EQ(rand_seed, shared);
    uint32_t c = 0x12345678;
    EXPECT_NE(rand32_r(&c, 0xFF), rand32_r(&b, 0x00)) << "the input byte changes the state";
}

TEST(Strings, StrlcpyAndExactAtoi)
{
    char buf[8];
    memset(buf, 'x', sizeof(buf));
    // The result is the full source length whatever the size, so a result not below the size means
    // the text was cut.
    EXPECT_EQ(strlcpy(buf, "hello world", 1), 11u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], 'x');
    EXPECT_EQ(strlcpy(buf, "hello world", sizeof(buf)), 11u);
    EXPECT_STREQ(buf, "hello w");
    memset(buf, 'x', sizeof(buf));
    // With size 0 there is no room even for the terminator, and the buffer stays untouched.
    EXPECT_EQ(strlcpy(buf, "abc", 0), 3u);
    EXPECT_EQ(buf[0], 'x');

    // Leading blanks and a sign are accepted, but anything after the digits gives 0, which a
    // caller can't tell from a real "0".
    struct {
        const char *text;
        int value;
    } cases[] = {{"12", 12}, {"12a", 0}, {"", 0}, {"  -7", -7}, {"+5", 5}, {"0", 0}, {"3 ", 0}, {"x", 0}};
    for (auto &c : cases)
        EXPECT_EQ(exact_atoi(c.text), c.value) << "'" << c.text << "'";
}

TEST(Strings, TempstringAndFexists)
{
    std::string longtext(500, 'z');
    // The returned length is that of the source, although the stored text is cut to fit.
    EXPECT_EQ(tempstring_cpy(longtext.c_str()), 500u);
    EXPECT_EQ(strlen(tempstring), static_cast<size_t>(TEMPSTRINGLENGTH - 1));
    EXPECT_EQ(fexists(QOVI_SOURCE_DIR "/CMakeLists.txt"), 1);
    EXPECT_EQ(fexists(QOVI_SOURCE_DIR "/no such file"), 0);
}

namespace {

std::string fmt(const char *f, ...)
{
    char out[256];
    memset(out, '#', sizeof(out));
    struct Sink {
        char *p;
    } sink{out};
    va_list va;
    va_start(va, f);
    // The lambda captures nothing; its write position travels through the void pointer. It has no
    // bound, so results must fit in out.
    tfp_format(
        &sink, [](void *s, char c) { *static_cast<Sink *>(s)->p++ = c; }, static_cast<int>(0x80000000u), f, va);
    va_end(va);
    // The length comes from the sink, so a terminator sent as a character would fail the
    // comparison.
    return std::string(out, sink.p - out);
}
}  // namespace

TEST(Formatter, ConversionsPaddingAndEndOfFormat)
{
    struct {
        std::string got, want;
    } cases[] = {
        {fmt("%d", -42), "-42"},
        {fmt("%05d", -42), "00-42"},
        {fmt("%5d", -42), "  -42"},
        {fmt("%u", 4000000000u), "4000000000"},
        {fmt("%d", 0), "0"},
        {fmt("%d", INT32_MIN), "-2147483648"},
        {fmt("%x", 255), "ff"},
        {fmt("%X", 255), "FF"},
        {fmt("%08X", 0xBEEF), "0000BEEF"},
        {fmt("%5s", "ab"), "   ab"},
        {fmt("%05s", "ab"), "   ab"},
        {fmt("%1s", "abc"), "abc"},
        {fmt("%c%c", 'o', 'k'), "ok"},
        {fmt("%ld%%", 50L), "50%"},
        {fmt("100%"), "100"},
        {fmt("a%qb"), "ab"},
        {fmt("%s|%d", "x", 3), "x|3"},
    };
    for (auto &c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Formatter, BufferSinksLimitAndTerminate)
{
    char buf[16];
    memset(buf, '#', sizeof(buf));
    // The limit counts the terminator: 4 leaves three digits.
    tfp_snprintf(buf, 4, "%d", 123456);
    EXPECT_STREQ(buf, "123");
    EXPECT_EQ(buf[4], '#');

    memset(buf, '#', sizeof(buf));
    // The full text is seven spaces and "1"; five spaces fit.
    tfp_snprintf(buf, 6, "%8d", 1);
    EXPECT_STREQ(buf, "     ") << "padding is cut by the same limit";

    memset(buf, '#', sizeof(buf));
    EXPECT_EQ(tfp_sprintf(buf, "%s", ""), 0);
    EXPECT_STREQ(buf, "") << "an empty result still leaves a terminated text";

    tfp_sprintf(buf, "%s-%02d", "ch", 7);
    EXPECT_STREQ(buf, "ch-07");
}

TEST(Formatter, FileSink)
{
    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    tfp_fprintf(f, "[%s]\n%s=%d\n", "general", "mode", 2);
    // A stream must be repositioned between writing and reading.
    rewind(f);
    char buf[64] = {};
    size_t n = fread(buf, 1, sizeof(buf) - 1, f);
    fclose(f);
    EXPECT_EQ(std::string(buf, n), "[general]\nmode=2\n");
}

TEST(Formatter, DiagnosticsReachStandardOutputAndLongArgumentsAreReadWhole)
{
    testing::internal::CaptureStdout();
    // A long is 64 bits here: it must be read whole (and cut to 32 bits), or
    // the arguments after it are read from the wrong place.
    tfp_printf("%s:%ld: %s %lu %lx\n", "datalog.bin", 4096L, "not a data log", 0x100000005UL, 0xABCDUL);
    // 0x100000005 keeps only its low 32 bits, 5.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "datalog.bin:4096: not a data log 5 abcd\n");
}
