#!/usr/bin/env python3
"""Expands the compact tables in tables/ into the demo reference data XML in ../reference/.

Run from anywhere: python3 data/tools/make_reference.py. The output depends on the tables only
(fixed date and version), so running it twice gives the same files. It checks the tables first
and writes nothing when they disagree with one another.
"""

import re
import sys
from pathlib import Path
from xml.sax.saxutils import quoteattr

HERE = Path(__file__).resolve().parent
TABLES = HERE / "tables"
OUT = HERE.parent / "reference"

META = {
    "author": "Tarnwick_P3D",
    "version": "1.0",
    "date": "Dec 21, 2026",
    "copyright": "Tarnwick demo reference data, (c) 2026 the Tarnwick developers",
    "sim": "3",
}
CATEGORY_SECTIONS = [  # category letter, section, element
    ("H", "heavy", "hvy"),
    ("LG", "large", "lar"),
    ("B", "buzjet", "bzj"),
    ("HP", "high_performance", "hpf"),
    ("R", "rotorcraft", "rot"),
]
CODE_RE = re.compile(r"^[A-Z0-9]{4}$")
IATA_RE = re.compile(r"^[A-Z0-9]{3}$")


class TableError(Exception):
    pass


def rows(name):
    for number, line in enumerate((TABLES / name).read_text(encoding="utf-8").splitlines(), 1):
        line = line.strip()
        if line and not line.startswith("#"):
            yield f"{name}:{number}", line


def read_models():
    models = {}
    for where, line in rows("models.txt"):
        code, category, span, name = line.split(maxsplit=3)
        if code in models:
            raise TableError(f"{where}: model {code} listed twice")
        if category not in ("L", "B", "LG", "H", "HP", "R"):
            raise TableError(f"{where}: unknown category {category}")
        models[code] = {"category": category, "span": float(span), "name": name}
    return models


def read_airlines():
    airlines = {}
    for where, line in rows("airlines.txt"):
        code, kind, name = line.split(maxsplit=2)
        if code in airlines or not re.fullmatch(r"[A-Z]{3}", code):
            raise TableError(f"{where}: airline code {code} repeated or not three letters")
        airlines[code] = {"kind": kind, "name": name}
    return airlines


def read_groups(models):
    groups = {"similar": [], "prefix": [], "cargo": [], "fix": [], "publisher": [],
              "simaddon": [], "thirdparty": []}
    for where, line in rows("groups.txt"):
        kind, *fields = line.split("|")
        if kind not in groups:
            raise TableError(f"{where}: unknown kind {kind}")
        if kind in ("similar", "cargo"):
            codes = fields[0].split(",")
            unknown = [c for c in codes if c not in models]
            if unknown:
                raise TableError(f"{where}: unknown models {unknown}")
        if kind == "fix":
            wrong, right = fields
            if wrong in models or right not in models:
                raise TableError(f"{where}: fix {wrong} -> {right} must map an unknown code to a model")
            if any(wrong == w for w, _ in groups["fix"]):
                raise TableError(f"{where}: fix for {wrong} given twice")
        groups[kind].append(fields[0] if len(fields) == 1 else tuple(fields))
    return groups


def read_fleets(models, airlines):
    fleets = []
    seen = {}
    for where, line in rows("fleets.txt"):
        airline, operator, model, cargo, pattern, *tokens = line.split()
        airline = "" if airline == "-" else airline
        operator = "" if operator == "-" else operator
        for code in (airline, operator):
            if code and code not in airlines:
                raise TableError(f"{where}: unknown airline {code}")
        if model not in models:
            raise TableError(f"{where}: unknown model {model}")
        if "{}" not in pattern or not tokens:
            raise TableError(f"{where}: pattern {pattern} without tokens")
        registrations = [pattern.replace("{}", token) for token in tokens]
        for registration in registrations:
            if not 3 <= len(registration) <= 12:
                raise TableError(f"{where}: registration {registration} of wrong length")
            if registration in seen:
                raise TableError(f"{where}: registration {registration} also in {seen[registration]}")
            seen[registration] = where
        fleets.append({"airline": airline, "operator": operator, "model": model,
                       "cargo": cargo == "1", "registrations": registrations})
    return fleets, seen


def read_airports():
    airports = []
    icao_seen, iata_seen = set(), set()
    for where, line in rows("airports.txt"):
        icao, iata, lat, lon, alt, stands = line.split()
        if not CODE_RE.match(icao) or icao in icao_seen:
            raise TableError(f"{where}: ICAO code {icao} invalid or repeated")
        if iata != "-" and (not IATA_RE.match(iata) or iata in iata_seen):
            raise TableError(f"{where}: IATA code {iata} invalid or repeated")
        if not (-90 <= float(lat) <= 90 and -180 <= float(lon) <= 180):
            raise TableError(f"{where}: position {lat} {lon} out of range")
        icao_seen.add(icao)
        iata_seen.add(iata)
        airports.append((icao, None if iata == "-" else iata, lat, lon, str(int(alt)), str(int(stands))))
    return airports


def read_liveries(registrations):
    specials, dontuse = [], []
    for where, line in rows("liveries.txt"):
        kind, *fields = line.split("|")
        if kind == "special":
            title, registration = fields
            if registration not in registrations:
                raise TableError(f"{where}: special livery for unknown registration {registration}")
            specials.append((title, registration))
        elif kind == "dontuse":
            dontuse.append(fields[0])
        else:
            raise TableError(f"{where}: unknown kind {kind}")
    return specials, dontuse


