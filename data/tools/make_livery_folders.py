#!/usr/bin/env python3
"""Lays out the demo simulator installation's livery folders in ../sim/ from the tables.

Run from anywhere: python3 data/tools/make_livery_folders.py. The output depends on the tables
and this script only, so running it twice gives the same files; the old tree is replaced.

Two livery folders, as the demo sets "lfolder0" and "lfolder1":
- Addons/AIG_AI/SimObjects/Airplanes: an AIG package, one aircraft folder per type with a
  [fltsim.N] section per fleet livery of the reference data (the titles of AIG-regcodes.xml),
  its special liveries and its house colours;
- SimObjects/Airplanes: the simulator's own and freeware aircraft, an IVAO model-matching set,
  and the files and sections that each rule of the scan rejects.
Files come in UTF-8, UTF-8 with BOM, UTF-16LE and Windows-1252, with Windows line ends. Texture,
model and flight-model files hold short placeholders: only their names matter to the scan.
"""

import shutil
import sys
from pathlib import Path

import make_reference as ref

HERE = Path(__file__).resolve().parent
OUT = HERE.parent / "sim"
AIG = Path("Addons/AIG_AI/SimObjects/Airplanes")
STOCK = Path("SimObjects/Airplanes")

# Aircraft folder, model code, model variant (empty: the folder "model"), encoding.
AIG_PACKAGES = [
    ("AIG_B737", "B737", "", "utf-8"),
    ("AIG_B738", "B738", "CFM56", "utf-8-sig"),
    ("AIG_B739", "B739", "", "utf-8"),
    ("AIG_B38M", "B38M", "", "utf-8"),
    ("AIG_B772", "B772", "GE90", "utf-8"),
    ("AIG_B77W", "B77W", "GE90", "utf-8"),
    ("AIG_B789", "B789", "", "utf-8-sig"),
    ("AIG_B744", "B744", "CF6", "utf-8"),
    ("AIG_A319", "A319", "", "utf-8"),
    ("AIG_A320", "A320", "CFM", "utf-16-le"),
    ("AIG_A20N", "A20N", "", "utf-8"),
    ("AIG_A321", "A321", "", "utf-8"),
    ("AIG_A21N", "A21N", "", "utf-8"),
    ("AIG_A333", "A333", "", "utf-8"),
    ("AIG_A388", "A388", "", "utf-8"),
    ("AIG_BCS3", "BCS3", "", "utf-8"),
    ("AIG_E75L", "E75L", "", "utf-8"),
    ("AIG_E190", "E190", "", "utf-8"),
    ("AIG_E295", "E295", "", "utf-8"),
    ("AIG_DH8D", "DH8D", "", "utf-8"),
]


class Tree:
    """The files to write, relative to OUT: text files in their encoding, placeholders for the rest."""

    def __init__(self):
        self.files = {}

    def text(self, path, lines, encoding):
        body = "\r\n".join(lines) + "\r\n"
        if encoding == "utf-16-le":
            data = b"\xff\xfe" + body.encode("utf-16-le")
        else:
            data = body.encode(encoding)
        self.add(path, data)

    def folder(self, path):
        # Git keeps no empty folders, and real ones hold a model or textures anyway.
        path = Path(path)
        if path.name.lower().startswith("model"):
            self.add(path / "model.cfg", b"[models]\r\nnormal=demo\r\n")
        else:
            self.add(path / "texture.cfg", b"[fltsim]\r\nfallback.1=..\\..\\texture\r\n")

    def placeholder(self, path, what):
        self.add(path, f"demo placeholder: {what}\r\n".encode("ascii"))

    def add(self, path, data):
        path = Path(path)
        if path in self.files:
            raise ref.TableError(f"{path} laid out twice")
        self.files[path] = data

    def write(self):
        if OUT.exists():
            shutil.rmtree(OUT)
        for path, data in sorted(self.files.items()):
            target = OUT / path
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)


