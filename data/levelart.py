"""The pictures of the level: one SVG source per picture, drawn in the front end's style (flat
shapes, a navy outline, the warm yellow of the menus). Imported by make_level_content.py, which
writes each picture into art/<collection>/<name>.svg.

Every function returns (width, height, body); svg() wraps the body.
"""

NAVY = "#1e3a5f"
YELLOW = "#f4c542"
CREAM = "#f7f1e1"
GREEN = "#6aa84f"
DARK_GREEN = "#3f7a34"
SOIL = "#8a5a3c"
SKY = "#8eb8d8"
RED = "#c8423b"
BLUE = "#3b7dd8"
GREY = "#a7b1bb"


def svg(width, height, body, comment):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n  <!-- {comment} -->\n{body}</svg>\n')


def outline(width=3):
    return f'stroke="{NAVY}" stroke-width="{width}" stroke-linejoin="round"'


# --- weather ---

def cloud_shape(w, h, fill, dark=False):
    cx, cy = w / 2, h * 0.58
    r = h * 0.26
    body = (f'  <g fill="{fill}" {outline()}>\n'
            f'    <ellipse cx="{cx}" cy="{cy + r * 0.35:.1f}" rx="{w * 0.42:.1f}" ry="{r * 0.9:.1f}"/>\n'
            f'    <circle cx="{cx - w * 0.18:.1f}" cy="{cy - r * 0.2:.1f}" r="{r:.1f}"/>\n'
            f'    <circle cx="{cx + w * 0.12:.1f}" cy="{cy - r * 0.55:.1f}" r="{r * 1.25:.1f}"/>\n'
            f'  </g>\n'
            f'  <g fill="{fill}">\n'
            f'    <ellipse cx="{cx}" cy="{cy + r * 0.3:.1f}" rx="{w * 0.40:.1f}" ry="{r * 0.75:.1f}"/>\n'
            f'    <circle cx="{cx - w * 0.18:.1f}" cy="{cy - r * 0.2:.1f}" r="{r - 1.5:.1f}"/>\n'
            f'    <circle cx="{cx + w * 0.12:.1f}" cy="{cy - r * 0.55:.1f}" r="{r * 1.25 - 1.5:.1f}"/>\n'
            f'  </g>\n')
    if not dark:
        body += (f'  <ellipse cx="{cx + w * 0.06:.1f}" cy="{cy - r * 1.1:.1f}" rx="{w * 0.12:.1f}" '
                 f'ry="{r * 0.3:.1f}" fill="#ffffff" opacity="0.6"/>\n')
    return body


def drops(w, h, y0, colour=BLUE):
    parts = []
    for i, x in enumerate(range(int(w * 0.22), int(w * 0.8), int(w * 0.14))):
        y = y0 + (i % 2) * 8
        parts.append(f'    <path d="M{x} {y} q-5 9 0 13 q5 -4 0 -13z"/>')
    return f'  <g fill="{colour}" {outline(1.5)}>\n' + "\n".join(parts) + "\n  </g>\n"


def sun_disc(cx, cy, r, rays=True):
    body = ""
    if rays:
        body += f'  <g stroke="{YELLOW}" stroke-width="5" stroke-linecap="round">\n'
        import math
        for k in range(8):
            a = k * math.pi / 4
            x1, y1 = cx + math.cos(a) * (r + 6), cy + math.sin(a) * (r + 6)
            x2, y2 = cx + math.cos(a) * (r + 16), cy + math.sin(a) * (r + 16)
            body += f'    <path d="M{x1:.1f} {y1:.1f} L{x2:.1f} {y2:.1f}"/>\n'
        body += "  </g>\n"
    body += f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{YELLOW}" {outline()}/>\n'
    body += f'  <circle cx="{cx - r * 0.3:.1f}" cy="{cy - r * 0.3:.1f}" r="{r * 0.3:.1f}" fill="#fff6c8"/>\n'
    return body


def wind_lines(w, h):
    paths = (f'M8 {h * 0.3:.0f} H{w * 0.7:.0f} q14 0 14 -10 q0 -10 -12 -10',
             f'M14 {h * 0.55:.0f} H{w * 0.85:.0f} q12 0 12 10 q0 10 -12 10',
             f'M4 {h * 0.8:.0f} H{w * 0.55:.0f}')
    under = "".join(f'    <path d="{d}"/>\n' for d in paths)
    return (f'  <g fill="none" stroke="{NAVY}" stroke-width="11" stroke-linecap="round">\n{under}  </g>\n'
            f'  <g fill="none" stroke="#d6e6f5" stroke-width="6" stroke-linecap="round">\n{under}  </g>\n')


def bolt(w, h):
    return (f'  <path d="M{w * 0.55:.0f} {h * 0.5:.0f} L{w * 0.42:.0f} {h * 0.75:.0f} H{w * 0.52:.0f} '
            f'L{w * 0.44:.0f} {h * 0.98:.0f} L{w * 0.66:.0f} {h * 0.68:.0f} H{w * 0.55:.0f} L{w * 0.64:.0f} {h * 0.5:.0f}z" '
            f'fill="{YELLOW}" {outline(2)}/>\n')


def small_bolts(w, h, y0):
    """Two little bolts under a lightning cloud, where a rain cloud has its drops."""
    body = ""
    for x in (w * 0.34, w * 0.62):
        body += (f'  <path d="M{x + 4:.0f} {y0} L{x - 4:.0f} {y0 + 12} H{x + 1:.0f} L{x - 3:.0f} {y0 + 24} '
                 f'L{x + 8:.0f} {y0 + 9} H{x + 3:.0f} L{x + 9:.0f} {y0}z" fill="{YELLOW}" {outline(1.5)}/>\n')
    return body


def rainbow(w, h):
    colours = [RED, "#f39c34", YELLOW, GREEN, BLUE]
    body = '  <g fill="none" stroke-width="6">\n'
    for i, c in enumerate(colours):
        r = w * 0.45 - i * 6
        body += f'    <path d="M{w / 2 - r:.1f} {h} A{r:.1f} {r:.1f} 0 0 1 {w / 2 + r:.1f} {h}" stroke="{c}"/>\n'
    return body + "  </g>\n"


