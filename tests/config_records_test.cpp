// The model record: reset rules of clear_model and the bit layout of the
// packed fields that files and checksums depend on.
#include <gtest/gtest.h>

#include <cstring>

#include "common/common.h"
#include "config/model.h"
#include "config/tx.h"

namespace {
// Used after both kinds of clear, since these four fields are reset either way. The lower limit is
// stored as a positive 150.
void expect_default_limits()
{
    for (const Limit &l : Model.limits) {
        EXPECT_EQ(l.max, 150);
        EXPECT_EQ(l.min, 150);
        EXPECT_EQ(l.scalar, 100);
        EXPECT_EQ(l.scalar_neg, 0);
    }
}

TEST(ModelRecord, FullClearSetsTheDefaults)
{
    // Starts from a non-zero pattern, so a field that clear_model forgot would show up instead of
    // passing as zero.
    memset(&Model, 0x5A, sizeof(Model));
    clear_model(true);
    for (const Mixer &m : Model.mixers) {
        EXPECT_EQ(m.src, 0);
        EXPECT_EQ(m.scalar, 100);
        EXPECT_EQ(m.usetrim, 1);
        EXPECT_EQ(m.muxtype, MUX_REPLACE);
    }
    expect_default_limits();
    for (const Trim &t : Model.trims)
        EXPECT_EQ(t.step, 1);
    for (int8_t m : Model.ppmin_map)
        EXPECT_EQ(m, -1);
    EXPECT_EQ(Model.ppmin_centerpw, 1500);
    EXPECT_EQ(Model.ppmin_deltapw, 400);
    EXPECT_EQ(Model.ail_mix, 60);
    EXPECT_EQ(Model.ele_mix, 60);
    EXPECT_EQ(Model.col_mix, 60);
    EXPECT_EQ(Model.name[0], '\0');
    EXPECT_EQ(Model.layout.elem[0].x, 0u);

    // The byte image is the same whatever the record held before.
    uint32_t crc = Crc(&Model, sizeof(Model));
    // A different fill must give the same checksum. It covers sizeof(Model), padding included, so
    // the clear has to set every byte and not just the named fields.
    memset(&Model, 0xC3, sizeof(Model));
    clear_model(true);
    EXPECT_EQ(Crc(&Model, sizeof(Model)), crc);
}

TEST(ModelRecord, PartialClearKeepsTheModelsOwnSettings)
{
    clear_model(true);
    // Every field set from here on differs from its default, so the checks below can tell kept
    // values from reset ones.
    strcpy(Model.name, "Heli 450");
    Model.protocol = 3;
    Model.proto_opts[2] = -7;
    Model.limits[4].subtrim = -25;
    Model.limits[4].failsafe = 12;
    Model.limits[4].max = 90;
    Model.limits[4].scalar_neg = 80;
    Model.timers[1].timer = 300;
    Model.telem_alarm_value[5] = 1234;
    Model.safety[3] = SAFE_MIN;
    Model.layout.elem[0].x = 10;
    Model.datalog.rate = 2;
    Model.ppmin_map[0] = 4;
    Model.ppmin_centerpw = 1520;
    Model.swash_type = SWASH_TYPE_120;
    Model.swash_inv = 5;
    Model.ail_mix = 40;
    Model.mixers[0].src = INP_AILERON;
    Model.mixers[0].scalar = 50;
    Model.trims[0].src = INP_AILERON;
    Model.trims[0].step = 10;
    Model.templates[0] = MIXERTEMPLATE_SIMPLE;

    // Limits are split: subtrim and failsafe survive, while max, min and the scalars in the same
    // record are reset. Mixers, trims, templates and the swash settings go back to their defaults.
    clear_model(false);
    EXPECT_STREQ(Model.name, "Heli 450");
    EXPECT_EQ(Model.protocol, 3u);
    EXPECT_EQ(Model.proto_opts[2], -7);
    EXPECT_EQ(Model.limits[4].subtrim, -25);
    EXPECT_EQ(Model.limits[4].failsafe, 12);
    expect_default_limits();
    EXPECT_EQ(Model.timers[1].timer, 300);
    EXPECT_EQ(Model.telem_alarm_value[5], 1234);
    EXPECT_EQ(Model.safety[3], SAFE_MIN);
    EXPECT_EQ(Model.layout.elem[0].x, 10u);
    EXPECT_EQ(Model.datalog.rate, 2);
    EXPECT_EQ(Model.ppmin_map[0], -1);  // the PPM-in defaults are always set
    EXPECT_EQ(Model.ppmin_centerpw, 1500);
    EXPECT_EQ(Model.ail_mix, 60);
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_NONE);
    EXPECT_EQ(Model.swash_inv, 0);
    EXPECT_EQ(Model.mixers[0].src, 0);
    EXPECT_EQ(Model.mixers[0].scalar, 100);
    EXPECT_EQ(Model.trims[0].src, 0);
    EXPECT_EQ(Model.trims[0].step, 1);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_NONE);
    // Model is global, so the test leaves it in the default state.
    clear_model(true);
}

