// The data log page as the user meets it: the item list laid out for the
// model's telemetry kind, the selection made with taps that the logger then
// writes into datalog.bin (read back with qovi-datalog), the lock while the
// log switch is on, All / None, the free space and erasing the log.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/datalog.h"
#include "common/inputs.h"
#include "common/telemetry.h"
#include "config/config.h"
#include "page_fixture.h"
#include "pages/page_storage.h"

namespace {
DatalogPageObjs &objs()
{
    return gui_objs.u.datalog;
}

// A label with a callback has its text made at the time of the call, so this is the current text
// and not necessarily the one last drawn. Without a callback, data must point to a C string.
std::string label_text(GuiLabel &l)
{
    return l.text_cb ? l.text_cb(&l, l.data) : static_cast<const char *>(l.data);
}

// Only the first match is replaced, in a copy of the text; the shipped file stays as it is. If
// from isn't found the test is marked as failed, but it goes on with the unchanged text.
std::string model1_with(const std::string &from, const std::string &to)
{
    std::string text = TEST_ReadFile(QOVI_SOURCE_DIR "/filesystem/qovi6/models/model1.ini");
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class DatalogPage : public PageTest {
  protected:
    // Some tests also call TearDown() and SetUp() themselves to start over, so this runs more than
    // once in them.
    void TearDown() override
    {
        DATALOG_Close();
        PageTest::TearDown();
    }
    // Files the test wants to replace must be set before this call, because start() comes first.
    // The 200 ms let the page be built before it is used.
    void open()
    {
        start();
        PAGE_ChangeByID(PAGEID_DATALOG);
        run(200);
    }
    GuiScrollable &list() { return objs().items; }
    // The checkbox of an item: its row scrolled into view.
    GuiLabel *checkbox(int row, int col)
    {
        GUI_ShowScrollableRowCol(&list(), row, col);
        run(100);
        const int rel = row - GUI_ScrollableCurrentRow(&list());
        GuiLabel *box = &objs().checkbox[rel][col];
        return live(*box) ? box : nullptr;
    }
    std::string name(int row, int col)
    {
        // checkbox() has to come first, since it scrolls the list and the row offset below is
        // taken from the new position.
        GuiLabel *box = checkbox(row, col);
        if (!box)
            return "";
        const int rel = row - GUI_ScrollableCurrentRow(&list());
        return label_text(objs().name[rel][col]);
    }
    // This judges by the colours on screen, not by the model's selection, so the tests can compare
    // the two. It works only while the two small box fonts have different fill colours.
    static bool checked(const GuiLabel *box)
    {
        return box->style.fill_color == SMALLBOXNEG_FONT.fill_color &&
               box->style.font_color == SMALLBOXNEG_FONT.font_color;
    }
    std::string remaining() { return label_text(objs().remaining); }
    // Steps the Enable selector down to the GEAR switch's second position.
    void log_on_gear()
    {
        GuiTextSelect &sw = objs().source;
        for (int i = 0; i < 20 && shown(sw) != "GEAR1"; i++)
            tap(sw.box.x + 6, sw.box.y + 8);
        ASSERT_EQ(shown(sw), "GEAR1");
    }
    // Model 1 as shipped, its log switch moved to FMODE2 and no items chosen.
    void start_without_selection()
    {
        std::string text = model1_with("switch=GEAR1\n", "switch=FMODE2\n");
        // The 8 counts "source=" and the line end: "source=Ch1\n" is 3 + 8 = 11 characters. An
        // item missing from the shipped file would make replace() throw, as find() then returns
        // npos.
        for (const char *item : {"Timer1", "Volt1", "Ch1", "Ch2", "Ch3"})
            text = text.replace(text.find(std::string("source=") + item + "\n"), strlen(item) + 8, "");
        set_file("models/model1.ini", text);
        open();
    }
};

// The left column holds timers, telemetry and inputs up to item 80, the right one items 81 to 118,
// which is 38 rows; the list is as long as the longer of them. For DSMX the left has 81 rows. For
// QOVI the telemetry ends with item 12, so input item 62 moves up to row 13, item 80 to row 31,
// and the right column sets the length.
TEST_F(DatalogPage, TheListFollowsTheTelemetryKind)
{
    struct Case {
        const char *protocol;
        int rows;
        int first_input_row;  // the left column's row of input item 62
        int last_left_row;    // the left column's row of item 80
    };
    const Case cases[] = {
        {"DSMX", 81, 62, 80},
        {"QOVI", 38, 13, 31},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol);
        files.clear();
        set_file("models/model1.ini", model1_with("protocol=DSMX", std::string("protocol=") + c.protocol));
        open();
        EXPECT_EQ(list().item_count, c.rows);
        char buf[DLOG_NAME_LEN];
        EXPECT_EQ(name(0, 0), "Timer1");
        EXPECT_EQ(name(3, 0), "Timer4");
        EXPECT_EQ(name(4, 0), DATALOG_Source(buf, DLOG_TELEMETRY)) << "telemetry id 1";
        // Above the inputs no item is left out, so there the row number is also the item number:
        // 61 for DSMX, 12 for QOVI.
        EXPECT_EQ(name(c.first_input_row - 1, 0), DATALOG_Source(buf, c.first_input_row - 1))
            << "the kind's last telemetry value";
        EXPECT_EQ(name(c.first_input_row, 0), "AIL");
        EXPECT_EQ(name(c.last_left_row, 0), DATALOG_Source(buf, 80));
        EXPECT_EQ(name(0, 1), DATALOG_Source(buf, 81));
        EXPECT_EQ(name(37, 1), "GPS Time");
        if (c.rows > 38)
            EXPECT_EQ(checkbox(38, 1), nullptr) << "the right column ends at row 37";
        else
            EXPECT_EQ(checkbox(c.last_left_row + 1, 0), nullptr) << "the left column ends with item 80";
        // A fresh start for the next protocol, as the model file is read anew by open(). The
        // framework's own TearDown() then ends the second round.
        TearDown();
        SetUp();
    }
}

TEST_F(DatalogPage, ItemsPickedOnScreenAreLogged)
{
    // Model 1 logs five items at 5 s while GEAR1 is on; GEAR starts off.
    open();
    const std::string log = fs + "/datalog.bin";
    const int free_at_start = DATALOG_Remaining();
    // This clears the five items the model ships with, so that the mask below holds nothing but
    // what is tapped here.
    tap_centre(&objs().none);
    // Timer1, the elevator input and channel 3 (items 0, 63, 83).
    for (auto [row, col] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{2, 1}}) {
        GuiLabel *box = checkbox(row, col);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(checked(box));
        tap_centre(box);
        EXPECT_TRUE(checked(box)) << row;
    }
    // A second tap takes one out, a third puts it back.
    tap_centre(checkbox(4, 0));
    EXPECT_TRUE(checked(checkbox(4, 0)));
    tap_centre(checkbox(4, 0));
    EXPECT_FALSE(checked(checkbox(4, 0)));
    uint8_t want[DLOG_SOURCE_BYTES] = {};
    // Item 63 is bit 7 of byte 7 and item 83 is bit 3 of byte 10. Row 2 of the right column is
    // item 81 + 2 = 83.
    want[0] = 0x01, want[63 / 8] = 1 << (63 % 8), want[83 / 8] = 1 << (83 % 8);
    EXPECT_EQ(memcmp(Model.datalog.source, want, sizeof(want)), 0);