def weather_pictures():
    p = {}
    p["w_cloud"] = (120, 80, cloud_shape(120, 80, "#ffffff"), "An empty cloud.")
    p["w_rain_cloud"] = (130, 90, cloud_shape(130, 70, "#c9d6e3"), "A rain cloud; its drops are a picture of their own.")
    p["w_rain_drops"] = (130, 90, drops(130, 90, 66), "The drops under a rain cloud.")
    p["w_lightning_cloud"] = (130, 100, cloud_shape(130, 70, "#7d8a99", dark=True), "A lightning cloud.")
    p["w_lightning_bolt"] = (130, 100, bolt(130, 100), "The flash of a lightning cloud.")
    p["w_lightning_drops"] = (130, 100, small_bolts(130, 100, 66),
                              "The little bolts under a drifting lightning cloud: its look, never a rain cloud's drops.")
    p["w_sun"] = (100, 100, sun_disc(50, 50, 26), "The sun.")
    p["w_sun_rays"] = (100, 100, sun_disc(50, 50, 20).split('  <circle')[0], "The sun's turning rays.")
    p["w_glint"] = (100, 100, f'  <path d="M50 18 L54 46 L82 50 L54 54 L50 82 L46 54 L18 50 L46 46z" fill="#ffffff" opacity="0.8"/>\n',
                    "A glint of the sun.")
    p["w_sun_small"] = (100, 100, sun_disc(70, 36, 18), "The sun behind a cloud.")
    p["w_wind"] = (110, 70, wind_lines(110, 70), "The wind.")
    # The cloud low on the left, the sun (parts of its own, drawn under it) peeping out at its top right.
    p["w_partly_cloudy"] = (130, 100, '  <g transform="translate(0 28)">\n' + cloud_shape(112, 72, "#ffffff") + "  </g>\n",
                            "The cloud of a partly cloudy weather, low on the left of its picture.")
    p["w_sun_peek"] = (100, 100, sun_disc(50, 50, 20, rays=False), "The sun of a partly cloudy weather or a blind rain, behind its cloud.")
    # As the partly cloudy one: the rain cloud low on the left with its drops under it, the sun
    # (its own parts, drawn under the cloud) peeping out at its top right.
    p["w_blind_rain"] = (130, 100, '  <g transform="translate(0 22)">\n' + cloud_shape(112, 60, "#dfe7ef") + "  </g>\n"
                         + drops(112, 100, 77), "A blind rain: rain from a cloud low on the left, in sunshine.")
    p["w_rainbow"] = (130, 100, rainbow(130, 60), "The rainbow of a blind rain.")
    p["w_hover"] = (140, 110, f'  <ellipse cx="70" cy="55" rx="66" ry="50" fill="{YELLOW}" opacity="0.35" stroke="{YELLOW}" stroke-width="4"/>\n',
                    "The glow under the weather the pointer is over.")
    p["bar_empty"] = (100, 8, f'  <rect x="1" y="1" width="98" height="6" rx="3" fill="#334" opacity="0.6"/>\n',
                      "The groove of a small timing bar.")
    p["bar_full"] = (100, 8, f'  <rect x="1" y="1" width="98" height="6" rx="3" fill="{GREEN}"/>\n',
                     "The filled part of a small timing bar, stretched.")
    return p


# --- farms ---

CROPS = {
    # crop: (leaf colour, fruit colour, small farm?)
    "corn": (GREEN, YELLOW, True),
    "grape": (DARK_GREEN, "#7d3c98", True),
    "orange": (DARK_GREEN, "#f39c34", True),
    "wheat": ("#b5a642", "#e8c95a", False),
    "melon": (GREEN, "#7fbf4d", False),
    "banana": (GREEN, "#f7dc4f", False),
    "ananas": (DARK_GREEN, "#e0a526", False),
    "coffe": (DARK_GREEN, "#8b3a2b", False),
}


def field(w, h):
    return (f'  <path d="M10 {h * 0.45:.0f} L{w - 10} {h * 0.45:.0f} L{w - 2} {h - 4} L2 {h - 4}z" fill="{SOIL}" {outline()}/>\n'
            f'  <g stroke="#6f4529" stroke-width="3">\n'
            + "".join(f'    <path d="M{6 + k * (w - 12) / 6:.0f} {h - 6} L{14 + k * (w - 28) / 6:.0f} {h * 0.47:.0f}"/>\n' for k in range(7))
            + "  </g>\n")


def plants(w, h, leaf, fruit, stage, crop=None):
    """Stage 1 bare soil, 2 sprouts, 3 young plants, 4 grown, 5 ripe."""
    if stage == 1:
        return ""
    body = ""
    rows = [h * 0.62, h * 0.8, h * 0.96]
    height = {2: 10, 3: 22, 4: 34, 5: 36}[stage]
    for r, y in enumerate(rows):
        for k in range(5):
            x = 22 + k * (w - 44) / 4 + (r % 2) * 8
            body += f'  <path d="M{x:.0f} {y - 4:.0f} q-8 {-height * 0.6:.0f} -2 {-height:.0f} q6 {height * 0.3:.0f} 2 {height:.0f}z" fill="{leaf}" {outline(1.5)}/>\n'
            body += f'  <path d="M{x:.0f} {y - 4:.0f} q8 {-height * 0.5:.0f} 4 {-height * 0.8:.0f}" fill="none" stroke="{leaf}" stroke-width="3"/>\n'
            if stage == 5:
                fy = y - height * 0.6
                if crop == "ananas":
                    # A pineapple's crown over its fruit, so the ripe field does not read as oranges.
                    body += f'  <path d="M{x + 3:.0f} {fy - 5:.0f} l-5 -9 l4 4 l1 -6 l1 6 l4 -4z" fill="{DARK_GREEN}" {outline(1)}/>\n'
                body += f'  <ellipse cx="{x + 3:.0f}" cy="{fy:.0f}" rx="5" ry="7" fill="{fruit}" {outline(1.5)}/>\n'
    return body


def farm_house(w, h):
    return (f'  <rect x="{w - 46}" y="{h * 0.12:.0f}" width="36" height="30" fill="{CREAM}" {outline()}/>\n'
            f'  <path d="M{w - 52} {h * 0.12 + 2:.0f} L{w - 28} {h * 0.12 - 18:.0f} L{w - 4} {h * 0.12 + 2:.0f}z" fill="{RED}" {outline()}/>\n'
            f'  <rect x="{w - 34}" y="{h * 0.12 + 12:.0f}" width="12" height="18" fill="{SOIL}"/>\n')


def round_fruit(leaf, fruit):
    return (f'  <circle cx="24" cy="24" r="20" fill="{fruit}" {outline()}/>\n'
            f'  <path d="M24 6 q8 -4 12 2 q-6 4 -12 -2z" fill="{leaf}" {outline(1.5)}/>\n')


def pineapple(leaf, fruit):
    """An upright oval with a diamond rind under a crown of spiky leaves: as a plain round fruit
    the pineapple read as an orange."""
    rind = "".join(f'    <path d="M{x} 18 l-24 30 M{x - 24} 18 l24 30"/>\n' for x in range(14, 60, 8))
    return (f'  <path d="M24 20 L14 2 L21 11 L24 0 L27 11 L34 2z" fill="{leaf}" {outline(1.5)}/>\n'
            f'  <clipPath id="rind"><ellipse cx="24" cy="32" rx="13" ry="15"/></clipPath>\n'
            f'  <ellipse cx="24" cy="32" rx="13" ry="15" fill="{fruit}"/>\n'
            f'  <g clip-path="url(#rind)" stroke="#9a6a12" stroke-width="1.5">\n{rind}  </g>\n'
            f'  <ellipse cx="24" cy="32" rx="13" ry="15" fill="none" {outline()}/>\n')


HARVEST_ICONS = {"ananas": pineapple}


# The ground a farm stands on: it fills the rectangle the farm answers the pointer and a dropped
# weather with (game/world/HitBounds.h), so the farm is pressed wherever it lights up.
MEADOW = "#a9cf74"


def plot(w, h, fill=MEADOW):
    return f'  <rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="14" fill="{fill}" {outline()}/>\n'


def frame(w, h, comment):
    """A highlight on the edges of a w x h rectangle, drawn over the picture it lights; a touch
    see-through, as the stations' ring, so it is never the very yellow of a sun drifting by."""
    return (w, h, f'  <rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="{min(10, w / 5):g}" fill="none" stroke="{YELLOW}" stroke-width="6" opacity="0.9"/>\n',
            comment)


def fence(w, h, comment):
    """The meadow of a farm not yet bought, fenced along its bottom: it fills the farm's w x h
    rectangle as the farm's own pictures do, which it stands for until then."""
    posts = round((w - 18) / 28) + 1
    step = (w - 26) / (posts - 1)
    return (w, h, plot(w, h) + f'  <g fill="{CREAM}" {outline(2)}>\n'
            + "".join(f'    <rect x="{8 + k * step:.0f}" y="{h - 54}" width="10" height="48"/>\n' for k in range(posts))
            + f'  </g>\n  <rect x="4" y="{h - 42}" width="{w - 8}" height="8" fill="{CREAM}" {outline(2)}/>\n', comment)


