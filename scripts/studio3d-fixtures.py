#!/usr/bin/env python3
"""Writes the 3D studio's GLB test fixtures into a folder, with a manifest.

  studio3d-fixtures.py OUT            the fixtures and OUT/manifest.json
  studio3d-fixtures.py --corpus OUT   damaged files for the reader's fuzzer

Every fixture is built from plain quads and boxes by this script alone
(standard library only), so the tests and the fuzzer never need a download.
The manifest says what a correct reader finds in each file: its triangle
count, screens, talent marks, cameras, courts and lights.
"""
import json
import os
import struct
import sys

FLOAT, USHORT, UINT = 5126, 5123, 5125


class Glb:
    def __init__(self):
        self.json = {"asset": {"version": "2.0"}, "scenes": [{"nodes": []}], "scene": 0}
        self.bin = bytearray()
        self.faces = 0

    def _list(self, key, value):
        self.json.setdefault(key, []).append(value)
        return len(self.json[key]) - 1

    def _view(self, data):
        while len(self.bin) % 4:
            self.bin.append(0)
        offset = len(self.bin)
        self.bin += data
        return self._list("bufferViews", {"buffer": 0, "byteOffset": offset, "byteLength": len(data)})

    def _accessor(self, values, kind, components, component=FLOAT):
        fmt = {FLOAT: "f", USHORT: "H", UINT: "I"}[component]
        view = self._view(struct.pack("<%d%s" % (len(values), fmt), *values))
        acc = {"bufferView": view, "componentType": component, "count": len(values) // components, "type": kind}
        if component == FLOAT and kind == "VEC3":
            acc["min"] = [min(values[i::3]) for i in range(3)]
            acc["max"] = [max(values[i::3]) for i in range(3)]
        return self._list("accessors", acc)

    def material(self, name, colour, unlit=False):
        m = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": list(colour) + [1.0]}}
        if unlit:
            m["extensions"] = {"KHR_materials_unlit": {}}
            self.json.setdefault("extensionsUsed", [])
            if "KHR_materials_unlit" not in self.json["extensionsUsed"]:
                self.json["extensionsUsed"].append("KHR_materials_unlit")
        return self._list("materials", m)

    def mesh(self, positions, uvs, indices, material):
        attributes = {"POSITION": self._accessor(positions, "VEC3", 3)}
        if uvs:
            attributes["TEXCOORD_0"] = self._accessor(uvs, "VEC2", 2)
        primitive = {"attributes": attributes, "indices": self._accessor(indices, "SCALAR", 1, USHORT),
                     "material": material}
        self.faces += len(indices) // 3
        return self._list("meshes", {"primitives": [primitive]})

    def node(self, node, root=True):
        index = self._list("nodes", node)
        if root:
            self.json["scenes"][0]["nodes"].append(index)
        return index

    def quad(self, name, corners, material, root=True, translation=None):
        """A quad of four corners, counter-clockwise seen from its front."""
        positions = [c for corner in corners for c in corner]
        mesh = self.mesh(positions, [0, 1, 1, 1, 1, 0, 0, 0], [0, 1, 2, 0, 2, 3], material)
        n = {"name": name, "mesh": mesh}
        if translation:
            n["translation"] = translation
        return self.node(n, root)

    def box(self, name, low, high, material):
        (x0, y0, z0), (x1, y1, z1) = low, high
        p = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
             (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
        idx = [4, 5, 6, 4, 6, 7, 1, 0, 3, 1, 3, 2, 0, 4, 7, 0, 7, 3,
               5, 1, 2, 5, 2, 6, 3, 7, 6, 3, 6, 2, 0, 1, 5, 0, 5, 4]
        mesh = self.mesh([c for q in p for c in q], None, idx, material)
        return self.node({"name": name, "mesh": mesh})

    def camera(self, name, position, yfov=0.5):
        cam = self._list("cameras", {"type": "perspective",
                                      "perspective": {"yfov": yfov, "znear": 0.05, "zfar": 200.0,
                                                      "aspectRatio": 16 / 9}})
        return self.node({"name": name, "camera": cam, "translation": position})

    def light(self, name, kind, position, intensity):
        ext = self.json.setdefault("extensions", {}).setdefault("KHR_lights_punctual", {"lights": []})
        light = {"type": kind, "color": [1.0, 0.95, 0.9], "intensity": intensity}
        if kind == "spot":
            light["spot"] = {"innerConeAngle": 0.3, "outerConeAngle": 0.6}
        ext["lights"].append(light)
        self.json.setdefault("extensionsUsed", [])
        if "KHR_lights_punctual" not in self.json["extensionsUsed"]:
            self.json["extensionsUsed"].append("KHR_lights_punctual")
        return self.node({"name": name, "translation": position,
                          "extensions": {"KHR_lights_punctual": {"light": len(ext["lights"]) - 1}}})

    def bytes(self, json_text=None, bin_length=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        self.json["buffers"] = [{"byteLength": len(self.bin)}]
        text = (json_text or json.dumps(self.json, separators=(",", ":"))).encode()
        while len(text) % 4:
            text += b" "
        chunks = struct.pack("<II", len(text), 0x4E4F534A) + text
        chunks += struct.pack("<II", len(self.bin) if bin_length is None else bin_length, 0x004E4942) + self.bin
        return b"glTF" + struct.pack("<II", 2, 12 + len(chunks)) + chunks


def floor(g, colour=(0.35, 0.35, 0.4), size=8.0):
    m = g.material("Floor", colour)
    return g.quad("Floor", [(-size, 0, size), (size, 0, size), (size, 0, -size), (-size, 0, -size)], m)


def screen(g, name, x, y, width, z=-2.0, root=True):
    m = g.material(name + "_surface", (0.05, 0.05, 0.05))
    h = width * 9 / 16
    return g.quad(name, [(x - width / 2, y, z), (x + width / 2, y, z), (x + width / 2, y + h, z),
                         (x - width / 2, y + h, z)], m, root)


def fixtures():
    made = {}

    g = Glb()
    floor(g)
    made["floor"] = (g, {"screens": [], "places": 0, "cameras": 0, "courts": [], "lights": 0})

    g = Glb()
    floor(g)
    screen(g, "JORV_Screen_1", -1.5, 1.0, 2.4)
    screen(g, "JORV_Screen_2", 1.5, 1.0, 2.4)
    made["screens"] = (g, {"screens": ["JORV_Screen_1", "JORV_Screen_2"], "places": 0, "cameras": 0,
                           "courts": [], "lights": 0})

    g = Glb()
    floor(g)
    desk = g.box("JORV_Desk", (-1.2, 0, -0.4), (1.2, 0.75, 0.4), g.material("Desk", (0.6, 0.45, 0.3)))
    # A screen inside the desk's node tree is a desk screen.
    front = screen(g, "JORV_Screen_Desk", 0.0, 0.1, 1.0, z=0.41, root=False)
    g.json["nodes"][desk]["children"] = [front]
    made["desk"] = (g, {"screens": ["JORV_Screen_Desk"], "places": 0, "cameras": 0, "courts": [],
                        "lights": 0})

    g = Glb()
    floor(g)
    for i, x in enumerate((-1.5, 0.0, 1.5)):
        g.node({"name": "JORV_Talent_%d" % (i + 1), "translation": [x, 0, 0.5]})
    made["talents"] = (g, {"screens": [], "places": 3, "cameras": 0, "courts": [], "lights": 0})

    g = Glb()
    floor(g)
    for name, colour in (("JORV_Court_Tennis", (0.2, 0.5, 0.25)), ("JORV_Court_Football", (0.1, 0.6, 0.1))):
        g.quad(name, [(-4, 0.01, 4), (4, 0.01, 4), (4, 0.01, -4), (-4, 0.01, -4)], g.material(name, colour))
    made["courts"] = (g, {"screens": [], "places": 0, "cameras": 0,
                          "courts": ["JORV_Court_Tennis", "JORV_Court_Football"], "lights": 0})

    g = Glb()
    floor(g)
    g.camera("Wide", [0, 1.6, 8])
    g.camera("Close", [1, 1.5, 4], yfov=0.3)
    made["cameras"] = (g, {"screens": [], "places": 0, "cameras": 2, "courts": [], "lights": 0})

    g = Glb()
    floor(g)
    g.light("Key", "spot", [2, 4, 3], 800)
    g.light("Fill", "point", [-3, 3, 2], 300)
    g.light("Sun", "directional", [0, 10, 0], 3)
    made["lights"] = (g, {"screens": [], "places": 0, "cameras": 0, "courts": [], "lights": 3})

    g = Glb()
    floor(g)
    g.quad("Probe", [(-0.5, 0.5, -1), (0.5, 0.5, -1), (0.5, 1.5, -1), (-0.5, 1.5, -1)],
           g.material("baked_probe", (1.0, 0.5, 0.0), unlit=True))
    made["baked"] = (g, {"screens": [], "places": 0, "cameras": 0, "courts": [], "lights": 0})

    # The view's worked example: a green marker at (2.5714, 1.6, 0) over a red floor.
    g = Glb()
    red = g.material("Red", (1, 0, 0), unlit=True)
    g.quad("Floor", [(-30, 0, 12), (30, 0, 12), (30, 0, -30), (-30, 0, -30)], red)
    x, y, s = 2.5714, 1.6, 0.05
    g.quad("Marker", [(x - s, y - s, 0), (x + s, y - s, 0), (x + s, y + s, 0), (x - s, y + s, 0)],
           g.material("Green", (0, 1, 0), unlit=True))
    made["marker"] = (g, {"screens": [], "places": 0, "cameras": 0, "courts": [], "lights": 0})
    return made


def corpus():
    files = {}
    g = Glb()
    floor(g)
    a = g.node({"name": "A", "children": [len(g.json["nodes"]) + 1]})
    g.node({"name": "B", "children": [a]}, root=False)
    files["cycle"] = g.bytes()

    g = Glb()
    floor(g)
    g.json["accessors"][0]["count"] = 2 ** 31
    files["count2g"] = g.bytes()

    g = Glb()
    floor(g)
    files["chunklength"] = g.bytes(bin_length=0xFFFFFFF8)
    return files


def main(argv):
    corpus_mode = len(argv) == 3 and argv[1] == "--corpus"
    if len(argv) != 2 and not corpus_mode:
        sys.stderr.write(__doc__)
        return 2
    out = argv[-1]
    os.makedirs(out, exist_ok=True)
    if corpus_mode:
        for name, data in corpus().items():
            with open(os.path.join(out, name + ".glb"), "wb") as f:
                f.write(data)
        return 0
    manifest = {}
    for name, (g, facts) in fixtures().items():
        with open(os.path.join(out, name + ".glb"), "wb") as f:
            f.write(g.bytes())
        facts["triangles"] = g.faces
        manifest[name] = facts
    with open(os.path.join(out, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
