// Substitutes for the transmitter's hardware services: power switch, file
// system, identity, pins, and the peripherals the emulator does not have.
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/common.h"
#include "common/telemetry_feed.h"
#include "config/tx.h"
#include "emu/host.h"

namespace {
// The listing is read whole and sorted by name, so that numbering by
// listing order (language files) is the same on every host.
std::vector<std::string> dir_entries;
size_t dir_next;

// Any values do: receivers bind to the ids the protocols derive from these.
constexpr uint8_t EMU_SERIAL[12] = {0x51, 0x4F, 0x56, 0x49, 0x36, 0x2D, 0x45, 0x4D, 0x55, 0x01, 0x02, 0x03};
constexpr uint32_t EMU_SERIAL_SEED = 0x51A6E3C1;

// Ties a pin name's letter to its port code; MCU_SetPin looks it up by letter, MCU_GetPinName by
// code.
struct PortCode {
    char letter;
    uint32_t code;
};
constexpr PortCode PORTS[] = {{'A', 0xAAAAAAAA}, {'B', 0xBBBBBBBB}, {'C', 0xCCCCCCCC}, {'D', 0xDDDDDDDD},
                              {'E', 0xEEEEEEEE}, {'G', 0xABCDEFAB}, {'F', SWITCH_PORT}};

// The number must run to the end of the string: "12x" fails. On failure *out is left alone.
bool parse_number(const char *s, int base, uint32_t *out)
{
    // strtoul reads an empty string as 0 with nothing left over, so without this test a bare "A"
    // would name pin 0.
    if (!*s)
        return false;
    char *end;
    unsigned long v = strtoul(s, &end, base);
    if (*end)
        return false;
    *out = static_cast<uint32_t>(v);
    return true;
}
}  // namespace

// ---- Power -----------------------------------------------------------------------
void PWR_Init() {}

int PWR_CheckPowerSwitch()
{
    const HostBackend *b = HOST_Backend();
    // Runs before the flag is read, so a power-off raised in the check counts in this same call.
    if (b && b->check)
        b->check();
    return emu.powerdown;
}

void PWR_Shutdown()
{
    HOST_Exit(0);
}

void PWR_Sleep()
{
    TELEMFEED_Deliver();  // a desk receiver keeps sending between passes
    const HostBackend *b = HOST_Backend();
    if (b && b->wait)
        b->wait();
    else
        CLOCK_Spin();
}

uint16_t PWR_ReadVoltage()
{
    return 5000;
}

void PWR_JumpToProgrammer() {}

// ---- File system ---------------------------------------------------------------------
int FS_Mount()
{
    // Relative paths, such as those given to FS_OpenDir, resolve from this directory afterwards.
    return chdir(HOST_FsRoot()) == 0 ? 1 : 0;
}

int FS_OpenDir(const char *path)
{
    // The old listing goes first, so after a failed open FS_ReadDir reports the end at once.
    FS_CloseDir();
    DIR *d = opendir(path);
    if (!d)
        return 0;
    while (struct dirent *e = readdir(d))
        dir_entries.emplace_back(e->d_name);
    closedir(d);
    std::sort(dir_entries.begin(), dir_entries.end());
    return 1;
}

int FS_ReadDir(char *path)
{
    if (dir_next >= dir_entries.size())
        return 0;
    // path needs room for 13 bytes: 12 characters and the terminator. Longer names are cut.
    strlcpy(path, dir_entries[dir_next++].c_str(), 13);
    return 1;
}

void FS_CloseDir()
{
    dir_entries.clear();
    dir_next = 0;
}

// Zeroes the contents but keeps the size: cutting a 100-byte file to 0 and growing it back to 100
// makes it read as zeros. The position ends at the start.
void fempty(FILE *fh)
{
    fseek(fh, 0, SEEK_END);
    long size = ftell(fh);
    if (size > 0) {
        int fd = fileno(fh);
        // Output still buffered has to reach the file before the cut; written later, it would put
        // old bytes back.
        fflush(fh);
        if (ftruncate(fd, 0) != 0 || ftruncate(fd, size) != 0)
            printf("fempty: could not clear the file\n");
    }
    fseek(fh, 0, SEEK_SET);
}

void SPIFlash_Init() {}
void SPI_FlashBlockWriteEnable(unsigned) {}