# A farm's rectangle: small farms (corn, grape, orange) and large ones.
FARM_SIZES = {True: (180, 120), False: (175, 160)}


def farm_pictures():
    p = {}
    for crop, (leaf, fruit, small) in CROPS.items():
        w, h = FARM_SIZES[small]
        for stage in range(1, 6):
            p[f"f_{crop}{stage}"] = (w, h, plot(w, h) + field(w, h) + farm_house(w, h) + plants(w, h, leaf, fruit, stage, crop),
                                     f"The {crop} farm at growth stage {stage} of 5.")
        p[f"i_{crop}"] = (48, 48, HARVEST_ICONS.get(crop, round_fruit)(leaf, fruit), f"The harvest of a {crop} farm.")
    for small, kind in ((True, "small"), (False, "large")):
        w, h = FARM_SIZES[small]
        p[f"farm_hover_{kind}"] = frame(w, h, f"The frame around the {kind} farm the pointer is over.")
        p[f"farm_closed_{kind}"] = fence(w, h, f"The fenced meadow of a {kind} farm not yet bought.")
    p["station_hover"] = (180, 160, f'  <ellipse cx="90" cy="100" rx="86" ry="56" fill="none" stroke="{YELLOW}" stroke-width="6" opacity="0.9"/>\n',
                          "The ring around the station the pointer is over.")
    p["station_closed"] = (180, 120, f'  <g fill="{CREAM}" {outline(2)}>\n'
                           + "".join(f'    <rect x="{8 + k * 28}" y="66" width="10" height="48"/>\n' for k in range(7))
                           + f'  </g>\n  <rect x="4" y="78" width="172" height="8" fill="{CREAM}" {outline(2)}/>\n',
                           "The fence of a station not yet bought.")
    p["lock"] = (48, 56, f'  <path d="M12 26 V16 a12 12 0 0 1 24 0 V26" fill="none" stroke="{NAVY}" stroke-width="6"/>\n'
                 f'  <rect x="6" y="24" width="36" height="28" rx="5" fill="{YELLOW}" {outline()}/>\n'
                 f'  <circle cx="24" cy="36" r="4" fill="{NAVY}"/>\n', "The lock on a building not yet bought.")
    p["indicator_on"] = (24, 24, f'  <circle cx="12" cy="12" r="9" fill="{GREEN}" {outline(2)}/>\n', "A working building's lamp.")
    p["indicator_off"] = (24, 24, f'  <circle cx="12" cy="12" r="9" fill="{RED}" {outline(2)}/>\n', "A closed building's lamp.")
    p["worker"] = (30, 40, f'  <circle cx="15" cy="9" r="7" fill="#f1c27d" {outline(2)}/>\n'
                   f'  <path d="M6 6 h18 l-2 -4 h-14z" fill="{YELLOW}" {outline(1.5)}/>\n'
                   f'  <rect x="8" y="16" width="14" height="16" rx="3" fill="{BLUE}" {outline(2)}/>\n'
                   f'  <path d="M10 32 v6 M20 32 v6" stroke="{NAVY}" stroke-width="4"/>\n', "A worker in the fields.")
    p["scaffold"] = (180, 120, f'  <g fill="none" stroke="{SOIL}" stroke-width="5">\n'
                     f'    <path d="M20 116 V20 M160 116 V20 M20 30 H160 M20 70 H160 M20 30 L160 70 M20 70 L160 110"/>\n  </g>\n',
                     "The scaffold of a building being upgraded.")
    return p


# --- need bubbles and icons ---

def icon_body(kind, size=40):
    s = size / 40.0
    if kind == "rain":
        return (f'  <g transform="scale({s})">\n' + cloud_shape(40, 26, "#c9d6e3") + drops(40, 40, 27) + "  </g>\n")
    if kind == "sun":
        return f'  <g transform="scale({s})">\n' + sun_disc(20, 20, 10, rays=True).replace('r="10"', 'r="10"') + "  </g>\n"
    if kind == "emptyCloud":
        return f'  <g transform="translate(0 {6 * s:.1f}) scale({s})">\n' + cloud_shape(40, 28, "#ffffff") + "  </g>\n"
    if kind == "wind":
        return f'  <g transform="translate(0 {6 * s:.1f}) scale({s * 40 / 110:.3f})">\n' + wind_lines(110, 70) + "  </g>\n"
    if kind == "partlyCloudy":
        return (f'  <g transform="scale({s})">\n' + sun_disc(26, 14, 9, rays=False)
                + '  <g transform="translate(0 10)">\n' + cloud_shape(34, 26, "#ffffff") + "  </g>\n  </g>\n")
    if kind == "slepRain":
        return (f'  <g transform="scale({s})">\n' + sun_disc(28, 12, 8, rays=False)
                + cloud_shape(36, 24, "#dfe7ef") + drops(36, 40, 26) + "  </g>\n")
    if kind == "lightning":
        return f'  <g transform="scale({s})">\n' + cloud_shape(40, 24, "#7d8a99", dark=True) + bolt(40, 40) + "  </g>\n"
    raise KeyError(kind)


NEED_KINDS = ["rain", "sun", "emptyCloud", "wind", "partlyCloudy", "slepRain", "lightning"]


def bubble_body(kind):
    return (f'  <path d="M6 4 H58 a4 4 0 0 1 4 4 V52 a4 4 0 0 1 -4 4 H30 L18 66 L20 56 H6 a4 4 0 0 1 -4 -4 V8 a4 4 0 0 1 4 -4z" '
            f'fill="#ffffff" {outline()}/>\n  <g transform="translate(12 10)">\n' + icon_body(kind) + "  </g>\n")


def icon_pictures():
    p = {}
    for kind in NEED_KINDS:
        p[f"need_{kind}"] = (64, 68, bubble_body(kind), f"The bubble of a building asking for {kind}.")
        p[f"icon_{kind}"] = (44, 44, f'  <g transform="translate(2 2)">\n' + icon_body(kind) + "  </g>\n",
                             f"The {kind} icon of the building panel.")
    p["done_mark"] = (24, 24, f'  <path d="M3 12 L10 19 L21 4" fill="none" stroke="{GREEN}" stroke-width="5" stroke-linecap="round"/>\n',
                      "The mark on a weather need already met.")
    p["combi_bubble"] = (150, 70, f'  <rect x="2" y="2" width="146" height="60" rx="14" fill="#ffffff" {outline()}/>\n'
                         f'  <path d="M70 62 L76 70 L82 62" fill="#ffffff" {outline()}/>\n',
                         "The bubble that shows what two weathers make together.")
    p["plus"] = (20, 20, f'  <path d="M10 3 V17 M3 10 H17" stroke="{NAVY}" stroke-width="4"/>\n', "A plus sign.")
    p["equals"] = (20, 20, f'  <path d="M3 7 H17 M3 13 H17" stroke="{NAVY}" stroke-width="4"/>\n', "An equals sign.")
    return p


# --- stations, factory, truck, city ---

YARD = "#cbbd9c"


def factory_yard(fill):
    """The yard under a factory of 200 x 188, with the path from its door (x 80 to 120, y 156)."""
    return (f'  <rect x="2" y="2" width="196" height="184" rx="14" fill="{fill}" {outline()}/>\n'
            f'  <path d="M80 150 H120 L126 186 H74z" fill="#a99572" {outline(2)}/>\n')