    GuiTextSelect &rate = objs().rate;
    EXPECT_EQ(shown(rate), "5 sec");
    tap(rate.box.x + 6, rate.box.y + 8);
    EXPECT_EQ(shown(rate), "1 sec");
    EXPECT_EQ(shown(objs().source), "GEAR1");
    switch_to(SW_GEAR, 1);
    stick(3, 10);  // the elevator full up
    run(9500);
    switch_to(SW_GEAR, 0);
    // The switch is off during this time, so the log no longer grows and the label has time to
    // catch up with it.
    run(6000);
    const int used = free_at_start - DATALOG_Remaining();
    EXPECT_EQ(remaining(), std::to_string(DATALOG_Remaining()) + " bytes left") << "shown again after 5 s";
    DATALOG_Close();

    const std::string bytes = TEST_ReadFile(log);
    // The length 3 is given because the header's rate byte is 0 and would otherwise end the string
    // early.
    EXPECT_EQ(bytes.substr(0, 3), std::string("\x03\x06\x00", 3)) << "a header with the rate 1 sec";
    EXPECT_EQ(bytes.substr(3, DLOG_SOURCE_BYTES), std::string(reinterpret_cast<char *>(want), sizeof(want)));
    std::string csv;
    ASSERT_EQ(TEST_RunCommand(QOVI_BINARY_DIR "/tools/qovi-datalog --telemetry dsm " + log, &csv), 0) << csv;
    EXPECT_NE(csv.find("\nsample,Timer1 (s),ELE (%),Ch3 (%)\n"), std::string::npos) << csv;
    int rows = 0;
    // ELE is the middle column and stays at 100 %, so ",100," occurs once in each row. Ch3 is the
    // last column, has no comma after it and can't be counted by mistake.
    for (size_t at = csv.find(",100,"); at != std::string::npos; at = csv.find(",100,", at + 1))
        rows++;
    EXPECT_GE(rows, 5) << csv;
    // A record is one marker byte, two for the timer and one each for ELE and Ch3. The sum has
    // room for a single header, so it also proves that the choices were all made before logging
    // began.
    EXPECT_EQ(used, DLOG_HEADER_SIZE + rows * (1 + 2 + 1 + 1)) << csv;

