// The model setup page as a user works it: the protocol changed on screen
// (channels re-seated, the protocol silent until Bind/Re-Init), the name and
// the fixed id through the keyboards, the file list (load with the save of
// the old model, copy, template, icon, layout), the mixer mode against the
// model type, PPM input, the swash and protocol option sub-pages; checked
// in Model, the channels, the radio bus, the files written and the screen.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/mixer.h"
#include "config/config.h"
#include "config/tx.h"
#include "emu/headless.h"
#include "page_fixture.h"
#include "pages/page_storage.h"
#include "protocol/interface.h"
#include "support/radio_bus.h"

namespace {
auto &page = gui_objs.u.model.u.page;
auto &sub = gui_objs.u.model.u.sub;
auto &ppm = gui_objs.u.model.u.ppm;
auto &list = gui_objs.u.model.u.list;

std::string shipped(const std::string &path)
{
    return TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/" + path);
}

std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

int returned;
// The sticks by their place on the case (mode 2) and full throttle.
constexpr int AILERON_STICK = 1, THROTTLE_STICK = 2;
constexpr int THROTTLE_UP = 10;  // by the layout list's return callback

class ModelPage : public PageTest {
  protected:
    void open()
    {
        PAGE_SetSection(PAGE_GROUP_MODEL);
        if (PAGE_GetID() != PAGEID_MODEL)
            key(BUT_RIGHT);  // from the Mixer page
        ASSERT_EQ(PAGE_GetID(), PAGEID_MODEL);
        run(200);
    }
    std::string file(const std::string &path) { return TEST_ReadFile(fs + "/" + path); }

    // A selector's arrows and middle.
    static void right(const GuiTextSelect &s) { tap(s.box.x + s.box.width - 8, s.box.y + s.box.height / 2); }
    static void left(const GuiTextSelect &s) { tap(s.box.x + 8, s.box.y + s.box.height / 2); }
    static void middle(const GuiTextSelect &s) { tap_centre(&s); }
    static std::string label(const GuiLabel &l) { return shown(l); }
    static std::string row(int r) { return list.list.string_cb(static_cast<uint8_t>(r - 1), list.list.data); }
    // Taps list row r (1-based) among those shown from the top.
    static void tap_row(int r)
    {
        const GuiListbox &l = list.list;
        tap(l.box.x + 40, l.box.y + (r - 1 - l.cur_pos) * l.text_height + l.text_height / 2);
    }
    static void tap_list_ok() { tap_centre(&list.ok); }

    // Keyboard keys (letters layout and number pad) by their place.
    static void tap_printable(int r, int index, int first, int count)
    {
        tap((index - first) * 32 + (10 - count) * 32 / 2 + 16, r * 52 + 30 + 26);
    }
    static void type(const char *text)
    {
        const char *rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        for (; *text; text++) {
            if (*text >= '1' && *text <= '9') {
                const int n = *text - '1';
                tap_printable(n / 3, n % 3, 0, 3);
                continue;
            }
            if (*text == '0') {
                tap(144 + 16, 3 * 52 + 30 + 26);
                continue;
            }
            for (int r = 0; r < 3; r++)
                if (const char *p = strchr(rows[r], toupper(*text)))
                    tap_printable(r, static_cast<int>(p - rows[r]) + (r == 2), r == 2,
                                  static_cast<int>(strlen(rows[r])));
        }
    }
    static void tap_del() { tap(275 + 22, 134 + 26); }
    static void tap_done() { tap(269 + 25, 186 + 26); }