def station_pictures():
    p = {}
    base = lambda w, h: f'  <rect x="10" y="{h - 30}" width="{w - 20}" height="26" rx="4" fill="{GREY}" {outline()}/>\n'
    for level in range(1, 5):
        w, h = 150, 130
        panels = "".join(f'  <path d="M{14 + k * 32} {h - 36} l10 -{28 + level * 4} h24 l-10 {28 + level * 4}z" fill="{BLUE}" {outline(2)}/>\n'
                         for k in range(min(level + 1, 4)))
        p[f"st_sun{level}"] = (w, h, base(w, h) + panels + sun_disc(w - 24, 22, 10, rays=False), f"The sun station at level {level}.")
        blades = (f'  <rect x="{w / 2 - 4:.0f}" y="30" width="8" height="{h - 58}" fill="{CREAM}" {outline(2)}/>\n'
                  f'  <g transform="translate({w / 2:.0f} 30)" fill="{CREAM}" {outline(2)}>\n'
                  + "".join(f'    <path d="M0 0 L-6 -{22 + level * 3} L6 -{22 + level * 3}z" transform="rotate({a})"/>\n' for a in (0, 120, 240))
                  + "  </g>\n")
        p[f"st_wind{level}"] = (w, h, base(w, h) + blades, f"The wind station at level {level}.")
        tower = (f'  <path d="M{w / 2 - 20:.0f} {h - 30} L{w / 2:.0f} {30 - level * 3} L{w / 2 + 20:.0f} {h - 30}" fill="none" {outline(4)}/>\n'
                 f'  <circle cx="{w / 2:.0f}" cy="{30 - level * 3}" r="8" fill="{YELLOW}" {outline(2)}/>\n')
        p[f"st_lightning{level}"] = (w, h, base(w, h) + tower, f"The lightning station at level {level}.")
    p["energy"] = (40, 40, f'  <path d="M24 2 L8 22 H18 L12 38 L32 16 H22 L28 2z" fill="{YELLOW}" {outline(2.5)}/>\n', "Energy.")
    p["coin"] = (40, 40, f'  <circle cx="20" cy="20" r="16" fill="{YELLOW}" {outline()}/>\n'
                 f'  <text x="20" y="27" font-family="DejaVu Sans" font-weight="bold" font-size="18" text-anchor="middle" fill="{NAVY}">$</text>\n',
                 "A coin.")
    # The factory fills the rectangle it answers the pointer with (200 x 188 from its top-left,
    # game/world/HitBounds.h): the hall stands on its yard, whose path leads from the door down.
    p["factory"] = (200, 188, factory_yard(YARD) +
                    f'  <rect x="10" y="60" width="180" height="96" fill="{CREAM}" {outline()}/>\n'
                    f'  <path d="M10 60 L50 30 V60 L90 30 V60 L130 30 V60" fill="{GREY}" {outline()}/>\n'
                    f'  <rect x="150" y="6" width="22" height="54" fill="{RED}" {outline()}/>\n'
                    f'  <rect x="80" y="110" width="40" height="46" fill="{SOIL}" {outline()}/>\n', "The factory on its yard.")
    p["arrow_down"] = (40, 50, f'  <path d="M12 2 H28 V28 H38 L20 48 L2 28 H12z" fill="{YELLOW}" {outline()}/>\n', "An arrow pointing down.")
    p["truck"] = (160, 90, f'  <rect x="4" y="20" width="100" height="50" fill="{RED}" {outline()}/>\n'
                  f'  <path d="M104 34 H136 L154 52 V70 H104z" fill="{CREAM}" {outline()}/>\n'
                  f'  <circle cx="34" cy="74" r="12" fill="{NAVY}"/><circle cx="128" cy="74" r="12" fill="{NAVY}"/>\n', "The truck.")
    p["city"] = (280, 265, "".join(f'  <rect x="{10 + k * 52}" y="{40 + (k % 3) * 30}" width="46" height="{215 - (k % 3) * 30}" fill="{c}" {outline()}/>\n'
                                   for k, c in enumerate([CREAM, GREY, "#d9c9a8", CREAM, GREY]))
                 + "".join(f'  <rect x="{20 + k * 52}" y="{70 + j * 40}" width="12" height="14" fill="{YELLOW}"/>\n' for k in range(5) for j in range(4)),
                 "The city.")
    p["volcano"] = (262, 139, f'  <path d="M4 135 L100 20 H162 L258 135z" fill="#6b4f3a" {outline()}/>\n'
                    f'  <path d="M100 20 q30 -24 62 0" fill="{RED}" {outline()}/>\n', "The volcano.")
    # smile1 is the bad mood (the city's lowest third, a farm the unhappy town stopped), smile3 the good.
    for mood, colour in (("smile1", RED), ("smile2", YELLOW), ("smile3", GREEN)):
        mouth = {"smile1": "M12 28 q8 -8 16 0", "smile2": "M12 26 H28", "smile3": "M12 24 q8 8 16 0"}[mood]
        p[mood] = (40, 40, f'  <circle cx="20" cy="20" r="17" fill="{colour}" {outline()}/>\n'
                   f'  <circle cx="14" cy="15" r="2.5" fill="{NAVY}"/><circle cx="26" cy="15" r="2.5" fill="{NAVY}"/>\n'
                   f'  <path d="{mouth}" fill="none" stroke="{NAVY}" stroke-width="3"/>\n', f"A mood face ({mood}).")
    return p


# --- quest sites ---

# The frames that light a site up: its name, what it is, its rectangle's width and height.
SITE_FRAME_SIZES = (("road", "broken road", 52, 65), ("bridge", "bridge", 124, 84), ("lighthouse", "lighthouse", 48, 108),
                    ("swamp", "swamp", 100, 75), ("dam", "dam", 72, 42), ("water", "flooded road", 90, 70),
                    ("storm", "storm at sea", 90, 70), ("baking", "baking sun", 90, 70), ("stones", "dam of stones", 90, 70),
                    ("hurricane", "hurricane", 90, 70), ("cow", "cow", 64, 45), ("mine", "mine", 119, 141),
                    ("fire", "fire on the road", 192, 183), ("forest", "forest", 192, 183), ("port", "port", 175, 94),
                    ("factory", "factory", 200, 188), ("city", "town", 280, 265), ("volcano", "volcano", 262, 139))

