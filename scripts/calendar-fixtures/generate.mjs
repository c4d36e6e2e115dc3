// Writes the calendar reader's test files with ical-generator, a writer independent of the
// reader (argument: the unpacked package folder). Run through generate.sh; the files are
// committed, so the tests need no node.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [pkg, out] = process.argv.slice(2);
const { default: ical } = await import(pathToFileURL(path.join(pkg, 'dist/index.mjs')));
const utc = (text) => new Date(text + 'Z');
const write = (name, build) => {
  const calendar = ical({ prodId: '//Ondrava tests//ical-generator//EN' });
  build(calendar);
  fs.writeFileSync(path.join(out, name), calendar.toString());
};

// A weekly meeting on Monday and Wednesday, five times, one of them moved, one dropped.
write('weekly-byday.ics', (c) => {
  c.createEvent({ id: 'weekly', start: utc('2025-03-03T01:00:00'), end: utc('2025-03-03T02:00:00'), summary: '周会',
    repeating: { freq: 'WEEKLY', byDay: ['MO', 'WE'], count: 6, exclude: [utc('2025-03-05T01:00:00')] } });
  c.createEvent({ id: 'weekly', recurrenceId: utc('2025-03-10T01:00:00'), start: utc('2025-03-11T06:00:00'),
    end: utc('2025-03-11T07:00:00'), summary: '周会改期' });
});
// Every day at 09:00 in Berlin across the change to summer time (2025-03-30).
write('daily-dst.ics', (c) => {
  c.timezone({ name: 'Europe/Berlin', generator: () => [
    'BEGIN:VTIMEZONE', 'TZID:Europe/Berlin',
    'BEGIN:DAYLIGHT', 'TZOFFSETFROM:+0100', 'TZOFFSETTO:+0200', 'TZNAME:CEST', 'DTSTART:19700329T020000',
    'RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU', 'END:DAYLIGHT',
    'BEGIN:STANDARD', 'TZOFFSETFROM:+0200', 'TZOFFSETTO:+0100', 'TZNAME:CET', 'DTSTART:19701025T030000',
    'RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU', 'END:STANDARD', 'END:VTIMEZONE'].join('\r\n') });
  c.createEvent({ id: 'daily', start: utc('2025-03-28T08:00:00'), end: utc('2025-03-28T08:30:00'), timezone: 'Europe/Berlin',
    summary: '晨会', repeating: { freq: 'DAILY', count: 5 } });
  // The fourth morning moved to 10:00, named by its Berlin time.
  c.createEvent({ id: 'daily', recurrenceId: utc('2025-03-31T08:00:00'), start: utc('2025-03-31T10:00:00'),
    end: utc('2025-03-31T10:30:00'), timezone: 'Europe/Berlin', summary: '晨会改期' });
});
// All-day: one day, and three days.
write('all-day.ics', (c) => {
  c.createEvent({ id: 'one-day', start: '2025-03-05', allDay: true, summary: '生日' });
  c.createEvent({ id: 'three-days', start: '2025-03-07', end: '2025-03-10', allDay: true, summary: '旅行' });
});
// A zone named without its VTIMEZONE, and a Windows zone name.
write('named-zones.ics', (c) => {
  c.createEvent({ id: 'shanghai', start: utc('2025-03-06T02:00:00'), end: utc('2025-03-06T03:00:00'),
    timezone: 'Asia/Shanghai', summary: '上海' });
});
write('windows-zone.ics', (c) => {
  c.createEvent({ id: 'tokyo', start: utc('2025-03-06T10:00:00'), end: utc('2025-03-06T11:00:00'),
    timezone: 'Tokyo Standard Time', summary: '东京' });
});
// Floating time: 09:00 wherever the reader is.
write('floating.ics', (c) => {
  c.createEvent({ id: 'floating', start: '2025-03-12T09:00:00', end: '2025-03-12T10:00:00', floating: true, summary: '浮动' });
});
// Monthly on the 31st, five times: only months that have one.
write('monthly-31st.ics', (c) => {
  c.createEvent({ id: 'monthly', start: utc('2025-01-31T12:00:00'), end: utc('2025-01-31T13:00:00'), summary: '月底',
    repeating: { freq: 'MONTHLY', byMonthDay: [31], count: 5 } });
});