    // Screenshots for a look by eye: written where QOVI_SHOTS points.
    static void shot(const char *name)
    {
        run(200);
        if (const char *dir = getenv("QOVI_SHOTS"))
            HEADLESS_WritePNG((std::string(dir) + "/" + name + ".png").c_str());
    }
};

// ---- Protocol ----------------------------------------------------------------------

TEST_F(ModelPage, ChangingTheProtocolReseatsTheChannelsAndStartsOnlyThroughReInit)
{
    start();
    open();
    ASSERT_EQ(Model.protocol, PROTOCOL_DSMX);
    ASSERT_EQ(shown(page.protocol), "DSMX");
    ASSERT_TRUE(PROTOCOL_GetState() & STATE_RUNNING);
    // DSMX carries the throttle on Ch1, J6Pro the aileron.
    stick(THROTTLE_STICK, 10 - THROTTLE_UP);
    stick(AILERON_STICK, 10);
    run(100);
    const int32_t aileron_full = Channels[1];
    ASSERT_GT(aileron_full, 9000);

    BusRecorder bus;
    right(page.protocol);
    EXPECT_EQ(Model.protocol, PROTOCOL_J6PRO);
    EXPECT_EQ(shown(page.protocol), "J6Pro");
    EXPECT_EQ(Model.num_channels, 6);
    EXPECT_EQ(shown(page.num_channels), "6");
    run(300);
    EXPECT_EQ(Channels[0], aileron_full) << "Ch1 follows the aileron stick now";
    stick(AILERON_STICK, 0);
    run(100);
    EXPECT_LT(Channels[0], -9000);
    EXPECT_FALSE(PROTOCOL_GetState() & STATE_LOADED) << "a protocol change alone starts nothing";
    shot("model_page_j6pro");
    tap_centre(&page.bind);
    run(300);
    EXPECT_TRUE(PROTOCOL_GetState() & STATE_RUNNING);
    // J6Pro binds; Ok on its binding dialog gives the transmitter back.
    ASSERT_TRUE(PAGE_DialogVisible());
    key(BUT_ENTER);
    ASSERT_FALSE(PAGE_DialogVisible());

    // Back to DSMX: silent on the bus until Bind.
    left(page.protocol);
    ASSERT_EQ(Model.protocol, PROTOCOL_DSMX);
    EXPECT_EQ(Model.num_channels, 7);
    stick(AILERON_STICK, 10);
    run(300);
    EXPECT_EQ(Channels[1], aileron_full) << "the aileron back on Ch2";
    bus.clear();
    run(500);
    EXPECT_TRUE(bus.all().empty()) << "a protocol change alone sends nothing";
    EXPECT_EQ(shown(page.bind), "Bind");
    tap_centre(&page.bind);
    run(300);
    EXPECT_TRUE(PROTOCOL_GetState() & STATE_RUNNING);
    EXPECT_FALSE(bus.all().empty()) << "Bind starts the protocol on its chip";
    ASSERT_TRUE(PAGE_DialogVisible());
    key(BUT_ENTER);
    right(page.protocol);

    // The file says so at the next save.
    CONFIG_SaveModelIfNeeded();
    const std::string saved = file("models/model1.ini");
    EXPECT_TRUE(contains(saved, "protocol=J6Pro")) << saved;
    EXPECT_TRUE(contains(saved, "[channel1]\ntemplate=expo_dr\n[mixer]\nsrc=AIL\ndest=Ch1")) << saved;
}

TEST_F(ModelPage, ProtocolNamesPowerAndItsMemoryFollowTheModules)
{
    // Without the CC2500 the FrSky protocols are offered behind a "*".
    set_file("hardware.ini", replaced(shipped("hardware.ini"), "enable-CC2500 = A14\n", ""));
    start();
    open();
    ASSERT_EQ(shown(page.tx_power), "150mW");
    left(page.tx_power);
    left(page.tx_power);
    ASSERT_EQ(shown(page.tx_power), "30mW");
    struct Case {
        unsigned protocol;
        const char *name;
        const char *power;
    };
    const Case cases[] = {
        {PROTOCOL_NONE, "None", "Default"},
        {PROTOCOL_DSMX, "DSMX", "30mW"},  // the power amplifier's choice comes back
        {PROTOCOL_FRSKYX, "*FrskyX", "Default"},
        {PROTOCOL_FLYSKY, "Flysky", "Default"},
        {PROTOCOL_DSM2, "DSM2", "30mW"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        while (Model.protocol != c.protocol)
            (Model.protocol < c.protocol ? right : left)(page.protocol);
        EXPECT_EQ(shown(page.protocol), c.name);
        EXPECT_EQ(shown(page.tx_power), c.power);
        EXPECT_EQ(Model.num_channels, PROTOCOL_DefaultNumChannels());
        for (int16_t opt : Model.proto_opts)
            EXPECT_EQ(opt, 0);
    }
    EXPECT_EQ(Model.tx_power, TXPOWER_30mW);
}

TEST_F(ModelPage, ProtocolOptionsStepByTheirKind)
{
    // AFHDS2A: lists, a range with a step, a range with a big step, a plain range.
    set_file("models/model1.ini", replaced(shipped("models/model1.ini"), "protocol=DSMX", "protocol=AFHDS-2A"));
    start();
    open();
    ASSERT_EQ(Model.protocol, PROTOCOL_AFHDS2A);
    // The DSMX mix lines leave AFHDS-2A's throttle channel off its safe
    // value: Ok on the safety warning overrides it.
    ASSERT_TRUE(PAGE_DialogVisible());
    key(BUT_ENTER);
    middle(page.protocol);
    ASSERT_TRUE(live(sub.title));
    EXPECT_EQ(label(sub.title), "AFHDS-2A");
    struct Case {
        int option;
        const char *name;
        int steps;  // taps on the right arrow (negative: left)
        int16_t value;
        const char *text;
    };
    const Case cases[] = {
        {0, "Outputs", 3, 3, "PPM/SBUS"}, {0, "Outputs", 2, 3, "PPM/SBUS"},  // held at the last value
        {1, "Servo Hz", 1, 55, "55"},     {1, "Servo Hz", -3, 50, "50"},
        {3, "Freq Tune", -2, -2, "-2"},   {4, "RX ID", 1, 1, "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(label(sub.label[c.option]), c.name);
        for (int i = 0; i < std::abs(c.steps); i++)
            (c.steps > 0 ? right : left)(sub.value[c.option]);
        EXPECT_EQ(Model.proto_opts[c.option], c.value);
        EXPECT_EQ(shown(sub.value[c.option]), c.text);
    }
    // Holding an arrow takes the big step.
    const GuiTextSelect &tune = sub.value[3];
    tap(tune.box.x + tune.box.width - 8, tune.box.y + 4, 1050);
    EXPECT_GE(Model.proto_opts[3], 8);
    EXPECT_EQ(Model.proto_opts[3] % 10, 8) << "steps of 10 from -2";
    EXPECT_FALSE(live(sub.label[6])) << "six options, six rows";
    shot("model_page_options");
    long_key(BUT_ENTER);  // Ok
    EXPECT_TRUE(live(page.protocol));
    EXPECT_EQ(PAGE_GetModal(), 0);
}

// ---- Name and fixed id ---------------------------------------------------------------

TEST_F(ModelPage, TheNameIsTypedOnTheKeyboardCutAtTheFieldAndSavedAtOnce)
{
    start();
    open();
    tap_centre(&page.name);
    ASSERT_TRUE(GUI_IsModal());
    EXPECT_EQ(PAGE_GetModal(), 1);
    for (int i = 0; i < 10; i++)
        tap_del();
    type("spitfire");  // the keyboard starts in small letters
    shot("model_page_keyboard");
    tap_done();
    EXPECT_STREQ(Model.name, "spitfire");
    EXPECT_TRUE(live(page.name));
    EXPECT_EQ(PAGE_GetModal(), 0);
    EXPECT_TRUE(contains(file("models/model1.ini"), "name=spitfire\n")) << "renaming writes the file at once";

    // Longer than the field: the keyboard stops at 23 characters; the button
    // shows it shortened, ending in "..".
    tap_centre(&page.name);
    type("QWERTYUIOPASDFGHJKL");
    tap_done();
    EXPECT_EQ(strlen(Model.name), 23u);
    EXPECT_STREQ(Model.name, "spitfireqwertyuiopasdfg");
    const std::string button = shown(page.name);
    EXPECT_LT(button.size(), 23u);
    EXPECT_EQ(button.substr(button.size() - 2), "..");
    EXPECT_EQ(button.substr(0, button.size() - 2), std::string(Model.name).substr(0, button.size() - 2));
    shot("model_page_long_name");

    // Exit leaves the name as it was.
    tap_centre(&page.name);
    tap_del();
    key(BUT_EXIT);
    EXPECT_STREQ(Model.name, "spitfireqwertyuiopasdfg");

    // The next start reads back the name typed, all 23 characters; a
    // longer one in a file is cut there.
    EXPECT_TRUE(contains(file("models/model1.ini"), "name=spitfireqwertyuiopasdfg\n"));
    ASSERT_EQ(CONFIG_ReadModel(1), 1);
    EXPECT_STREQ(Model.name, "spitfireqwertyuiopasdfg");
    TEST_WriteFile(fs + "/models/model1.ini", replaced(file("models/model1.ini"), "name=spitfireqwertyuiopasdfg",
                                                       "name=abcdefghijklmnopqrstuvwxyz"));
    ASSERT_EQ(CONFIG_ReadModel(1), 1);
    EXPECT_STREQ(Model.name, "abcdefghijklmnopqrstuvw");
}

TEST_F(ModelPage, TheFixedIdComesFromTheNumberPad)
{
    start();
    open();
    EXPECT_EQ(shown(page.fixed_id), "None");
    tap_centre(&page.fixed_id);
    ASSERT_TRUE(GUI_IsModal());
    // Pre-filled with the protocol's own id; cleared and typed over.
    const uint32_t own = PROTOCOL_CurrentID();
    EXPECT_STREQ(gui_objs.u.model.u.keyboard.text, own ? std::to_string(own).c_str() : "");
    for (int i = 0; i < 8; i++)
        tap_del();
    type("1234567");  // the 7 would pass 999999
    tap_done();
    EXPECT_EQ(Model.fixed_id, 123456u);
    EXPECT_EQ(shown(page.fixed_id), "123456");
    // An emptied pad means no fixed id.
    tap_centre(&page.fixed_id);
    for (int i = 0; i < 8; i++)
        tap_del();
    tap_done();
    EXPECT_EQ(Model.fixed_id, 0u);
    EXPECT_EQ(shown(page.fixed_id), "None");
}

// ---- Mixer mode, model type, PPM input, swash -----------------------------------------

TEST_F(ModelPage, AnAirplaneLeavesTheStandardMixerAndItsHeader)
{
    set_file("tx.ini", "splash_delay=0\ncurrent_model=2\n");
    start();
    ASSERT_EQ(Model.mixer_mode, MIXER_STANDARD);
    PAGE_ChangeByID(PAGEID_MODEL);
    run(200);
    EXPECT_FALSE(live(gui_objs.next_icon)) << "Standard mode: the exit-only header";
    EXPECT_EQ(shown(page.mixer_mode), "Standard");
    right(page.type);
    EXPECT_EQ(Model.type, MODELTYPE_PLANE);
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED);
    EXPECT_EQ(shown(page.mixer_mode), "Advanced");
    EXPECT_TRUE(live(gui_objs.next_icon)) << "the standard header again";
    right(page.mixer_mode);
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED) << "only a helicopter has the Standard mode";
    middle(page.type);
    EXPECT_TRUE(live(page.type)) << "no swash page for an airplane";

    // Back to a helicopter: the swash sub-page.
    left(page.type);
    middle(page.type);
    ASSERT_TRUE(live(sub.title));
    EXPECT_EQ(label(sub.title), "Helicopter");
    EXPECT_EQ(shown(sub.value[0]), "120");
    right(sub.value[0]);
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_120X);
    middle(sub.value[1]);  // ELE Inv
    right(sub.value[3]);   // COL Inv
    EXPECT_EQ(Model.swash_inv, 0x05);
    EXPECT_EQ(shown(sub.value[1]), "Inverted");
    left(sub.value[1]);
    EXPECT_EQ(Model.swash_inv, 0x04);
    const uint8_t ail = Model.ail_mix;
    right(sub.value[5]);
    EXPECT_EQ(Model.ail_mix, ail + 1);
    shot("model_page_swash");
    tap_centre(&gui_objs.next_icon);  // Ok
    EXPECT_TRUE(live(page.type));
}