SITES = {
    # picture: (width, height, comment, drawing)
    # Every site's pictures fill the rectangle it answers the pointer and a dropped weather with
    # (from its top-left, game/world/HitBounds.h), so it is pressed, lit and dropped on where it is
    # seen; each has a frame on that rectangle's edges for its highlight (SITE_FRAME_SIZES below).
    "site_swamp": (100, 75, "The swamp: a bog with a pool and reeds.",
                   f'  <ellipse cx="50" cy="42" rx="47" ry="30" fill="#5d6b3a" {outline()}/>\n'
                   f'  <ellipse cx="40" cy="46" rx="20" ry="9" fill="#3d5a6b"/>\n'
                   f'  <g stroke="{DARK_GREEN}" stroke-width="3" stroke-linecap="round">\n'
                   f'    <path d="M70 44 V20 M76 46 V26 M82 42 V24"/>\n  </g>\n'),
    "site_water": (90, 70, "Water over the road: a flood with its ripples.",
                   f'  <ellipse cx="45" cy="38" rx="42" ry="29" fill="{BLUE}" {outline()}/>\n'
                   f'  <path d="M18 32 q6 -5 12 0 t12 0 M46 46 q6 -5 12 0 t12 0" fill="none" stroke="#ffffff" stroke-width="3"/>\n'),
    "site_dam": (72, 42, "A dam of wood: its logs side by side.", f'  <g fill="{SOIL}" {outline(2)}>\n'
                 + "".join(f'    <rect x="{2 + k * 11.6:g}" y="3" width="10" height="36" rx="4"/>\n' for k in range(6)) + "  </g>\n"),
    "site_stones": (90, 70, "A dam of stones.", "".join(f'  <circle cx="{14 + (k % 4) * 20.5:g}" cy="{26 + (k // 4) * 24}" r="12" fill="{GREY}" {outline(2)}/>\n' for k in range(8))),
    # The broken road, the bridge, the lighthouse and the port each fill the rectangle their site
    # answers the pointer with (from its top-left: road 52 x 65, bridge 124 x 84, lighthouse
    # 48 x 108, port 175 x 94), so they are pressed, lit and selected where they are seen.
    # Its stretch runs across, as the field's path does, split down the middle under a cone.
    "site_road_broken": (52, 65, "A broken road: a stretch of it split across, a cone over the gap.",
                         f'  <path d="M2 22 H22 L26 30 L20 38 L25 46 L21 54 L24 63 H2z" fill="#777" {outline()}/>\n'
                         f'  <path d="M50 22 H32 L28 30 L34 38 L29 46 L33 54 L30 63 H50z" fill="#777" {outline()}/>\n'
                         f'  <path d="M4 42 H17 M37 42 H48" stroke="#ffffff" stroke-width="4"/>\n'
                         f'  <path d="M17 20 L26 2 L35 20z" fill="#f39c34" {outline(2)}/>\n'
                         f'  <path d="M21 12 H31" stroke="#ffffff" stroke-width="3"/>\n'),
    # The ground the fire on the road burns on: a verge with the road across it, the fires on it.
    "site_road": (192, 183, "The road the fire burns on, across its verge.",
                  f'  <rect x="2" y="2" width="188" height="179" rx="18" fill="#9cc46a" {outline()}/>\n'
                  f'  <rect x="2" y="104" width="188" height="56" fill="#777" {outline()}/>\n'
                  f'  <path d="M12 132 H180" stroke="#ffffff" stroke-width="4" stroke-dasharray="16 12"/>\n'),
    # A river runs under both bridges; the broken one has lost its middle.
    "site_bridge_broken": (124, 84, "A broken bridge: its two ends over the river.",
                           f'  <path d="M2 72 q10 -6 20 0 t20 0 t20 0 t20 0 t20 0 t20 0 V82 H2z" fill="{BLUE}" {outline(2)}/>\n'
                           f'  <path d="M2 34 H50 L44 58 H2z M122 34 H74 L80 58 H122z" fill="{SOIL}" {outline()}/>\n'
                           f'  <path d="M56 62 L64 70 M66 60 L60 68" stroke="#6f4529" stroke-width="4" stroke-linecap="round"/>\n'),
    # Its deck lies where the broken one's two ends lie, whole, on an arch, with a railing.
    "site_bridge": (124, 84, "The mended bridge over the river.",
                    f'  <path d="M2 72 q10 -6 20 0 t20 0 t20 0 t20 0 t20 0 t20 0 V82 H2z" fill="{BLUE}" {outline(2)}/>\n'
                    f'  <path d="M12 58 q50 30 100 0" fill="none" {outline(5)}/>\n'
                    f'  <path d="M2 34 H122 V58 H2z" fill="{SOIL}" {outline()}/>\n'
                    f'  <g stroke="#6f4529" stroke-width="3">\n'
                    + "".join(f'    <path d="M{x} 36 V56"/>\n' for x in range(14, 122, 14)) + "  </g>\n"
                    f'  <path d="M4 18 H120" stroke="{NAVY}" stroke-width="4"/>\n'
                    f'  <g stroke="{NAVY}" stroke-width="4">\n'
                    + "".join(f'    <path d="M{x} 18 V34"/>\n' for x in range(6, 124, 28)) + "  </g>\n"),
    # The port fills the rectangle its site answers the pointer with (175 x 94 from its top-left):
    # the quay along the bottom, what stands on it above.
    "site_port_ruin": (175, 94, "A ruined port: its quay and a broken mast.",
                       f'  <rect x="2" y="46" width="171" height="46" fill="{SOIL}" {outline()}/>\n'
                       f'  <path d="M84 46 V2 H92 V20 L96 26 L92 30 V46z" fill="#6f4529" {outline(2)}/>\n'
                       f'  <path d="M20 46 V30 H28 V46 M140 46 V34 H148 V46" fill="#6f4529" {outline(2)}/>\n'),
    "site_port": (175, 94, "The port: its quay with a boat under sail.",
                  f'  <rect x="2" y="46" width="171" height="46" fill="{SOIL}" {outline()}/>\n'
                  f'  <path d="M50 44 H134 L122 62 H62z" fill="{RED}" {outline()}/>\n  <path d="M90 44 V2 L122 36z" fill="{CREAM}" {outline()}/>\n'),
    "site_lighthouse_ruin": (48, 108, "A ruined lighthouse: the stump of its tower.",
                             f'  <path d="M8 106 L13 58 L18 62 L23 54 L29 61 L35 57 L40 106z" fill="{CREAM}" {outline()}/>\n'
                             f'  <path d="M11 86 H37" stroke="{RED}" stroke-width="8"/>\n'
                             f'  <path d="M8 106 L13 58 L18 62 L23 54 L29 61 L35 57 L40 106z" fill="none" {outline()}/>\n'),
    "site_lighthouse": (48, 108, "The lighthouse: its tower, its stripes and its lamp under a roof.",
                        f'  <path d="M8 106 L15 24 H33 L40 106z" fill="{CREAM}" {outline()}/>\n'
                        f'  <path d="M12 62 H36 M10 88 H38" stroke="{RED}" stroke-width="8"/>\n'
                        f'  <path d="M8 106 L15 24 H33 L40 106z" fill="none" {outline()}/>\n'
                        f'  <rect x="14" y="10" width="20" height="14" fill="{YELLOW}" {outline()}/>\n'
                        f'  <path d="M11 10 L24 2 L37 10z" fill="{RED}" {outline()}/>\n'),
    # Light, not the lighthouse: it answers no press, and shines out from the lamp (100, 40).
    "site_beam": (200, 80, "The lighthouse's beam.", f'  <path d="M100 40 L200 0 V80z" fill="{YELLOW}" opacity="0.5"/>\n'),
    "site_storm": (90, 70, "A storm at sea: high waves.",
                   f'  <path d="M3 34 q10 -18 21 0 t21 0 t21 0 t21 0 V67 H3z" fill="{BLUE}" {outline()}/>\n'
                   f'  <path d="M10 50 q7 -6 14 0 t14 0 M48 56 q7 -6 14 0 t14 0" fill="none" stroke="#ffffff" stroke-width="3"/>\n'),
    "site_hurricane": (90, 70, "A hurricane on the road: its winds.", f'  <g fill="none" stroke="{GREY}" stroke-width="8" stroke-linecap="round">\n'
                       + "".join(f'    <path d="M{8 + k * 6} {9 + k * 17} H{82 - k * 10}"/>\n' for k in range(4)) + "  </g>\n"),
    "site_fire": (60, 80, "A fire.", f'  <path d="M30 4 q24 30 18 50 q-6 24 -18 24 q-12 0 -18 -24 q-6 -20 18 -50z" fill="#f39c34" {outline()}/>\n'
                  f'  <path d="M30 36 q10 14 6 26 q-6 10 -12 0 q-4 -12 6 -26z" fill="{YELLOW}"/>\n'),
    "site_baking": (90, 70, "Dry land under a baking sun: cracked.", f'  <ellipse cx="45" cy="38" rx="42" ry="29" fill="#d9b36b" {outline()}/>\n'
                    f'  <path d="M14 38 L32 30 L44 46 L62 32 L78 40 M44 46 L48 60" fill="none" stroke="{SOIL}" stroke-width="3"/>\n'),
    "site_forest": (192, 183, "A forest.", "".join(f'  <path d="M{5 + k * 35.5:g} 180 l21 -{150 + (k % 2) * 26} l21 {150 + (k % 2) * 26}z" fill="{DARK_GREEN}" {outline(2)}/>\n' for k in range(5))),
    "site_cow": (64, 45, "A cow.", f'  <ellipse cx="27" cy="20" rx="22" ry="12" fill="#ffffff" {outline()}/>\n'
                 f'  <circle cx="20" cy="17" r="5" fill="{NAVY}"/>\n  <ellipse cx="52" cy="15" rx="9" ry="8" fill="#ffffff" {outline()}/>\n'
                 + "".join(f'  <path d="M{x} 30 V42" stroke="{NAVY}" stroke-width="4"/>\n' for x in (12, 20, 34, 42))),
    "site_mine": (119, 141, "The mine: its mountain and the way in.", f'  <path d="M3 138 L42 24 L74 56 L116 138z" fill="#7a6a5a" {outline()}/>\n'
                  f'  <path d="M40 138 V112 a19 19 0 0 1 38 0 V138z" fill="#2b2b2b" {outline()}/>\n'),
    "site_mine_closed": (119, 141, "The boarded-up mine.", f'  <path d="M3 138 L42 24 L74 56 L116 138z" fill="#7a6a5a" {outline()}/>\n'
                         f'  <path d="M38 108 L80 134 M38 134 L80 108" stroke="{SOIL}" stroke-width="8"/>\n'),
    "site_wood": (40, 40, "Wood.", f'  <rect x="4" y="12" width="32" height="16" rx="8" fill="{SOIL}" {outline(2)}/>\n'),
    "site_stone": (40, 40, "A stone.", f'  <circle cx="20" cy="22" r="14" fill="{GREY}" {outline(2)}/>\n'),
    "site_milk": (40, 40, "Milk.", f'  <path d="M12 10 H28 V34 H12z" fill="#ffffff" {outline(2)}/>\n'),
    "ship": (140, 80, "The port's ship.", f'  <path d="M4 44 H136 L118 76 H22z" fill="{RED}" {outline()}/>\n'
             f'  <rect x="34" y="24" width="60" height="20" fill="{CREAM}" {outline()}/>\n'
             f'  <rect x="98" y="8" width="14" height="36" fill="{NAVY}"/>\n'
             + "".join(f'  <circle cx="{46 + k * 18}" cy="34" r="4" fill="{BLUE}"/>\n' for k in range(3))),
    "ship_smoke": (50, 50, "The ship's smoke.", f'  <g fill="{GREY}" opacity="0.8">\n    <circle cx="16" cy="34" r="12"/>\n'
                   f'    <circle cx="30" cy="22" r="14"/>\n    <circle cx="38" cy="10" r="8"/>\n  </g>\n'),
    **{f"site_{site}_hover": (w, h, f"The frame around the {what} the pointer is over, drawn over its picture.",
                              f'  <rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="{min(10, w / 5):g}" fill="none" stroke="{YELLOW}" stroke-width="6"/>\n')
       for site, what, w, h in SITE_FRAME_SIZES},
    "site_hover": (200, 140, "The ring around the site the pointer is over.", f'  <ellipse cx="100" cy="80" rx="96" ry="56" fill="none" stroke="{YELLOW}" stroke-width="6"/>\n'),
}


