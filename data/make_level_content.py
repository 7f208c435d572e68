#!/usr/bin/env python3
"""Writes the level's content sources into data/: the pictures (art/animation, art/other,
art/backdrops), the template collections of the Euro and tropical worlds and the HUD scene (the
levels' scenes come from the level table). Run it after changing a picture or a layout here, and
commit what it writes:

    python3 data/make_level_content.py

The template collection takes its node names, states and the flags the code reads from the test
pack's collection (tests/data/scenes/TemplateCollectionEuro.qscn), whose names the code tests keep
equal to the code, and gives every visible part a picture, a size and a place. The hover and
highlight states are static (SetProps only): the level enters them again on every update.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levelart  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# --- pictures -------------------------------------------------------------------------------

PICTURES = {}  # name -> (collection, width, height, body, comment)


def add_pictures(collection, pictures):
    for name, (w, h, body, comment) in pictures.items():
        assert name not in PICTURES, name
        PICTURES[name] = (collection, w, h, body, comment)


def extra_pictures():
    a = levelart
    o = a.outline
    return {
        "btn_collect": (60, 60, f'  <circle cx="30" cy="30" r="27" fill="{a.GREEN}" {o(3)}/>\n'
                        f'  <path d="M18 28 L28 38 L44 20" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>\n',
                        "The button that takes a harvest."),
        "btn_sell": (60, 60, f'  <circle cx="30" cy="30" r="27" fill="{a.YELLOW}" {o(3)}/>\n'
                     f'  <text x="30" y="39" font-family="DejaVu Sans" font-weight="bold" font-size="26" text-anchor="middle" fill="{a.NAVY}">$</text>\n',
                     "The button that sells a harvest."),
        "hud_price_tag": (68, 28, f'  <rect x="1" y="1" width="66" height="26" rx="13" fill="{a.NAVY}"/>\n',
                          "The tag under a price of the building panel, stretched."),
        "btn_overwork": (60, 60, f'  <circle cx="30" cy="30" r="27" fill="{a.BLUE}" {o(3)}/>\n'
                         f'  <rect x="16" y="26" width="28" height="18" fill="{a.CREAM}" {o(2)}/>\n'
                         f'  <path d="M16 26 L24 16 V26 L32 16 V26" fill="{a.GREY}" {o(2)}/>\n',
                         "The button that sends a harvest to the factory."),
    }


add_pictures("animation", levelart.weather_pictures())
add_pictures("animation", levelart.icon_pictures())
add_pictures("animation", levelart.hud_pictures())
add_pictures("animation", extra_pictures())
add_pictures("other", levelart.farm_pictures())
add_pictures("other", levelart.station_pictures())
add_pictures("other", levelart.site_pictures())
add_pictures("other", levelart.tropic_pictures())

# The tropical collection is the Euro one with these pictures swapped (each the size of its twin).
TROPIC_LOOKS = {"factory": "factory_tropic", "truck": "truck_tropic", "city": "city_tropic"}
LOOKS = {}  # the swaps of the collection being written


def size(picture):
    _, w, h, _, _ = PICTURES[picture]
    return w, h


def write_pictures():
    for name, (collection, w, h, body, comment) in PICTURES.items():
        folder = os.path.join(HERE, "art", collection)
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, name + ".svg"), levelart.svg(w, h, body, comment))
    for name, drawing in (("bg_level1", levelart.backdrop_level1), ("bg_tropic1", levelart.backdrop_tropic1),
                          ("bg_coast1", levelart.backdrop_coast1)):
        folder = os.path.join(HERE, "art", "backdrops", name)
        os.makedirs(folder, exist_ok=True)
        for piece, text in levelart.backdrop_pieces(name, *drawing()).items():
            write(os.path.join(folder, piece + ".svg"), text)


def write(path, text):
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


# --- scene nodes ----------------------------------------------------------------------------

def fmt(v):
    if isinstance(v, float):
        return ("%g" % v)
    return str(v)


class Node:
    """A scene node as the scene files write it."""

    def __init__(self, type_, name=None, comment=None, **props):
        self.type = type_
        self.props = []  # (element, Name, Value)
        self.states = []  # raw XML of each <State>
        self.children = []
        self.comment = comment
        self.attrs = {}
        if name is not None:
            self.prop("string", "Name", name)
        for key, value in props.items():
            self.set(key, value)

    def prop(self, element, name, value):
        for i, (e, n, _) in enumerate(self.props):
            if n == name:
                self.props[i] = (element, name, value)
                return self
        self.props.append((element, name, value))
        return self

    def set(self, key, value):
        if key in ("pos", "Position"):
            return self.prop("vector3d", "Position", ";".join(fmt(x) for x in value))
        if key in ("bounds", "Bounds"):
            return self.prop("vector3d", "Bounds", ";".join(fmt(x) for x in value))
        if key == "visible":
            return self.prop("bool", "Visible", "true" if value else "false")
        if key == "hit":
            return self.prop("bool", "CanBeHit", "true" if value else "false")
        if key == "image":
            return self.prop("atlasTexture", "AtlasTexture", "images/%s.png" % value)
        if key == "tint":
            return self.prop("color", "TintColor", value)
        if key == "stretch":
            self.prop("int", "ImageStretchX", "1")
            return self.prop("int", "ImageStretchY", "1")
        if key == "text":
            return self.prop("stringw", "Text", value)
        if key == "font":
            return self.prop("font", "Font", "fonts/%s.qfnt" % value)
        if key == "halign":
            return self.prop("int", "TextHAlign", str(value))
        if key == "valign":
            return self.prop("int", "TextVAlign", str(value))
        if key == "template":
            return self.prop("string", "TemplateName", value)
        raise KeyError(key)

    def add(self, *children):
        self.children.extend(children)
        return children[0] if len(children) == 1 else children

    def state(self, name, xml):
        self.states.append('<State Name="%s">%s</State>' % (name, xml))
        return self

    def decoration(self):
        """Marks a picture the player needs neither read nor press: it may lie outside the
        central 1024 units that every window shows."""
        self.attrs["Decoration"] = "true"
        return self

    def write(self, out, depth):
        tab = "\t" * depth
        if self.comment:
            out.append("%s<!-- %s -->" % (tab, self.comment))
        attrs = "".join(' %s="%s"' % kv for kv in self.attrs.items())
        out.append('%s<SceneNode Type="%s"%s>' % (tab, self.type, attrs))
        if self.props:
            out.append(tab + "\t<Properties>")
            for e, n, v in self.props:
                out.append('%s\t\t<%s Name="%s" Value="%s" />' % (tab, e, n, xml_escape(v)))
            out.append(tab + "\t</Properties>")
        if self.states:
            out.append(tab + "\t<States>")
            for s in self.states:
                out.append(tab + "\t\t" + s)
            out.append(tab + "\t</States>")
        for c in self.children:
            c.write(out, depth + 1)
        out.append(tab + "</SceneNode>")


def xml_escape(v):
    return str(v).replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;").replace(">", "&gt;")


def set_props(**values):
    """A SetProps start animator: a static state."""
    parts = []
    for key, value in values.items():
        if key == "tint":
            parts.append('<color Name="TintColor" Value="%s" />' % value)
        elif key == "visible":
            parts.append('<bool Name="Visible" Value="%s" />' % ("true" if value else "false"))
        elif key == "scale":
            parts.append('<vector3d Name="Scale" Value="%s" />' % ";".join(fmt(x) for x in value))
        elif key == "pos":
            parts.append('<vector3d Name="Position" Value="%s" />' % ";".join(fmt(x) for x in value))
        else:
            raise KeyError(key)
    return '<StartAnimator Type="SetProps">%s</StartAnimator>' % "".join(parts)


def keyframes(element, name, frames, loop=False):
    """A KeyFrame animator over one property: frames are (duration from the previous, value)."""
    out = ['<Animator Type="KeyFrame"><Properties><%s Name="%s" Value="%s" /></Properties>' % (element, name, frames[0][1])]
    for i, (t, v) in enumerate(frames):
        extra = ' i="0"' if i else ""
        if loop and i == len(frames) - 1:
            extra += ' g="0"'
        out.append('<KeyFrame t="%d"%s Value0="%s" />' % (t, extra, v))
    out.append("</Animator>")
    return "".join(out)


def vec(*xs):
    return ";".join(fmt(x) for x in xs)


def save(node, path, header_comment):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<!-- %s -->" % header_comment]
    node.write(out, 0)
    write(os.path.join(HERE, path), "\n".join(out) + "\n")


# Static looks of the highlight states.
HOVER_STATES = [("Move", set_props(visible=True, tint="ffffffff")),
                ("Hit", set_props(visible=True, tint="a0ffffff")),
                ("AutoMove", set_props(visible=False))]
# "Locked": a button a lesson keeps shut, greyed.
BUTTON_STATES = [("Normal", set_props(tint="ffdcdcdc")), ("Hit", set_props(tint="ffffffff")),
                 ("Locked", set_props(tint="ff7a7a7a"))]
FADE_UP = keyframes("color", "TintColor", [(0, "ffffffff"), (600, "ffffffff"), (600, "00ffffff")])


# --- the template collection ----------------------------------------------------------------

WEATHER_LOOKS = {
    "emptyCloud": "w_cloud", "rainCloud": "w_rain_cloud", "lightningCloud": "w_lightning_cloud", "sun": "w_sun",
    "wind": "w_wind", "peremsun": "w_partly_cloudy", "slepRain": "w_blind_rain",
}
WEATHER_PARTS = {"hover": "w_hover", "drops": "w_rain_drops", "light": "w_lightning_bolt", "sun1": "w_sun_rays",
                 "blik1": "w_glint", "blik2": "w_glint", "sun_center": "w_sun_small", "rainbow": "w_rainbow"}
# A partly cloudy weather's sun and a blind rain's stand up and right of their centre, where the
# cloud leaves them half in sight; their rays and glints turn around them. The blind rain's cloud
# sits higher to keep its drops in the picture, so its sun does too.
SUN_PEEK = {"peremsun": (22, -14), "slepRain": (26, -22)}
SUN_PEEK_PARTS = ("sun_center", "sun1", "blik1", "blik2")
CROP_NAMES = list(levelart.CROPS)
STATION_KINDS = {"sunstation": "sun", "windstation": "wind", "lightningstation": "lightning"}
SITE_PARTS = {
    ("dam", "num1"): "site_dam", ("water_level", "num1"): "site_water", ("storm_at_sea", "num1"): "site_storm",
    ("baking_sun", "num1"): "site_baking", ("City", "body"): "city", ("Volcano", "body"): "volcano",
    ("swamp", "num1"): "site_swamp", ("swamp", "num2"): "site_swamp", ("swamp", "num3"): "site_swamp",
    ("hurricane_on_the_road", "num1"): "site_hurricane", ("hurricane_on_the_road", "num2"): "site_hurricane",
    ("hurricane_on_the_road", "num3"): "site_hurricane", ("fire_on_the_road", "road"): "site_road",
    ("fire_on_the_road", "fire1"): "site_fire", ("fire_on_the_road", "fire2"): "site_fire",
    ("fire_on_the_road", "fire3"): "site_fire", ("dam_of_stones", "num1"): "site_stones",
    ("forest", "num1"): "site_forest", ("broken_road", "road"): "site_road_broken",
    ("broken_bridge", "bridge"): "site_bridge_broken", ("broken_bridge", "bridge1"): "site_bridge", ("port", "port0"): "site_port_ruin", ("port", "port1"): "site_port",
    ("port", "indicator"): "indicator_off", ("lighthouse", "lighthouse0"): "site_lighthouse_ruin",
    ("lighthouse", "lighthouse1"): "site_lighthouse", ("lighthouse", "indicator"): "indicator_on",
    ("lighthouse", "light"): "site_beam", ("mine", "mine"): "site_mine", ("mine", "mine_close"): "site_mine_closed",
    ("mine", "stone_image"): "site_stone", ("Factory", "body"): "factory", ("Factory", "arrow"): "arrow_down",
    ("Factory", "image"): "coin",
}
# The sites' highlights: a frame on the edges of the rectangle the site answers the pointer with,
# which is also their pictures' size.
SITE_FRAMES = {"broken_road": "site_road_hover", "broken_bridge": "site_bridge_hover",
               "lighthouse": "site_lighthouse_hover", "port": "site_port_hover", "swamp": "site_swamp_hover",
               "dam": "site_dam_hover", "water_level": "site_water_hover", "storm_at_sea": "site_storm_hover",
               "baking_sun": "site_baking_hover", "dam_of_stones": "site_stones_hover",
               "hurricane_on_the_road": "site_hurricane_hover", "cow": "site_cow_hover", "mine": "site_mine_hover",
               "fire_on_the_road": "site_fire_hover", "forest": "site_forest_hover", "Factory": "site_factory_hover",
               "City": "site_city_hover", "Volcano": "site_volcano_hover"}
# The lighthouse's beam starts at its lamp and shines out past the tower; being light, it
# answers no press.
BEAM_AT = (24 - 100, 17 - 40, 0)
# The fire on the road's three fires stand side by side on its road, over it.
FIRE_AT = {"fire1": (14, 72, 0.05), "fire2": (66, 58, 0.05), "fire3": (118, 74, 0.05)}
# What shows above the factory for a moment (the money it pays, the level of its goods, the
# arrow at it) is no part of it to press: it stands outside the rectangle the factory is lit by.
FACTORY_POPUPS = ("text", "moneyText", "image", "arrow")
# The mood face and the bar above a town or a volcano tell how it fares; they stand above the
# rectangle it is lit and dropped on by and are no part of it to press.
MOOD_SIGNS = {(look, part) for look in ("City", "Volcano") for part in ("smile", "timing_empty", "timing_full")}
SITE_BUBBLES = {"dam_of_stones": "need_lightning", "forest": "need_wind", "cow": "need_partlyCloudy"}
BUTTON_LOOKS = {"CollectButton": "btn_collect", "SellButton": "btn_sell", "OverworkButton": "btn_overwork",
                "TruckButton": "truck", "CollectWoodButton": "site_wood", "CollectStonesButton": "site_stone",
                "CollectForestButton": "site_wood", "MineCollectButton": "site_stone",
                "FactoryCollectButton": "btn_collect"}


# A ripe harvest (a crop's disc, a station's bolt) stays shown until it is taken, and it is what
# the press takes: the tutorials' arrow tip (harvest node + (40, 40) on a farm, + (80, 50) on a
# station) lands on its opaque middle. Collecting flies it off and fades it.
BURSTS = {"MoneyBurst": (16, 4), "EnergyBurst": (61, 30)}
BURST_DEPTH = 0.5  # over the building look, which stands at the harvest node's depth
BUBBLE_DEPTH = 0.4  # a look's need bubble, over its pictures
LOCK_DEPTH = 0.2  # a locked building's lock, over its fence and under its bubble


def burst_states(x, y):
    rest = vec(x, y, BURST_DEPTH)
    shows = set_props(pos=(x, y, BURST_DEPTH)) + keyframes("color", "TintColor", [(0, "00ffffff"), (300, "ffffffff")])
    # The flight's second key frame is set by the building to where the harvest goes.
    flies = (keyframes("vector3d", "Position", [(0, rest), (800, vec(x, y - 100, BURST_DEPTH))])
             + keyframes("color", "TintColor", [(0, "ffffffff"), (600, "ffffffff"), (200, "00ffffff")]))
    return [("moneyAnim", flies), ("MoneyBurst", shows)]


def picture_for(template, path):
    """The picture of a skeleton node, or None for containers and texts."""
    name = path[-1]
    parent = path[-2] if len(path) > 1 else None
    if template in WEATHER_LOOKS:
        if name == "image":
            return WEATHER_LOOKS[template]
        if template in SUN_PEEK and name == "sun_center":
            return "w_sun_peek"
        # The lightning cloud keeps its own look while it drifts: bolts where rain has drops.
        if template == "lightningCloud" and name == "drops":
            return "w_lightning_drops"
        if name in WEATHER_PARTS:
            return WEATHER_PARTS[name]
        if name == "timing_empty":
            return "bar_empty"
        if name == "timing_full":
            return "bar_full"
        return None
    if name in ("timing_empty", "timing_full"):
        return "bar_empty" if name == "timing_empty" else "bar_full"
    crop = template[:-5] if template.endswith(("farm1", "farm2", "farm3", "farm4")) else None
    if crop in levelart.CROPS:
        if name.startswith("num"):
            return "f_%s%s" % (crop, name[3:])
        kind = "small" if levelart.CROPS[crop][2] else "large"
        return {"hover": "farm_hover_" + kind, "close": "farm_closed_" + kind, "indicator": "indicator_on",
                "indicator_close": "indicator_off"}.get(name)
    station = template[:-1] if template[-1:].isdigit() else None
    if station in STATION_KINDS:
        kind = STATION_KINDS[station]
        if name == "station":
            return "st_%s%s" % (kind, template[-1])
        if parent == "bubble" and name == "bubble":
            return "need_" + kind
        return {"hover": "station_hover", "close": "station_closed"}.get(name)
    if template == "bubble":
        return "need_" + name
    if template == "workers" and name == "man":
        return "worker"
    if template in ("MoneyBurst", "overwork_bubble") or (template == "Factory" and parent == "bg"):
        if name in levelart.CROPS:
            return "i_" + name
    if template == "building":
        return "scaffold"
    if template == "lock":
        return "lock"
    if template == "farmSmile":
        return "smile1"
    if template == "EnergyBurst" and name in ("EnergyBurst", "flash"):
        return "energy"
    if name == "bg" and parent in BUTTON_LOOKS:
        return BUTTON_LOOKS[parent]
    if (template, name) in SITE_PARTS:
        return SITE_PARTS[(template, name)]
    if name in ("smile1", "smile2", "smile3"):
        return name
    if parent == "bubble":
        if name == "bubble":
            return SITE_BUBBLES.get(template, "need_rain")
        return "need_" + name
    if name.startswith("hover"):
        return SITE_FRAMES.get(template, "site_hover")
    return None


def read_skeleton():
    path = os.path.join(ROOT, "tests", "data", "scenes", "TemplateCollectionEuro.qscn")
    return ET.parse(path).getroot()


def skeleton_props(element):
    out = []
    p = element.find("Properties")
    if p is not None:
        for c in p:
            out.append((c.tag, c.get("Name"), c.get("Value")))
    return out


def is_hover(name):
    return name.startswith("hover")


# The city's and the volcano's wish bubble stands left of the mood face, the face just before
# its bar: drawn over the bubble, the face would hide the weather the site asks for.
MOOD_LAYOUT = {(look, part): place for look in ("City", "Volcano")
               for part, place in (("bubble", (0, -56, 0)), ("smile", (66, -36, 0)))}


def convert(element, template, path, into_type=None):
    props = skeleton_props(element)
    name = next((v for e, n, v in props if n == "Name"), None)
    here = path + [name] if name is not None else path
    picture = picture_for(template, here) if path else None
    picture = LOOKS.get(picture, picture)
    type_ = element.get("Type")
    if picture and type_ == "BaseNode" and not list(element.findall("SceneNode")):
        type_ = "SpriteNode"
    if type_ == "BaseNode" and picture and name == "bg":
        type_ = "SpriteNode"
    node = Node(into_type or type_)
    for e, n, v in props:
        node.prop(e, n, v)
    if path == [template] and template in SITE_FRAMES and name.startswith("hover") and template not in ("lighthouse", "mine"):
        # A site's frame lies on the edges of its picture, which would cover it from below (the
        # lighthouse's and the mine's two frames stand over their pictures already).
        node.set("pos", (0, 0, 0.1))
    if path == [template] and name == "hover" and template[:-5] in levelart.CROPS and template[-5:-1] == "farm":
        # A farm's frame too lies on the edges of its picture, over it.
        node.set("pos", (0, 0, 0.1))
    if path == [template] and template == "fire_on_the_road" and name in FIRE_AT:
        node.set("pos", FIRE_AT[name])
    if path == [template] and template == "lighthouse" and name == "light":
        node.set("pos", BEAM_AT)
        node.set("hit", False)
    if path == [template] and (template, name) in MOOD_LAYOUT:
        node.set("pos", MOOD_LAYOUT[(template, name)])
    if path == [template] and name == "bubble":
        # The bubble tells what the building asks for. The building lights up and takes a dropped
        # weather over its rectangle alone, which the bubble leaves; so the bubble takes no press
        # either, and the pictures under its foot answer for the building.
        node.set("hit", False)
        # Above the look's pictures: at equal depth the draw order of the two is not fixed, and
        # a farm's roof came out over the weather it asks for. A farm's bubble stands on its
        # roof, whose top is the picture's top, and hides none of the house.
        x, y, _ = (float(v) for v in dict((n, v) for _, n, v in node.props).get("Position", "0;0;0").split(";"))
        if template[:-5] in levelart.CROPS and template[-5:-1] == "farm":
            y = -size("need_rain")[1]
        node.set("pos", (x, y, BUBBLE_DEPTH))
    if type_ == "TextNode" and path == [template] and template in SITE_FRAMES:
        # A site's texts pop up over it for a moment (what it gives, how many): they are read,
        # not pressed, and their boxes need not keep to the site's rectangle.
        node.set("hit", False)
    if type_ == "TextNode":
        node.set("font", "Text18")
        if not any(n == "TintColor" for _, n, _ in props):
            node.set("tint", "ff1e3a5f")
        if not any(n == "Bounds" for _, n, _ in props):
            node.set("bounds", (120, 26, 0))
    if picture and node.type == "SpriteNode":
        w, h = size(picture)
        node.set("image", picture)
        stretch = name in ("timing_empty", "timing_full")
        if stretch:
            node.set("stretch", True)
        else:
            node.set("bounds", (w, h, 0))
        if template in WEATHER_LOOKS and not stretch:
            # The weather's sprite stands at the weather's centre.
            dx, dy = SUN_PEEK[template] if template in SUN_PEEK and name in SUN_PEEK_PARTS else (0, 0)
            node.set("pos", (-w / 2 + dx, -h / 2 + dy, 0))
        if template in WEATHER_LOOKS and stretch:
            img_w, img_h = size(WEATHER_LOOKS[template])
            node.set("pos", (-50, img_h / 2 + 4, 0))
    # States: the highlights become static, the others keep their animation.
    states = element.find("States")
    if states is not None:
        for s in states.findall("State"):
            sname = s.get("Name")
            if is_hover(name or "") and sname in ("Move", "Hit", "AutoMove"):
                continue
            if name == "bg" and sname in ("Hit", "Normal", "Move"):
                continue
            node.states.append(ET.tostring(s, encoding="unicode").strip())
    if any('Value0="00ffffff"' in st and "TintColor" in st for st in node.states) and not is_hover(name or ""):
        # Bursts and pop-up texts fade out in their states: they stay unseen until one plays.
        node.set("tint", "00ffffff")
    if is_hover(name or "") and node.type == "SpriteNode":
        node.set("visible", False)
        for sname, xml in HOVER_STATES:
            node.state(sname, xml)
    if name == "bg" and states is not None:
        for sname, xml in BUTTON_STATES + [("Move", set_props(tint="ffffffff"))]:
            node.state(sname, xml)
    if name in ("indicator", "indicator_close"):
        # Ownership lamps: the building shows "indicator" once it is bought.
        node.set("visible", False)
    if template in BURSTS and len(here) == 2 and name == template:
        x, y = BURSTS[template]
        node.set("pos", (x, y, BURST_DEPTH))
        # A farm's burst takes its crop's picture when the farm is set up.
        node.set("bounds", (*size(picture or "i_" + CROP_NAMES[0]), 0))
        node.states = []
        for sname, xml in burst_states(x, y):
            node.state(sname, xml)
    for c in element.findall("SceneNode"):
        node.add(convert(c, template, here))
    if path == [template] and template == "lock":
        # Over the fenced meadow of the farm it closes, which stands at the lock's own depth:
        # at equal depth either may be drawn over the other.
        node.set("pos", (0, 0, LOCK_DEPTH))
    if path == [template] and template == "Factory" and name in FACTORY_POPUPS:
        node.set("hit", False)
    if path == [template] and (template, name) in MOOD_SIGNS:
        node.set("hit", False)
    if not path and template == "Factory":
        # Lit like the other sites, on the edges of its rectangle, over its picture.
        hover = node.add(Node("SpriteNode", "hover", image="site_factory_hover", bounds=(*size("site_factory_hover"), 0),
                              pos=(0, 0, 0.1), visible=False))
        for sname, xml in HOVER_STATES:
            hover.state(sname, xml)
    if not path and template == "cow":
        # The cow itself, under its bubble and frame.
        node.children.insert(0, Node("SpriteNode", "body", image="site_cow", bounds=(*size("site_cow"), 0)))
    station = template[:-1] if template[-1:].isdigit() else None
    if not path and station in STATION_KINDS and not element.findall("SceneNode/Properties/string[@Value='indicator_close']"):
        # Buying a station hides its closed lamp.
        node.add(Node("SpriteNode", "indicator_close", image="indicator_off", pos=(120, 100, 0.1),
                      bounds=(*size("indicator_off"), 0), visible=False))
    return node


def extra_templates():
    """Templates the test pack does not hold: the level scene's and the tutorials'."""
    out = []
    cur = Node("BaseNode", "animCur", comment="The pointer that follows the cursor over weather.")
    bg = cur.add(Node("SpriteNode", "bg", image="pointer_hand", bounds=(*size("pointer_hand"), 0), pos=(-12, -4, 0), hit=False))
    bg.state("active", set_props(scale=(0.9, 0.9, 1))).state("back", set_props(scale=(1, 1, 1)))
    out.append(cur)
    hummer = Node("BaseNode", "hummer", comment="The hammer that breaks a combined weather apart.")
    h = hummer.add(Node("SpriteNode", "hummer", image="hammer", bounds=(*size("hammer"), 0)))
    h.state("Hit", set_props(tint="ffffffff")).state("Normal", set_props(tint="ffe0e0e0"))
    h.state("workState", set_props(tint="fff4c542")).state("defaultState", set_props(tint="ffffffff"))
    out.append(hummer)
    combi = Node("BaseNode", "combiEffect", comment="The puff where weathers join or split.")
    for part, picture in (("back", "puff"), ("front", "sparkle")):
        s = combi.add(Node("SpriteNode", part, image=picture, bounds=(*size(picture), 0), pos=(-60, -60, 0.1 if part == "front" else 0),
                           visible=False, hit=False))
        s.state("run", set_props(visible=True) + keyframes("color", "TintColor", [(0, "ffffffff"), (500, "00ffffff")])
                + keyframes("vector3d", "Scale", [(0, "0.6;0.6;1"), (500, "1.3;1.3;1")]))
    out.append(combi)
    for name, a, b, result in (("rain_cloud_bubble", "icon_emptyCloud", "icon_emptyCloud", "icon_rain"),
                               ("sun_cloud_bubble", "icon_emptyCloud", "icon_sun", "icon_partlyCloudy"),
                               ("lightning_cloud_bubble", "icon_rain", "icon_wind", "icon_lightning"),
                               ("slep_rain_bubble", "icon_rain", "icon_sun", "icon_slepRain")):
        t = Node("BaseNode", name, comment="What two weathers make together.")
        t.add(Node("SpriteNode", "bg", image="combi_bubble", bounds=(*size("combi_bubble"), 0), pos=(-75, -90, 0), hit=False))
        for k, (picture, x) in enumerate(((a, -68), ("plus", -22), (b, -2), ("equals", 42), (result, 64))):
            w, hh = size(picture)
            t.add(Node("SpriteNode", "part%d" % (k + 1), image=picture, bounds=(w, hh, 0), pos=(x, -78 + (44 - hh) / 2, 0.1), hit=False))
        out.append(t)
    # An arrow stands at the depth of what it points at: a little above it, so that it is drawn over it.
    top = Node("BaseNode", "t_arrow_top", comment="The tutorial's arrow under what it points at; its tip is the node's position.")
    s = top.add(Node("SpriteNode", "arrow", image="t_arrow_up", bounds=(40, 60, 0), pos=(-20, 0, 1), hit=False))
    s.state("Normal", keyframes("vector3d", "Position", [(0, "-20;0;1"), (400, "-20;12;1"), (400, "-20;0;1")], loop=True))
    out.append(top)
    bot = Node("BaseNode", "t_arrow_bot", comment="The tutorial's arrow over what it points at; its tip is the node's position.")
    s = bot.add(Node("SpriteNode", "arrow", image="t_arrow_down", bounds=(40, 60, 0), pos=(-20, -60, 1), hit=False))
    out.append(bot)
    # Level 2's lesson places it at the basket's corner + (100, 50): its middle is the basket's
    # (110 x 90) middle, 45 left of and 5 above that point.
    circle = Node("BaseNode", "t_circle", comment="The tutorial's circle around what it points at.")
    circle.add(Node("SpriteNode", "circle", image="t_circle", bounds=(120, 120, 0), pos=(-105, -65, 0), hit=False))
    out.append(circle)
    return out


def template_collection(name, looks):
    global LOOKS
    LOOKS = looks
    for euro, tropic in looks.items():
        assert size(euro) == size(tropic), (euro, tropic)
    skeleton = read_skeleton()
    root = Node("TemplateCollectionNode", name)
    extra = extra_templates()
    own = {next(v for e, n, v in t.props if n == "Name") for t in extra}
    for element in skeleton.findall("SceneNode"):
        name = next(v for e, n, v in skeleton_props(element) if n == "Name")
        # The test pack may hold bare forms of the level scene's own parts: the drawn ones below win.
        if name not in own:
            root.add(convert(element, name, []))
    for t in extra:
        root.add(t)
    return root


# --- the HUD --------------------------------------------------------------------------------

def hud_layout():
    """The interface's places that the game's code points at or flies to, from its own header."""
    with open(os.path.join(ROOT, "game", "app", "HudLayout.h"), encoding="utf-8") as f:
        found = re.findall(r"inline constexpr float (k\w+) = (-?[0-9.]+)f;", f.read())
    return {name: float(value) for name, value in found}


LAYOUT = hud_layout()

SHOP = [("buy_cloud", "icon_emptyCloud"), ("buy_rain", "icon_rain"), ("buy_sun", "icon_sun"),
        ("buy_partly_cloudy", "icon_partlyCloudy"), ("buy_wind", "icon_wind"), ("buy_snow", "hud_snow")]
COST_ROWS = [("stone", "site_stone"), ("wood", "site_wood"), ("money", "coin"), ("energy", "energy")]
NEED_ICONS = ["rain", "sun", "wind", "lightning", "emptyCloud", "partlyCloudy", "slepRain"]
# By the name each site asks the panel for (the road and the bridge by their short names).
SITE_ICONS = {"swamp": "site_swamp", "dam": "site_dam", "dam_of_stones": "site_stones", "road": "site_road_broken",
              "bridge": "site_bridge_broken", "port": "site_port", "water_level": "site_water",
              "storm_at_sea": "site_storm", "hurricane_on_the_road": "site_hurricane", "fire_on_the_road": "site_fire",
              "baking_sun": "site_baking", "cow": "site_cow", "lighthouse": "site_lighthouse", "forest": "site_forest",
              "mine": "site_mine", "city": "city", "volcano": "volcano", "factory": "factory"}


def text(name, pos, bounds, value="", font="Text18", tint="ff1e3a5f", halign=0, valign=2, **more):
    n = Node("TextNode", name, pos=pos, bounds=bounds, tint=tint, font=font, halign=halign, valign=valign, **more)
    if value:
        n.set("text", value)
    return n


def sprite(name, picture, pos, bounds=None, **more):
    w, h = size(picture)
    return Node("SpriteNode", name, image=picture, pos=pos, bounds=bounds or (w, h, 0), **more)


def nine_grid(name, picture, pos, bounds, **more):
    """A large flat board drawn as a nine-grid from its small frame, the frame's borders one to one."""
    left, top, right, bottom = levelart.GRID_BORDERS[picture]
    n = Node("NineGridSpriteNode", name, image=picture, pos=pos, bounds=(bounds[0], bounds[1], 0), **more)
    n.prop("vector2d", "TopLeftDelta", "%d;%d" % (left, top))
    return n.prop("vector2d", "BottomRightDelta", "%d;%d" % (right, bottom))