TEST(ModelRecord, PackedFieldBits)
{
    Mixer m;
    memset(&m, 0, sizeof(m));
    m.muxtype = MUX_BEEP;
    m.usetrim = 1;
    uint8_t flags;
    // A bit field has no address and offsetof cannot name it, so the byte is found as the one
    // after offset.
    memcpy(&flags, reinterpret_cast<uint8_t *>(&m) + offsetof(Mixer, offset) + 1, 1);
    // usetrim is bit 4 and muxtype sits in the bits below it.
    EXPECT_EQ(flags, 0x10 | MUX_BEEP);

    Curve c;
    memset(&c, 0, sizeof(c));
    c.type = CURVE_13POINT;
    c.smooth = 1;
    uint32_t word;
    memcpy(&word, &c, 4);
    // The type fills the low bits and smooth is bit 7 of the first byte, read as a little-endian
    // word.
    EXPECT_EQ(word, 0x80u | CURVE_13POINT);

    LayoutElement e;
    memset(&e, 0, sizeof(e));
    e.x = 319;
    e.y = 239;
    e.type = ELEM_TXPOWER;
    e.src = 0xAB;
    memcpy(&word, &e, 4);
    // From the lowest bit: x has 9 bits, y starts at bit 9, type at bit 18 and src fills the top
    // byte. The values 319 and 239 need 9 and 8 bits, so an overlap or shift would show.
    EXPECT_EQ(word, 319u | (239u << 9) | (uint32_t{ELEM_TXPOWER} << 18) | (0xABu << 24));

    // The variable Model hides the type of the same name, so the type needs the struct keyword.
    struct Model copy;
    memset(&copy, 0, sizeof(copy));
    copy.ppmin_num_channels = 63;
    copy.ppmin_mode = PPM_IN_SOURCE;
    // The channel count takes the low six bits and the mode the top two: 63 is 0x3F, and mode 3
    // adds 0xC0. Below, 8 channels with mode 1 give 0x08 + 0x40 = 0x48.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(&copy)[offsetof(struct Model, num_channels) + 1], 0xFF);
    copy.ppmin_num_channels = 8;
    copy.ppmin_mode = PPM_IN_TRAIN1;
    EXPECT_EQ(reinterpret_cast<uint8_t *>(&copy)[offsetof(struct Model, num_channels) + 1], 0x48);
}

TEST(ModelRecord, CurvePointCounts)
{
    // Each type has two points more than the one before. The formula also fixes the enum values: 3
    // points need t = 9, and 13 points t = 14. A type inserted ahead of CURVE_3POINT would break
    // it.
    for (int t = CURVE_3POINT; t < CURVE_LAST; t++)
        EXPECT_EQ(CURVE_POINT_COUNTS[t], 2 * t - 15) << CURVE_TYPE_NAMES[t];
    EXPECT_EQ(CURVE_POINT_COUNTS[CURVE_EXPO], 2);
    EXPECT_EQ(CURVE_POINT_COUNTS[CURVE_ABSVAL], 1);
}
}  // namespace