TEST_F(ModelPage, TheStandardMixerIsTakenOnlyByHelicoptersWhoseLinesFitIt)
{
    struct Case {
        const char *what;
        std::string model2;  // the file of the model shown
        bool standard;       // after a step to the right
    };
    const std::string heli = replaced(shipped("models/model2.ini"), "mixermode=Standard", "mixermode=Advanced");
    const Case cases[] = {
        {"a standard helicopter", heli, true},
        // The same helicopter with a line the standard layout has no place for.
        {"an extra mix line", replaced(heli, "[channel1]\n", "[channel1]\n[mixer]\nsrc=RUD\ndest=Ch1\nmuxtype=add\n"),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        files.clear();
        set_file("tx.ini", "splash_delay=0\ncurrent_model=2\n");
        set_file("models/model2.ini", c.model2);
        start();
        ASSERT_EQ(Model.mixer_mode, MIXER_ADVANCED);
        PAGE_ChangeByID(PAGEID_MODEL);
        run(200);
        ASSERT_TRUE(live(gui_objs.next_icon));
        right(page.mixer_mode);
        EXPECT_EQ(Model.mixer_mode, c.standard ? MIXER_STANDARD : MIXER_ADVANCED);
        EXPECT_EQ(shown(page.mixer_mode), c.standard ? "Standard" : "Advanced");
        EXPECT_EQ(live(gui_objs.next_icon), !c.standard) << "the header follows the mode";
        EXPECT_TRUE(live(gui_objs.exit_icon));
        TearDown();
        SetUp();
    }
}

TEST_F(ModelPage, PpmInputMapsChannelsOrSticks)
{
    set_file("models/model1.ini", replaced(shipped("models/model1.ini"), "num_channels=7", "num_channels=12"));
    start();
    open();
    ASSERT_EQ(Model.num_channels, 12);
    right(page.ppm_in);
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_TRAIN1);
    for (int i = 0; i < MAX_PPM_IN_CHANNELS; i++)
        EXPECT_EQ(Model.ppmin_map[i], i);
    right(page.ppm_in);
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_TRAIN2);
    const int8_t sticks[MAX_PPM_IN_CHANNELS] = {1, 2, 3, 4, -1, -1, -1, -1};
    EXPECT_EQ(0, memcmp(Model.ppmin_map, sticks, sizeof(sticks)));

    middle(page.ppm_in);
    ASSERT_TRUE(live(ppm.title));
    EXPECT_EQ(label(ppm.title), "Trainer Cfg (Stick)");
    EXPECT_EQ(label(ppm.map_label[4]), "PPM5");
    EXPECT_EQ(shown(ppm.map[4]), "None");
    right(ppm.value[1]);  // Center PW
    EXPECT_EQ(Model.ppmin_centerpw % 10, 0);
    shot("model_page_ppm_stick");
    tap_centre(&gui_objs.next_icon);

    // Extend: the number of inputs, no map.
    right(page.ppm_in);
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_SOURCE);
    middle(page.ppm_in);
    EXPECT_EQ(label(ppm.title), "PPMIn Cfg (Extend)");
    EXPECT_FALSE(live(ppm.map[0]));
    tap_centre(&gui_objs.next_icon);

    // Channel mode with 12 channels, then the model cut to 4: entries beyond
    // its channels show "None" and step from there.
    left(page.ppm_in);
    left(page.ppm_in);
    ASSERT_EQ(Model.ppmin_mode, PPM_IN_TRAIN1);
    ASSERT_EQ(Model.ppmin_map[5], 5);
    for (int i = 0; i < 8; i++)
        left(page.num_channels);
    ASSERT_EQ(Model.num_channels, 4);
    middle(page.ppm_in);
    EXPECT_EQ(label(ppm.title), "Trainer Cfg (Channel)");
    EXPECT_EQ(shown(ppm.map[5]), "None");
    EXPECT_EQ(shown(ppm.map[2]), "Ch3");
    right(ppm.map[5]);
    EXPECT_EQ(Model.ppmin_map[5], 0);
    right(ppm.map[3]);
    EXPECT_EQ(Model.ppmin_map[3], 3) << "held at the last channel";
    left(ppm.map[0]);
    EXPECT_EQ(shown(ppm.map[0]), "None");
    EXPECT_EQ(Model.ppmin_map[0], -1);
    tap_centre(&gui_objs.next_icon);
    left(page.ppm_in);
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_OFF);
}

