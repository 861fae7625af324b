// What the protocol modules share inside protocol/: the protocol table, the
// command handlers it points to, and the answers every handler gives from it.
#pragma once

#include <cstdint>

#include "common/telemetry.h"
#include "protocol/interface.h"

// Answer to PROTO_CMD_CHECK_AUTOBIND.
enum class AutoBind : uint8_t { No, Yes, WithoutFixedId, WhenOption };
// Answer to PROTO_CMD_TELEMETRY_STATE: unsupported (-1), always on (1), or on
// when option `option` holds (or does not hold) the value text `value`.
enum class TelemState : uint8_t { Unsupported, On, WhenOption, UnlessOption };

struct OptionIs {
    uint8_t option;
    const char *value;
};
struct AutoBindRule {
    AutoBind kind;
    OptionIs test;
};
struct TelemetryRule {
    TelemState kind;
    OptionIs test;
    uint8_t type;  // TELEM_FRSKY, TELEM_QOVI, TELEM_DSM
};

// Entry flags.
constexpr uint8_t PROTO_NO_ID = 0x01;  // no id to report (PROTO_CMD_CURRENT_ID 0)

// How a protocol is added: its number goes into enum Protocols
// (protocol/interface.h) and its row into the table in protocol_table.cpp at
// the same place, naming that number first (a compile-time check holds the
// two in step); its module protocol/<name>_<chip>.cpp has one public entry,
// its command handler, declared below.
struct ProtocolEntry {
    Protocols id;  // the row's own protocol number, checked against its place
    const char *name;
    uint8_t module;              // Radio, or NO_MODULE
    ProtoCmdHandler cmds;        // null only for "None"
    const uint8_t *channel_map;  // EATRG, TAERG, AETRG or null
    uint8_t max_channels;
    uint8_t default_channels;
    AutoBindRule autobind;
    TelemetryRule telemetry;
    const char *const *options;  // null: no options
    uint8_t flags = 0;
    int (*max_channels_fn)() = nullptr;  // when the maximum depends on options
    void (*fix_options)() = nullptr;     // repairs option values before they are shown
};

// The entry of a protocol number; numbers beyond the table get the "None"
// entry without module.
const ProtocolEntry &PROTOCOL_Entry(unsigned protocol);

// Answers of the table for the current Model.protocol to the questions
// (PROTO_CMD_CHECK_AUTOBIND .. PROTO_CMD_TELEMETRY_TYPE); 0 for other commands.
// Handlers pass the commands they have nothing of their own to say about.
intptr_t PROTOCOL_TableAnswer(ProtoCmds cmd);
// True when option `option` of the current protocol holds the value text.
bool PROTOCOL_OptionIs(uint8_t option, const char *value);

// Output channel `channel` (0-based) scaled linearly from -10000..10000 onto
// low..high, the value limited to +-10000 first; low may exceed high for a
// reversed air range.
int32_t scale_channel(uint8_t channel, int32_t low, int32_t high);