def fitted_icon(name, picture, box, pos, **more):
    """A sprite drawn stretched into a square box (the panel shows every building at one size)."""
    n = Node("SpriteNode", name, image=picture, pos=pos, bounds=(box, box, 0), stretch=True, **more)
    return n


def hud():
    root = Node("SceneNode", "GameInterfaceScene", bounds=(1366, 768, 0))
    # The celebration shows only the first child: the fireworks.
    salut = root.add(Node("BaseNode", "salut", comment="The fireworks of a finished level; the only child left shown then."))
    for k, (x, y) in enumerate(((300, 120), (900, 90), (600, 260), (1100, 240))):
        f = salut.add(Node("SpriteNode", "salut%d" % (k + 1), image="firework", bounds=(160, 160, 0), pos=(x, y, 3000),
                           visible=False, hit=False).decoration())
        f.state("NewState1", set_props(visible=True)
                + keyframes("vector3d", "Scale", [(0, "0.2;0.2;1"), (700, "1.4;1.4;1")])
                + keyframes("color", "TintColor", [(0, "ffffffff"), (500, "ffffffff"), (700, "00ffffff")]))
    # Whatever the player reads or presses stands in the canvas's central 1024 units, which
    # every window shows; at 1366 x 768 the field and the two boards fill the sides.
    left, right = LAYOUT["kSafeLeft"], LAYOUT["kSafeRight"]
    # The weather shop at the top left; the level places its buttons from the first slot on (the
    # board's free left end, which a narrow window cuts off, holds nothing).
    panel = root.add(Node("BaseNode", "panel", pos=(0, 0, 1), comment="The shop's boards; the level shows the one for its button count."))
    for count in (3, 4, 5, 6):
        panel.add(nine_grid("panel%d" % count, "hud_shop", (100, 0, 0), (90 + 75 * count + 15, 110), visible=False).decoration())
    for k, (name, icon) in enumerate(SHOP):
        b = root.add(Node("ControlNode", name, pos=(LAYOUT["kShopFirstButtonX"] + k * LAYOUT["kShopButtonStep"], 8, 2),
                          bounds=(70, 90, 0)))
        bg = b.add(sprite("bg", "hud_button", (0, 0, 0), tint="ffdcdcdc"))
        for sname, xml in BUTTON_STATES:
            bg.state(sname, xml)
        # The price reads on the plate over the icon: the tutorials' arrow points up at the
        # plate's bottom edge (y 70) and hides what lies under it.
        b.add(text("text", (0, 5, 0.1), (70, 20, 0), halign=2, font="DejaVuSans14", hit=False))
        b.add(Node("SpriteNode", "icon", image=icon, pos=(16, 25, 0.1), bounds=(38, 38, 0), stretch=True, hit=False))
    # The menu and help buttons right of the widest shop.
    for name, y, label in (("menu_button", 8, "%Level_Menu%"), ("help_button", 58, "%Level_Help%")):
        b = root.add(Node("ControlNode", name, pos=(664, y, 2), bounds=(84, 44, 0)))
        bg = b.add(sprite("bg", "hud_small_button", (0, 0, 0), tint="ffdcdcdc"))
        for sname, xml in BUTTON_STATES:
            bg.state(sname, xml)
        b.add(text("text", (0, 0, 0.1), (84, 44, 0), label, halign=2, hit=False))
    # The clock with the timing bar and its medals, the level number under them.
    root.add(sprite("clock", "hud_clock", (756, 10, 2)))
    timings = root.add(Node("BaseNode", "timings", pos=(802, 36, 2)))
    for k, medal in enumerate(("gold", "silver", "bronze")):
        timings.add(sprite(medal, "hud_medal_" + medal, (k * 36, 0, 0)))
    for bar in ("timing_empty", "timing_full"):
        group = root.add(Node("BaseNode", bar, pos=(802, 18, 2 if bar == "timing_empty" else 2.1)))
        if bar == "timing_empty":
            group.add(sprite("empty", "hud_bar_empty", (0, 0, 0), bounds=(120, 18, 0), stretch=True))
        for medal in ("gold", "silver", "bronze"):
            s = group.add(Node("SpriteNode", medal, image="hud_bar_" + medal, pos=(0, 0, 0.05), bounds=(120, 18, 0),
                               stretch=True, visible=medal == "gold"))
            if bar == "timing_empty":
                s.set("tint", "60ffffff")
    root.add(text("level_text", (756, 68, 2), (160, 28, 0), "%Level_Number% ", font="Text18"))
    # Money and energy at the top right; the harvests fly to the money's text, the energy to its own.
    money_x, energy_x = LAYOUT["kMoneyTargetX"] - 46, LAYOUT["kEnergyTargetX"] - 16
    root.add(Node("SpriteNode", "money_board", image="hud_counter", pos=(money_x - 48, 6, 1.5), bounds=(144, 44, 0), stretch=True))
    root.add(sprite("money_icon", "coin", (money_x - 42, 8, 2)))
    root.add(text("money_text", (money_x, 10, 2), (92, 36, 0), "0", font="Button24"))
    root.add(Node("SpriteNode", "energy_board", image="hud_counter", pos=(energy_x - 42, 6, 1.5), bounds=(116, 44, 0),
                  stretch=True))
    root.add(sprite("energy_icon", "energy", (energy_x - 40, 8, 2)))
    root.add(text("energy_text", (energy_x, 10, 2), (72, 36, 0), "0", font="Button24"))
    arrow_at = "%g;52;2" % (energy_x - 4)
    arrow_down = "%g;72;2" % (energy_x - 4)
    arrow = root.add(sprite("energy_arrow", "arrow_down", (energy_x - 4, 52, 2), visible=False, hit=False))
    arrow.state("moveState", set_props(visible=True) + keyframes("vector3d", "Position", [(0, arrow_at), (300, arrow_down), (300, arrow_at), (300, arrow_down), (300, arrow_at)]))
    # Levels without wood and stone hide the board (with its icons) and the two counters.
    board = root.add(Node("SpriteNode", "woodStonePanel", image="hud_wood_stone", pos=(money_x - 48, 54, 1.5), bounds=(200, 44, 0),
                          stretch=True))
    board.add(sprite("wood_icon", "site_wood", (8, 2, 0.5)))
    board.add(sprite("stone_icon", "site_stone", (104, 2, 0.5)))
    root.add(text("wood_count", (money_x, 58, 2), (50, 36, 0), "0"))
    root.add(text("mine_count", (money_x + 96, 58, 2), (50, 36, 0), "0"))
    # The basket at the bottom right of the field.
    basket_x = right - 2 - 110
    basket = root.add(Node("SpriteNode", "korzina", image="hud_basket", pos=(basket_x, 560, 2), bounds=(110, 90, 0),
                           comment="Weather dropped here is bought back."))
    bbg = basket.add(sprite("bg", "hud_basket", (0, 0, 0.05), tint="00ffffff", hit=False))
    bbg.state("active", set_props(tint="80f4c542")).state("back", set_props(tint="00ffffff"))
    mt = basket.add(text("moneyText", (0, -40, 0.1), (110, 30, 0), font="Button24", halign=2, tint="00f4c542", hit=False))
    mt.state("moneyText", keyframes("color", "TintColor", [(0, "fff4c542"), (800, "fff4c542"), (600, "00f4c542")])
             + keyframes("vector3d", "Position", [(0, "0;-30;0.1"), (1400, "0;-90;0.1")]))
    img = basket.add(sprite("image", "coin", (35, -40, 0.1), tint="00ffffff", hit=False))
    img.state("moneyText", keyframes("color", "TintColor", [(0, "ffffffff"), (800, "ffffffff"), (600, "00ffffff")]))
    # The bottom board: the building panel and the tasks.
    root.add(nine_grid("bottom_board", "hud_bottom", (0, LAYOUT["kFieldBottom"], 1), (1366, 110)).decoration())
    panel_x = left + 5
    up = root.add(Node("BaseNode", "upgrade", pos=(panel_x, 662, 2), comment="The building panel."))
    icons = up.add(Node("BaseNode", "icon", pos=(0, 8, 0.1)))
    for crop in levelart.CROPS:
        for level in range(0, 5):
            icons.add(fitted_icon("%s%d" % (crop, level), "f_%s5" % crop, 86, (0, 0, 0), visible=False, hit=False))
    for station, kind in STATION_KINDS.items():
        for level in range(0, 5):
            icons.add(fitted_icon("%s%d" % (kind, level), "st_%s%d" % (kind, max(level, 1)), 86, (0, 0, 0), visible=False, hit=False))
    for site, picture in SITE_ICONS.items():
        icons.add(fitted_icon(site, picture, 86, (0, 0, 0), visible=False, hit=False))
    factory = icons.add(Node("BaseNode", "factory", visible=False))
    factory.add(fitted_icon("body", "factory", 86, (0, 0, 0), hit=False))
    for k, crop in enumerate(levelart.CROPS):
        factory.add(sprite(crop, "i_" + crop, (4 + (k % 4) * 20, 60, 0.1), bounds=(20, 20, 0), stretch=True, hit=False,
                           visible=k < 4))
    up.add(text("object_name", (96, 4, 0.1), (170, 26, 0), font="Text18", visible=False))
    up.add(text("level_count_text", (266, 4, 0.1), (40, 26, 0), font="Text18", halign=1, visible=False))
    weather = up.add(Node("BaseNode", "podl_weather", pos=(96, 34, 0.1), visible=False))
    weather.add(Node("BaseNode", "temp", pos=(0, 0, 0)))
    # The three places a swamp, hurricane or fire shows its weather steps in, each taking the
    # step's icon and tick when the site fills the panel.
    for k in range(1, 4):
        weather.add(sprite("tmp%d" % k, "icon_sun", (0, 0, 0), visible=False, hit=False))
    for kind in NEED_ICONS:
        i = weather.add(sprite(kind, "icon_" + kind, (0, 0, 0), visible=False, hit=False))
        # The mark sits in the icon's bottom right corner, inside it: the panel packs the icons
        # edge to edge, so a mark reaching out would lie over the next one. The packing truncates
        # the drawn width (a hair under the picture's), so the mark keeps 2 units clear of the edge.
        (iw, ih), (mw, mh) = size("icon_" + kind), size("done_mark")
        i.add(sprite("yes", "done_mark", (iw - mw - 2, ih - mh, 0.1), visible=False, hit=False))
    # What a repair, a construction or a mine run costs: one row per good, its icon and amount.
    for k, (row, icon) in enumerate(COST_ROWS):
        r = weather.add(Node("BaseNode", row, pos=(k * 90, 0, 0), visible=False))
        r.add(sprite("icon", icon, (0, 2, 0), bounds=(32, 32, 0), stretch=True, hit=False))
        r.add(text("text", (36, 2, 0), (60, 32, 0), font="Text18", hit=False))
    harv = up.add(Node("BaseNode", "harv_price", pos=(316, 8, 0.1), visible=False))
    harv.add(sprite("money", "coin", (0, 0, 0), visible=False))
    harv.add(sprite("energy", "energy", (0, 0, 0), visible=False))
    up.add(text("income_text", (356, 4, 0.1), (130, 24, 0), "%Level_Income%", visible=False))
    up.add(text("income_count_text", (356, 26, 0.1), (130, 24, 0), visible=False))
    up.add(text("harv_text", (316, 52, 0.1), (150, 24, 0), "%Level_Harvest%", visible=False))
    up.add(sprite("harv_image", "i_corn", (466, 44, 0.1), visible=False))
    up.add(text("type_harv_text", (316, 74, 0.1), (150, 24, 0), visible=False))
    # The prices of the next level over the buy button, each on a tag with its icon, left and
    # right of where the tutorials' arrow points down at the button (its x + 70 to + 110).
    button_x = 515
    for name, icon, x in (("upgr_money", "coin", button_x + 25), ("upgr_energy", "energy", button_x + 143)):
        price = up.add(text(name, (x, 4, 0.1), (40, 26, 0), tint="ffffffff", visible=False))
        price.add(Node("SpriteNode", "tag", image="hud_price_tag", pos=(-28, -1, -0.05), bounds=(68, 28, 0), stretch=True,
                       hit=False))
        price.add(sprite("icon", icon, (-26, 2, 0.05), bounds=(22, 22, 0), stretch=True, hit=False))
    up.add(sprite("progress", "hud_progress_empty", (96, 44, 0.1), visible=False))
    up.add(Node("SpriteNode", "progress_full", image="hud_progress_full", pos=(96, 44, 0.2), bounds=(200, 16, 0), stretch=True,
                visible=False))
    up.add(text("upgrading_text", (96, 64, 0.1), (220, 24, 0), visible=False))
    # The lines end left of the basket, which would cover their ends.
    cargo = up.add(Node("BaseNode", "cargo_text", pos=(basket_x - 5 - 200 - panel_x, -40, 0.1),
                        comment="The truck's load, one line per good, right-aligned beside the basket."))
    for k in range(6):
        cargo.add(text("line%d" % k, (0, k * -18, 0), (200, 18, 0), font="DejaVuSans14", halign=3))
    ub = root.add(Node("ControlNode", "upgr_button", pos=(panel_x + button_x, 700, 2), bounds=(150, 50, 0), visible=False))
    ubg = ub.add(sprite("bg", "hud_upgrade_button", (0, 0, 0), tint="ffdcdcdc"))
    for sname, xml in BUTTON_STATES:
        ubg.state(sname, xml)
    ub.add(sprite("bg_dark", "hud_upgrade_button_dark", (0, 0, 0.05), visible=False))
    ub.add(text("text", (0, 2, 0.1), (150, 24, 0), halign=2, tint="ffffffff", hit=False))
    ub.add(text("text_center", (0, 0, 0.1), (150, 50, 0), halign=2, tint="ffffffff", hit=False))
    # The tasks at the bottom right, clear of the energy price's tag, their counts and marks
    # against the right edge of the central 1024 units. A task's box reaches that edge: a text
    # narrower than its box is struck through as one line. The count lies over the box's end,
    # right-aligned, where no task's words reach (the level task test measures both).
    tasks_x = panel_x + button_x + 189
    for k in range(1, 5):
        y = 666 + (k - 1) * 24
        root.add(sprite("circle%d" % k, "hud_bullet", (tasks_x, y + 4, 2)))
        root.add(text("task%d" % k, (tasks_x + 18, y, 2), (right - 1 - tasks_x - 18, 24, 0), font="DejaVuSans14"))
        root.add(text("task%dRemain" % k, (right - 1 - 120, y, 2), (120, 24, 0), font="DejaVuSans14", halign=3))
        root.add(sprite("coml%d" % k, "hud_check", (right - 1 - 28, y - 2, 2.1), visible=False))
        root.add(Node("SpriteNode", "line%d" % k, image="hud_line", pos=(tasks_x + 18, y + 10, 2.2), bounds=(100, 4, 0), stretch=True,
                      visible=False))
        root.add(Node("SpriteNode", "_line%d" % k, image="hud_line", pos=(tasks_x + 18, y + 22, 2.2), bounds=(0, 4, 0), stretch=True,
                      visible=False))
    # The help board, shown while the level is paused.
    for name, y_open in (("helpPanel", 140), ("helpPanelWeather", 230)):
        p = root.add(Node("BaseNode", name, pos=(323, -600, 4000 if name == "helpPanel" else 4001), visible=name == "helpPanel"))
        if name == "helpPanel":
            p.add(nine_grid("board", "hud_help", (0, 0, 0), (720, 420)))
            p.add(text("title", (40, 30, 0.1), (640, 40, 0), "%Level_HelpTitle%", font="Button24", halign=2))
            p.add(text("body", (60, 90, 0.1), (600, 250, 0), "%Level_HelpText%", valign=0)).prop("bool", "WordWrap", "true")
        else:
            for k, kind in enumerate(("emptyCloud", "rain", "sun", "partlyCloudy", "wind", "lightning")):
                # Under the help text and the pause line over it, inside the board.
                p.add(sprite(kind, "icon_" + kind, (60 + k * 100, 280, 0.1)))
        p.state("open", set_props(visible=True) + keyframes("vector3d", "Position",
                                                               [(0, "323;-600;%d" % (4000 if name == "helpPanel" else 4001)),
                                                                (300, "323;%d;%d" % (y_open, 4000 if name == "helpPanel" else 4001))]))
        p.state("close", keyframes("vector3d", "Position",
                                   [(0, "323;%d;%d" % (y_open, 4000 if name == "helpPanel" else 4001)),
                                    (300, "323;-600;%d" % (4000 if name == "helpPanel" else 4001))]))
    pause = root.add(text("pause_text", (383, 470, 4002), (600, 40, 0), "%Level_Paused%", font="Button24", halign=2,
                          visible=False))
    pause.state("open", set_props(visible=True) + keyframes("color", "TintColor", [(0, "001e3a5f"), (400, "ff1e3a5f")]))
    # The farmer of the tutorials.
    # Low on the left, his bubble beside him, under the farms and the sky where the weather flies.
    # The bubble starts where every window shows it; the farmer beside it may be cut off.
    # Weather drifts over the whole field, so he stands under it: the cloud a lesson asks the
    # player to drag passes over his bubble, never behind it. He stays over the field's
    # buildings, which no lesson level places under him.
    tutor_z = LAYOUT["kWeatherDepthFloor"] - 10
    tutor = root.add(Node("SpriteNode", "mr_tutorial", image="tutor", pos=(left - 110, 505, tutor_z), bounds=(120, 150, 0), visible=False,
                          hit=False, comment="The farmer who explains the game; \"open\" shows him with his bubble.").decoration())
    tutor.state("open", set_props(visible=True, tint="ffffffff"))
    tutor.add(nine_grid("bubble_board", "tutor_bubble", (110, -20, 0.1), (460, 170), hit=False))
    tutor.add(text("text", (140, -6, 0.2), (400, 120, 0), font="Text18", hit=False, valign=0)).prop("bool", "WordWrap", "true")
    for name, picture in (("rain_cloud_bubble", ("icon_emptyCloud", "icon_emptyCloud", "icon_rain")),
                          ("sun_cloud_bubble", ("icon_emptyCloud", "icon_sun", "icon_partlyCloudy")),
                          ("lightning_cloud_bubble", ("icon_rain", "icon_wind", "icon_lightning")),
                          ("slep_cloud_bubble", ("icon_rain", "icon_sun", "icon_slepRain"))):
        # Inside the bubble's body, which ends 130 below the tutor's top (its tail takes the rest).
        g = tutor.add(Node("BaseNode", name, pos=(300, 82, 0.3), visible=False))
        for k, icon in enumerate(picture):
            g.add(sprite("p%d" % k, icon, (k * 70, 0, 0), hit=False))
        g.add(sprite("plus", "plus", (48, 12, 0), hit=False))
        g.add(sprite("equals", "equals", (118, 12, 0), hit=False))
    th = tutor.add(Node("BaseNode", "hummer", pos=(330, 74, 0.3), visible=False))
    th.add(Node("SpriteNode", "image", image="hammer", pos=(0, 0, 0), bounds=(60, 54, 0), stretch=True, hit=False))
    ct = tutor.add(Node("BaseNode", "city_timing", pos=(300, 110, 0.3), visible=False))
    ct.add(sprite("timing_empty", "hud_bar_empty", (0, 0, 0), hit=False))
    tf = ct.add(Node("SpriteNode", "timing_full", image="hud_bar_gold", pos=(0, 0, 0.1), bounds=(220, 18, 0), stretch=True, hit=False))
    tf.state("stop", set_props(tint="ffc8423b"))
    return root


def main():
    write_pictures()
    save(template_collection("TemplateCollectionEuro", {}), "scenes/TemplateCollectionEuro.qscn",
         "The Euro world's templates: weather, farms, stations, the factory, the sites and the level scene's own parts. "
         "Written by make_level_content.py.")
    save(template_collection("TemplateCollectionTropic", TROPIC_LOOKS), "scenes/TemplateCollectionTropic.qscn",
         "The tropical world's templates: the Euro ones node for node, with the islands' factory, truck and town. "
         "Written by make_level_content.py.")
    LOOKS.clear()
    save(hud(), "scenes/GameInterfaceScene.qscn",
         "The level's interface over the field: shop, counters, timing bar, building panel, tasks, help and the tutor. "
         "Written by make_level_content.py.")


if __name__ == "__main__":
    main()