// ---- File operations -------------------------------------------------------------------

TEST_F(ModelPage, LoadingAnotherModelSavesTheOldOneAndStartsTheNewBehindTheSafetyCheck)
{
    // No stand-in telemetry: the glider's FrSky frames would set its ground
    // level within milliseconds, a change of the model of its own.
    RADIO_SetTelemetryStandIn(false);
    start();
    open();
    right(page.type);  // an unsaved change: Multirotor
    ASSERT_EQ(Model.type, MODELTYPE_MULTI);
    middle(page.file);  // "Load..."
    ASSERT_TRUE(live(list.list));
    EXPECT_EQ(list.list.item_count, 5);
    EXPECT_EQ(list.list.selected, 0) << "the current model is chosen";
    EXPECT_EQ(row(1), "1: Cessna 182 (unsaved)");
    EXPECT_EQ(row(2), "2: Trex 450 Pro");
    EXPECT_EQ(row(4), "4: Easy Glider");
    EXPECT_STREQ(list.preview.file, "modelico/plane.bmp");
    tap_row(2);
    EXPECT_STREQ(list.preview.file, "modelico/heli.bmp") << "the type's picture of a file without an icon";
    tap_row(4);
    EXPECT_STREQ(list.preview.file, "modelico/glider.bmp");
    shot("model_page_load_list");

    // The throttle is up: the new protocol waits for safe inputs.
    stick(THROTTLE_STICK, THROTTLE_UP);
    run(100);
    tap_list_ok();
    EXPECT_EQ(Transmitter.current_model, 4);
    EXPECT_STREQ(Model.name, "Easy Glider");
    EXPECT_TRUE(live(page.file) || PAGE_DialogVisible()) << "back on the model page";
    EXPECT_TRUE(contains(file("models/model1.ini"), "type=multi\n")) << "the old model was saved";
    EXPECT_TRUE(contains(file("tx.ini"), "current_model=4")) << file("tx.ini");
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    EXPECT_TRUE(PAGE_DialogVisible()) << "the safety warning";
    // Throttle down: the warning closes by itself and the protocol starts.
    stick(THROTTLE_STICK, 10 - THROTTLE_UP);
    run(300);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    EXPECT_TRUE(PROTOCOL_GetState() & STATE_RUNNING);

    // An unchanged model is not written again; the current model loads nothing.
    const std::string model4 = file("models/model4.ini");
    middle(page.file);
    ASSERT_TRUE(live(list.list));
    EXPECT_EQ(row(4), "4: Easy Glider");
    tap_list_ok();
    EXPECT_EQ(file("models/model4.ini"), model4);
    EXPECT_EQ(Transmitter.current_model, 4);
    RADIO_SetTelemetryStandIn(true);
}

