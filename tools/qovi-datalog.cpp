// qovi-datalog: turns the transmitter's "datalog.bin" into CSV, one table per
// header block, with the logged items' names as column titles.  Reads the
// file by the same layout and item tables the logger writes with.
#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/datalog.h"
#include "common/telemetry.h"
#include "tools/tool_version.h"

namespace {
// The two name pointers point into argv and are not copied. A null input means no log was named
// and main() stops with status 2; a null output means standard output.
struct Options {
    const char *input = nullptr;
    const char *output = nullptr;
    int kind = TELEM_QOVI;
    bool pretty = false;
};

// The stream is a parameter because the text goes to standard output when asked for with --help,
// and to standard error after a bad command line.
void usage(FILE *f)
{
    fputs(
        "Usage: qovi-datalog [options] DATALOG.BIN\n"
        "Writes the records of a transmitter data log as CSV: one table per header\n"
        "block (a new table starts wherever the logged selection or rate changed),\n"
        "a '#' line naming the table's offset and rate, then a title row and one row\n"
        "per record.  Reading stops at the free space after the last block.\n"
        "\n"
        "Options:\n"
        "  --telemetry KIND  names and signs of the telemetry values: qovi (default),\n"
        "                    dsm or frsky -- the kind of the model's protocol\n"
        "  --pretty          telemetry values as the transmitter shows them (units,\n"
        "                    decimals) instead of the stored numbers\n"
        "  -o, --output FILE write to FILE instead of standard output\n"
        "  -h, --help        this text\n"
        "\n"
        "Columns: timers in seconds; telemetry values as stored; inputs and channels\n"
        "in percent; GPS position in degrees, altitude in m, speed in m/s, time as\n"
        "date and time.\n"
        "Exit status: 0 for a clean log, 1 when the log is damaged (the rows read up\n"
        "to the damage are written) or a file cannot be read or written, 2 for bad\n"
        "arguments.\n",
        f);
}

// Matches without regard to case, so "DSM" and "dsm" give the same kind. On an unknown name *kind
// keeps its value and the caller reports the error.
bool parse_kind(const char *s, int *kind)
{
    static constexpr struct {
        const char *name;
        int kind;
    } KINDS[] = {{"qovi", TELEM_QOVI}, {"dsm", TELEM_DSM}, {"frsky", TELEM_FRSKY}};
    for (const auto &k : KINDS) {
        if (strcasecmp(s, k.name) == 0) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string csv(const std::string &s)
{
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string q = "\"";
    for (char c : s) {
        // A quote inside a quoted field is doubled, so a"b comes out as "a""b".
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + "\"";
}

// Little-endian number of n bytes, n at most 4. Four bytes give a signed result, but two bytes
// come back zero-extended: FE FF is 65534 here, and the caller casts to int16_t where it wants -2.
int32_t le(const uint8_t *p, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; i--)
        v = v << 8 | p[i];
    return static_cast<int32_t>(v);
}

// Prints v / scale without floating point. The scale must be 10 to the power of decimals, or the
// zero padding of the fraction is off: v = -1050 with scale 1000 and 3 decimals gives "-1.050".
std::string fixed(int64_t v, int64_t scale, int decimals)
{
    char buf[48];
    // The sign is kept apart because a whole part of 0 would lose it: -50 at scale 1000 must print
    // "-0.050".
    const char *sign = v < 0 ? "-" : "";
    uint64_t m = v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
    snprintf(buf, sizeof(buf), "%s%llu.%0*llu", sign, static_cast<unsigned long long>(m / scale), decimals,
             static_cast<unsigned long long>(m % scale));
    return buf;
}

// Walks the log block by block. A header sets the selection in mask_, and the records after it are
// decoded with that selection until the next header replaces it. The Options object is held by
// reference and must outlive the exporter.
class Exporter {
  public:
    Exporter(const Options &o, FILE *out) : opt_(o), out_(out) {}

    // Returns the exit status.
    int run(const std::vector<uint8_t> &data)
    {
        const char *name = opt_.input;
        size_t pos = 0;
        size_t record_len = 1;  // before any header, as the logger counts
        bool have_header = false;
        bool warned_orphan = false;
        // The first byte at pos tells the block's kind: zero ends the log with status 0,
        // DLOG_RECORD starts a record, and the rest must be a header. Each path either returns or
        // moves pos forward by at least one byte, so the loop ends.
        while (pos < data.size()) {
            uint8_t b = data[pos];
            if (b == 0)
                return 0;  // free space
            if (b == DLOG_RECORD) {
                if (!have_header) {
                    if (!warned_orphan)
                        fprintf(stderr, "%s:%zu: record before any header; skipped\n", name, pos);
                    warned_orphan = true;
                    // With no selection known yet, record_len is still 1, so the walk moves on a
                    // single byte and judges the next one as a block start.
                    pos += record_len;
                    continue;
                }
                // Checked before row(), which reads by the selection and knows nothing of the end
                // of the data. The rows already written stay in the output.
                if (pos + record_len > data.size()) {
                    fprintf(stderr, "%s:%zu: record cut short (%zu of %zu bytes); the file ends there\n", name, pos,
                            data.size() - pos, record_len);
                    return 1;
                }
                row(&data[pos + 1]);
                pos += record_len;
                continue;
            }
            const uint8_t *h = &data[pos];
            size_t avail = data.size() - pos;
            if (!DATALOG_IsHeaderStart(h, avail)) {
                fprintf(stderr, "%s:%zu: not a data log here (a block may not start with 0x%02x)\n", name, pos,
                        h[0] == DLOG_HEADER_ID0 ? h[avail > 1 && h[1] != DLOG_HEADER_ID1 ? 1 : 2] : h[0]);
                return 1;
            }
            // A separate test from the one above, so that a header broken off by the end of the
            // file gets its own message; header() reads the full block without checking its
            // length.
            if (avail < DLOG_HEADER_SIZE) {
                fprintf(stderr, "%s:%zu: header cut short; the file ends there\n", name, pos);
                return 1;
            }
            header(pos, h);
            have_header = true;
            // Must follow header(), which fills mask_. The extra 1 is the DLOG_RECORD byte in
            // front of the items.
            record_len = 1 + static_cast<size_t>(DATALOG_GetSize(mask_));
            pos += DLOG_HEADER_SIZE;
        }
        return 0;
    }

  private:
    void header(size_t pos, const uint8_t *h)
    {
        // The source bits start at byte 3, after the two id bytes and the rate byte h[2].
        memcpy(mask_, h + 3, DLOG_SOURCE_BYTES);
        if (tables_++)
            fputc('\n', out_);
        fprintf(out_, "# table %d: header at byte %zu, one record every %s\n", tables_, pos, DATALOG_RateString(h[2]));
        std::string title = "sample";
        for (int i = 0; i < DLOG_NUM_ITEMS; i++) {
            if (!DATALOG_IsSelected(mask_, i))
                continue;
            char buf[DLOG_NAME_LEN];
            std::string n = DATALOG_Source(buf, i);
            // An item without a name is numbered from 1, so the first telemetry item becomes
            // "Telem1". value() derives its telemetry id by the same sum.
            if (n.empty())
                n = "Telem" + std::to_string(i - DLOG_TELEMETRY + 1);
            // The position is one logged item but two columns. value() returns two fields for it,
            // joined by a comma, so titles and rows stay aligned.
            if (i == DLOG_GPSLOC) {
                title += "," + csv(n + " lat (deg)") + "," + csv(n + " lon (deg)");
                continue;
            }
            if (i == DLOG_GPSALT)
                n += " (m)";
            else if (i == DLOG_GPSSPEED)
                n += " (m/s)";
            else if (i < DLOG_TELEMETRY)
                n += " (s)";
            else if (i >= DLOG_INPUTS && i < DLOG_GPSLOC)
                n += " (%)";
            title += "," + csv(n);
        }
        fprintf(out_, "%s\n", title.c_str());
        sample_ = 0;
    }

    // p points past the DLOG_RECORD byte. Items are stored without gaps in index order, so this
    // loop must visit them in the same order and with the same selection test as header() does for
    // the titles.
    void row(const uint8_t *p)
    {
        std::string line = std::to_string(sample_++);
        for (int i = 0; i < DLOG_NUM_ITEMS; i++) {
            if (!DATALOG_IsSelected(mask_, i))
                continue;
            line += "," + value(i, p);
            // Advances by the stored size of the item, whatever number of columns it produced.
            p += DATALOG_ItemSize(i);
        }
        fprintf(out_, "%s\n", line.c_str());
    }

    // Text of one item, ready to go between commas. The tests run up the item ranges in order, so
    // each one relies on the lower ranges being dealt with already.
    std::string value(int item, const uint8_t *p)
    {
        if (item < DLOG_TELEMETRY)
            return std::to_string(static_cast<int16_t>(le(p, 2)));
        if (item < DLOG_INPUTS) {
            unsigned id = static_cast<unsigned>(item - DLOG_TELEMETRY + 1);
            // The same two bytes mean different numbers depending on the kind: FF FF is -1 for a
            // signed value and 65535 otherwise.
            int32_t v = TELEMETRY_IsSigned16(opt_.kind, id) ? static_cast<int16_t>(le(p, 2)) : le(p, 2);
            if (!opt_.pretty)
                return std::to_string(v);
            char buf[TELEM_STR_LEN];
            // Quoted where needed, since this is formatted text; the plain numbers of the other
            // branches hold no commas.
            return csv(TELEMETRY_GetValueStrByValue(buf, id, v));
        }
        if (item < DLOG_GPSLOC)
            return std::to_string(static_cast<int8_t>(p[0]));
        switch (item) {
            case DLOG_GPSLOC:  // thousandths of an arc-second
                // A degree is 3600000 units, so 163800000 becomes 455000000 and prints as
                // "45.5000000". The product does not fit in 32 bits, hence the widening before the
                // multiplication.
                return fixed(static_cast<int64_t>(le(p, 4)) * 10000000 / 3600000, 10000000, 7) + "," +
                       fixed(static_cast<int64_t>(le(p + 4, 4)) * 10000000 / 3600000, 10000000, 7);
            case DLOG_GPSALT:
            case DLOG_GPSSPEED:  // mm, mm/s
                return fixed(le(p, 4), 1000, 3);
            default: {
                // Packed time, from the top bit down: 6 bits of year since 2000, 4 of month, 5 of
                // day, 5 of hour, 6 of minute and 6 of second.
                uint32_t t = static_cast<uint32_t>(le(p, 4));
                char buf[32];
                snprintf(buf, sizeof(buf), "%04u-%02u-%02u %02u:%02u:%02u", (t >> 26 & 0x3F) + 2000, t >> 22 & 0x0F,
                         t >> 17 & 0x1F, t >> 12 & 0x1F, t >> 6 & 0x3F, t & 0x3F);
                return buf;
            }
        }
    }

    const Options &opt_;
    FILE *out_;
    // Selection of the current table, set by header() and read by row() and run().
    uint8_t mask_[DLOG_SOURCE_BYTES] = {};
    int tables_ = 0;
    long sample_ = 0;
};

// Appends the whole file to *data. On failure errno is set for the caller's message.
bool read_file(const char *path, std::vector<uint8_t> *data)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        data->insert(data->end(), buf, buf + n);
    bool ok = !ferror(f);
    fclose(f);
    // Set after fclose(), which may itself change errno.
    if (!ok)
        errno = EIO;
    return ok;
}
}  // namespace

int main(int argc, char **argv)
{
    if (TOOL_Version(argc, argv, "qovi-datalog"))
        return 0;
    Options o;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        const bool takes_value = !strcmp(a, "--telemetry") || !strcmp(a, "-o") || !strcmp(a, "--output");
        // Tested before the branches below, which take argv[++i] without a check of their own.
        if (takes_value && i + 1 >= argc) {
            fprintf(stderr, "qovi-datalog: option '%s' needs a value\n", a);
            usage(stderr);
            return 2;
        }
        if (!strcmp(a, "-h") || !strcmp(a, "--help")) {
            usage(stdout);
            return 0;
        } else if (!strcmp(a, "--telemetry")) {
            if (!parse_kind(argv[++i], &o.kind)) {
                fprintf(stderr, "qovi-datalog: unknown telemetry kind '%s' (qovi, dsm or frsky)\n", argv[i]);
                return 2;
            }
        } else if (!strcmp(a, "--pretty")) {
            o.pretty = true;
        } else if (!strcmp(a, "-o") || !strcmp(a, "--output")) {
            // A lone "-" does not count as an option: it falls through to the input name.
            o.output = argv[++i];
        } else if (a[0] == '-' && a[1]) {
            fprintf(stderr, "qovi-datalog: unknown option '%s'\n", a);
            usage(stderr);
            return 2;
        } else if (!o.input) {
            o.input = a;
        } else {
            fprintf(stderr, "qovi-datalog: one log file at a time\n");
            return 2;
        }
    }
    if (!o.input) {
        usage(stderr);
        return 2;
    }
    // The log is read before the output is opened, so an unreadable input leaves the output file
    // alone.
    std::vector<uint8_t> data;
    if (!read_file(o.input, &data)) {
        fprintf(stderr, "qovi-datalog: cannot read '%s': %s\n", o.input, strerror(errno));
        return 1;
    }
    FILE *out = stdout;
    AtomicFile af;
    if (o.output && !(out = ATOMIC_OpenOutput(&af, o.output, "w")))
        return 1;
    // Set before the export, because the calls that fetch item names and format telemetry values
    // are not passed the kind.
    TELEMETRY_SetType(o.kind);
    Exporter ex(o, out);
    int rc = ex.run(data);
    // Committed even when rc is 1, so the rows before the damage are kept. A failed commit
    // overrides rc.
    if (out != stdout)
        return ATOMIC_Commit(&af) ? rc : 1;
    // Buffered output may fail as late as this flush; ferror() also catches a failure during an
    // earlier write.
    if (fflush(out) != 0 || ferror(out)) {
        fprintf(stderr, "qovi-datalog: write error: %s\n", strerror(errno));
        return 1;
    }
    return rc;
}
