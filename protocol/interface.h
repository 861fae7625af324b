// The protocol framework: the one way the system talks to the radio.  It owns
// the protocol table, the loaded command handler, the start-up safety check,
// the bind state and the module detection; protocols are reached only
// through their command handlers.
#pragma once

#include <array>
#include <cstdint>

#include "config/tx.h"

// ---- Protocol numbers (Model.protocol) -----------------------------------------
enum Protocols : uint8_t {
    PROTOCOL_NONE,
    PROTOCOL_QOVI,
    PROTOCOL_WK2801,
    PROTOCOL_WK2601,
    PROTOCOL_WK2401,
    PROTOCOL_DSM2,
    PROTOCOL_DSMX,
    PROTOCOL_J6PRO,
    PROTOCOL_WFLY,
    PROTOCOL_FLYSKY,
    PROTOCOL_AFHDS2A,
    PROTOCOL_HUBSAN,
    PROTOCOL_JOYSWAY,
    PROTOCOL_BUGS3,
    PROTOCOL_FRSKY2WAY,
    PROTOCOL_FRSKY1WAY,
    PROTOCOL_FRSKYX,
    PROTOCOL_SKYARTEC,
    PROTOCOL_SFHSS,
    PROTOCOL_CORONA,
    PROTOCOL_HITEC,
    PROTOCOL_E010,
    PROTOCOL_V202,
    PROTOCOL_SLT,
    PROTOCOL_HISKY,
    PROTOCOL_YD717,
    PROTOCOL_SYMAX,
    PROTOCOL_CFLIE,
    PROTOCOL_H377,
    PROTOCOL_HM830,
    PROTOCOL_KN,
    PROTOCOL_ESKY150,
    PROTOCOL_ESKY,
    PROTOCOL_BLUEFLY,
    PROTOCOL_CX10,
    PROTOCOL_CG023,
    PROTOCOL_HONTAI,
    PROTOCOL_FY326,
    PROTOCOL_BAYANG,
    PROTOCOL_H8_3D,
    PROTOCOL_MJXQ,
    PROTOCOL_MT99XX,
    PROTOCOL_ASSAN,
    PROTOCOL_FQ777,
    PROTOCOL_INAV,
    PROTOCOL_Q303,
    PROTOCOL_GW008,
    PROTOCOL_DM002,
    PROTOCOL_BUGS3MINI,
    PROTOCOL_E012,
    PROTOCOL_E015,
    PROTOCOL_NCC1701,
    PROTOCOL_V911S,
    PROTOCOL_GD00X,
    PROTOCOL_LOLI,
    PROTOCOL_E016H,
    PROTOCOL_V761,
    PROTOCOL_PPM,
    PROTOCOL_USBHID,
    PROTOCOL_COUNT
};
static_assert(PROTOCOL_COUNT == 59);

// Module number of protocols that need no radio chip (and of numbers beyond
// the table); 0..4 index MODULE_NAME.
constexpr uint8_t NO_MODULE = TX_MODULE_LAST;

// Name shown on screen and stored in the model file ("protocol" key), and the
// stick order each protocol expects (null: none), both indexed by protocol
// number and taken from the one protocol table.
extern const std::array<const char *, PROTOCOL_COUNT> ProtocolNames;
extern const std::array<const uint8_t *, PROTOCOL_COUNT> ProtocolChannelMap;
// The name of any protocol number ("None" beyond the table), and the stick
// order of the model's protocol (null when it has none).
const char *PROTOCOL_Name(unsigned protocol);
const uint8_t *PROTOCOL_ChannelMap();
// Five input sources, entry k carried by output channel k + 1.
extern const uint8_t EATRG[5], TAERG[5], AETRG[5];

// ---- Command handlers ----------------------------------------------------------
enum ProtoCmds : uint8_t {
    PROTO_CMD_INIT,
    PROTO_CMD_DEINIT,
    PROTO_CMD_BIND,
    PROTO_CMD_CHECK_AUTOBIND,
    PROTO_CMD_NUM_CHANNELS,
    PROTO_CMD_DEFAULT_NUM_CHANNELS,
    PROTO_CMD_CURRENT_ID,
    PROTO_CMD_GET_OPTIONS,
    PROTO_CMD_SET_OPTIONS,
    PROTO_CMD_TELEMETRY_STATE,
    PROTO_CMD_TELEMETRY_TYPE,
    PROTO_CMD_TELEMETRY_RESET,
    PROTO_CMD_RESET,
};
// The result is a signed number, or the options table for PROTO_CMD_GET_OPTIONS;
// commands a handler does not handle answer 0.
using ProtoCmdHandler = intptr_t (*)(ProtoCmds cmd);

