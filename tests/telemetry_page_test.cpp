// The telemetry pages as the user meets them: an alarm set on the config
// page fires when the received value crosses it and is muted from the
// monitor; the value ids offered and the threshold steps follow the value's
// range; the monitor shows its kind's layout with stale values marked; both
// pages only say why when there is no telemetry.  Values reach the store as
// the protocols' receive paths put them there.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/music.h"
#include "common/telemetry.h"
#include "config/config.h"
#include "config/model.h"
#include "page_fixture.h"
#include "pages/page_storage.h"

namespace {
std::string model1_with(const std::string &from, const std::string &to)
{
    std::string text = TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/models/model1.ini");
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::vector<uint16_t> played;

class TelemetryPages : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        played.clear();
        MUSIC_SetObserver([](uint16_t music) { played.push_back(music); });
    }
    void TearDown() override
    {
        MUSIC_SetObserver(nullptr);
        PageTest::TearDown();
    }
    static void open(PageId id)
    {
        PAGE_ChangeByID(id);
        run(200);
    }
    static TelemconfigAlarmObjs &alarm(int i) { return gui_objs.u.telemconfig.alarm[i]; }
    static void right(GuiTextSelect &sel, int times = 1)
    {
        for (int i = 0; i < times; i++)
            tap(sel.box.x + sel.box.width - 8, sel.box.y + sel.box.height / 2);
    }
    static void left(GuiTextSelect &sel, int times = 1)
    {
        for (int i = 0; i < times; i++)
            tap(sel.box.x + 8, sel.box.y + sel.box.height / 2);
    }
    // A value as a protocol's receive path stores it.
    static void receive(int id, int32_t value)
    {
        Telemetry.value[id] = value;
        TELEMETRY_SetUpdated(id);
    }
    // The main loop for ms while the value keeps arriving every 200 ms.
    static void run_receiving(uint32_t ms, int id, int32_t value)
    {
        for (uint32_t t = 0; t < ms; t += 200) {
            receive(id, value);
            run(200);
        }
    }
    static size_t count(uint16_t music) { return std::count(played.begin(), played.end(), music); }
    // The monitor's value label of id.
    static GuiLabel *monitor_value(int id)
    {
        for (GuiLabel &l : gui_objs.u.telemtest.value)
            if (live(l) && PAGE_CmdValue(l.data) == id)
                return &l;
        return nullptr;
    }
    static bool neg_style(const GuiLabel &l) { return l.style.fill_color == NORMALBOXNEG_FONT.fill_color; }
};

TEST_F(TelemetryPages, AnAlarmSetOnScreenFiresWhenTheValueCrossesItAndIsMutedFromTheMonitor)
{
    start();  // the shipped Cessna: DSMX with telemetry, alarm 1 on RxV at or below 4.60 V
    open(PAGEID_TELEMCFG);
    ASSERT_EQ(shown(alarm(0).value_id), "RxV");
    ASSERT_EQ(shown(alarm(0).compare), "<=");
    right(alarm(0).compare);  // the arrows work reversed: right gives ">"
    EXPECT_EQ(shown(alarm(0).compare), ">");
    right(alarm(0).threshold, 3);
    EXPECT_EQ(shown(alarm(0).threshold), "4.63V");
    CONFIG_SaveModelIfNeeded();
    const std::string saved = TEST_ReadFile(fs + "/models/model1.ini");
    EXPECT_NE(saved.find("[telemalarm1]\nsource=RxV\nvalue=463\n["), std::string::npos) << saved;

    tap(16, 15);  // to the main page
    played.clear();
    run_receiving(3000, TELEM_DSM_VOLT1, 463);
    EXPECT_EQ(count(MUSIC_TELEMALARM1), 0u) << "4.63 V is not above the threshold";
    run_receiving(5000, TELEM_DSM_VOLT1, 470);
    EXPECT_GE(count(MUSIC_TELEMALARM1), 2u) << "repeats every 2 s";
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN) << "alarm 1 does not change the page";

    // On the monitor the value flashes until Enter mutes it.
    key(BUT_RIGHT);
    key(BUT_RIGHT);  // quick page 2
    ASSERT_EQ(PAGE_GetID(), PAGEID_TELEMMON);
    GuiLabel *rxv = monitor_value(TELEM_DSM_VOLT1);
    ASSERT_NE(rxv, nullptr);
    EXPECT_EQ(shown(*rxv), "4.70V");
    std::set<bool> styles;
    for (int i = 0; i < 8; i++) {
        receive(TELEM_DSM_VOLT1, 470);
        run(100);  // one page event
        styles.insert(neg_style(*rxv));
    }
    EXPECT_EQ(styles.size(), 2u) << "a value in alarm alternates between the two styles";
    key(BUT_ENTER);
    played.clear();
    styles.clear();
    for (int i = 0; i < 60; i++) {
        receive(TELEM_DSM_VOLT1, 470);
        run(100);
        styles.insert(neg_style(*rxv));
    }
    EXPECT_EQ(count(MUSIC_TELEMALARM1), 0u) << "muted";
    EXPECT_EQ(styles, std::set<bool>{false}) << "a muted value is shown as fresh";
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEM_DSM_VOLT1));
}

