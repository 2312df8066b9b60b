/*
 * Wraps a count of seconds in a type of its own, so that points in time and plain intervals don't
 * mix silently. Unix time is converted at the edges by a fixed offset.
 */
#pragma once
#include <compare>
#include <functional>

namespace vintrel::foundation {

// A point in time as seconds since 2001-01-01 00:00:00 UTC (the reference date).
class Date {
public:
    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReferenceDate) : seconds_(secondsSinceReferenceDate) {}

    static Date now();  // wall-clock time
    static constexpr double unixEpochOffset = 978307200.0;  // seconds from 1970 to 2001
    // Unix time 978307201 becomes 1; earlier moments than 2001 become negative.
    static constexpr Date fromUnixTime(double unixSeconds) { return Date(unixSeconds - unixEpochOffset); }

    constexpr double timeIntervalSinceReferenceDate() const { return seconds_; }
    constexpr double timeIntervalSince1970() const { return seconds_ + unixEpochOffset; }
    constexpr double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

    friend constexpr bool operator==(Date, Date) = default;
    // The order is partial, as for double: a NaN date is neither before, after nor equal to
    // another.
    friend constexpr auto operator<=>(Date, Date) = default;

private:
    double seconds_ = 0;
};

}  // namespace vintrel::foundation

template <>
struct std::hash<vintrel::foundation::Date> {
    // 0.0 and -0.0 compare equal, and std::hash<double> gives both one value.
    std::size_t operator()(vintrel::foundation::Date d) const noexcept {
        return std::hash<double>()(d.timeIntervalSinceReferenceDate());
    }
};
