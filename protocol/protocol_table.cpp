// The protocol table: every protocol number with its name, radio module,
// command handler, stick order, channel counts, auto-bind and telemetry
// answers and options table.  Readers, writers, pages and the framework all
// take these facts from here, and most protocols' options tables (the toy
// protocols on the XN297 layer keep theirs in their modules).
#include "common/common.h"
#include "config/model.h"
#include "protocol/protocols.h"

namespace {
constexpr uint8_t INP_GEAR1 = 8;  // the gear switch's position 1
}  // namespace
// Position in each map is the protocol's channel and the value is the input that feeds it, so
// EATRG sends the elevator on the first channel and the gear switch on the fifth. Only the first
// five channels are covered.
const uint8_t EATRG[5] = {INP_ELEVATOR, INP_AILERON, INP_THROTTLE, INP_RUDDER, INP_GEAR1};
const uint8_t TAERG[5] = {INP_THROTTLE, INP_AILERON, INP_ELEVATOR, INP_RUDDER, INP_GEAR1};
const uint8_t AETRG[5] = {INP_AILERON, INP_ELEVATOR, INP_THROTTLE, INP_RUDDER, INP_GEAR1};

namespace {
// ---- Options tables -------------------------------------------------------------
// Numeric options give min, max and optionally the steps: small step in the
// low 16 bits, large step in the high 16 bits (655361 = steps 1 and 10).
// One option per line:
// clang-format off
#define FREQ_TUNE_300 "-300", "300", "655361"
// These macros expand to separate strings, so one use fills two or three array elements. With no
// third string, as here, the option names no steps of its own.
#define FREQ_127 "-127", "127"
#define WORD_RANGE "-32768", "32767"

constexpr const char *wk2601_opts[] = {
    "Chan mode", "5+1", "Heli", "6+1", nullptr,
    "COL Inv", "Normal", "Inverted", nullptr,
    "COL Limit", "-100", "100", nullptr,
    nullptr};
constexpr const char *wfly_opts[] = {"Freq-Fine", FREQ_TUNE_300, nullptr, nullptr};
constexpr const char *flysky_opts[] = {
    "WLToys ext.", "Off", "V9x9", "V6x6", "V912", "CX20", nullptr,
    "Freq Tune", FREQ_TUNE_300, nullptr,
    nullptr};
constexpr const char *afhds2a_opts[] = {
    "Outputs", "PWM/IBUS", "PPM/IBUS", "PWM/SBUS", "PPM/SBUS", nullptr,
    "Servo Hz", "50", "400", "5", nullptr,
    "LQI output", "None", "Ch5", "Ch6", "Ch7", "Ch8", "Ch9", "Ch10", "Ch11", "Ch12", "Ch13", "Ch14", nullptr,
    "Freq Tune", FREQ_TUNE_300, nullptr,
    "RX ID", WORD_RANGE, nullptr,
    "RX ID2", WORD_RANGE, nullptr,
    nullptr};
constexpr const char *hubsan4_opts[] = {
    "Format", "H107", "H301", "H501", nullptr,
    "vTX MHz", "5645", "5945", "5", nullptr,
    "Telemetry", "On", "Off", nullptr,
    "Freq Tune", FREQ_TUNE_300, nullptr,
    nullptr};
constexpr const char *joysway_opts[] = {"Freq Tune", FREQ_TUNE_300, nullptr, nullptr};
constexpr const char *bugs3_opts[] = {"Freq Tune", FREQ_TUNE_300, nullptr, nullptr};
// The one-way FrSky protocol's own "frsky_opts"; the two-way protocol's table
// of that name is in its module.
constexpr const char *frsky1way_opts[] = {"Freq-Fine", FREQ_127, nullptr, "Freq-Coarse", FREQ_127, nullptr, nullptr};
constexpr const char *SFHSS_opts[] = {"Freq-Fine", FREQ_127, nullptr, "Freq-Coarse", FREQ_127, nullptr, nullptr};
constexpr const char *corona_opts[] = {"Format", "V1", "V2", "FDV3", nullptr, "Freq-Fine", FREQ_127, nullptr, nullptr};
constexpr const char *hitec_opts[] = {"Format", "OPTIMA", "MINIMA", nullptr, "Freq-Fine", FREQ_127, nullptr, nullptr};
constexpr const char *e010_opts[] = {"Format", "E010", "Phoenix", nullptr, "Freq-Fine", FREQ_127, nullptr, nullptr};
constexpr const char *v202_opts[] = {
    "Format", "V202", "JXD-506", nullptr,
    "Re-bind", "No", "Yes", nullptr,
    "250kbps", "No", "Yes", nullptr,
    nullptr};
constexpr const char *slt_opts[] = {"Format", "V1", "V2", "Q100", "Q200", "MR100", nullptr, nullptr};
constexpr const char *hisky_opts[] = {"Format", "Default", "HK310 3Ch", nullptr, nullptr};
constexpr const char *yd717_opts[] = {
    "Format", "YD717", "Sky Wlkr", "XinXun", "Ni Hui", "SymaX4", nullptr,
    "USE A.ACK", "Yes", "No", nullptr,
    nullptr};
constexpr const char *symax_opts[] = {"SymaX5C", "Off", "On", nullptr, nullptr};
constexpr const char *cflie_opts[] = {
    "Telemetry", "Off", "ACKPKT", "CRTPLOG", nullptr,
    "CRTP Mode", "RPYT", "CPPM", nullptr,
    nullptr};
constexpr const char *KN_PROTOCOL_OPTIONS[] = {
    "Re-bind", "No", "Yes", nullptr,
    "1Mbps", "No", "Yes", nullptr,
    "Format", "WLToys", "Feilun", nullptr,
    "DynTrim", "Off", "On", nullptr,
    nullptr};
constexpr const char *ESKY2_PROTOCOL_OPTIONS[] = {"Re-bind", "No", "Yes", nullptr, nullptr};
constexpr const char *fy326_opts[] = {"Format", "FY326", "FY319", nullptr, "Expert", "On", "Off", nullptr, nullptr};
constexpr const char *bay_opts[] = {
    "Telemetry", "Off", "On", nullptr,
    "Format", "regular", "X16-AH", "IRDRONE", "DHD D4", "H8S 3D", nullptr,
    "Analog Aux", "Off", "On", nullptr,
    nullptr};
constexpr const char *fq777_opts[] = {"Format", "124 SSV", nullptr, nullptr};
constexpr const char *inav_opts[] = {
    "Telemetry", "On", "Off", nullptr,
    "RxTx Addr1", WORD_RANGE, nullptr,
    "RxTx Addr2", WORD_RANGE, nullptr,
    nullptr};
// Microseconds; steps 10 and 50 (100 and 500 for the frame).
constexpr const char *ppm_opts[] = {
    "Center PW", "1000", "1800", "3276810", nullptr,
    "Delta PW", "100", "700", "3276810", nullptr,
    "Notch PW", "100", "500", "3276810", nullptr,
    "Frame Size", "10000", "30000", "32768100", nullptr,
    nullptr};
// clang-format on
#undef FREQ_TUNE_300
#undef FREQ_127
#undef WORD_RANGE

// ---- Answers that depend on options ---------------------------------------------
enum PpmOpt { PPM_CENTER, PPM_DELTA, PPM_NOTCH, PPM_FRAME };

// A center of 0 marks options that were never set, since the option's range starts at 1000. Then
// all four values are written together; with any other center nothing is touched, even if another
// value is 0. The largest frame offered, 30000, still fits the int16_t slots.
void ppm_defaults()
{
    if (Model.proto_opts[PPM_CENTER] != 0)
        return;
    Model.proto_opts[PPM_CENTER] = 1100;
    Model.proto_opts[PPM_DELTA] = 400;
    Model.proto_opts[PPM_NOTCH] = 400;
    Model.proto_opts[PPM_FRAME] = 22500;
}

// Answers 10 as long as ppm_defaults has not filled the options in. With its defaults the pulse is
// 1100 + 400 + 400 = 1900 and the frame leaves 22500 - 400 = 22100, which holds 11 whole pulses.
int ppm_channels()
{
    const int16_t *o = Model.proto_opts;
    if (o[PPM_CENTER] == 0)
        return 10;
    // As many pulses as fit into the frame after its notch.  A file may hold
    // values outside the options' ranges: keep the answer within 1..16.
    int pulse = o[PPM_CENTER] + o[PPM_DELTA] + o[PPM_NOTCH];
    // The test on pulse prevents a division by zero and treats a negative sum as one channel. The
    // sums are done in int, so three large int16_t values cannot overflow.
    int n = pulse > 0 ? (o[PPM_FRAME] - o[PPM_NOTCH]) / pulse : 1;
    // Both limits can be reached: center 1000, delta 100, notch 100 and frame 30000 give 29900 /
    // 1200 = 24, cut to 16, while a notch longer than the frame gives 0 or less, raised to 1.
    return n < 1 ? 1 : n > 16 ? 16 : n;
}

int cflie_channels()
{
    // Slot 1 is "CRTP Mode". Whatever is not "CPPM", including a stored number that matches no
    // value, gets the 5 channels that are also the default count in TABLE.
    return PROTOCOL_OptionIs(1, "CPPM") ? 12 : 5;
}

// Like the other functions of this kind, it changes the model itself and not a copy, and it runs
// when the options table is asked for.
void frskyx_fix_options()
{
    if (Model.proto_opts[1] == 0)  // AD2GAIN of a fresh model
        Model.proto_opts[1] = 100;
}

// Anything outside 50..400 goes to 50 and not to the nearer limit: 0 becomes 50, and so does 401.
void afhds2a_fix_options()
{
    if (Model.proto_opts[1] < 50 || Model.proto_opts[1] > 400)  // Servo Hz
        Model.proto_opts[1] = 50;
}

// Only 0 is replaced; any other number is kept, even one outside the 5645..5945 range of the
// option.
void hubsan_fix_options()
{
    if (Model.proto_opts[1] == 0)  // vTX MHz of a fresh model
        Model.proto_opts[1] = 5885;
}

// ---- The table ------------------------------------------------------------------
constexpr AutoBindRule BIND_NO{AutoBind::No, {}};
// The empty braces leave the test at option 0 with a null text. That is harmless because
// PROTOCOL_TableAnswer reads the test only for the WhenOption and UnlessOption kinds.
constexpr AutoBindRule BIND_YES{AutoBind::Yes, {}};
constexpr AutoBindRule BIND_NO_ID{AutoBind::WithoutFixedId, {}};
// Being constexpr, these helpers let TABLE be built at compile time. The rule keeps only the
// pointer to the text, so pass string literals.
constexpr AutoBindRule bind_when(uint8_t option, const char *value)
{
    return {AutoBind::WhenOption, {option, value}};
}

// The type has to hold something, so PROTO_CMD_TELEMETRY_TYPE answers TELEM_FRSKY even for
// protocols without telemetry. Ask for the telemetry state first; the type alone does not show
// that telemetry exists.
constexpr TelemetryRule NO_TELEM{TelemState::Unsupported, {}, TELEM_FRSKY};
constexpr TelemetryRule telem_on(uint8_t type)
{
    return {TelemState::On, {}, type};
}
constexpr TelemetryRule telem_when(uint8_t option, const char *value, uint8_t type)
{
    return {TelemState::WhenOption, {option, value}, type};
}
// Every value except the named one counts as on: QOVI has telemetry with both "On" and "X350".
// Because the test is negated, a stored number that matches no value also counts as on, whereas
// telem_when would answer off.
constexpr TelemetryRule telem_unless(uint8_t option, const char *value, uint8_t type)
{
    return {TelemState::UnlessOption, {option, value}, type};
}

constexpr ProtocolEntry TABLE[] = {
    {PROTOCOL_NONE, "None", NO_MODULE, nullptr, nullptr, 16, 16, BIND_YES, NO_TELEM, nullptr, PROTO_NO_ID},
    {PROTOCOL_QOVI, "QOVI", CYRF6936, QOVI_Cmds, EATRG, 12, 8, BIND_NO_ID, telem_unless(0, "Off", TELEM_QOVI),
     qovi_opts},
    {PROTOCOL_WK2801, "WK2801", CYRF6936, WK2x01_Cmds, EATRG, 8, 8, BIND_NO_ID, NO_TELEM, nullptr},
    {PROTOCOL_WK2601, "WK2601", CYRF6936, WK2x01_Cmds, EATRG, 7, 6, BIND_YES, NO_TELEM, wk2601_opts},
    {PROTOCOL_WK2401, "WK2401", CYRF6936, WK2x01_Cmds, EATRG, 4, 4, BIND_YES, NO_TELEM, nullptr},
    {PROTOCOL_DSM2, "DSM2", CYRF6936, DSM2_Cmds, TAERG, 12, 7, BIND_NO, telem_when(0, "On", TELEM_DSM), dsm_opts},
    {PROTOCOL_DSMX, "DSMX", CYRF6936, DSM2_Cmds, TAERG, 12, 7, BIND_NO, telem_when(0, "On", TELEM_DSM), dsm_opts},
    {PROTOCOL_J6PRO, "J6Pro", CYRF6936, J6PRO_Cmds, AETRG, 12, 6, BIND_NO, NO_TELEM, nullptr},
    {PROTOCOL_WFLY, "WFLY", CYRF6936, WFLY_Cmds, AETRG, 9, 9, BIND_NO, NO_TELEM, wfly_opts},
    {PROTOCOL_FLYSKY, "Flysky", A7105, FLYSKY_Cmds, AETRG, 12, 8, BIND_NO_ID, NO_TELEM, flysky_opts},
    {PROTOCOL_AFHDS2A, "AFHDS-2A", A7105, AFHDS2A_Cmds, AETRG, 14, 8, BIND_NO, telem_on(TELEM_FRSKY), afhds2a_opts, 0,
     nullptr, afhds2a_fix_options},
    {PROTOCOL_HUBSAN, "Hubsan4", A7105, HUBSAN_Cmds, AETRG, 13, 13, bind_when(0, "H107"),
     telem_when(2, "On", TELEM_QOVI), hubsan4_opts, PROTO_NO_ID, nullptr, hubsan_fix_options},
    {PROTOCOL_JOYSWAY, "Joysway", A7105, JOYSWAY_Cmds, AETRG, 4, 4, BIND_YES, NO_TELEM, joysway_opts},
    {PROTOCOL_BUGS3, "Bugs3", A7105, BUGS3_Cmds, AETRG, 10, 10, BIND_NO, telem_on(TELEM_FRSKY), bugs3_opts},
    {PROTOCOL_FRSKY2WAY, "Frsky", CC2500, FRSKY2WAY_Cmds, AETRG, 8, 8, BIND_NO, telem_when(0, "On", TELEM_FRSKY),
     frsky_opts},
    {PROTOCOL_FRSKY1WAY, "Frsky-V8", CC2500, FRSKY1WAY_Cmds, AETRG, 8, 8, BIND_NO, NO_TELEM, frsky1way_opts},
    {PROTOCOL_FRSKYX, "FrskyX", CC2500, FRSKYX_Cmds, AETRG, 16, 8, BIND_NO, telem_on(TELEM_FRSKY), frskyx_opts, 0,
     nullptr, frskyx_fix_options},
    {PROTOCOL_SKYARTEC, "Skyartec", CC2500, SKYARTEC_Cmds, AETRG, 7, 7, BIND_NO, NO_TELEM, nullptr},
    {PROTOCOL_SFHSS, "S-FHSS", CC2500, SFHSS_Cmds, AETRG, 8, 8, BIND_YES, NO_TELEM, SFHSS_opts},
    {PROTOCOL_CORONA, "Corona", CC2500, Corona_Cmds, AETRG, 8, 8, BIND_NO, NO_TELEM, corona_opts},
    {PROTOCOL_HITEC, "Hitec", CC2500, Hitec_Cmds, AETRG, 8, 8, BIND_NO, telem_on(TELEM_FRSKY), hitec_opts},
    {PROTOCOL_E010, "E010", CC2500, E010_Cmds, AETRG, 8, 8, BIND_YES, NO_TELEM, e010_opts},
    {PROTOCOL_V202, "V202", NRF24L01, V202_Cmds, AETRG, 12, 6, BIND_NO, NO_TELEM, v202_opts},
    {PROTOCOL_SLT, "SLT", NRF24L01, SLT_Cmds, AETRG, 13, 13, BIND_YES, NO_TELEM, slt_opts},
    {PROTOCOL_HISKY, "HiSky", NRF24L01, HiSky_Cmds, AETRG, 7, 6, BIND_NO, NO_TELEM, hisky_opts},
    {PROTOCOL_YD717, "YD717", NRF24L01, YD717_Cmds, AETRG, 9, 5, BIND_YES, NO_TELEM, yd717_opts},
    {PROTOCOL_SYMAX, "SymaX", NRF24L01, SYMAX_Cmds, AETRG, 9, 6, BIND_YES, NO_TELEM, symax_opts},
    {PROTOCOL_CFLIE, "CFlie", NRF24L01, CFlie_Cmds, AETRG, 12, 5, BIND_NO, telem_unless(0, "Off", TELEM_DSM),
     cflie_opts, 0, cflie_channels},
    {PROTOCOL_H377, "H377", NRF24L01, H377_Cmds, AETRG, 6, 6, BIND_NO, NO_TELEM, nullptr},
    {PROTOCOL_HM830, "HM830", NRF24L01, HM830_Cmds, TAERG, 5, 5, BIND_YES, NO_TELEM, nullptr},
    {PROTOCOL_KN, "KN", NRF24L01, KN_Cmds, TAERG, 11, 11, BIND_NO, NO_TELEM, KN_PROTOCOL_OPTIONS},
    {PROTOCOL_ESKY150, "ESky150", NRF24L01, ESKY150_Cmds, TAERG, 7, 4, BIND_NO, NO_TELEM, ESKY2_PROTOCOL_OPTIONS},
    {PROTOCOL_ESKY, "ESky", NRF24L01, ESKY_Cmds, AETRG, 6, 6, BIND_NO, NO_TELEM, nullptr},
    {PROTOCOL_BLUEFLY, "BlueFly", NRF24L01, BlueFly_Cmds, AETRG, 6, 6, BIND_NO, NO_TELEM, nullptr},
    {PROTOCOL_CX10, "CX10", NRF24L01, CX10_Cmds, AETRG, 12, 5, BIND_YES, NO_TELEM, cx10_opts},
    {PROTOCOL_CG023, "CG023", NRF24L01, CG023_Cmds, AETRG, 9, 9, BIND_YES, NO_TELEM, cg023_opts},
    {PROTOCOL_HONTAI, "HonTai", NRF24L01, HonTai_Cmds, AETRG, 11, 11, BIND_YES, NO_TELEM, hontai_opts},
    {PROTOCOL_FY326, "FY326", NRF24L01, FY326_Cmds, AETRG, 11, 11, BIND_YES, NO_TELEM, fy326_opts},
    {PROTOCOL_BAYANG, "Bayang", NRF24L01, Bayang_Cmds, AETRG, 14, 14, BIND_YES, telem_when(0, "On", TELEM_DSM),
     bay_opts},
    {PROTOCOL_H8_3D, "H8-3D", NRF24L01, H8_3D_Cmds, AETRG, 11, 11, BIND_YES, NO_TELEM, h8_3d_opts},
    {PROTOCOL_MJXQ, "MJXq", NRF24L01, MJXq_Cmds, AETRG, 12, 12, BIND_YES, NO_TELEM, mjxq_opts},
    {PROTOCOL_MT99XX, "MT99XX", NRF24L01, MT99XX_Cmds, AETRG, 9, 9, BIND_YES, NO_TELEM, mt99xx_opts},
    {PROTOCOL_ASSAN, "ASSAN", NRF24L01, ASSAN_Cmds, AETRG, 8, 8, BIND_NO, NO_TELEM, nullptr},
    {PROTOCOL_FQ777, "FQ777", NRF24L01, FQ777_Cmds, AETRG, 10, 10, BIND_YES, NO_TELEM, fq777_opts},
    {PROTOCOL_INAV, "iNAV", NRF24L01, INAV_Cmds, AETRG, 16, 16, BIND_YES, telem_when(0, "On", TELEM_DSM), inav_opts},
    {PROTOCOL_Q303, "Q303", NRF24L01, Q303_Cmds, AETRG, 11, 11, BIND_YES, NO_TELEM, q303_opts},
    {PROTOCOL_GW008, "GW008", NRF24L01, GW008_Cmds, AETRG, 6, 6, BIND_YES, NO_TELEM, nullptr},
    {PROTOCOL_DM002, "DM002", NRF24L01, DM002_Cmds, AETRG, 10, 10, BIND_YES, NO_TELEM, nullptr},
    {PROTOCOL_BUGS3MINI, "Bugs3Mini", NRF24L01, BUGS3MINI_Cmds, AETRG, 10, 10, BIND_NO, telem_on(TELEM_FRSKY),
     bugs3mini_opts},
    {PROTOCOL_E012, "E012", NRF24L01, E012_Cmds, AETRG, 10, 10, BIND_YES, NO_TELEM, nullptr},
    {PROTOCOL_E015, "E015", NRF24L01, E015_Cmds, AETRG, 10, 10, BIND_YES, NO_TELEM, nullptr},
    {PROTOCOL_NCC1701, "NCC1701", NRF24L01, NCC1701_Cmds, AETRG, 5, 5, BIND_YES, telem_on(TELEM_FRSKY), nullptr},
    {PROTOCOL_V911S, "V911S", NRF24L01, V911S_Cmds, AETRG, 5, 5, BIND_NO, NO_TELEM, nullptr},
    {PROTOCOL_GD00X, "GD00X", NRF24L01, GD00X_Cmds, AETRG, 5, 5, BIND_YES, NO_TELEM, nullptr},
    {PROTOCOL_LOLI, "LOLI", NRF24L01, LOLI_Cmds, AETRG, 8, 8, BIND_NO, telem_on(TELEM_FRSKY), loli_opts},
    {PROTOCOL_E016H, "E016H", NRF24L01, E016H_Cmds, AETRG, 8, 8, BIND_YES, NO_TELEM, nullptr},
    {PROTOCOL_V761, "V761", NRF24L01, V761_Cmds, AETRG, 5, 5, BIND_YES, NO_TELEM, nullptr},
    {PROTOCOL_PPM, "PPM", NO_MODULE, PPMOUT_Cmds, nullptr, 16, 6, BIND_YES, NO_TELEM, ppm_opts, PROTO_NO_ID,
     ppm_channels, ppm_defaults},
    {PROTOCOL_USBHID, "USBHID", NO_MODULE, USBHID_Cmds, nullptr, 12, 6, BIND_YES, NO_TELEM, nullptr, PROTO_NO_ID},
};
static_assert(std::size(TABLE) == PROTOCOL_COUNT);
static_assert([] {
    for (unsigned i = 0; i < std::size(TABLE); i++)
        if (TABLE[i].id != i)
            return false;
    return true;
}());

// Numbers beyond the table behave as "None" without module.
constexpr ProtocolEntry OUT_OF_RANGE = TABLE[PROTOCOL_NONE];

// Copies one field out of every row into an array of its own at compile time, so the public arrays
// below cannot drift from TABLE. The field is picked by the function passed in.
template <typename T, typename F>
constexpr std::array<T, PROTOCOL_COUNT> column(F field)
{
    // The braces are needed: before C++20 a constexpr function may not define a variable without
    // initializing it.
    std::array<T, PROTOCOL_COUNT> out{};
    for (int i = 0; i < PROTOCOL_COUNT; i++)
        out[i] = field(TABLE[i]);
    return out;
}

// Looked up afresh on every call, so answers follow a change of Model.protocol at once and nothing
// has to be refreshed.
const ProtocolEntry &current()
{
    return PROTOCOL_Entry(Model.protocol);
}

bool option_test(const OptionIs &test)
{
    return PROTOCOL_OptionIs(test.option, test.value);
}
}  // namespace

