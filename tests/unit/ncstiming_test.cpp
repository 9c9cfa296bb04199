#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/ncstiming.h"

namespace {

// Stamps of a 32 kHz recording, 16000 us a record: shifts move a record and
// every later one, moves only the one record.
std::vector<std::int64_t> stamps(int records, std::vector<std::pair<int, std::int64_t>> shifts,
                                 std::vector<std::pair<int, std::int64_t>> moves = {})
{
    std::vector<std::int64_t> s;
    for (int r = 0; r < records; ++r)
        s.push_back(16000LL * r);
    for (auto [at, by] : shifts)
        for (int r = at; r < records; ++r)
            s[r] += by;
    for (auto [at, by] : moves)
        s[at] += by;
    return s;
}

TEST(NcsTiming, HolesAndStepsBackAddUp)
{
    const struct {
        const char* name; std::vector<std::int64_t> stamps;
        long long holes, backwards;
        double missing, largestHole, back;
        double rate = 32000;
    } cases[] = {
        {"continuous", stamps(20, {}), 0, 0, 0, 0, 0},
        {"within half a sample", {0, 16015, 32000, 47985}, 0, 0, 0, 0, 0},
        // At 1 kHz a record lasts 512000 us and half a sample is 500 us.
        {"half a sample late", {0, 512500}, 0, 0, 0, 0, 0, 1000},
        {"just past it", {0, 512501}, 1, 0, 501, 501, 0, 1000},
        {"half a sample early", {0, 511500}, 0, 0, 0, 0, 0, 1000},
        {"just before it", {0, 511499}, 0, 1, 0, 0, 501, 1000},
        {"a hole", stamps(20, {{10, 1000000}}), 1, 0, 1000000, 1000000, 0},
        {"two holes in a row", stamps(20, {{5, 1000000}, {6, 500000}}), 2, 0, 1500000, 1000000, 0},
        {"clock stepped back", stamps(20, {{10, -3000000}}), 0, 1, 0, 0, 3000000},
        {"repeated stamp", {0, 0}, 0, 1, 0, 0, 16000},
        // A record off the line of its neighbours: its jump back continues in
        // order, and the return to the line is a hole.
        {"one stamp early", stamps(20, {}, {{5, -1080000}}), 1, 1, 1080000, 1080000, 1080000},
        {"one stamp far ahead", stamps(20, {}, {{5, 3600000000}}), 1, 1, 3600000000, 3600000000, 3600000000},
        {"step back, then a smaller hole", stamps(20, {{10, -3000000}, {12, 1000000}}), 1, 1, 1000000, 1000000, 3000000},
        {"every shape", stamps(20, {{3, 1000000}, {8, -3000000}, {17, 500000}}), 2, 1, 1500000, 1000000, 3000000},
    };
    for (const auto& c : cases) {
        NcsTiming t(512, c.rate);
        for (std::int64_t stamp : c.stamps)
            t.add(stamp, 512);
        EXPECT_EQ(t.records, static_cast<long long>(c.stamps.size())) << c.name;
        EXPECT_EQ(t.holes, c.holes) << c.name;
        EXPECT_EQ(t.backwards, c.backwards) << c.name;
        EXPECT_EQ(t.missing, c.missing) << c.name;
        EXPECT_EQ(t.largestHole, c.largestHole) << c.name;
        EXPECT_EQ(t.back, c.back) << c.name;
        EXPECT_EQ(t.first, c.stamps.front()) << c.name;
        EXPECT_EQ(t.last, c.stamps.back()) << c.name;
        // The span of the stamps is the records' time, less one record, plus
        // missing, less back (up to the jitter each record may have).
        const double records = static_cast<double>(c.stamps.size() - 1) * t.line.duration;
        EXPECT_NEAR(static_cast<double>(*t.last - *t.first), records + t.missing - t.back,
                    t.line.tolerance * static_cast<double>(c.stamps.size()))
            << c.name;
    }

    NcsTiming restarted(512, 32000);
    restarted.add(0, 512);
    restarted.add(16000, 100);
    restarted.restart();
    restarted.add(10032000, 0);  // 10 s after the end of the record before
    EXPECT_EQ(restarted.restarts, 1);
    EXPECT_EQ(restarted.paused, 10000000);
    EXPECT_EQ(restarted.holes, 0);
    EXPECT_EQ(restarted.shortRecords, 2);
}

TEST(SynchStarts, FollowTheRecordBeforeAndKeepEachHole)
{
    // One channel at 32 kHz (31.25 us), three (10.41666698 us as stored in
    // single precision) and 32556 Hz, whose records last 15726.74 us.
    const float three = static_cast<float>(1e6 / 3 / 32000);
    const struct {
        const char* name; double rate, interval; std::int64_t apart; double want;
    } cases[] = {
        {"continuous", 32000, 31.25, 16000, 1512},
        {"continuous, an inexact interval", 32000, three, 16000, 1512},
        {"stamps rounded to whole microseconds", 32556, 30.716, 15727, 1512},
        {"late within half a sample", 32556, 30.716, 15742, 1512},
        {"early within half a sample", 32556, 30.716, 15712, 1512},
        {"repeated", 32000, 31.25, 0, 1512},
        {"stepped back", 32000, 31.25, -3000000, 1512},
        {"a hole of 1 s", 32000, 31.25, 1016000, 1512 + 32000},
        {"a hole of 1 s, three channels", 32000, three, 1016000, 1512 + 96000},
        {"a hole, rounded to the nearest interval", 32000, 31.25, 16000 + 47, 1513 + 1},
    };
    for (const auto& c : cases) {
        const NcsLine line(512, c.rate);
        EXPECT_EQ(synchafter(line, 1000, 512, line.off(5000000, 5000000 + c.apart), c.interval), c.want) << c.name;
    }
    EXPECT_EQ(synchfirst(0, 31.25), 0);
    EXPECT_EQ(synchfirst(-181760, 31.25), 0);  // a later input's first record stamped before the first's
    EXPECT_EQ(synchfirst(15.6, 31.25), 0);
    EXPECT_EQ(synchfirst(16, 31.25), 1);
    EXPECT_EQ(synchfirst(16000, three), 1536);
}

}  // namespace
