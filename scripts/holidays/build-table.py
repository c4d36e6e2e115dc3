#!/usr/bin/env python3
"""Builds the shipped holiday table (Ondrava/Connectors/holidays.json) from the day lists of
China's official holiday arrangements (days off and make-up working days, one entry per day).

Usage: build-table.py SOURCE.json OUTPUT.json [VERSION]

Consecutive days off with one name become a range. A range or working day belongs to the
year whose arrangement announced it: a New Year's Day range or working day in December
belongs to the next year; everything else to the year of its last day.
"""
import datetime
import json
import sys


def year_of(day, name):
    return day.year + 1 if name == "元旦" and day.month == 12 else day.year


def main():
    source, output = sys.argv[1], sys.argv[2]
    version = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    data = json.load(open(source, encoding="utf-8"))
    days_off = sorted((datetime.date.fromisoformat(k), v["name"]) for k, v in data["daysOff"].items())
    years = {}

    def year_entry(year):
        return years.setdefault(year, {
            "doc": f"国务院办公厅关于{year}年部分节假日安排的通知",
            "source": "",
            "holidays": [],
            "workdays": [],
        })

    ranges = []
    for day, name in days_off:
        if ranges and ranges[-1][2] == name and ranges[-1][1] + datetime.timedelta(days=1) == day:
            ranges[-1][1] = day
        else:
            ranges.append([day, day, name])
    for start, end, name in ranges:
        year_entry(year_of(end, name))["holidays"].append(
            {"name": name, "start": start.isoformat(), "end": end.isoformat()})
    for key, value in sorted(data["workdays"].items()):
        day = datetime.date.fromisoformat(key)
        year_entry(year_of(day, value["name"]))["workdays"].append(day.isoformat())
    # The program names a make-up working day after the holiday of its year that starts nearest
    # to it; where the arrangement names another one, the table says so.
    for entry in years.values():
        named = {}
        for text in entry["workdays"]:
            day = datetime.date.fromisoformat(text)
            nearest = min(entry["holidays"],
                          key=lambda h: abs((datetime.date.fromisoformat(h["start"]) - day).days), default=None)
            announced = data["workdays"][text]["name"]
            if nearest is None or nearest["name"] != announced:
                named[text] = announced
        if named:
            entry["workdayNames"] = named

    table = {
        "version": version,
        "updated": max(max(k for k in data["daysOff"]), max(k for k in data["workdays"])),
        "cn": {str(y): years[y] for y in sorted(years)},
    }
    with open(output, "w", encoding="utf-8") as out:
        json.dump(table, out, ensure_ascii=False, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
