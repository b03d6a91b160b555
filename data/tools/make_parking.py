#!/usr/bin/env python3
"""Writes the demo airport parking files from the reference tables.

Run from anywhere: python3 data/tools/make_parking.py. The output depends on the tables and a
fixed seed only, so running it twice gives the same files:

- download_site/P3D/archive/stock/EHAM.xml: Schiphol's archived file as the download site
  serves it, with the stands of the piers, the remote and cargo aprons, the general-aviation
  ramp and two helipads, and a sample of the stand use the archive was made from;
- airports/learned/stock/EHAM.xml: a week of stand use learned at Schiphol (the hub's waves of
  KLM and KLM Cityhopper, the low-cost piers, long-haul stays over midnight, freighters, general
  aviation), with the per-airport settings, two grown stands, a cargo change and a stand added
  by hand;
- airports/my_thirdparty/EHRD.xml: Rotterdam as the add-on scenery scan generates it (full
  positions, parking types, no stand use).

Stand positions are laid out along synthetic pier axes near the airports' reference points; they
are plausible, not surveyed.
"""

import math
import random
import sys
from pathlib import Path
from xml.sax.saxutils import quoteattr

sys.dont_write_bytecode = True  # nothing of the tables' reader is left in the tree
import make_reference as reference  # noqa: E402

DATA = reference.HERE.parent
SEED = 20261221
META = {"author": "Tarnwick_P3D", "version": "12.2.0", "date": "Dec 21, 2026",
        "copyright": "Tarnwick demo parking data, (c) 2026 the Tarnwick developers", "sim": "3"}
METERS_PER_DEGREE_LAT = 111320.0

# Parking types of the scenery: gates by size, cargo and general-aviation ramps.
GATE_MEDIUM, GATE_HEAVY, RAMP_GA_SMALL = 9, 10, 2


class Stand:
    def __init__(self, name, lat, lon, heading, radius, stand_type=None, cargo=False, ramp=False, heli=False):
        self.name, self.lat, self.lon, self.heading, self.radius = name, lat, lon, heading, radius
        self.type, self.cargo, self.ramp, self.heli = stand_type, cargo, ramp, heli
        self.group = ""
        self.busy = {}  # day -> set of slots taken by a learned stay


def offset(lat, lon, north_m, east_m):
    return (lat + north_m / METERS_PER_DEGREE_LAT,
            lon + east_m / (METERS_PER_DEGREE_LAT * math.cos(math.radians(lat))))