    CONFIG_SaveModelIfNeeded();
    const std::string model = TEST_ReadFile(fs + "/models/model1.ini");
    EXPECT_NE(model.find("[datalog]\nswitch=GEAR1\nrate=1 sec\nsource=Timer1\nsource=ELE\nsource=Ch3\n"),
              std::string::npos)
        << model;
}

// The lock depends on the switch alone: nothing is selected here, so there is nothing to log, and
// still a tap on a box or on All changes nothing.
TEST_F(DatalogPage, WhileLoggingTheSelectionIsLocked)
{
    start_without_selection();
    // The switch is chosen while GEAR is still off; turning it on afterwards is what starts the
    // lock.
    log_on_gear();
    switch_to(SW_GEAR, 1);
    run(100);
    uint8_t before[DLOG_SOURCE_BYTES];
    memcpy(before, Model.datalog.source, sizeof(before));
    const std::function<void()> acts[] = {
        [&] { tap_centre(checkbox(0, 0)); },
        [&] { tap_centre(&objs().all); },
        [&] { tap_centre(&objs().none); },
    };
    for (const auto &act : acts) {
        act();
        EXPECT_EQ(memcmp(before, Model.datalog.source, sizeof(before)), 0);
    }
    EXPECT_FALSE(checked(checkbox(0, 0)));
    switch_to(SW_GEAR, 0);
    run(100);
    tap_centre(checkbox(0, 0));
    EXPECT_TRUE(checked(checkbox(0, 0))) << "free again with the switch off";
}

TEST_F(DatalogPage, AllAndNoneSetEveryItemAndTheVisibleBoxes)
{
    open();
    // If both fonts had the same fill, checked() could not tell the two states apart by it and the
    // checks below would mean little.
    ASSERT_NE(SMALLBOX_FONT.fill_color, SMALLBOXNEG_FONT.fill_color);
    tap_centre(&objs().all);
    for (uint8_t b : Model.datalog.source)
        EXPECT_EQ(b, 0xFF);
    // The boxes are looked at directly, without checkbox(), because that would scroll. This way
    // the ones already on screen when All was tapped are tested, and places without an item are
    // skipped.
    for (int rel = 0; rel < list().visible_rows; rel++)
        for (int col : {0, 1})
            if (live(objs().checkbox[rel][col])) {
                EXPECT_TRUE(checked(&objs().checkbox[rel][col])) << rel << "," << col;
            }
    EXPECT_TRUE(checked(checkbox(70, 0))) << "rows built later follow the selection";
    tap_centre(&objs().none);
    for (uint8_t b : Model.datalog.source)
        EXPECT_EQ(b, 0);
    EXPECT_FALSE(checked(checkbox(70, 0)));
}

TEST_F(DatalogPage, ResetShowsTheWholeFileFreeAndTouchesNoOtherFile)
{
    // A log with a header and one record in it.
    std::string bytes(4096, '\0');
    // An 18-byte header (3, 6, rate 0 and a 15-byte mask with item 0 set) and one record: the
    // marker 0xFF and Timer1 at 7 s. That makes the 21 bytes in use.
    const char used[] = {3, 6, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\xFF', 7, 0};
    bytes.replace(0, sizeof(used), used, sizeof(used));
    set_file("datalog.bin", bytes);
    open();
    EXPECT_EQ(remaining(), std::to_string(4096 - 21) + " bytes left");
    tap_centre(&objs().reset);
    EXPECT_EQ(remaining(), "4096 bytes left");
    DATALOG_Close();
    EXPECT_EQ(TEST_ReadFile(fs + "/datalog.bin"), std::string(4096, '\0'));

    // Without a log: nothing to erase, and none is made.
    TearDown();
    SetUp();
    files.clear();
    start();
    // open() can't be used here, because the log has to go between start() and the page change.
    // The unlink must succeed, so a log did exist after start(); the DATALOG_Init() that follows
    // makes the logger notice that it is gone.
    ASSERT_EQ(unlink((fs + "/datalog.bin").c_str()), 0);
    DATALOG_Init();
    PAGE_ChangeByID(PAGEID_DATALOG);
    run(200);
    EXPECT_EQ(remaining(), "0 bytes left");
    tap_centre(&objs().reset);
    EXPECT_EQ(remaining(), "0 bytes left");
    struct stat st;
    EXPECT_NE(stat((fs + "/datalog.bin").c_str(), &st), 0);
}
TEST_F(DatalogPage, InStandardModeTheExitIconLeadsToTheModelMenu)
{
    set_file("tx.ini", "splash_delay=0\ncurrent_model=2\n");
    open();
    // The icons depend on the mixer mode, so the test stops here if model 2 isn't a standard one.
    ASSERT_EQ(Model.mixer_mode, MIXER_STANDARD);
    EXPECT_TRUE(live(gui_objs.exit_icon));
    EXPECT_FALSE(live(gui_objs.next_icon));
    tap(16, 15);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODELMENU);
}
}  // namespace
