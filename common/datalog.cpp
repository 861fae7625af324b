// The data logger: owns the open "datalog.bin", its write position and the
// header state, and appends header and record blocks while the model's log
// switch is on.  The file is never created or grown on purpose: logging
// stops when its pre-allocated space is used up.
#include "common/datalog.h"

#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "common/timer.h"

namespace {
constexpr uint32_t UPDATE_DELAY_MS = 4000;

constexpr int item_size(int item)
{
    if (item < 0 || item >= DLOG_NUM_ITEMS)
        return 0;
    if (item < DLOG_INPUTS)
        return 2;
    if (item < DLOG_GPSLOC)
        return 1;
    return item == DLOG_GPSLOC ? 8 : 4;
}

constexpr int all_items_size()
{
    int size = 0;
    for (int i = 0; i < DLOG_NUM_ITEMS; i++)
        size += item_size(i);
    return size;
}
static_assert(all_items_size() == 197);
constexpr int MAX_BLOCK = DLOG_HEADER_SIZE + 1 + all_items_size();  // a header and the largest record

FILE *fh;
bool failed;  // an open or a write failed this run
long dlog_size;
long write_pos;
uint32_t next_update;
bool need_header_update;
// The selection and rate of the last header written this run: a record
// whose selection differs (another model was loaded) gets a header first.
uint8_t header_rate;
uint8_t header_mask[DLOG_SOURCE_BYTES];

uint8_t block[MAX_BLOCK];

// Reading window over the file while looking for the write position.
uint8_t scan_buf[4096];
long scan_off = -1;
long scan_len;

uint8_t current_rate()
{
    return Model.datalog.rate < DLOG_NUM_RATES ? Model.datalog.rate : 0;
}

// Copies up to n bytes at off into out; returns how many the file has there.
int read_at(long off, uint8_t *out, int n)
{
    if (scan_off < 0 || off < scan_off || off + n > scan_off + scan_len) {
        CLOCK_ResetWatchdog();
        scan_off = off;
        scan_len = 0;
        if (fseek(fh, off, SEEK_SET) == 0)
            scan_len = static_cast<long>(fread(scan_buf, 1, sizeof(scan_buf), fh));
    }
    long avail = scan_off + scan_len - off;
    int got = avail < n ? static_cast<int>(avail < 0 ? 0 : avail) : n;
    memcpy(out, scan_buf + (off - scan_off), got);
    return got;
}

// The first free byte: blocks are walked by the rules of the file layout.
// A file that is not a log, or whose last block is cut short, counts as
// full, so nothing in it is overwritten until the log is erased.
long find_write_position()
{
    long pos = 0;
    int record_len = 1;  // before any header
    uint8_t b[DLOG_HEADER_SIZE];
    scan_off = -1;
    while (pos < dlog_size) {
        int got = read_at(pos, b, DLOG_HEADER_SIZE);
        if (got == 0)
            return dlog_size;
        if (b[0] == 0)
            return pos;
        if (b[0] == DLOG_RECORD) {
            pos += record_len;
            continue;
        }
        if (!DATALOG_IsHeaderStart(b, static_cast<size_t>(got))) {
            tfp_printf("%s:%ld: not a data log; logging stays off until the log is erased\n", DLOG_FILE, pos);
            return dlog_size;
        }
        if (got < DLOG_HEADER_SIZE)
            return dlog_size;
        record_len = 1 + DATALOG_GetSize(b + 3);
        pos += DLOG_HEADER_SIZE;
    }
    return dlog_size;
}

uint8_t *put16(uint8_t *p, int32_t v)
{
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
    return p;
}

uint8_t *put32(uint8_t *p, int32_t v)
{
    p = put16(p, v);
    return put16(p, v >> 16);
}

uint8_t *put_item(uint8_t *p, int item)
{
    if (item < DLOG_TELEMETRY)
        return put16(p, TIMER_GetValue(item) / 1000);
    if (item < DLOG_INPUTS)
        return put16(p, TELEMETRY_GetValue(item - DLOG_TELEMETRY + 1));
    if (item < DLOG_GPSLOC) {
        int32_t v = MIXER_GetSourceVal(item - DLOG_INPUTS + 1, APPLY_SAFETY | APPLY_SCALAR) / 100;
        *p++ = static_cast<uint8_t>(v < -128 ? -128 : v > 127 ? 127 : v);
        return p;
    }
    switch (item) {
        case DLOG_GPSLOC: p = put32(p, Telemetry.gps.latitude); return put32(p, Telemetry.gps.longitude);
        case DLOG_GPSALT: return put32(p, Telemetry.gps.altitude);
        case DLOG_GPSSPEED: return put32(p, Telemetry.gps.velocity);
        default: return put32(p, static_cast<int32_t>(Telemetry.gps.time));
    }
}
}  // namespace

int DATALOG_ItemSize(int item)
{
    return item_size(item);
}

bool DATALOG_IsHeaderStart(const uint8_t *bytes, size_t avail)
{
    return avail > 0 && bytes[0] == DLOG_HEADER_ID0 && (avail < 2 || bytes[1] == DLOG_HEADER_ID1) &&
           (avail < 3 || bytes[2] < DLOG_NUM_RATES);
}

bool DATALOG_IsSelected(const uint8_t *mask, int item)
{
    return item >= 0 && item < DLOG_NUM_ITEMS && (mask[item / 8] >> (item % 8) & 1);
}