TEST_F(TelemetryPages, ALaterAlarmShowsTheMonitorExceptOverTheConfigPage)
{
    start();
    open(PAGEID_TELEMCFG);
    right(alarm(3).value_id, 7);  // alarm 4 on RxV, above 0 V
    ASSERT_EQ(shown(alarm(3).value_id), "RxV");
    ASSERT_EQ(shown(alarm(3).threshold), "0V");
    run_receiving(4000, TELEM_DSM_VOLT1, 470);
    EXPECT_GE(count(MUSIC_TELEMALARM4), 1u);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TELEMCFG) << "the page being set up stays";
    tap(16, 15);
    ASSERT_EQ(PAGE_GetID(), PAGEID_MAIN);
    run_receiving(3000, TELEM_DSM_VOLT1, 470);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TELEMMON);
}

TEST_F(TelemetryPages, TheValueIdStopsAtTheKindsLastIdAndPassesIdsWithoutARange)
{
    start();  // DSM: 58 ids; "Jc.Stat" (30) and "Jc.Off" (36) have no range
    open(PAGEID_TELEMCFG);
    std::set<int> seen;
    for (int i = 0; i < 60; i++) {
        right(alarm(1).value_id);
        seen.insert(Model.telem_alarm_src[1]);
    }
    EXPECT_EQ(Model.telem_alarm_src[1], TELEM_DSM_LAST - 1);
    EXPECT_EQ(shown(alarm(1).value_id), "ESC.PWR");
    EXPECT_EQ(seen.size(), 56u);
    EXPECT_EQ(seen.count(TELEM_DSM_JC_STAT), 0u);
    EXPECT_EQ(seen.count(TELEM_DSM_JC_OFF), 0u);
    left(alarm(1).value_id, 22);  // 58 down to 37, passing 36 ...
    EXPECT_EQ(Model.telem_alarm_src[1], TELEM_DSM_JC_TEMP) << "... to 35";
    left(alarm(1).value_id, 40);
    EXPECT_EQ(shown(alarm(1).value_id), "None");
    EXPECT_EQ(shown(alarm(1).threshold), "----");
}

TEST_F(TelemetryPages, TheThresholdStepsFollowTheValuesRangeAndUnits)
{
    struct Case {
        int model;
        int id;
        int32_t from;
        int dir;
        int32_t want;
        const char *text;
    };
    const Case cases[] = {
        {3, TELEM_FRSKY_VOLTA, 1000, 1, 1010, "10.1V"},  // maximum 4800: tens
        {3, TELEM_FRSKY_VOLTA, 1000, -1, 990, "9.90V"},
        {1, TELEM_DSM_VOLT1, 460, 1, 461, "4.61V"},        // maximum 800: ones
        {1, TELEM_DSM_VOLT1, 800, 1, 800, "8.00V"},        // held at the maximum
        {1, TELEM_DSM_RPM, 1000, 1, 1050, "1050"},         // minimum 200: fifties
        {3, TELEM_FRSKY_RSSI, 500, 1, 501, "501d"},        // maximum 60000: ones up to 1000 ...
        {3, TELEM_FRSKY_RSSI, 1000, 1, 1010, "1010d"},     // ... tens above ...
        {3, TELEM_FRSKY_RSSI, 10000, 1, 10100, "10100d"},  // ... hundreds above 10000
        {3, TELEM_FRSKY_RSSI, 10000, -1, 9990, "9990d"},
        {3, TELEM_FRSKY_LRSSI, -10, 1, -10, "-10d"},  // held at the (negative) maximum
        {3, TELEM_FRSKY_LRSSI, -100, -1, -101, "-101d"},
    };
    int model = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " from " + std::to_string(c.from));
        if (c.model != model) {
            if (model)
                TearDown(), SetUp();
            files.clear();
            set_file("tx.ini", "splash_delay=0\ncurrent_model=" + std::to_string(c.model) + "\n");
            start(false);
            model = c.model;
        }
        Model.telem_alarm_src[5] = static_cast<uint8_t>(c.id);
        Model.telem_alarm_value[5] = c.from;
        PAGE_ChangeByID(PAGEID_MAIN);
        open(PAGEID_TELEMCFG);
        if (c.dir > 0)
            right(alarm(5).threshold);
        else
            left(alarm(5).threshold);
        EXPECT_EQ(Model.telem_alarm_value[5], c.want);
        EXPECT_EQ(shown(alarm(5).threshold), c.text);
    }
}

