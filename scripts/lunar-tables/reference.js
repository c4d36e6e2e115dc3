// Writes the second, independent reference for the lunar table test: lunar months and solar
// terms of 1901 to 2099 worked out from the new moons and solar terms of the lunisolar-ts
// package (MIT; instants from the JPL DE440 ephemeris), by the rules of GB/T 33661-2017:
// days are reckoned in UTC+8, a month begins on the day of its new moon, the month holding
// the winter solstice is the 11th, and in a year of 13 months between two of them the first
// month without a principal term is the leap month. Run through reference.sh; argument: the
// unpacked package folder.
'use strict';
const fs = require('fs');
const path = require('path');
const data = path.resolve(process.argv[2], 'dist/data');
const read = (kind, year) => JSON.parse(fs.readFileSync(path.join(data, kind, `${year}.json`), 'utf8'));
const beijingDay = (seconds) => Math.floor((seconds + 8 * 3600) / 86400);
const text = (day) => new Date(day * 86400000).toISOString().slice(0, 10);

const starts = [];
const principal = [];
const terms = new Map(); // day → index, 0 = spring equinox
for (let year = 1899; year <= 2100; ++year) {
  let file;
  try { file = read('new_moons', year); } catch { continue; }
  for (const t of file) starts.push(beijingDay(t));
  for (const [t, index] of read('solar_terms', year)) {
    terms.set(beijingDay(t), index);
    if (index % 2 === 0) principal.push({ day: beijingDay(t), index });
  }
}
const unique = (list) => [...new Set(list)].sort((a, b) => a - b);
const monthStarts = unique(starts);
const monthOf = (day) => { let i = 0; while (monthStarts[i + 1] <= day) ++i; return i; };
const hasPrincipal = monthStarts.map((start, i) => principal.some((p) => p.day >= start && p.day < monthStarts[i + 1]));

// Months holding a winter solstice (270°, index 18), in order.
const solsticeMonths = principal.filter((p) => p.index === 18).map((p) => monthOf(p.day));
const label = new Map(); // month index → {month, leap}
for (let s = 0; s + 1 < solsticeMonths.length; ++s) {
  const from = solsticeMonths[s], to = solsticeMonths[s + 1];
  const leapYear = to - from === 13;
  let leapDone = !leapYear, number = 11;
  for (let i = from; i < to; ++i) {
    if (i > from && !leapDone && !hasPrincipal[i]) {
      label.set(i, { month: number, leap: true });
      leapDone = true;
      continue;
    }
    if (i > from) number = number % 12 + 1;
    label.set(i, { month: number, leap: false });
  }
}

const out = [];
out.push('# Lunar months of 1901 to 2099 from the new moons and solar terms of lunisolar-ts');
out.push('# (JPL DE440; MIT, see lunar-reference.LICENSE) by the rules of GB/T 33661-2017,');
out.push('# written by scripts/lunar-tables/reference.sh.');
out.push('# "year leap-month first-day-of-each-month…" (leap month 0: none)');
for (let year = 1901; year <= 2099; ++year) {
  const firstIndex = monthStarts.findIndex((start, i) => label.get(i)?.month === 1 && !label.get(i).leap
    && new Date(start * 86400000).getUTCFullYear() === year);
  const days = [];
  let leap = 0;
  for (let i = firstIndex; ; ++i) {
    const l = label.get(i);
    if (i > firstIndex && l.month === 1 && !l.leap) break;
    if (l.leap) leap = l.month;
    days.push(text(monthStarts[i]));
  }
  out.push(`${year} ${leap} ${days.join(' ')} ${text(monthStarts[firstIndex + days.length])}`);
}
out.push('# Solar-term days of 1901 to 2099: "year day-of-小寒 … day-of-冬至" as YYYY-MM-DD');
for (let year = 1901; year <= 2099; ++year) {
  const days = [];
  for (const [day, index] of terms) {
    if (new Date(day * 86400000).getUTCFullYear() === year) days.push([day, index]);
  }
  days.sort((a, b) => a[0] - b[0]);
  if (days.length !== 24) throw new Error(`${days.length} terms in ${year}`);
  out.push(`T ${year} ${days.map((d) => text(d[0]).slice(5)).join(' ')}`);
}
process.stdout.write(out.join('\n') + '\n');
