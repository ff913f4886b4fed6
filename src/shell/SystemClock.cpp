/*
 * Each call reads the system clock anew, in local time, caching nothing.
 */
#include "shell/SystemClock.h"

QDate SystemClock::today() const
{
    return QDate::currentDate();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}