def fleet_titles(models, airlines, fleets, model):
    """The AIG titles of the model's fleets with the airline code they park under and cargo."""
    titles = {}
    for fleet in fleets:
        if fleet["model"] != model or not fleet["airline"]:
            continue
        code = fleet["operator"] or fleet["airline"]
        title = f"AIG {models[model]['name']} {airlines[code]['name']}"
        if fleet["cargo"] and "C" not in airlines[fleet["airline"]]["kind"]:
            title += " Cargo"
        titles.setdefault(title, (code, fleet["cargo"]))
    return titles


def aig_section(number, title, model, variant, texture, code, cargo, airline_name):
    return [
        f"[fltsim.{number}]",
        f"title={title}",
        f"sim=AIG_{model}",
        f"model={variant}",
        "panel=",
        "sound=",
        f"texture={texture}",
        f"atc_airline={airline_name}",
        "atc_id=",
        "atc_heavy=0",
        f"atc_parking_types={'CARGO' if cargo else 'GATE,RAMP'}",
        f"atc_parking_codes={code}",
        f"ui_variation={title[4:]}",
        "description=Alpha India Group AI livery",
        "",
    ]


def lay_out_aig(tree, models, airlines, fleets, registrations, specials, dontuse):
    by_registration = {}
    for fleet in fleets:
        for registration in fleet["registrations"]:
            by_registration[registration] = fleet
    count = 0
    for folder, model, variant, encoding in AIG_PACKAGES:
        name = models[model]["name"]
        liveries = [(title, code, cargo) for title, (code, cargo) in
                    fleet_titles(models, airlines, fleets, model).items()]
        for title, registration in specials:
            if title.startswith(f"AIG {name} "):
                fleet = by_registration[registration]
                liveries.append((title, fleet["operator"] or fleet["airline"], fleet["cargo"]))
        for title in dontuse:
            if title.startswith(f"AIG {name} "):
                liveries.append((title, "ZZZ", False))
        if not liveries:
            raise ref.TableError(f"no livery of {model} in the tables")
        base = AIG / folder
        lines = []
        textures = set()
        for number, (title, code, cargo) in enumerate(liveries):
            texture = code if code not in textures else f"{code}_{number}"
            textures.add(texture)
            airline_name = airlines[code]["name"] if code in airlines else ""
            lines += aig_section(number, title, model, variant, texture, code, cargo, airline_name)
            tree.folder(base / f"texture.{texture}")
        lines += ["[General]", "atc_type=AIG", f"atc_model={model}", "editable=0", "performance=AIG AI traffic"]
        tree.text(base / "aircraft.cfg", lines, encoding)
        tree.folder(base / (f"model.{variant}" if variant else "model"))
        tree.placeholder(base / f"AIG_{model}.air", f"flight model of {name}")
        count += 1
    return count


def stock_file(tree, folder, name, encoding, sections, general, folders, air):
    lines = []
    for header, keys in sections:
        lines.append(header)
        lines += keys
        lines.append("")
    lines += general
    tree.text(STOCK / folder / name, lines, encoding)
    for entry in folders:
        tree.folder(STOCK / folder / entry)
    for entry in air:
        tree.placeholder(STOCK / folder / entry, "flight model")