int DATALOG_GetSize(const uint8_t *mask)
{
    int size = 0;
    for (int i = 0; i < DLOG_NUM_ITEMS; i++)
        if (!mask || DATALOG_IsSelected(mask, i))
            size += DATALOG_ItemSize(i);
    return size;
}

void DATALOG_Close()
{
    if (fh)
        fclose(fh);
    fh = nullptr;
    dlog_size = 0;
    write_pos = 0;
}

void DATALOG_Init()
{
    DATALOG_Close();
    next_update = 0;
    need_header_update = true;
    const char *why;
    fh = FS_OpenUpdate(DLOG_FILE, &why);
    if (!fh) {
        if (why) {  // a missing file simply means no logging
            tfp_printf("%s: cannot open for writing (%s); logging off\n", DLOG_FILE, why);
            failed = true;
        }
        return;
    }
    setvbuf(fh, nullptr, _IONBF, 0);
    if (fseek(fh, 0, SEEK_END) != 0 || (dlog_size = ftell(fh)) < 0) {
        tfp_printf("%s: cannot read; logging off\n", DLOG_FILE);
        failed = true;
        DATALOG_Close();
        return;
    }
    write_pos = find_write_position();
    next_update = CLOCK_getms();
}

void DATALOG_Update()
{
    // A time that has passed is kept at now, so that it never grows so old
    // (24.8 days with the log switched off) that it seems to lie ahead.
    const uint32_t now = CLOCK_getms();
    if (static_cast<int32_t>(now - next_update) > 0)
        next_update = now;
    if (!fh || !MIXER_SourceAsBoolean(Model.datalog.sw))
        return;
    uint8_t rate = current_rate();
    if (rate != header_rate || memcmp(header_mask, Model.datalog.source, DLOG_SOURCE_BYTES) != 0)
        need_header_update = true;
    const int data_size = DATALOG_GetSize(Model.datalog.source);
    // A record only goes in whole, with its header, inside the file's size.
    int needed = 1 + data_size + (need_header_update ? DLOG_HEADER_SIZE : 0);
    if (DATALOG_Remaining() < needed || static_cast<int32_t>(now - next_update) < 0)
        return;
    uint8_t *p = block;
    if (need_header_update) {
        *p++ = DLOG_HEADER_ID0;
        *p++ = DLOG_HEADER_ID1;
        *p++ = rate;
        memcpy(p, Model.datalog.source, DLOG_SOURCE_BYTES);
        p += DLOG_SOURCE_BYTES;
    }
    next_update = now + DLOG_RATE_MS[rate];
    *p++ = DLOG_RECORD;
    for (int i = 0; i < DLOG_NUM_ITEMS; i++)
        if (DATALOG_IsSelected(Model.datalog.source, i))
            p = put_item(p, i);
    size_t len = static_cast<size_t>(p - block);
    if (fseek(fh, write_pos, SEEK_SET) != 0 || fwrite(block, 1, len, fh) != len) {
        tfp_printf("%s:%ld: write failed; logging off\n", DLOG_FILE, write_pos);
        failed = true;
        clearerr(fh);
        write_pos = dlog_size;  // nothing more goes in; what is there stays
        return;
    }
    if (need_header_update) {
        header_rate = rate;
        memcpy(header_mask, Model.datalog.source, DLOG_SOURCE_BYTES);
        need_header_update = false;
    }
    write_pos += static_cast<long>(len);
}

void DATALOG_UpdateState()
{
    need_header_update = true;
    next_update = CLOCK_getms() + UPDATE_DELAY_MS;
}

void DATALOG_Reset()
{
    if (fh) {
        fempty(fh);
        write_pos = 0;
    }
    DATALOG_UpdateState();
}

bool DATALOG_Failed()
{
    return failed;
}

int DATALOG_Remaining()
{
    if (!fh || write_pos >= dlog_size)
        return 0;
    return static_cast<int>(dlog_size - write_pos);
}

void DATALOG_ApplyMask(int item, bool on)
{
    if (item < 0 || item >= DLOG_NUM_ITEMS)
        return;
    uint8_t bit = static_cast<uint8_t>(1u << (item % 8));
    if (on)
        Model.datalog.source[item / 8] |= bit;
    else
        Model.datalog.source[item / 8] &= static_cast<uint8_t>(~bit);
}

const char *DATALOG_Source(char *buf, int item)
{
    buf[0] = '\0';
    if (item < 0 || item >= DLOG_NUM_ITEMS)
        return buf;
    if (item < DLOG_TELEMETRY)
        return TIMER_Name(buf, item);
    if (item < DLOG_INPUTS)
        return TELEMETRY_Name(buf, item - DLOG_TELEMETRY + 1);
    if (item < DLOG_GPSLOC)
        return INPUT_SourceName(buf, item - DLOG_INPUTS + 1);
    static constexpr const char *GPS_ITEMS[] = {_tr_noop("GPS Coords"), _tr_noop("GPS Alt."), _tr_noop("GPS Speed"),
                                                _tr_noop("GPS Time")};
    strlcpy(buf, _tr(GPS_ITEMS[item - DLOG_GPSLOC]), DLOG_NAME_LEN);
    return buf;
}

const char *DATALOG_RateString(int rate)
{
    static constexpr const char *RATES[DLOG_NUM_RATES] = {_tr_noop("1 sec"), _tr_noop("5 sec"), _tr_noop("10 sec"),
                                                          _tr_noop("30 sec"), _tr_noop("60 sec")};
    return rate >= 0 && rate < DLOG_NUM_RATES ? _tr(RATES[rate]) : "";
}