TEST_F(ModelPage, TheModelListCountsUpToTheFirstGapAndNamesWhatItReads)
{
    set_file("models/model3.ini", "name=Heli\n[radio]\nprotocol=DSMX\n");
    set_file("models/model2.ini", "[radio]\nprotocol=DSMX\nname=notatop\n");
    set_file("models/model6.ini", "name=Six\n");
    set_file("tx.ini", "splash_delay=0\ncurrent_model=3\n");
    start();
    ASSERT_EQ(unlink((fs + "/models/model5.ini").c_str()), 0) << "a gap at 5";
    ASSERT_STREQ(Model.name, "Heli");
    open();
    right(page.file);  // "Copy To..."
    EXPECT_EQ(shown(page.file), "Copy To...");
    middle(page.file);
    ASSERT_TRUE(live(list.list));
    EXPECT_EQ(list.list.item_count, 5) << "model5.ini is missing: model6.ini is not listed, 5 is offered as new";
    EXPECT_EQ(row(5), "5: New");
    EXPECT_EQ(list.list.selected, -1) << "Copy To chooses nothing";
    EXPECT_EQ(row(2), "2: NONE") << "a name below the top section is not the model's name";
    EXPECT_EQ(row(3), "3: Heli");
    EXPECT_EQ(shown(list.ok), "Save");
    // Nothing chosen: Save only closes.
    tap_list_ok();
    EXPECT_TRUE(live(page.file));
    EXPECT_EQ(Transmitter.current_model, 3);

    right(page.type);
    left(page.file);
    middle(page.file);
    EXPECT_EQ(row(3), "3: Heli (unsaved)");
}

