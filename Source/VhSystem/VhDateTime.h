#pragma once

#include "VhString.h"

#include <cstdint>

// A plain local date and time with an optional time-zone suffix for the ISO 8601 form.
struct VhDateTime
{
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t zoneHours = 0;
    int32_t zoneMinutes = 0;
    // 0 none, 'Z' universal time, otherwise the character written before the zone hours.
    char zoneDesignator = 0;

    VhDateTime() = default;
    VhDateTime(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
               int32_t second = 0);

    static VhDateTime Now();

    // '-' and ':' count as blanks; six numbers, five (seconds 0) or three (time 0).
    void Parse(const VhString& text);
    bool IsValid() const;
    // By date and time, the zone ignored: -1, 0 or 1.
    int32_t Compare(const VhDateTime& other) const;
    // Seconds since 1970-01-01 00:00:00 UTC, the fields read as local standard time and
    // normalised when out of range; -1 when the date cannot be represented.
    int64_t ToTime() const;
    // ToTime of this minus ToTime of the other.
    int64_t SecondsSince(const VhDateTime& other) const;

    int32_t& Minute() { return minute; }
    int32_t& Second() { return second; }

    VhString ToDateString() const;
    VhString ToDateTimeString() const;
    VhString ToISO8601(const char* dateSeparator, const char* timeSeparator) const;
    VhString ToFileString(bool withSeconds) const;
    VhString ToFileStringWithSeparator(const char* separator, bool withSeconds) const;
};

// All nine fields equal.
bool operator==(const VhDateTime& a, const VhDateTime& b);
inline bool operator!=(const VhDateTime& a, const VhDateTime& b)
{
    return !(a == b);
}