constexpr std::array<const char *, PROTOCOL_COUNT> ProtocolNames =
    column<const char *>([](const ProtocolEntry &e) { return e.name; });
// The entries for None, PPM and USBHID are null, so check before reading a map.
// PROTOCOL_ChannelMap can return null for the same reason.
constexpr std::array<const uint8_t *, PROTOCOL_COUNT> ProtocolChannelMap =
    column<const uint8_t *>([](const ProtocolEntry &e) { return e.channel_map; });

// The parameter is unsigned, so a negative number turns into a very large one and also ends at
// OUT_OF_RANGE. The reference is always valid and refers to constant data, so it may be kept.
const ProtocolEntry &PROTOCOL_Entry(unsigned protocol)
{
    return protocol < PROTOCOL_COUNT ? TABLE[protocol] : OUT_OF_RANGE;
}

const char *PROTOCOL_Name(unsigned protocol)
{
    return PROTOCOL_Entry(protocol).name;
}

const uint8_t *PROTOCOL_ChannelMap()
{
    return current().channel_map;
}

// Finds the option in the current protocol's table, turns the text into its index among the values
// and compares that with the number stored in the model. A protocol without that option or a text
// that is not listed gives false, not an error.
bool PROTOCOL_OptionIs(uint8_t option, const char *value)
{
    const char *const *opt = PROTOCOL_Option(current().options, option);
    // The limit on option must be checked before Model.proto_opts is read below; a table could
    // list more options than the model has slots.
    if (!opt || option >= NUM_PROTO_OPTS)
        return false;
    int index = PROTOCOL_OptionValueIndex(opt, value);
    // A negative index means that the text was not found. Without the first test, a negative
    // number stored in the model could pass for a match.
    return index >= 0 && Model.proto_opts[option] == index;
}