def lay_out_stock(tree):
    """The simulator's own and freeware aircraft, each file showing some of the scan's rules."""
    stock_file(tree, "Boeing 737-800", "aircraft.cfg", "cp1252", [
        ("[fltsim.0]", ["title=Boeing 737-800 Paint1", "sim=Boeing737-800", "model=", "texture=1",
                        "atc_id=N737BA", "atc_parking_types=GATE", "ui_variation=Paint1"]),
        ("[fltsim.1]", ["title=Boeing 737-800 KLM", "sim=Boeing737-800", "model=", "texture=KLM",
                        "atc_id=PH-BXB", "atc_airline=KLM", "atc_parking_codes=KLM", "atc_parking_types=GATE"]),
        ("[fltsim.2]", ["title=Boeing 737-800 Corendon F\u00eate", "sim=Boeing737-800", "texture=cai",
                        "atc_id=TC-TJJ ; delivered 2009", "atc_parking_codes=CAIX", "atc_parking_types=GATE"]),
        ("[fltsim.3] // retired", ["title=Boeing 737-800 Old Colours", "sim=Boeing737-800", "texture=OLD",
                                   "atc_parking_codes=KLM"]),
        ("[fltsim.4]", ["title=Boeing 737-800 KLM", "sim=Boeing737-800", "texture=KLM", "atc_id=PH-BXC",
                        "atc_parking_codes=KLM"]),
    ], ["[General]", "atc_type=BOEING", "atc_model=B737-800", "editable=1"],
        ["model", "texture.1", "texture.KLM", "Texture.CAI"], ["Boeing737-800.air"])

    stock_file(tree, "Cessna172", "aircraft.cfg", "cp1252", [
        ("[fltsim.0]", ["title=Cessna Skyhawk 172SP PH-AEB", "sim=Cessna172SP", "model=", "texture=",
                        "atc_id=PH-AEB", "ui_variation=Aeroclub Hilversum"]),
        ("[fltsim.1]", ["title=Cessna Skyhawk 172SP Fictional Flying Club", "sim=Cessna172SP", "texture=",
                        "atc_id=N172FC"]),
        ("[fltsim.2]", ["title=Cessna Skyhawk 172SP Red Flag", "sim=Cessna172SP", "texture=2",
                        "atc_parking_codes=RFO"]),
        ("[fltsim.3]", ["title=Cessna Skyhawk 172SP D-EABC", "sim=Cessna172SP", "texture=2", "atc_id=D-EABC",
                        "atc_parking_codes=", "ui_variation=Flugsportverein M\u00fcnchen"]),
    ], ["[General]", "atc_type=CESSNA", "atc_model=C172"],
        ["model", "texture", "texture.2"], ["Cessna172SP.air"])

    stock_file(tree, "Airbus A321 Freeware", "sim.cfg", "utf-8-sig", [
        ("[FLTSIM.0]", ["title=Freeware A321 Lufthansa", "sim=a321", "texture=DLH", "atc_parking_codes=DLHX,CLH"]),
        ("[FLTSIM.1]", ["title=Freeware A321 British Airways", "sim=a321", "texture=BAW", "atc_parking_codes=BAWC"]),
        ("[FLTSIM.2]", ["title=Freeware A321 Air France", "sim=a321", "texture=AFR", "atc_parking_codes=afr"]),
    ], ["[GENERAL]", "atc_model=A321"], ["Model", "Texture.DLH", "TEXTURE.BAW", "texture.AFR"], ["A321.AIR"])

    stock_file(tree, "Boeing 747-8F Freeware", "aircraft.cfg", "utf-8", [
        ("[fltsim.0]", ["title=Boeing 747-8F Cargolux", "sim=B748F", "texture=CLX", "atc_id=LX-VCA",
                        "atc_parking_codes=CLX", "atc_parking_types=CARGO"]),
        ("[fltsim.1]", ["title=Boeing 747-8F House", "sim=B748F", "texture=CLX"]),
        ("[fltsim.2]", ["title=Boeing 747-8F N748XX", "sim=B748F", "texture=CLX", "atc_id=N748XX"]),
    ], ["[General]", "atc_model=B748F"], ["model", "texture.CLX"], ["B748F.air"])

    stock_file(tree, "Eurocopter EC135", "aircraft.cfg", "utf-8", [
        ("[fltsim.0]", ["title=Eurocopter EC135 ANWB Medical", "sim=EC135", "texture=ANWB", "atc_id=PH-ULP"]),
    ], ["[General]", "atc_model=EC135"], ["model", "texture.ANWB"], ["EC135.air"])

    stock_file(tree, "Concorde", "aircraft.cfg", "utf-8", [
        ("[fltsim.0]", ["title=Concorde British Airways", "sim=Concorde", "texture=BAW", "atc_parking_codes=BAW"]),
    ], ["[General]", "atc_model=CONC"], ["model", "texture.BAW"], ["Concorde.air"])

    stock_file(tree, "Panel Only", "aircraft.cfg", "utf-8", [],
               ["[General]", "atc_model=C172", "", "[views]", "eyepoint=-2.5, -0.8, 1.9"], [], [])

    stock_file(tree, "Broken Numbers", "aircraft.cfg", "utf-8", [
        ("[fltsim.0]", ["title=Broken Numbers KLM", "sim=B738", "texture=KLM", "atc_parking_codes=KLM"]),
        ("[fltsim.10001]", ["title=Broken Numbers Transavia", "sim=B738", "texture=KLM", "atc_parking_codes=TRA"]),
    ], ["[General]", "atc_model=B738"], ["model", "texture.KLM"], ["B738.air"])

    # Ground vehicles: a folder whose path says airport is not descended into.
    stock_file(tree, "airport_vehicles/Pushback Tug", "aircraft.cfg", "utf-8", [
        ("[fltsim.0]", ["title=Pushback Tug KLM", "sim=Tug", "texture=KLM", "atc_parking_codes=KLM"]),
    ], ["[General]", "atc_model=B738"], ["model", "texture.KLM"], ["Tug.air"])

    # The IVAO model-matching set: model from the folder, airline from the title.
    ivao = "IVAO_MTL"
    stock_file(tree, f"{ivao}/IVAO_A20N", "aircraft.cfg", "utf-8", [
        ("[fltsim.0]", ["title=A20N EZY easyJet", "sim=A20N", "texture=EZY"]),
        ("[fltsim.1]", ["title=A20N BAW British Airways", "sim=A20N", "texture=BAW"]),
        ("[fltsim.2]", ["title=A20N XYZ Unknown Airways", "sim=A20N", "texture=EZY"]),
        ("[fltsim.3]", ["title=A20N ZZZ White", "sim=A20N", "texture=ZZZ", "atc_id=G-UZHA"]),
        ("[fltsim.4]", ["title=Airbus A320neo D-AINA", "sim=A20N", "texture=DLH", "atc_id=D-AINA"]),
    ], [], ["model", "texture.EZY", "texture.BAW", "texture.ZZZ", "texture.DLH"], ["A20N.air"])
    stock_file(tree, f"{ivao}/IVAO_B38Mw", "aircraft.cfg", "utf-8", [
        ("[fltsim.0]", ["title=B38M RYR Ryanair", "sim=B38M", "texture=RYR"]),
        ("[fltsim.1]", ["title=B38M LGL Luxair", "sim=B38M", "texture=LGL"]),
    ], [], ["model", "texture.RYR", "texture.LGL"], ["B38M.air"])
    stock_file(tree, f"{ivao}/IVAO_B744F", "aircraft.cfg", "utf-8", [
        ("[fltsim.0]", ["title=B744 MPH Martinair Cargo", "sim=B744", "texture=MPH"]),
        ("[fltsim.1]", ["title=B744 CLX Cargolux", "sim=B744", "texture=MPH"]),
    ], [], ["model", "texture.MPH"], ["B744.air"])
    stock_file(tree, "ivao_x-csl/B738", "aircraft.cfg", "utf-8", [
        ("[fltsim.0]", ["title=B738 KLM CSL", "sim=B738", "texture=KLM"]),
    ], [], ["model", "texture.KLM"], ["B738.air"])
    return 13


def main():
    try:
        models = ref.read_models()
        airlines = ref.read_airlines()
        fleets, registrations = ref.read_fleets(models, airlines)
        specials, dontuse = ref.read_liveries(registrations)
        tree = Tree()
        packages = lay_out_aig(tree, models, airlines, fleets, registrations, specials, dontuse)
        stock = lay_out_stock(tree)
        tree.write()
    except ref.TableError as error:
        print(f"make_livery_folders: {error}", file=sys.stderr)
        return 1
    print(f"{packages} AIG aircraft, {stock} other aircraft files, {len(tree.files)} files in {OUT}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
