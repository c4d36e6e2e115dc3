#pragma once

#include "Tool.h"

#include <functional>

class CalendarReader;

// "get_calendar_events": the events of 1 to 31 days for the model, while `calendarRead` (the
// user's switch) is on and the calendars can be read.
Tool calendarEventsTool(std::function<bool()> calendarRead, CalendarReader *reader);