// proto_state flags
constexpr uint8_t STATE_LOADED = 0x01;         // handler loaded, start sequence run
constexpr uint8_t STATE_RUNNING = 0x02;        // safety passed, PROTO_CMD_INIT sent
constexpr uint8_t STATE_BINDING = 0x04;        // a bind is in progress
constexpr uint8_t STATE_BIND_DIALOG = 0x08;    // the binding dialog is on screen
constexpr uint8_t STATE_MODULE_DIALOG = 0x10;  // the missing-module dialog is on screen

// ---- Starting and stopping -----------------------------------------------------
// Once at start-up: detect the fitted modules, then start the model's protocol
// (or raise the missing-module dialog).
void PROTOCOL_InitModules();
// (Re)starts the model's protocol; without force only once the safety check passes.
void PROTOCOL_Init(uint8_t force);
void PROTOCOL_DeInit();
// Chooses the handler for Model.protocol without starting it.
void PROTOCOL_Load();
// Bind button of protocols that do not bind by themselves; 0 when the safety
// check holds the protocol back and nothing was sent.
int PROTOCOL_Bind();
uint8_t PROTOCOL_GetState();  // proto_state
// Loaded but held back by the safety check (the model timers do not run then).
bool PROTOCOL_WaitingForSafe();
// Bit i set: Model.safety entry i is violated now.
uint64_t PROTOCOL_CheckSafe();
// The percent that the safety check judges for a zero-based source index
// (inputs 0..18, output channels 19..34 with safety, then the rest raw).
int32_t PROTOCOL_SafetyPercent(int index);
// Every 100 ms from the main loop: raises and closes the framework's dialogs.
void PROTOCOL_CheckDialogs();

// ---- Bind state (written by the protocols, also in tick context) ---------------
// 0 ends the bind, -1 starts one without time limit, otherwise its length in ms.
void PROTOCOL_SetBindState(int32_t msec);
// 0: no bind; -1: no limit; else the ms left, at least 1 while the bind runs.
int32_t PROTOCOL_Binding();
// init true: remember the elevator and aileron positions and answer false;
// init false: true once they moved by more than 15 % of the full range together.
bool PROTOCOL_SticksMoved(bool init);

// ---- Questions to the loaded handler (defaults when there is none) -------------
uint8_t PROTOCOL_AutoBindEnabled();
int PROTOCOL_NumChannels();
int PROTOCOL_DefaultNumChannels();
uint32_t PROTOCOL_CurrentID();
const char *const *PROTOCOL_GetOptions();
void PROTOCOL_SetOptions();
int PROTOCOL_GetTelemetryState();  // -1 unsupported, 0 off, 1 on
int PROTOCOL_GetTelemetryType();   // TELEM_FRSKY, TELEM_QOVI or TELEM_DSM
void PROTOCOL_ResetTelemetry();

// ---- Modules, channels and the bus -------------------------------------------
// Zero-based source index of output channel k + 1 (19 + k) when the protocol
// puts input there, else def.
int PROTOCOL_MapChannel(int input, int def);
bool PROTOCOL_HasModule(unsigned protocol);
bool PROTOCOL_HasPowerAmp(unsigned protocol);
uint8_t PROTOCOL_GetModule(unsigned protocol);  // 0..4, or NO_MODULE
// Routes a transmitter's module switch to the module; 0 when no switch answered.
int PROTOCOL_SetSwitch(int module);
// Chip select around every transfer sequence of the drivers (Radio numbers).
void PROTO_CS_LO(int module);
void PROTO_CS_HI(int module);

// ---- Options tables --------------------------------------------------------------
// A table is a flat list of texts: an option's name, its values, a null; the
// next option; an empty name (a second null) ends it.  At most
// NUM_PROTO_OPTS options, option i stored in Model.proto_opts[i].
struct ProtoOptionRange {
    int32_t min, max;
    uint16_t small_step, large_step;
};
int PROTOCOL_OptionCount(const char *const *opts);
// Name entry of option i, or null beyond the last.
const char *const *PROTOCOL_Option(const char *const *opts, int i);
int PROTOCOL_OptionValueCount(const char *const *option);
// True for a numeric option (the range filled in); false for a list option,
// whose stored value is the index of the chosen value text.
bool PROTOCOL_OptionNumeric(const char *const *option, ProtoOptionRange *range);
// Index of a value text in a list option, or -1.
int PROTOCOL_OptionValueIndex(const char *const *option, const char *value);