// Reads the current row and answers from its columns, resolving the rules that depend on options
// or on the fixed id. Numbers, flags and pointers all travel in the one intptr_t, so the caller
// must know from the command what it gets back.
intptr_t PROTOCOL_TableAnswer(ProtoCmds cmd)
{
    const ProtocolEntry &e = current();
    switch (cmd) {
        case PROTO_CMD_CHECK_AUTOBIND:
            switch (e.autobind.kind) {
                case AutoBind::No: return 0;
                case AutoBind::Yes: return 1;
                // Without a fixed id in the model the protocol binds at every start; once one is
                // set, it does not.
                case AutoBind::WithoutFixedId: return Model.fixed_id == 0;
                case AutoBind::WhenOption: return option_test(e.autobind.test);
            }
            // The switch above names every kind and has no default, so a compiler can warn when a
            // kind is added. This line only serves a value outside the enumeration.
            return 0;
        // The function wins over the column: PPM lists 16 here but answers what fits into its
        // frame.
        case PROTO_CMD_NUM_CHANNELS: return e.max_channels_fn ? e.max_channels_fn() : e.max_channels;
        case PROTO_CMD_DEFAULT_NUM_CHANNELS: return e.default_channels;
        // For protocols flagged PROTO_NO_ID the answer is 0 even if the model still holds a fixed
        // id.
        case PROTO_CMD_CURRENT_ID: return (e.flags & PROTO_NO_ID) ? 0 : Model.fixed_id;
        case PROTO_CMD_GET_OPTIONS:
            // This question has a side effect: values are repaired in the model before the table
            // goes out, so a page reading them afterwards sees usable numbers. Other commands do
            // not repair, and may still see the raw values.
            if (e.fix_options)
                e.fix_options();
            return reinterpret_cast<intptr_t>(e.options);
        case PROTO_CMD_TELEMETRY_STATE:
            switch (e.telemetry.kind) {
                case TelemState::Unsupported: return -1;
                case TelemState::On: return 1;
                // The bool becomes 1 or 0, so 0 means that telemetry exists but is switched off,
                // as distinct from -1 for unsupported.
                case TelemState::WhenOption: return option_test(e.telemetry.test);
                case TelemState::UnlessOption: return !option_test(e.telemetry.test);
            }
            return -1;
        case PROTO_CMD_TELEMETRY_TYPE: return e.telemetry.type;
        default: return 0;
    }
}