def site_pictures():
    return {name: (w, h, body, comment) for name, (w, h, comment, body) in SITES.items()}


# --- the interface ---

def panel(w, h, comment, glare=None):
    """A cream board with rounded corners and a glare along its top, a quarter of its height
    unless given."""
    glare = f"{h * 0.25:.0f}" if glare is None else glare
    return (w, h, f'  <rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="18" fill="{CREAM}" {outline(4)}/>\n'
            f'  <rect x="12" y="10" width="{w - 24}" height="{glare}" rx="10" fill="#ffffff" opacity="0.5"/>\n', comment)


# Large boards are drawn as nine-grids from small frames: the full boards' shapes cut narrow and
# short where they are flat. By frame, its borders (left, top, right, bottom) drawn one to one
# around the flat middle that stretches.
GRID_BORDERS = {
    # The glare ends 10 + 28 down: every row is drawn one to one, only the middle columns stretch.
    "hud_shop": (30, 55, 30, 55),
    # The glare ends 10 + 105 down; under it the board is flat down to its bottom corners.
    "hud_help": (30, 120, 30, 30),
    # A band: every row drawn one to one, a narrow column stretched across the screen.
    "hud_bottom": (4, 55, 4, 55),
    # The tail and the left corners in the left border, the right corners in the right one.
    "tutor_bubble": (70, 20, 20, 36),
}


def bubble(w, h, comment):
    """The speech bubble: a rounded box with its tail at the bottom left, 20 below its body."""
    return (w, h, f'  <path d="M14 4 H{w - 14} a10 10 0 0 1 10 10 V{h - 30} a10 10 0 0 1 -10 10 H60 L20 {h - 4} L34 {h - 20} H14 '
            f'a10 10 0 0 1 -10 -10 V14 a10 10 0 0 1 10 -10z" fill="#ffffff" {outline(4)}/>\n', comment)