TEST_F(ModelPage, CopyToWritesTheCurrentModelUnderAnotherNumberAndLoadsIt)
{
    start();
    open();
    right(page.type);  // unsaved
    right(page.file);
    middle(page.file);
    tap_row(3);
    // Model 3 exists: the copy asks first; Cancel stays in the list.
    const std::string quad = file("models/model3.ini");
    tap_list_ok();
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(gui_objs.dialog.title, "Copy To...");
    EXPECT_STREQ(gui_objs.dialog.text_cb(&gui_objs.dialog, gui_objs.dialog.data), "Overwrite model 3?");
    shot("copy_to_question");
    tap_centre(&gui_objs.dialog.but2);
    EXPECT_FALSE(PAGE_DialogVisible());
    EXPECT_TRUE(live(list.list)) << "still choosing";
    EXPECT_EQ(file("models/model3.ini"), quad);
    EXPECT_EQ(Transmitter.current_model, 1);
    tap_list_ok();
    ASSERT_TRUE(PAGE_DialogVisible());
    tap_centre(&gui_objs.dialog.but1);  // Ok
    EXPECT_EQ(Transmitter.current_model, 3);
    EXPECT_STREQ(Model.name, "Cessna 182");
    EXPECT_EQ(Model.type, MODELTYPE_MULTI);
    const std::string copy = file("models/model3.ini");
    EXPECT_TRUE(contains(copy, "name=Cessna 182\n") && contains(copy, "type=multi\n")) << copy;
    EXPECT_TRUE(contains(file("models/model1.ini"), "type=plane\n")) << "the original stays as saved";

    // A copy that cannot be written loads nothing: the model and its change stay.
    ASSERT_EQ(0, remove((fs + "/models/model4.ini").c_str()));
    ASSERT_EQ(0, mkdir((fs + "/models/model4.ini").c_str(), 0755));
    left(page.type);  // Airplane, unsaved
    right(page.file);
    middle(page.file);
    tap_row(4);
    testing::internal::CaptureStdout();
    tap_list_ok();
    tap_centre(&gui_objs.dialog.but1);  // overwrite: Ok
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(contains(out, "models/model4.ini")) << out;
    EXPECT_EQ(Transmitter.current_model, 3);
    EXPECT_EQ(Model.type, MODELTYPE_PLANE);
    EXPECT_TRUE(CONFIG_IsModelChanged());

    // A model file that cannot be read loads as the defaults, told once;
    // nothing is written over it.
    middle(page.file);
    EXPECT_EQ(row(4), "4: NONE");
    tap_row(4);
    testing::internal::CaptureStdout();
    tap_list_ok();
    fflush(stdout);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_TRUE(contains(out, "models/model4.ini: cannot be read")) << out;
    EXPECT_EQ(Transmitter.current_model, 4);
    EXPECT_STREQ(Model.name, "Model4");
    EXPECT_TRUE(contains(file("models/model3.ini"), "type=plane\n")) << "the old model was saved first";
    struct stat st;
    ASSERT_EQ(0, stat((fs + "/models/model4.ini").c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(ModelPage, CopyToOffersTheNextFreeNumberAsANewModel)
{
    start();
    open();
    right(page.file);  // Copy To...
    middle(page.file);
    EXPECT_EQ(list.list.item_count, 6) << "the five shipped models and a new one";
    EXPECT_EQ(row(6), "6: New");
    EXPECT_EQ(row(1), "1: Cessna 182");
    tap_row(6);
    shot("copy_to_new");
    tap_list_ok();
    EXPECT_FALSE(PAGE_DialogVisible()) << "nothing to overwrite";
    EXPECT_EQ(Transmitter.current_model, 6);
    EXPECT_STREQ(Model.name, "Cessna 182");
    EXPECT_TRUE(contains(file("models/model6.ini"), "name=Cessna 182\n"));
    EXPECT_EQ(file("models/model1.ini"), shipped("models/model1.ini"));
    // The list now holds six models and offers 7.
    if (shown(page.file) != "Copy To...")
        right(page.file);
    ASSERT_EQ(shown(page.file), "Copy To...");
    middle(page.file);
    EXPECT_EQ(list.list.item_count, 7);
    EXPECT_EQ(row(6), "6: Cessna 182");
    EXPECT_EQ(row(7), "7: New");
    tap_centre(&gui_objs.prev_icon);  // Cancel
    EXPECT_FALSE(fexists("models/model7.ini"));
}

TEST_F(ModelPage, TemplatesIconsAndLayoutsComeFromTheirDirectories)
{
    // An icon outside "modelico/" is never taken from a model file.
    set_file("models/model2.ini", "name=Sneaky\nicon=../media/splash.bmp\ntype=multi\n");
    start();
    open();

    // Templates: their names translated, the chosen one applied.
    right(page.file);
    right(page.file);
    EXPECT_EQ(shown(page.file), "Template..");
    middle(page.file);
    EXPECT_EQ(list.list.item_count, 4);
    EXPECT_EQ(list.list.selected, 0);
    EXPECT_EQ(row(1), "1: Delta / flying wing");
    EXPECT_EQ(row(4), "4: Plane");
    EXPECT_FALSE(live(list.preview));
    tap_row(3);  // multi.ini
    tap_list_ok();
    EXPECT_EQ(Model.templates[5], MIXERTEMPLATE_COMPLEX);
    EXPECT_EQ(Model.templates[6], MIXERTEMPLATE_NONE);
    EXPECT_STREQ(Model.name, "Cessna 182") << "a template leaves the name";

    // Icons: "Default" and the pictures, the model's own chosen.
    tap_centre(&page.icon);
    ASSERT_TRUE(live(list.list));
    EXPECT_EQ(list.list.item_count, 6);
    EXPECT_EQ(row(1), "Default");
    EXPECT_EQ(row(2), "car.bmp");
    EXPECT_EQ(list.list.selected, 5) << "plane.bmp";
    EXPECT_STREQ(list.preview.file, "modelico/plane.bmp");
    tap_row(2);
    EXPECT_STREQ(list.preview.file, "modelico/car.bmp");
    EXPECT_EQ(list.preview.box.width, 96);  // the picture's own size
    shot("model_page_icons");
    tap_list_ok();
    EXPECT_STREQ(Model.icon, "modelico/car.bmp");
    tap_centre(&page.icon);
    EXPECT_EQ(list.list.selected, 1);
    tap_row(1);
    EXPECT_STREQ(list.preview.file, "modelico/plane.bmp") << "Default: the type's picture";
    tap_list_ok();
    EXPECT_EQ(Model.icon[0], '\0');

    // The load list previews the unsafe file by its type.
    EXPECT_EQ(shown(page.file), "Load...");
    middle(page.file);
    tap_row(2);
    EXPECT_STREQ(list.preview.file, "modelico/multi.bmp");
    tap_centre(&gui_objs.prev_icon);  // Cancel
    EXPECT_EQ(Transmitter.current_model, 1);

    // Layouts (the layout editor's list): layout files, then the models.
    const ModelLayout before = Model.layout;
    MODELPage_ShowLoadSave(4, [](int value) { returned = value; });
    run(200);
    EXPECT_EQ(list.list.item_count, 4 + 5);
    EXPECT_EQ(list.list.selected, 2) << "default.ini";
    EXPECT_EQ(row(1), "1: Bar graphs") << "a layout file by its name";
    EXPECT_EQ(row(3), "3: Default");
    EXPECT_EQ(row(6), "6: Sneaky(M)");
    EXPECT_EQ(row(7), "7: Quad 250(M)");
    tap_row(7);
    tap_list_ok();
    EXPECT_EQ(returned, -1);
    EXPECT_EQ(PAGE_GetModal(), 0);
    EXPECT_NE(0, memcmp(&before, &Model.layout, sizeof(before))) << "model 3's layout";
}

TEST_F(ModelPage, ResetLoadsTheDefaultsUnderTheCurrentNumberAndSavesThem)
{
    start();
    open();
    for (int i = 0; i < 3; i++)
        right(page.file);
    EXPECT_EQ(shown(page.file), "Reset");
    middle(page.file);
    EXPECT_STREQ(Model.name, "Model1");
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_SIMPLE) << "the default model's aileron, not an expo_dr";
    const std::string saved = file("models/model1.ini");
    EXPECT_TRUE(contains(saved, "name=Model1\n")) << saved;
    EXPECT_FALSE(contains(saved, "Cessna")) << saved;
    EXPECT_EQ(shown(page.name), "Model1");
    // The shared layout's boxes name the outputs as DSMX sends them: Ch1
    // the throttle, Ch2 the aileron (the reset model's own channels moved).
    EXPECT_TRUE(contains(saved, "Small-box=24,190,Ch1\nSmall-box=183,190,Ch2\n")) << saved;
    stick(THROTTLE_STICK, 10);
    stick(AILERON_STICK, 0);
    run(200);
    EXPECT_EQ(Channels[0], 10000);
    EXPECT_EQ(Channels[1], -10000);
    PAGE_SetSection(PAGE_GROUP_MAIN);
    shot("reset_main_page");
}
}  // namespace
