// The hardware-facing operations the transmitter core calls.  They keep the
// transmitter's names and call order; the emulator host (emu/) implements
// them, most as substitutes or no-ops, so the core never knows where it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---- Power and buttons -----------------------------------------------------
void PWR_Init();
int PWR_CheckPowerSwitch();
[[noreturn]] void PWR_Shutdown();
void PWR_Sleep();
uint16_t PWR_ReadVoltage();
void PWR_JumpToProgrammer();
uint32_t ScanButtons();
void Initialize_ButtonMatrix();

// ---- Inputs ---------------------------------------------------------------
void CHAN_Init();
int32_t CHAN_ReadInput(int channel);
int32_t CHAN_ReadRawInput(int channel);

// ---- LCD frame buffer ------------------------------------------------------
void LCD_Init();
void LCD_DrawStart(unsigned x0, unsigned y0, unsigned x1, unsigned y1, int dir);
void LCD_DrawPixel(unsigned int color);
void LCD_DrawPixelXY(unsigned int x, unsigned int y, unsigned int color);
void LCD_DrawStop();
void LCD_ForceUpdate();
void LCD_Contrast(unsigned contrast);
void BACKLIGHT_Init();
void BACKLIGHT_Brightness(unsigned brightness);

// ---- Touch panel -----------------------------------------------------------
struct touch {
    uint16_t x;
    uint16_t y;
    uint16_t z1;
    uint16_t z2;
};
void SPITouch_Init();
int SPITouch_IRQ();
struct touch SPITouch_GetCoords();
void SPITouch_Calibrate(int32_t xscale, int32_t yscale, int32_t xoff, int32_t yoff);

// ---- File system -----------------------------------------------------------
int FS_Mount();
int FS_OpenDir(const char *path);
int FS_ReadDir(char *path);  // 13-byte buffer
void FS_CloseDir();
void fempty(FILE *fh);
// Positioned reads of a whole file, for fonts and pictures: they are read in
// large spans straight into the caller's buffer, with no stream and no heap.
// A handle is >= 0, or -1 when the file cannot be opened.  Opening never
// blocks: only a regular file (or a link to one) of at most FS_READ_LIMIT
// bytes opens.  *why (when given) is then null when nothing stands at the
// path (the file does not exist), else a reason for a message.
constexpr long FS_READ_LIMIT = 4L << 20;
int FS_OpenRead(const char *path, const char **why = nullptr);
// Up to len bytes at offset: fewer at the end of the file, 0 on an error.
size_t FS_ReadAt(int handle, void *buf, size_t len, uint64_t offset);
// The size of the file when it is a regular file, else -1.
int64_t FS_RegularFileSize(int handle);
void FS_CloseRead(int handle);
// The same opening as a text stream, for the line readers (settings,
// models, languages).  Null when it does not open, *why as above.
FILE *FS_OpenStream(const char *path, const char **why);
// Opens a file of the file system for reading and writing in place (the data
// log).  Neither the file nor a directory on its way is followed when it is a
// link: writes stay inside the file system.  Null when it cannot be opened;
// *why as for FS_OpenRead.
FILE *FS_OpenUpdate(const char *path, const char **why);
void SPIFlash_Init();
void SPI_FlashBlockWriteEnable(unsigned enable);

// ---- Identity ----------------------------------------------------------------
void MCU_SerialNumber(uint8_t *var, int len);
void TxName(uint8_t *var, int len);

// ---- Radio bus, pins and modules ----------------------------------------------
struct mcu_pin {
    uint32_t port;
    uint32_t pin;
};
// The port of a module whose select line the module switch drives.
constexpr uint32_t SWITCH_PORT = 0xFFFFFFFF;
void MCU_InitModules();
int MCU_SetPin(struct mcu_pin *, const char *name);
const char *MCU_GetPinName(char *str, const struct mcu_pin *);
void SPI_ProtoInit();
void SPI_AVRProgramInit();
uint8_t PROTOSPI_xfer(uint8_t byte);
uint8_t PROTOSPI_read3wire();
// Chip select of a radio module (Radio number) around each transfer sequence;
// the emulator has no select pins and traces the sequence (--radio-log).
void PROTOSPI_Select(int module, bool selected);
int SPI_ConfigSwitch(unsigned csn_high, unsigned csn_low);
int SPI_ProtoGetPinConfig(int module, int state);
int A7105_Reset();
int CC2500_Reset();
int CYRF_Reset();
void _usleep(uint32_t usec);
// True where no receiver can answer (no radio chip on the bus): the protocols
// whose designs carry recorded or simulated telemetry then feed it through
// their own decoders as if received, after the receive window.
bool RADIO_TelemetryStandIn();

// ---- Other peripherals (no-ops in the emulator) -------------------------------
void UART_Initialize();
void PPMin_TIM_Init();
void PPMin_Start();
void PPMin_Stop();
void PWM_Initialize();
void PWM_Stop();
void PPM_Enable(unsigned low_time, volatile uint16_t *pulses, uint8_t num_pulses);
void USB_Enable(unsigned type, unsigned use_interrupt);
void USB_Disable();
void HID_Enable();
void HID_Disable();
void HID_Write(int8_t *packet, uint8_t num_channels);
void VIBRATINGMOTOR_Init();
void VIBRATINGMOTOR_Start();
void VIBRATINGMOTOR_Stop();
void VIDEO_SetChannel(int ch);
void VIDEO_Enable(int on);
void VIDEO_Brightness(int brightness);
void VIDEO_Contrast(int contrast);

// ---- Buzzer (emu/sound.cpp) ---------------------------------------------------------
void SOUND_Init();
void SOUND_SetFrequency(unsigned frequency, unsigned volume);
void SOUND_Start(unsigned msec, uint16_t (*next_note_cb)());
void SOUND_StartWithoutVibrating(unsigned msec, uint16_t (*next_note_cb)());
void SOUND_Stop();