def hud_pictures():
    p = {}
    # One frame for the shop's boards of 3 to 6 buttons, which differ only in width.
    p["hud_shop"] = panel(64, 110, "The weather shop's board, drawn as a nine-grid as wide as its buttons need.",
                          glare=f"{110 * 0.25:.0f}")
    p["hud_button"] = (70, 70, f'  <rect x="3" y="3" width="64" height="64" rx="14" fill="#ffffff" {outline(3)}/>\n', "A shop button's plate.")
    p["hud_button_hit"] = (70, 70, f'  <rect x="3" y="3" width="64" height="64" rx="14" fill="{YELLOW}" {outline(3)}/>\n', "A shop button under the pointer.")
    p["hud_snow"] = (44, 44, f'  <g stroke="{BLUE}" stroke-width="4" stroke-linecap="round">\n'
                     f'    <path d="M22 4 V40 M6 13 L38 31 M6 31 L38 13"/>\n  </g>\n', "Snow.")
    p["hud_small_button"] = (84, 44, f'  <rect x="3" y="3" width="78" height="38" rx="12" fill="{YELLOW}" {outline(3)}/>\n', "A small HUD button.")
    p["hud_counter"] = panel(220, 44, "The board behind a counter.")
    p["hud_bottom"] = (12, 110, f'  <rect x="-10" y="4" width="32" height="120" fill="{CREAM}" {outline(4)}/>\n'
                       f'  <rect x="0" y="14" width="12" height="18" fill="#ffffff" opacity="0.4"/>\n',
                       "A column of the board along the bottom of the screen, stretched across it.")
    p["hud_upgrade_button"] = (150, 50, f'  <rect x="3" y="3" width="144" height="44" rx="14" fill="{GREEN}" {outline(3)}/>\n', "The buy and upgrade button.")
    p["hud_upgrade_button_dark"] = (150, 50, f'  <rect x="3" y="3" width="144" height="44" rx="14" fill="{GREY}" {outline(3)}/>\n', "The buy and upgrade button while it cannot be pressed.")
    p["hud_progress_empty"] = (200, 16, f'  <rect x="2" y="2" width="196" height="12" rx="6" fill="#ffffff" {outline(2)}/>\n', "The groove of the upgrade bar.")
    p["hud_progress_full"] = (200, 16, f'  <rect x="2" y="2" width="196" height="12" rx="6" fill="{GREEN}"/>\n', "The upgrade bar, stretched.")
    for medal, colour in (("gold", "#e2b93b"), ("silver", "#c0c7cf"), ("bronze", "#c7834a")):
        p[f"hud_bar_{medal}"] = (220, 18, f'  <rect x="1" y="1" width="218" height="16" rx="8" fill="{colour}"/>\n', f"The {medal} part of the timing bar, stretched.")
        p[f"hud_medal_{medal}"] = (30, 30, f'  <circle cx="15" cy="15" r="12" fill="{colour}" {outline(2)}/>\n', f"A small {medal} medal.")
    p["hud_bar_empty"] = (220, 18, f'  <rect x="1" y="1" width="218" height="16" rx="8" fill="#4a5a6a" opacity="0.7"/>\n', "The groove of the timing bar.")
    p["hud_clock"] = (40, 40, f'  <circle cx="20" cy="20" r="16" fill="#ffffff" {outline(3)}/>\n'
                      f'  <path d="M20 9 V20 H28" fill="none" stroke="{NAVY}" stroke-width="3"/>\n', "The clock beside the timing bar.")
    p["hud_basket"] = (110, 90, f'  <path d="M8 30 H102 L90 86 H20z" fill="#c89a5a" {outline(3)}/>\n'
                       + "".join(f'  <path d="M{20 + k * 18} 34 L{26 + k * 14} 82" stroke="#9a6d3a" stroke-width="3"/>\n' for k in range(5))
                       + f'  <path d="M26 30 q29 -36 58 0" fill="none" {outline(5)}/>\n', "The basket that buys weather back.")
    p["hud_line"] = (100, 6, f'  <rect x="0" y="1" width="100" height="4" rx="2" fill="{RED}"/>\n', "The stroke through a finished task, stretched.")
    p["hud_check"] = (28, 28, f'  <path d="M4 14 L11 22 L25 5" fill="none" stroke="{GREEN}" stroke-width="5" stroke-linecap="round"/>\n', "A finished task's mark.")
    p["hud_bullet"] = (16, 16, f'  <circle cx="8" cy="8" r="5" fill="{NAVY}"/>\n', "A task's bullet.")
    p["hud_wood_stone"] = panel(200, 44, "The board behind the wood and stone counters.")
    p["hud_help"] = panel(64, 154, "The help board, drawn as a nine-grid 720 x 420.", glare=f"{420 * 0.25:.0f}")
    p["tutor"] = (120, 150, f'  <circle cx="60" cy="40" r="28" fill="#f1c27d" {outline(3)}/>\n'
                  f'  <path d="M26 30 q34 -40 68 0 z" fill="{SOIL}" {outline(3)}/>\n'
                  f'  <circle cx="50" cy="40" r="4" fill="{NAVY}"/><circle cx="70" cy="40" r="4" fill="{NAVY}"/>\n'
                  f'  <path d="M48 54 q12 10 24 0" fill="none" stroke="{NAVY}" stroke-width="3"/>\n'
                  f'  <path d="M20 146 q0 -70 40 -76 q40 6 40 76z" fill="{GREEN}" {outline(3)}/>\n', "The farmer who explains the game.")
    p["tutor_bubble"] = bubble(94, 60, "The farmer's speech bubble, drawn as a nine-grid 460 x 170.")
    p["t_arrow_up"] = (40, 60, f'  <path d="M20 2 L38 26 H27 V58 H13 V26 H2z" fill="{RED}" {outline(3)}/>\n', "The tutorial's arrow pointing up.")
    p["t_arrow_down"] = (40, 60, f'  <path d="M20 58 L38 34 H27 V2 H13 V34 H2z" fill="{RED}" {outline(3)}/>\n', "The tutorial's arrow pointing down.")
    p["t_circle"] = (120, 120, f'  <circle cx="60" cy="60" r="54" fill="none" stroke="{RED}" stroke-width="6"/>\n', "The tutorial's circle.")
    p["hammer"] = (90, 80, f'  <rect x="40" y="22" width="12" height="56" rx="4" fill="{SOIL}" {outline(2)}/>\n'
                   f'  <rect x="12" y="6" width="68" height="24" rx="5" fill="{GREY}" {outline(3)}/>\n', "The hammer that breaks weather apart.")
    p["pointer_hand"] = (40, 44, f'  <path d="M12 42 V14 a4 4 0 0 1 8 0 V24 h12 a6 6 0 0 1 6 6 V42z" fill="#ffffff" {outline(3)}/>\n', "The pointer while weather is held.")
    p["pointer_grab"] = (40, 44, f'  <path d="M6 42 V22 h30 V42z" fill="#ffffff" {outline(3)}/>\n', "The pointer holding weather.")
    p["puff"] = (120, 120, f'  <g fill="#ffffff" opacity="0.8" {outline(2)}>\n'
                 + "".join(f'    <circle cx="{60 + dx}" cy="{60 + dy}" r="{r}"/>\n' for dx, dy, r in ((-30, 0, 18), (30, 0, 18), (0, -28, 16), (0, 28, 16), (0, 0, 22)))
                 + "  </g>\n", "The puff where weathers join or split.")
    p["sparkle"] = (120, 120, "".join(f'  <path d="M{60 + dx} {60 + dy - 10} l3 7 l7 3 l-7 3 l-3 7 l-3 -7 l-7 -3 l7 -3z" fill="{YELLOW}"/>\n'
                                      for dx, dy in ((-34, -20), (30, -30), (0, 34), (38, 22), (-30, 30))), "The sparkles where weathers join or split.")
    return p


def backdrop_pieces(name, width, height, body, comment, ground_row):
    """A full-screen backdrop as the frames a scene puts together, both of the picture's size
    with transparent margins (which the atlas trims): <name>_sky, the rows above ground_row of
    its left twelve columns, which the scene stretches across the screen, and <name>_ground, the
    whole picture from ground_row down, opaque. ground_row is the first row holding anything but
    sky, so every row above it is one colour all along. The pieces are cut out by filter regions
    rather than clips: a clip renders the gradient with other rounding, a filter region leaves
    every pixel as the full picture has it."""
    def cut(x, y, w, h):
        return (f'  <filter id="cut" filterUnits="userSpaceOnUse" x="{x}" y="{y}" width="{w}" height="{h}">'
                f'<feOffset/></filter>\n  <g filter="url(#cut)">\n{body}  </g>\n')
    return {name + "_sky": svg(12, height, cut(0, 0, 12, ground_row), comment + f" Its sky column, rows 0 to {ground_row - 1}."),
            name + "_ground": svg(width, height, cut(0, ground_row, width, height - ground_row),
                                  comment + f" Its rows from {ground_row} down.")}