def pier(prefix, numbers, start, bearing, radius, stand_type, group):
    """Stands in pairs along a pier axis from its root, one on each side, facing the pier."""
    stands = []
    b = math.radians(bearing)
    for i, number in enumerate(numbers):
        side = 1 if i % 2 == 0 else -1
        along = radius + 10.0 + (i // 2) * (2 * radius + 6.0)
        across = side * (radius + 12.0)
        north = along * math.cos(b) - across * math.sin(b)
        east = along * math.sin(b) + across * math.cos(b)
        lat, lon = offset(*start, north, east)
        heading = (bearing - 90.0 * side) % 360.0  # nose towards the pier
        stand = Stand(f"{prefix}{number}", lat, lon, heading, radius, stand_type)
        stand.group = group
        stands.append(stand)
    return stands


def apron(prefix, numbers, start, bearing, radius, group, spacing_extra=8.0, **kinds):
    """A row of stands side by side on an apron, all facing the same way."""
    stands = []
    b = math.radians(bearing)
    for i, number in enumerate(numbers):
        east_along = i * (2 * radius + spacing_extra)
        lat, lon = offset(*start, -east_along * math.sin(b), east_along * math.cos(b))
        stand = Stand(f"{prefix}{number}", lat, lon, bearing, radius, **kinds)
        stand.group = group
        stands.append(stand)
    return stands


def schiphol_stands():
    terminal = (52.3100, 4.7620)
    stands = []
    stands += pier("B", range(13, 41), offset(*terminal, 60, -260), 320.0, 19.0, GATE_MEDIUM, "regional")
    stands += pier("C", range(4, 19), offset(*terminal, 120, -120), 340.0, 19.0, GATE_MEDIUM, "regional")
    stands += pier("D", range(1, 11), offset(*terminal, 150, 20), 10.0, 36.0, GATE_HEAVY, "heavy")
    stands += pier("D", range(11, 70), offset(*terminal, 120, 160), 30.0, 19.5, GATE_MEDIUM, "narrow")
    stands += pier("E", range(2, 22), offset(*terminal, 40, 300), 60.0, 36.0, GATE_HEAVY, "heavy")
    stands += pier("F", range(2, 10), offset(*terminal, -60, 340), 100.0, 36.0, GATE_HEAVY, "heavy")
    stands += pier("G", range(2, 10), offset(*terminal, -160, 300), 130.0, 36.0, GATE_HEAVY, "heavy")
    stands += pier("H", range(1, 8), offset(*terminal, -220, 120), 170.0, 19.0, GATE_MEDIUM, "lowcost")
    stands += pier("M", range(1, 8), offset(*terminal, -220, -40), 190.0, 19.0, GATE_MEDIUM, "lowcost")
    stands += apron("J", range(72, 86), offset(*terminal, 500, -700), 180.0, 19.5, "remote", stand_type=GATE_MEDIUM)
    stands += apron("K", range(10, 22), offset(*terminal, 560, 700), 180.0, 36.0, "remoteHeavy",
                    stand_type=GATE_HEAVY)
    stands += apron("R", range(70, 82), offset(*terminal, -600, -900), 90.0, 36.0, "cargo", cargo=True)
    stands += apron("W", range(1, 11), offset(*terminal, -420, -1400), 0.0, 9.0, "ga", spacing_extra=4.0,
                    ramp=True)
    # Positions on a wide stand that serve two smaller aircraft side by side: they overlap it.
    for heavy in ("E2", "E3", "E4", "E5"):
        base = next(s for s in stands if s.name == heavy)
        for suffix, shift in (("L", -17.0), ("R", 17.0)):
            b = math.radians(base.heading + 90.0)
            lat, lon = offset(base.lat, base.lon, shift * math.cos(b), shift * math.sin(b))
            stand = Stand(heavy + suffix, lat, lon, base.heading, 18.0, GATE_MEDIUM)
            stand.group = "narrow"
            stands.append(stand)
    stands += [Stand("helipad1", *offset(*terminal, -300, -1500), 0.0, 10.0, heli=True),
               Stand("helipad2", *offset(*terminal, -330, -1500), 0.0, 10.0, heli=True)]
    return stands


def rotterdam_stands():
    reference_point = (51.9569, 4.4372)
    stands = []
    stands += apron("A", range(1, 13), offset(*reference_point, 200, -150), 200.0, 19.0, "gate",
                    stand_type=GATE_MEDIUM)
    stands += apron("B", range(1, 11), offset(*reference_point, 250, 150), 200.0, 17.0, "gate",
                    stand_type=GATE_MEDIUM)
    stands += apron("r", range(1, 7), offset(*reference_point, -150, -300), 90.0, 8.0, "ga",
                    stand_type=RAMP_GA_SMALL)
    stands += [Stand("helipad1", *offset(*reference_point, -200, -350), 0.0, 8.0, heli=True),
               Stand("helipad2", *offset(*reference_point, -220, -350), 0.0, 8.0, heli=True)]
    return sorted(stands, key=lambda s: s.name.encode())


# Who parks where, with the length of a stay in half hours and their share of the week's stays.
OPERATIONS = [
    # group, airline, models, callsign numbers, stay (min, max half hours), stays per day
    ("regional", "KLM", {"E190", "E75L", "E295"}, (1001, 1999), (2, 4), 60),
    ("narrow", "KLM", {"B737", "B738", "B739"}, (1201, 1999), (2, 4), 45),
    ("heavy", "KLM", {"B772", "B77W", "B789", "B78X", "A332", "A333"}, (591, 899), (5, 12), 22),
    ("lowcost", "TRA", {"B737", "B738", "A21N"}, (5001, 6999), (2, 3), 16),
    ("lowcost", "EZY", {"A319", "A320", "A20N", "A21N"}, (7901, 8999), (2, 3), 10),
    ("cargo", "MPH", {"B744"}, (8301, 8399), (6, 14), 3),
]


def fleet_registrations(fleets, airline, models):
    return [reg for f in fleets if f["airline"] == airline and f["model"] in models for reg in f["registrations"]]


def ga_registrations(fleets):
    return [reg for f in fleets if not f["airline"] and f["model"] in {"C172", "P28A", "DA40", "SR22"}
            for reg in f["registrations"]]


def callsign(airline, numbers, rng):
    return f"{airline}{rng.randint(*numbers)}"


def free_stand(stands, day, slots, rng):
    candidates = [s for s in stands if not (s.busy.get(day, set()) & set(slots))]
    return rng.choice(candidates) if candidates else None


def book(stand, day, slots):
    stand.busy.setdefault(day, set()).update(slots)


def learned_week(stands, fleets, archived, rng):
    """One week of learned stays: {stand name: [entry attributes...]}."""
    by_group = {}
    for stand in stands:
        by_group.setdefault(stand.group, []).append(stand)
    entries = {}
    # (registration, day) -> slots, so an aircraft is on one stand at a time and never where
    # the archive already has it.
    used = {}
    for stand_entries in archived.values():
        for entry in stand_entries:
            first, last = entry["hh"]
            used.setdefault((entry["reg"], entry["day"]), set()).update(range(first, last + 1))

    def add(stand, attributes):
        entries.setdefault(stand.name, []).append(attributes)

    for day in range(1, 8):
        for group, airline, models, numbers, (shortest, longest), per_day in OPERATIONS:
            registrations = fleet_registrations(fleets, airline, models)
            for _ in range(per_day):
                reg = rng.choice(registrations)
                # The hub's waves: arrivals cluster in the morning, midday and evening banks.
                bank = rng.choice((13, 14, 15, 20, 21, 26, 27, 33, 34, 38))
                start = min(47, max(10, bank + rng.randint(-1, 1)))
                length = rng.randint(shortest, longest)
                slots = list(range(start, start + length))
                today = [s for s in slots if s <= 47]
                overnight = [s - 48 for s in slots if s > 47]
                next_day = day % 7 + 1
                taken = used.setdefault((reg, day), set())
                if taken & set(range(start - 1, start + length + 1)):
                    continue
                if used.get((reg, next_day), set()) & set(overnight):
                    continue
                stand = free_stand(by_group[group], day, today, rng)
                if stand is None or stand.busy.get(next_day, set()) & set(overnight):
                    continue
                book(stand, day, today)
                taken.update(today)
                first, second = callsign(airline, numbers, rng), callsign(airline, numbers, rng)
                complete = rng.random() < 0.9
                add(stand, {"reg": reg, "day": day, "hh": (today[0], today[-1]), "cs": f"{first}:{second}",
                            "cpl": complete})
                if overnight:  # the stay went on after midnight: the next weekday's entry
                    book(stand, next_day, overnight)
                    used.setdefault((reg, next_day), set()).update(overnight)
                    add(stand, {"reg": reg, "day": next_day, "hh": (overnight[0], overnight[-1]),
                                "cs": second, "cpl": complete})
        # Light aircraft on the general-aviation ramp, mostly in daylight.
        for reg in rng.sample(ga_registrations(fleets), 6):
            start = rng.randint(16, 34)
            slots = list(range(start, start + rng.randint(2, 8)))
            stand = free_stand(by_group["ga"], day, slots, rng)
            if stand is not None:
                book(stand, day, slots)
                add(stand, {"reg": reg, "day": day, "hh": (slots[0], slots[-1]), "cs": reg.replace("-", "")})
    return entries


def archived_sample(stands, fleets, rng):
    """What the archive was made from: some real and some derived (soft) uses of the piers."""
    entries = {}
    kinds = {group: (airline, models, numbers) for group, airline, models, numbers, _, _ in OPERATIONS
             if airline == "KLM"}
    for stand in rng.sample([s for s in stands if s.group in kinds], 80):
        airline, models, numbers = kinds[stand.group]
        start = rng.randint(12, 40)
        entries.setdefault(stand.name, []).append(
            {"reg": rng.choice(fleet_registrations(fleets, airline, models)), "day": rng.randint(1, 7),
             "hh": (start, min(47, start + rng.randint(1, 5))), "soft": rng.random() < 0.3,
             "cs": callsign(airline, numbers, rng)})
    return entries


def attributes_text(pairs):
    return " ".join(f"{name}={quoteattr(str(value))}" for name, value in pairs)


def opt_line(entry):
    first, last = entry["hh"]
    pairs = [("reg", entry["reg"])]
    if entry.get("soft"):
        pairs.append(("soft", "true"))
    pairs += [("day", entry["day"]), ("hh", f"{first}" if first == last else f"{first}:{last}")]
    if entry.get("cs"):
        pairs.append(("cs", entry["cs"]))
    if entry.get("cpl"):
        pairs.append(("cpl", "true"))
    return f"      <opt {attributes_text(pairs)} />"


def position_pairs(stand, with_type=True):
    pairs = [("latitude", f"{stand.lat:.6f}"), ("longitude", f"{stand.lon:.6f}"),
             ("heading", f"{stand.heading:.1f}"), ("radius", f"{stand.radius:.1f}")]
    if stand.heli:
        pairs.append(("heli", "true"))
    elif with_type:
        pairs.append(("type", stand.type if stand.type is not None else 0))
    if stand.cargo:
        pairs.append(("cargo", "true"))
    if stand.ramp:
        pairs.append(("ramp", "true"))
    return pairs


def document(parameters, parkpos_lines):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<root>", "  <meta>"]
    lines += [f"    <info {attributes_text([('name', k), ('value', v)])} />" for k, v in META.items()]
    lines += ["  </meta>", "  <parameters>"]
    lines += [f"    <parameter {attributes_text([('name', k), ('value', v)])} />" for k, v in parameters]
    lines += ["  </parameters>", "  <parkpositions>"] + parkpos_lines + ["  </parkpositions>", "</root>", ""]
    return "\n".join(lines)


def parkpos_block(name, pairs, entries=()):
    head = f"    <parkpos {attributes_text([('id', name)] + pairs)}"
    if not entries:
        return [head + " />"]
    return [head + ">"] + [opt_line(e) for e in entries] + ["    </parkpos>"]


def write(relative, text):
    path = DATA / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")
    return path


def main():
    try:
        models = reference.read_models()
        airlines = reference.read_airlines()
        fleets, _ = reference.read_fleets(models, airlines)
    except reference.TableError as error:
        print(f"make_parking: {error}", file=sys.stderr)
        return 1
    rng = random.Random(SEED)

    schiphol = schiphol_stands()
    archived = archived_sample(schiphol, fleets, rng)
    lines = []
    for stand in schiphol:
        lines += parkpos_block(stand.name, position_pairs(stand), archived.get(stand.name, ()))
    write("download_site/P3D/archive/stock/EHAM.xml",
          document([("airport_name", "Amsterdam Schiphol"), ("publisher", "stock"), ("altitude", -11),
                    ("Qf_real", 58), ("Qf_soft", 21), ("RT_traffic_week", 51)], lines))

    learned = learned_week(schiphol, fleets, archived, rng)
    grown = {"H3": 21.5, "B14": 20.5}
    lines = []
    for stand in schiphol:
        pairs = []
        if stand.name in grown:
            pairs += [("radius_change", "true"), ("radius", f"{grown[stand.name]:.1f}")]
        if stand.name == "J75":
            pairs += [("cargo_change", "true"), ("cargo", "true")]
        if pairs or stand.name in learned:
            lines += parkpos_block(stand.name, pairs, learned.get(stand.name, ()))
    by_hand = Stand("P1", *offset(52.3100, 4.7620, -520, -1250), 90.0, 19.0, GATE_MEDIUM)
    lines += parkpos_block("P1", position_pairs(by_hand) + [("manual", "true")],
                           [{"reg": "PH-HSA", "day": 6, "hh": (18, 21), "cs": "TRA5101:TRA5102", "cpl": True}])
    settings = [("RANGE", 40), ("AUTO_RANGE", "true"), ("WEEK", "false"), ("PARK_SOFT", "false"),
                ("parking_percentage", 40), ("INITIAL_LOAD_ONLY", "false"), ("MAX_FIT", 47), ("MAX_LIVE_SEL", 500)]
    write("airports/learned/stock/EHAM.xml",
          document([("airport_name", "Amsterdam Schiphol"), ("publisher", "stock")] + settings, lines))

    rotterdam = rotterdam_stands()
    lines = []
    for stand in rotterdam:
        lines += parkpos_block(stand.name, position_pairs(stand))
    write("airports/my_thirdparty/EHRD.xml",
          document([("airport_name", "Rotterdam The Hague"), ("publisher", "Taxi2Gate"), ("altitude", -15),
                    ("num_parkpos", len(rotterdam))], lines))

    stays = sum(len(v) for v in learned.values())
    print(f"EHAM: {len(schiphol)} stands, {sum(len(v) for v in archived.values())} archived uses, "
          f"{stays} learned uses; EHRD: {len(rotterdam)} stands")
    return 0


if __name__ == "__main__":
    sys.exit(main())
