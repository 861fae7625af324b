// Button events on the virtual clock: the long-press timeline, presses
// during a long press, dispatch order and the handler that took the press.
#include <gtest/gtest.h>

#include <vector>

#include "common/buttons.h"
#include "common/common.h"
#include "emu/host.h"

namespace {
// One call of a handler. Each field takes part in the comparison, so a right event one millisecond
// off or with an extra flag fails a test.
struct Event {
    int handler;
    uint32_t ms;
    uint32_t buttons;
    uint8_t flags;
    bool operator==(const Event &) const = default;
};
// Shared by all handlers of a test, so its order is the order of dispatch. It outlives a test,
// which is why SetUp clears it.
std::vector<Event> events;

// The tests fill this by position: action, id, take, interrupt_long, unregister_self. A new field
// in the middle would shift their values.
struct Handler {
    buttonAction action{};
    int id;
    bool take;             // value returned to the chain
    bool interrupt_long;   // calls BUTTON_InterruptLongPress on a long press
    bool unregister_self;  // takes itself out of the chain when asked
};

// Logs the call before acting on it, so a handler that then unregisters itself still leaves its
// event. The data pointer is the Handler that add() registered.
int record(uint32_t buttons, uint8_t flags, void *data)
{
    Handler *h = static_cast<Handler *>(data);
    events.push_back({h->id, CLOCK_getms(), buttons, flags});
    if (h->interrupt_long && (flags & BUTTON_LONGPRESS))
        BUTTON_InterruptLongPress();
    if (h->unregister_self)
        BUTTON_UnregisterCallback(&h->action);
    return h->take;
}

// Takes a reference because the action's address and the handler's own go into the registration: a
// handler must stay alive and in place while it can still be called.
void add(Handler &h, uint32_t buttons, unsigned flags)
{
    BUTTON_RegisterCallback(&h.action, buttons, flags, record, &h);
}

constexpr uint32_t ENTER = BUTTON_Mask(BUT_ENTER);
constexpr uint32_t LEFT = BUTTON_Mask(BUT_LEFT);
constexpr uint32_t RIGHT = BUTTON_Mask(BUT_RIGHT);
constexpr unsigned ALL = BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS;

class Buttons : public ::testing::Test {
  protected:
    void SetUp() override
    {
        CLOCK_SetMode(ClockMode::Virtual);
        VCLOCK_Reset();
        BUTTON_Reset();
        emu.buttons = 0;
        events.clear();
    }
    void TearDown() override
    {
        emu.buttons = 0;
        BUTTON_Reset();
    }
    // The main loop polls once per millisecond until time `until`.
    static void poll_until(uint32_t until)
    {
        // Advances before polling, so from 9 to 10 there is one pass, at 10. Nothing runs if the
        // time is already reached.
        while (CLOCK_getms() < until) {
            VCLOCK_Advance(1);
            BUTTON_Handler();
        }
    }
    // The press is first polled at `from` and the release at `to`: for 10 and 210 the button
    // changes after the passes at 9 and 209. `from` must be at least 1, as 0 - 1 wraps to a huge
    // unsigned time, and `to` must be later than `from`, or no pass sees the button down.
    static void hold(uint32_t buttons, uint32_t from, uint32_t to)
    {
        poll_until(from - 1);
        emu.buttons = buttons;
        poll_until(to - 1);
        emu.buttons = 0;
        poll_until(to);
    }
};

TEST_F(Buttons, ShortPressGivesPressAndRelease)
{
    Handler h{{}, 1, true, false, false};
    add(h, ENTER, ALL);
    hold(ENTER, 10, 210);
    poll_until(1000);
    const std::vector<Event> want = {{1, 10, ENTER, BUTTON_PRESS}, {1, 210, ENTER, BUTTON_RELEASE}};
    EXPECT_EQ(events, want);
}

TEST_F(Buttons, LongPressRepeatsEvery100msAndMarksTheRelease)
{
    Handler h{{}, 1, true, false, false};
    add(h, ENTER, ALL);
    hold(ENTER, 1, 751);
    // Long presses come once the time is strictly past press + 500, + 600 ...
    const std::vector<Event> want = {{1, 1, ENTER, BUTTON_PRESS},
                                     {1, 502, ENTER, BUTTON_LONGPRESS},
                                     {1, 602, ENTER, BUTTON_LONGPRESS},
                                     {1, 702, ENTER, BUTTON_LONGPRESS},
                                     {1, 751, ENTER, BUTTON_RELEASE | BUTTON_HAD_LONGPRESS}};
    EXPECT_EQ(events, want);
}

TEST_F(Buttons, RepeatsFollowASlowMainLoop)
{
    Handler h{{}, 1, true, false, false};
    add(h, ENTER, ALL);
    emu.buttons = ENTER;
    VCLOCK_Advance(1);
    BUTTON_Handler();
    // The passes fall at 251, 501, 751 and 1001 ms after a press at 1. The last gives a single
    // event although several 100 ms steps went by since 751: missed repeats are not made up.
    for (int pass = 0; pass < 4; pass++) {  // one pass every 250 ms
        VCLOCK_Advance(250);
        BUTTON_Handler();
    }
    // 251 and 501 are not past 501; 751 and 1001 each give one event.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].ms, 751u);
    EXPECT_EQ(events[2].ms, 1001u);
}

TEST_F(Buttons, PressDuringLongPressIsNotReported)
{
    Handler h{{}, 1, true, false, false};
    add(h, LEFT | RIGHT, ALL);
    poll_until(0);
    emu.buttons = LEFT;
    poll_until(600);
    // By now the long press at 502 has been reported, so the second button joins a press that
    // already repeats. The repeats at 602 and 702 must still name LEFT alone.
    emu.buttons = LEFT | RIGHT;
    poll_until(800);
    emu.buttons = 0;
    poll_until(801);
    int presses = 0;
    for (const Event &e : events) {
        if (e.flags & BUTTON_PRESS) {
            presses++;
            EXPECT_EQ(e.buttons, LEFT);
        }
        if (e.flags & BUTTON_LONGPRESS) {
            EXPECT_EQ(e.buttons, LEFT) << "at " << e.ms;
        }
    }
    EXPECT_EQ(presses, 1);
    // Unlike the repeats, the release at 801 carries both buttons, though RIGHT never had a press
    // event.
    EXPECT_EQ(events.back().buttons, LEFT | RIGHT);
    EXPECT_EQ(events.back().flags, BUTTON_RELEASE | BUTTON_HAD_LONGPRESS);
}

TEST_F(Buttons, OnlyTheHandlerThatTookThePressSeesTheRelease)
{
    // Would take the release if it were asked, and stands before the taker in the chain, so its
    // absence from the events shows that the release does not walk the chain again.
    Handler first{{}, 1, true, false, false};  // release only
    Handler taker{{}, 2, true, false, false};  // press and release
    Handler declines{{}, 3, false, false, false};
    add(declines, ENTER, ALL);
    add(first, ENTER, BUTTON_RELEASE);
    add(taker, ENTER, BUTTON_PRESS | BUTTON_RELEASE);
    hold(ENTER, 5, 50);
    // The declining handler is asked first, then the chain goes on; the
    // release goes to the press taker although others come earlier.
    const std::vector<Event> want = {
        {3, 5, ENTER, BUTTON_PRESS}, {2, 5, ENTER, BUTTON_PRESS}, {2, 50, ENTER, BUTTON_RELEASE}};
    EXPECT_EQ(events, want);
}

TEST_F(Buttons, PriorityHandlersAreAskedFirstLatestInFront)
{
    Handler gui_handler{{}, 1, true, false, false};
    Handler late{{}, 2, false, false, false};
    Handler prio1{{}, 3, false, false, false};
    Handler prio2{{}, 4, false, false, false};
    add(gui_handler, ENTER, ALL);
    add(late, ENTER, ALL);
    add(prio1, ENTER, ALL | BUTTON_PRIORITY);
    add(prio2, ENTER, ALL | BUTTON_PRIORITY);
    emu.buttons = ENTER;
    poll_until(1);
    std::vector<int> order;
    for (const Event &e : events)
        order.push_back(e.handler);
    // Handler 2 is missing because handler 1, registered before it, took the press.
    EXPECT_EQ(order, (std::vector<int>{4, 3, 1}));  // the taker ends the walk

    // Registering again moves a handler (it is never in the chain twice).
    emu.buttons = 0;
    // Lets the release be delivered before the events are cleared, so that the next pass with the
    // button down counts as a new press.
    poll_until(2);
    events.clear();
    // Had it kept its old place, handlers 4 and 3 would be asked before it and there would be
    // three events, not one.
    add(gui_handler, ENTER, ALL | BUTTON_PRIORITY);
    emu.buttons = ENTER;
    poll_until(3);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].handler, 1);
}