intptr_t DSM2_Cmds(ProtoCmds cmd);
intptr_t QOVI_Cmds(ProtoCmds cmd);
intptr_t FRSKYX_Cmds(ProtoCmds cmd);
intptr_t FRSKY2WAY_Cmds(ProtoCmds cmd);
intptr_t FLYSKY_Cmds(ProtoCmds cmd);
intptr_t AFHDS2A_Cmds(ProtoCmds cmd);
intptr_t HUBSAN_Cmds(ProtoCmds cmd);
intptr_t Bayang_Cmds(ProtoCmds cmd);
intptr_t PPMOUT_Cmds(ProtoCmds cmd);
intptr_t USBHID_Cmds(ProtoCmds cmd);
intptr_t WK2x01_Cmds(ProtoCmds cmd);
intptr_t J6PRO_Cmds(ProtoCmds cmd);
intptr_t WFLY_Cmds(ProtoCmds cmd);
intptr_t JOYSWAY_Cmds(ProtoCmds cmd);
intptr_t BUGS3_Cmds(ProtoCmds cmd);
intptr_t FRSKY1WAY_Cmds(ProtoCmds cmd);
intptr_t SKYARTEC_Cmds(ProtoCmds cmd);
intptr_t SFHSS_Cmds(ProtoCmds cmd);
intptr_t Corona_Cmds(ProtoCmds cmd);
intptr_t Hitec_Cmds(ProtoCmds cmd);
intptr_t E010_Cmds(ProtoCmds cmd);
// The protocols on plain nRF24L01 packets.
intptr_t V202_Cmds(ProtoCmds cmd);
intptr_t SLT_Cmds(ProtoCmds cmd);
intptr_t HiSky_Cmds(ProtoCmds cmd);
intptr_t YD717_Cmds(ProtoCmds cmd);
intptr_t SYMAX_Cmds(ProtoCmds cmd);
intptr_t CFlie_Cmds(ProtoCmds cmd);
intptr_t H377_Cmds(ProtoCmds cmd);
intptr_t HM830_Cmds(ProtoCmds cmd);
intptr_t KN_Cmds(ProtoCmds cmd);
intptr_t ESKY150_Cmds(ProtoCmds cmd);
intptr_t ESKY_Cmds(ProtoCmds cmd);
intptr_t BlueFly_Cmds(ProtoCmds cmd);
intptr_t FY326_Cmds(ProtoCmds cmd);
intptr_t ASSAN_Cmds(ProtoCmds cmd);
intptr_t FQ777_Cmds(ProtoCmds cmd);
intptr_t INAV_Cmds(ProtoCmds cmd);

extern const char *const dsm_opts[];
extern const char *const qovi_opts[];
extern const char *const frskyx_opts[];
extern const char *const frsky_opts[];  // the two-way FrSky protocol's

// Start value of the generator that turns the transmitter's serial number and
// the model's fixed id into the radio id of "FrskyX", "Frsky" and "AFHDS-2A".
// Receivers are bound to the ids it gives: changing it unbinds them all.
constexpr uint32_t FRSKY_ID_SEED = 0x4C7F3A19;

// Start value of the id generators of "Hubsan4" and "Bayang" (rand32_r);
// receivers are bound to the ids it gives.
constexpr uint32_t HUBSAN_ID_SEED = 0x8DA1F2C3;

// nRF24L01 protocols with XN297 or HS6200 packets, and their kin on the
// same shared layer (protocol/xn297_common.h).
intptr_t CX10_Cmds(ProtoCmds cmd);
intptr_t CG023_Cmds(ProtoCmds cmd);
intptr_t HonTai_Cmds(ProtoCmds cmd);
intptr_t H8_3D_Cmds(ProtoCmds cmd);
intptr_t MJXq_Cmds(ProtoCmds cmd);
intptr_t MT99XX_Cmds(ProtoCmds cmd);
intptr_t Q303_Cmds(ProtoCmds cmd);
intptr_t GW008_Cmds(ProtoCmds cmd);
intptr_t DM002_Cmds(ProtoCmds cmd);
intptr_t BUGS3MINI_Cmds(ProtoCmds cmd);
intptr_t E012_Cmds(ProtoCmds cmd);
intptr_t E015_Cmds(ProtoCmds cmd);
intptr_t NCC1701_Cmds(ProtoCmds cmd);
intptr_t V911S_Cmds(ProtoCmds cmd);
intptr_t GD00X_Cmds(ProtoCmds cmd);
intptr_t LOLI_Cmds(ProtoCmds cmd);
intptr_t E016H_Cmds(ProtoCmds cmd);
intptr_t V761_Cmds(ProtoCmds cmd);

extern const char *const cx10_opts[];
extern const char *const cg023_opts[];
extern const char *const hontai_opts[];
extern const char *const h8_3d_opts[];
extern const char *const mjxq_opts[];
extern const char *const mt99xx_opts[];
extern const char *const q303_opts[];
extern const char *const bugs3mini_opts[];
extern const char *const loli_opts[];