TEST_F(TelemetryPages, TheMonitorShowsItsKindsLayoutAndMarksValuesNotReceivedLately)
{
    struct Case {
        const char *protocol;
        int kind;
        size_t entries;
        const char *first;  // the first entry's name
        int id;             // a value to receive
        int32_t value;
        const char *text;
    };
    const Case cases[] = {
        {"DSMX", TELEM_DSM, 17, "FadesA:", TELEM_DSM_VOLT1, 470, "4.70V"},
        {"FrskyX", TELEM_FRSKY, 27, "RSSI:", TELEM_FRSKY_VOLT1, 1234, "12.3V"},
        {"QOVI", TELEM_QOVI, 14, "Temp1:", TELEM_QOVI_TEMP1, 45, "25C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol);
        files.clear();
        set_file("models/model1.ini", model1_with("protocol=DSMX", std::string("protocol=") + c.protocol));
        start();
        ASSERT_EQ(TELEMETRY_Type(), c.kind);
        open(PAGEID_TELEMMON);
        const auto &names = gui_objs.u.telemtest.name;
        EXPECT_EQ(static_cast<size_t>(
                      std::count_if(std::begin(names), std::end(names), [](const GuiLabel &l) { return live(l); })),
                  c.entries);
        EXPECT_EQ(shown(gui_objs.u.telemtest.name[0]), c.first);
        EXPECT_EQ(gui_objs.u.telemtest.name[0].style.box, LABEL_RIGHT) << "names right-aligned";
        GuiLabel *v = monitor_value(c.id);
        ASSERT_NE(v, nullptr);
        run(300);
        if (c.kind != TELEM_QOVI) {  // the QOVI stand-in feeds random values of its own
            EXPECT_TRUE(neg_style(*v)) << "nothing received yet";
        }
        run_receiving(1000, c.id, c.value);
        EXPECT_FALSE(neg_style(*v));
        EXPECT_EQ(shown(*v), c.text);
        if (c.kind == TELEM_DSM) {
            // Not received for two 5-second windows: marked again, and it stays so.
            run(10100);
            EXPECT_TRUE(neg_style(*v));
            run(3000);
            EXPECT_TRUE(neg_style(*v));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(TelemetryPages, WithoutTelemetryBothPagesOnlySayWhy)
{
    struct Case {
        std::string from, to;
        const char *text;
    };
    const Case cases[] = {
        {"Telemetry=On", "Telemetry=Off", "Telemetry is turned off"},
        {"protocol=DSMX", "protocol=PPM", "Telemetry is not supported"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        files.clear();
        set_file("models/model1.ini", model1_with(c.from, c.to));
        start();
        open(PAGEID_TELEMCFG);
        EXPECT_EQ(shown(gui_objs.u.telemconfig.message), c.text);
        EXPECT_FALSE(live(alarm(0).value_id));
        open(PAGEID_TELEMMON);
        EXPECT_EQ(shown(gui_objs.u.telemtest.message), c.text);
        EXPECT_FALSE(live(gui_objs.u.telemtest.value[0]));
        TearDown();
        SetUp();
    }
}

int returned = -1;

TEST_F(TelemetryPages, AsASubPageTheMonitorReturnsThroughItsCallback)
{
    start();
    // Called from a page whose event leaves the widgets alone (the main
    // page's own box touch is a test of the main page).
    PAGE_ChangeByID(PAGEID_TELEMCFG);
    run(100);
    returned = -1;
    PAGE_TelemtestModal(
        [](int value) {
            returned = value;
            PAGE_ChangeByID(PAGEID_MAIN);
        },
        7);
    run(200);
    EXPECT_EQ(PAGE_GetModal(), 1);
    EXPECT_TRUE(live(gui_objs.u.telemtest.value[0]));
    ASSERT_NE(monitor_value(TELEM_DSM_VOLT1), nullptr) << "the same body as the page";
    tap(16, 15);
    EXPECT_EQ(returned, 7);
    EXPECT_EQ(PAGE_GetModal(), 0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(TelemetryPages, TheMonitorOpenedFromAMainPageBoxKeepsRefreshing)
{
    // The shipped Cessna with one telemetry box on its main page.
    std::string model = TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/models/model1.ini");
    model = model.substr(0, model.find("[gui-320x240]")) + "[gui-320x240]\nBig-box=24,40,Volt1\n";
    set_file("models/model1.ini", model);
    start();
    GuiLabel &box = gui_objs.u.mainpage.elem[0].box;
    ASSERT_TRUE(live(box));
    tap_centre(&box);
    ASSERT_EQ(PAGE_GetID(), PAGEID_MAIN);
    ASSERT_TRUE(PAGE_GetModal()) << "the monitor as a sub-page of the main page";
    GuiLabel *rxv = monitor_value(TELEM_DSM_VOLT1);
    ASSERT_NE(rxv, nullptr);
    EXPECT_TRUE(neg_style(*rxv)) << "nothing received yet";

    run_receiving(1000, TELEM_DSM_VOLT1, 470);
    EXPECT_FALSE(neg_style(*rxv)) << "a fresh value";
    const std::vector<uint16_t> at_470 = box_pixels(rxv);
    run_receiving(1000, TELEM_DSM_VOLT1, 512);
    EXPECT_EQ(shown(*rxv), "5.12V");
    EXPECT_NE(box_pixels(rxv), at_470) << "the new value is painted";
    run(12000);
    EXPECT_TRUE(neg_style(*rxv)) << "stale once nothing arrives";
    long_key(BUT_EXIT);
    EXPECT_FALSE(PAGE_GetModal());
    EXPECT_TRUE(live(gui_objs.u.mainpage.elem[0].box)) << "back on the main page";
}
}  // namespace