def element(tag, **attributes):
    text = " ".join(f"{key}={quoteattr(value)}" for key, value in attributes.items())
    return f"<{tag} {text}/>"


def meta_lines():
    lines = ["  <meta>"]
    lines += [f"    {element('info', name=name, value=value)}" for name, value in META.items()]
    lines.append("  </meta>")
    return lines


def section(name, child, attribute, values):
    lines = [f"  <{name}>"]
    lines += [f"    {element(child, **{attribute: value})}" for value in values]
    lines.append(f"  </{name}>")
    return lines


def chunked(codes, size=12):
    codes = list(codes)
    return [",".join(codes[i:i + size]) for i in range(0, len(codes), size)]


def write(name, lines):
    text = '<?xml version="1.0" encoding="UTF-8"?>\n' + "\n".join(lines) + "\n"
    (OUT / name).write_text(text, encoding="utf-8", newline="\n")


def make_dbase(models, airlines, groups, fleets):
    lines = ["<root>"] + meta_lines()
    lines += section("aircrafts", "aircraft", "types", list(models))
    lines += section("cargo_types", "cargo_type", "types", groups["cargo"])
    for letter, name, child in CATEGORY_SECTIONS:
        lines += section(name, child, "types", chunked(c for c, m in models.items() if m["category"] == letter))
    lines += section("similar_types", "similar", "types", groups["similar"])
    lines += section("prefixes", "similar", "types", groups["prefix"])
    lines += section("ICAO_airlines", "ICAO", "codes",
                     chunked(c for c, a in airlines.items() if "A" in a["kind"]))
    lines += section("cargo_operators", "ICAO", "codes",
                     chunked(c for c, a in airlines.items() if "C" in a["kind"]))
    lines += section("publishers", "pub", "names", groups["publisher"])
    lines.append("  <wingspans>")
    lines += [f"    {element('wingspan', type=c, meters=format(m['span'], '.2f'))}" for c, m in models.items()]
    lines.append("  </wingspans>")
    lines.append("  <fixes>")
    lines += [f"    {element('fx', wro=wrong, cor=right)}" for wrong, right in groups["fix"]]
    lines.append("  </fixes>")
    lines += section("simaddonsP3D", "simaddonP3D", "arpts", groups["simaddon"])
    lines.append("  <thirdpartiesP3D>")
    lines += [f"    {element('thirdpartieP3D', pub=pub, arpts=arpts)}" for pub, arpts in groups["thirdparty"]]
    lines.append("  </thirdpartiesP3D>")
    lines.append("  <dbase>")
    for fleet in fleets:
        for registration in fleet["registrations"]:
            attributes = {"r": registration, "a": fleet["airline"], "o": fleet["operator"],
                          "m": fleet["model"]}
            if fleet["cargo"]:
                attributes["c"] = "true"
            lines.append(f"    {element('d', **attributes)}")
    lines.append("  </dbase>")
    lines.append("</root>")
    write("dbase.xml", lines)


def make_airports(airports):
    lines = ["<root>", "  <airports>"]
    for icao, iata, lat, lon, alt, stands in airports:
        attributes = {"c": icao}
        if iata:
            attributes["i"] = iata
        attributes.update(la=lat, lo=lon, a=alt, s=stands)
        lines.append(f"    {element('ap', **attributes)}")
    lines += ["  </airports>", "</root>"]
    write("airports.xml", lines)


def make_aig(models, airlines, fleets, specials, dontuse):
    liveries = {}  # title -> registrations, in table order; fleets of one livery are merged
    for fleet in fleets:
        if not fleet["airline"]:
            continue  # private aircraft have no AIG livery of their own
        owner = airlines[fleet["operator"] or fleet["airline"]]["name"]
        title = f"AIG {models[fleet['model']]['name']} {owner}"
        if fleet["cargo"] and "C" not in airlines[fleet["airline"]]["kind"]:
            title += " Cargo"
        liveries.setdefault(title, []).extend(fleet["registrations"])
    lines = ["<root>"] + meta_lines() + ["  <aig>"]
    for title, registrations in liveries.items():
        lines.append(f"    {element('l', t=title, r=','.join(registrations))}")
    for title, registration in specials:
        if title in liveries:
            raise TableError(f"special livery {title} repeats a fleet livery")
        lines.append(f"    {element('l', t=title, r=registration, s='true')}")
    for title in dontuse:
        lines.append(f"    {element('l', t=title, r='')}")
    lines += ["  </aig>", "</root>"]
    write("AIG-regcodes.xml", lines)
    return len(liveries) + len(specials) + len(dontuse)


def main():
    try:
        models = read_models()
        airlines = read_airlines()
        groups = read_groups(models)
        fleets, registrations = read_fleets(models, airlines)
        airports = read_airports()
        specials, dontuse = read_liveries(registrations)
        OUT.mkdir(parents=True, exist_ok=True)
        make_dbase(models, airlines, groups, fleets)
        make_airports(airports)
        liveries = make_aig(models, airlines, fleets, specials, dontuse)
    except TableError as error:
        print(f"make_reference: {error}", file=sys.stderr)
        return 1
    print(f"{len(models)} models, {len(airlines)} airline codes, {len(registrations)} registrations, "
          f"{len(airports)} airports, {liveries} AIG liveries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
