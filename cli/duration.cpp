#include "duration.h"

#include <cstring>

namespace {

const std::int64_t kMostOfAUnit = 100000;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)  // month 0 to 11, year counted from 1900
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 1 && IsLeapYear(year + 1900) ? 29 : days[month];
}

// A moment and a count: a swap would not compile quietly past a reader.
std::int64_t MonthsBefore(std::time_t now, std::int64_t months)  // NOLINT(bugprone-easily-swappable-parameters)
{
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    ::localtime_r(&now, &local);
#endif
    std::int64_t month = static_cast<std::int64_t>(local.tm_year) * 12 + local.tm_mon - months;
    // Rounds down, not toward zero, so the month left over stays within 0 to 11, as the days table
    // needs: month -1 gives year -1 and month 11, December 1899.
    std::int64_t year = month >= 0 ? month / 12 : -((-month + 11) / 12);
    local.tm_year = static_cast<int>(year);
    local.tm_mon = static_cast<int>(month - year * 12);
    // 31 March 2024 less one month is 124 * 12 + 2 - 1 = 1489: year 124, month 1, last day 29.
    // Unclamped, mktime would carry day 31 into March.
    int last = DaysInMonth(local.tm_year, local.tm_mon);
    if (local.tm_mday > last) local.tm_mday = last;
    local.tm_isdst = -1;  // whatever daylight saving time says on that day
    return static_cast<std::int64_t>(std::mktime(&local));
}

// The digits a DURATION starts with: 1 to 6 of them, no leading zero; 0 if not.
std::size_t CountDigits(const char* text)
{
    const std::size_t digits = std::strspn(text, "0123456789");
    return digits > 6 || text[0] == '0' ? 0 : digits;
}

}  // namespace

bool ParseDuration(const char* text, Duration& duration)
{
    const std::size_t digits = CountDigits(text);
    if (digits == 0) return false;
    const char* unit = text + digits;
    // Months only as "mo": "m" alone reads as minutes as easily.
    const bool months = std::strcmp(unit, "mo") == 0;
    if (!months && (unit[0] == '\0' || unit[1] != '\0' || std::strchr("hdwy", unit[0]) == nullptr)) return false;
    std::int64_t count = 0;
    for (std::size_t i = 0; i < digits; ++i) count = count * 10 + (text[i] - '0');
    if (count > kMostOfAUnit) return false;
    duration.count = count;
    duration.unit = text[digits];
    return true;
}

bool IsAmbiguousMonths(const char* text)
{
    const std::size_t digits = CountDigits(text);
    return digits > 0 && std::strcmp(text + digits, "m") == 0;
}

std::int64_t MomentBefore(std::time_t now, const Duration& duration)
{
    const std::int64_t hour = 3600, day = 24 * hour;
    switch (duration.unit) {
    case 'h': return static_cast<std::int64_t>(now) - duration.count * hour;
    case 'd': return static_cast<std::int64_t>(now) - duration.count * day;
    case 'w': return static_cast<std::int64_t>(now) - duration.count * 7 * day;
    case 'm': return MonthsBefore(now, duration.count);
    default: return MonthsBefore(now, duration.count * 12);
    }
}