TEST_F(Buttons, InterruptStopsRepeatsUntilTheNextPress)
{
    Handler h{{}, 1, true, true, false};
    add(h, ENTER, ALL);
    hold(ENTER, 1, 1000);
    hold(ENTER, 1100, 1700);
    // Without the interrupt the first hold would repeat at 602, 702, 802 and 902. Its release
    // still carries the long-press flag, and the second hold starts afresh: 1100 + 500 is passed
    // at 1601.
    std::vector<Event> want = {{1, 1, ENTER, BUTTON_PRESS},
                               {1, 502, ENTER, BUTTON_LONGPRESS},
                               {1, 1000, ENTER, BUTTON_RELEASE | BUTTON_HAD_LONGPRESS},
                               {1, 1100, ENTER, BUTTON_PRESS},
                               {1, 1601, ENTER, BUTTON_LONGPRESS},
                               {1, 1700, ENTER, BUTTON_RELEASE | BUTTON_HAD_LONGPRESS}};
    EXPECT_EQ(events, want);
}

TEST_F(Buttons, HandlerMayUnregisterItselfDuringDispatch)
{
    Handler leaves{{}, 1, false, false, true};
    Handler stays{{}, 2, true, false, false};
    add(leaves, ENTER, ALL);
    add(stays, ENTER, ALL);
    hold(ENTER, 1, 10);
    hold(ENTER, 20, 30);
    std::vector<int> order;
    for (const Event &e : events)
        order.push_back(e.handler);
    // Handler 1 appears once, for the first press. The walk must go on to handler 2 even though
    // the current entry has just been removed; the other three are the first release and the
    // second press and release.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2, 2, 2}));
}

TEST_F(Buttons, HandlersSeeOnlyTheirButtonsAndKinds)
{
    Handler enter_press{{}, 1, true, false, false};
    Handler left_all{{}, 2, true, false, false};
    add(enter_press, ENTER, BUTTON_PRESS);
    add(left_all, LEFT, ALL);
    // Held past 502 and 602, so long presses fall due and must reach neither handler: one wants
    // another kind, the other another button.
    hold(ENTER, 1, 700);  // no long press or release handler for Enter
    hold(LEFT, 800, 820);
    const std::vector<Event> want = {
        {1, 1, ENTER, BUTTON_PRESS}, {2, 800, LEFT, BUTTON_PRESS}, {2, 820, LEFT, BUTTON_RELEASE}};
    EXPECT_EQ(events, want);
}
}  // namespace