def backdrop_level1():
    body = (f'  <defs>\n    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">\n'
            f'      <stop offset="0" stop-color="#6fa8dc"/><stop offset="1" stop-color="#cfe6f5"/>\n'
            f'    </linearGradient>\n  </defs>\n'
            f'  <rect width="1366" height="768" fill="url(#sky)"/>\n'
            f'  <path d="M0 300 q200 -60 420 -10 t460 -20 t486 10 V768 H0z" fill="#8fc46a"/>\n'
            f'  <path d="M0 360 q300 -40 640 0 t726 -10 V768 H0z" fill="#79b356"/>\n'
            f'  <path d="M-20 640 C300 560 700 600 1386 520 V560 C700 640 300 600 -20 690z" fill="#c9b27a" stroke="#a08a55" stroke-width="3"/>\n'
            f'  <g fill="{DARK_GREEN}" stroke="{NAVY}" stroke-width="2">\n'
            + "".join(f'    <circle cx="{x}" cy="{y}" r="{r}"/>\n' for x, y, r in ((90, 330, 30), (130, 320, 24), (1250, 330, 34), (1300, 345, 26), (760, 310, 22)))
            + "  </g>\n")
    return (1366, 768, body, "The fields of level 1 under a spring sky.", 237)


# --- the tropical setting ---

SAND = "#ecd495"
SEA = "#2f8fb8"
PALM_GREEN = "#2e8b57"


def palm(x, y, size):
    """A palm tree whose trunk stands on (x, y)."""
    s = size
    fronds = "".join(f'    <path d="M0 0 q{dx * s * 0.5:.0f} {-s * 0.35:.0f} {dx * s:.0f} {dy * s:.0f} q{-dx * s * 0.45:.0f} {-s * 0.05:.0f} {-dx * s:.0f} {-dy * s:.0f}z"/>\n'
                     for dx, dy in ((1, 0.25), (-1, 0.25), (0.7, -0.25), (-0.7, -0.25), (0.2, 0.45)))
    return (f'  <path d="M{x} {y} q{s * 0.12:.0f} {-s * 0.6:.0f} {-s * 0.08:.0f} {-s * 1.2:.0f}" fill="none" stroke="#8a6a3c" stroke-width="{max(3, s * 0.12):.0f}" stroke-linecap="round"/>\n'
            f'  <g transform="translate({x - s * 0.08:.0f} {y - s * 1.2:.0f})" fill="{PALM_GREEN}" {outline(2)}>\n' + fronds + "  </g>\n")


def tropic_pictures():
    """The tropical looks of the buildings the two settings share; each has its Euro twin's size,
    so the templates place them alike."""
    p = {}
    p["factory_tropic"] = (200, 188, factory_yard("#d6bd84") + f'  <rect x="10" y="66" width="180" height="90" fill="{SAND}" {outline()}/>\n'
                           f'  <path d="M2 70 L60 26 L118 70z M82 70 L140 26 L198 70z" fill="#c99a4b" {outline()}/>\n'
                           f'  <rect x="150" y="6" width="20" height="40" fill="{GREY}" {outline()}/>\n'
                           f'  <rect x="80" y="110" width="40" height="46" fill="{SOIL}" {outline()}/>\n'
                           f'  <rect x="26" y="96" width="30" height="22" fill="{SEA}" {outline(2)}/>\n'
                           f'  <rect x="144" y="96" width="30" height="22" fill="{SEA}" {outline(2)}/>\n',
                           "The cannery of the islands, under thatched roofs, on its yard.")
    p["truck_tropic"] = (160, 90, f'  <rect x="4" y="20" width="100" height="50" fill="{GREEN}" {outline()}/>\n'
                         f'  <path d="M4 20 q50 -22 100 0" fill="{SAND}" {outline()}/>\n'
                         f'  <path d="M104 34 H136 L154 52 V70 H104z" fill="{YELLOW}" {outline()}/>\n'
                         f'  <circle cx="34" cy="74" r="12" fill="{NAVY}"/><circle cx="128" cy="74" r="12" fill="{NAVY}"/>\n',
                         "The islands' truck with its canvas roof.")
    huts = ""
    for k, (x, y, w) in enumerate(((8, 120, 80), (96, 80, 90), (192, 120, 80), (50, 170, 84), (150, 170, 84))):
        huts += (f'  <rect x="{x + 8}" y="{y + 30}" width="{w - 16}" height="{265 - y - 34 if k < 3 else 90}" fill="{SAND}" {outline()}/>\n'
                 f'  <path d="M{x} {y + 34} L{x + w / 2:.0f} {y} L{x + w} {y + 34}z" fill="#c99a4b" {outline()}/>\n'
                 f'  <rect x="{x + w / 2 - 9:.0f}" y="{y + 54}" width="18" height="16" fill="{YELLOW}" {outline(1.5)}/>\n')
    p["city_tropic"] = (280, 265, palm(250, 110, 60) + huts, "The island town: huts under thatch and a palm.")
    return p


def backdrop_tropic1():
    body = (f'  <defs>\n    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">\n'
            f'      <stop offset="0" stop-color="#3fa7e0"/><stop offset="1" stop-color="#c8ecf7"/>\n'
            f'    </linearGradient>\n  </defs>\n'
            f'  <rect width="1366" height="768" fill="url(#sky)"/>\n'
            f'  <path d="M0 250 H1366 V380 H0z" fill="{SEA}"/>\n'
            f'  <path d="M0 262 q120 -8 240 0 t240 0 t240 0 t240 0 t240 0 t240 0" fill="none" stroke="#ffffff" stroke-width="3" opacity="0.6"/>\n'
            f'  <path d="M0 330 q220 -50 460 -16 t480 -14 t426 8 V768 H0z" fill="{SAND}"/>\n'
            f'  <path d="M0 380 q320 -40 660 -6 t706 -12 V768 H0z" fill="#7cc15a"/>\n'
            f'  <path d="M-20 640 C300 560 700 600 1386 520 V560 C700 640 300 600 -20 690z" fill="#d6b878" stroke="#a08a55" stroke-width="3"/>\n'
            + palm(70, 380, 90) + palm(140, 370, 70) + palm(1280, 370, 96) + palm(1210, 360, 66) + palm(720, 340, 54)
            + f'  <path d="M980 250 q60 -90 120 0z" fill="#5a8a4a" {outline(2)}/>\n')
    return (1366, 768, body, "A tropical coast: the sea behind the beach and the fields, palms at the edges.", 204)


def backdrop_coast1():
    body = (f'  <defs>\n    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">\n'
            f'      <stop offset="0" stop-color="#6fa8dc"/><stop offset="1" stop-color="#cfe6f5"/>\n'
            f'    </linearGradient>\n  </defs>\n'
            f'  <rect width="1366" height="768" fill="url(#sky)"/>\n'
            f'  <path d="M0 250 H1366 V380 H0z" fill="#3d7ea6"/>\n'
            f'  <path d="M0 262 q120 -8 240 0 t240 0 t240 0 t240 0 t240 0 t240 0" fill="none" stroke="#ffffff" stroke-width="3" opacity="0.5"/>\n'
            f'  <path d="M0 330 q220 -50 460 -16 t480 -14 t426 8 V768 H0z" fill="#b9b08a"/>\n'
            f'  <path d="M0 372 q300 -40 640 0 t726 -10 V768 H0z" fill="#79b356"/>\n'
            f'  <path d="M-20 640 C300 560 700 600 1386 520 V560 C700 640 300 600 -20 690z" fill="#c9b27a" stroke="#a08a55" stroke-width="3"/>\n'
            f'  <g fill="{DARK_GREEN}" stroke="{NAVY}" stroke-width="2">\n'
            + "".join(f'    <circle cx="{x}" cy="{y}" r="{r}"/>\n' for x, y, r in ((60, 380, 30), (110, 372, 24), (700, 362, 22)))
            + "  </g>\n")
    return (1366, 768, body, "A stretch of coast: the sea behind a shingle beach and the fields.", 256)
