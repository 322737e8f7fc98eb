"""Runs every family in turn, copies the fonts and checks the catalogue."""

import argparse
import shutil
import sys
from pathlib import Path

from . import paths
from .behaviours import make_behaviours
from .effects import make_effects
from .feedback import make_feedback
from .hud import make_hud
from .icons import make_icons
from .map import make_map
from .marks import make_marks
from .music import make_music
from .overlay import make_overlay
from .scenery import make_scenery
from .story import make_story
from .tiles import make_tiles

FAMILIES = {
    "tiles": make_tiles,
    "hud": make_hud,
    "overlay": make_overlay,
    "scenery": make_scenery,
    "map": make_map,
    "story": make_story,
    "effects": make_effects,
    "music": make_music,
    "behaviours": make_behaviours,
    "feedback": make_feedback,
    "marks": make_marks,
    # Drawn from the tiles, so after them.
    "icons": make_icons,
}


def copy_fonts():
    src = Path("/usr/share/fonts/truetype/dejavu")
    for name in ("DejaVuSans-Bold.ttf", "DejaVuSans.ttf"):
        shutil.copyfile(src / name, paths.FONTS / name)
    shutil.copyfile("/usr/share/doc/fonts-dejavu-core/copyright", paths.FONTS / "LICENSE-DejaVu.txt")


def check_catalogue():
    """Warns when ASSETS.md falls behind what this script makes."""
    text = paths.CATALOGUE.read_text() if paths.CATALOGUE.exists() else ""
    images = sorted(paths.IMAGES.glob("*.png"))
    sounds = sorted(paths.SOUNDS.glob("*.wav"))
    made = [p.stem for p in images] + [p.stem for p in sounds]
    missing = [m for m in made if "`%s`" % m not in text]
    if missing:
        print("ASSETS.md does not describe: " + ", ".join(missing), file=sys.stderr)
    total = sum(p.stat().st_size for d in (paths.IMAGES, paths.SOUNDS, paths.FONTS) for p in d.iterdir())
    print("%d images, %d sounds, %.2f MB in all" % (len(images), len(sounds), total / 1e6))
    return not missing


def main(argv=None):
    parser = argparse.ArgumentParser(description="Draws Velmora's images and synthesises its sounds.")
    parser.add_argument("families", nargs="*", metavar="FAMILY",
                        help="only these families (%s); all by default" % ", ".join(FAMILIES))
    parser.add_argument("--out", metavar="DIR",
                        help="write DIR/assets/... instead of the source tree's assets")
    args = parser.parse_args(argv)
    unknown = [f for f in args.families if f not in FAMILIES]
    if unknown:
        parser.error("unknown family: " + ", ".join(unknown))
    if args.out:
        paths.use_root(args.out)
    for d in (paths.IMAGES, paths.SOUNDS, paths.FONTS):
        d.mkdir(parents=True, exist_ok=True)
    for name in args.families or FAMILIES:
        FAMILIES[name]()
    copy_fonts()
    return 0 if check_catalogue() else 1
