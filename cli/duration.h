// The DURATION of --older-than: a whole number and a unit, "12h", "30d",
// "2w", "6mo" (months) or "1y".
#pragma once

#include <cstdint>
#include <ctime>

struct Duration {
    std::int64_t count = 0;
    char unit = 'd';  // h, d, w, m (months) or y
};

// False for anything else: no number, no or another unit, zero, blanks,
// or more than 100000 of a unit.
bool ParseDuration(const char* text, Duration& duration);

// Whether `text` is a number and "m" alone ("90m"), which one reader takes
// for minutes and another for months: refused with a message of its own.
bool IsAmbiguousMonths(const char* text);

// The moment `duration` before `now`. Hours, days (24 hours) and weeks are
// exact spans; months and years go back in the local calendar to the same
// day and time, the day clamped to the end of a shorter month (31 March
// less one month is 28 or 29 February).
std::int64_t MomentBefore(std::time_t now, const Duration& duration);