// ---- Identity ---------------------------------------------------------------------
void MCU_SerialNumber(uint8_t *var, int len)
{
    // At most 12 bytes are written; the rest of a longer buffer stays as it was.
    int n = len < 12 ? len : 12;
    if (n <= 0)
        return;
    if (Transmitter.txid == 0) {
        memcpy(var, EMU_SERIAL, n);
        return;
    }
    // The serial depends on txid alone: its four bytes are stirred into a fixed seed, lowest
    // first, so the same txid gives the same serial on each run.
    uint32_t seed = EMU_SERIAL_SEED;
    for (int i = 0; i < 4; i++)
        rand32_r(&seed, static_cast<uint8_t>(Transmitter.txid >> (8 * i)));
    rand32_r(&seed, 0);  // dropped
    uint8_t bytes[12];
    for (int w = 0; w < 3; w++) {
        // Each word is stored lowest byte first whatever the host's byte order: 0x11223344 becomes
        // 44 33 22 11.
        uint32_t v = rand32_r(&seed, 0);
        for (int b = 0; b < 4; b++)
            bytes[w * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    memcpy(var, bytes, n);
}

void TxName(uint8_t *var, int len)
{
    int n = len < 12 ? len : 12;
    if (n <= 0)
        return;
    // The name and its terminator fill exactly 12 bytes; a smaller len cuts it, so 5 gives "QOVI".
    strlcpy(reinterpret_cast<char *>(var), "QOVI-06-Emu", n);
}

// ---- Pins and modules -------------------------------------------------------------
void MCU_InitModules()
{
    // The same pin that MCU_SetPin makes of "B12".
    Transmitter.module_enable[CYRF6936] = {0xBBBBBBBB, 1u << 12};
    Transmitter.has_pa = 1;
}

// Parses into a local first, so a bad name leaves *pin unchanged. A good port name is stored even
// when the result is 0, which is what a pin outside the first four module_enable entries gets.
int MCU_SetPin(struct mcu_pin *pin, const char *name)
{
    char c = static_cast<char>(toupper(static_cast<unsigned char>(name[0])));
    mcu_pin parsed{};
    if (c == 'F' || c == 'S') {
        parsed.port = SWITCH_PORT;
        // After F or S comes a hexadecimal mask, not a pin number: "S10" gives 0x10, while "B12"
        // gives bit 12.
        if (!parse_number(name + 1, 16, &parsed.pin))
            return 0;
    } else {
        const PortCode *port = nullptr;
        for (const PortCode &p : PORTS)
            if (p.letter == c && c != 'F')
                port = &p;
        if (!port) {
            if (strcasecmp(name, "None") != 0)
                return 0;
            *pin = mcu_pin{0, 0};
            return 1;
        }
        uint32_t n;
        // A port has pins 0 to 15; the bound also keeps the shift below in range.
        if (!parse_number(name + 1, 10, &n) || n > 15)
            return 0;
        parsed = {port->code, 1u << n};
    }
    *pin = parsed;
    for (int i = 0; i < 4; i++)
        if (pin == &Transmitter.module_enable[i])
            return 1;
    return 0;
}

const char *MCU_GetPinName(char *str, const struct mcu_pin *pin)
{
    // Only a known port with exactly one of its low 16 bits set gets a name; {0, 0}, as stored for
    // "None", falls through to "None" again.
    for (const PortCode &p : PORTS) {
        if (p.code != pin->port)
            continue;
        for (int i = 0; i < 16; i++) {
            if (pin->pin == (1u << i)) {
                tfp_sprintf(str, "%c%d", p.letter, i);
                return str;
            }
        }
        break;
    }
    strcpy(str, "None");
    return str;
}

// ---- Peripherals the emulator does not have -------------------------------------
// (PPM_Enable and HID_Write show what they get on the radio trace: emu/radio.cpp.)
void UART_Initialize() {}
void PPMin_TIM_Init() {}
void PPMin_Start() {}
void PPMin_Stop() {}
void PWM_Initialize() {}
void PWM_Stop() {}
void USB_Enable(unsigned, unsigned) {}
void USB_Disable() {}
void HID_Enable() {}
void HID_Disable() {}
void VIBRATINGMOTOR_Init() {}
void VIBRATINGMOTOR_Start() {}
void VIBRATINGMOTOR_Stop() {}
void VIDEO_SetChannel(int) {}
void VIDEO_Enable(int) {}
void VIDEO_Brightness(int) {}
void VIDEO_Contrast(int) {}
void BACKLIGHT_Init() {}
void BACKLIGHT_Brightness(unsigned) {}
void LCD_Contrast(unsigned) {}
void SPI_ProtoInit() {}
void SPI_AVRProgramInit() {}
