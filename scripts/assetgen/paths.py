"""Where the generated files go. `use_root` points everything at another tree, so a run
can be compared with the checked-in assets."""

from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
IMAGES = ROOT / "assets" / "images"
SOUNDS = ROOT / "assets" / "sounds"
FONTS = ROOT / "assets" / "fonts"
ICONS = ROOT / "assets" / "icons"
# The catalogue is read from the source tree even when the output goes elsewhere.
CATALOGUE = ROOT / "assets" / "ASSETS.md"


def use_root(root):
    global IMAGES, SOUNDS, FONTS, ICONS
    root = Path(root)
    IMAGES = root / "assets" / "images"
    SOUNDS = root / "assets" / "sounds"
    FONTS = root / "assets" / "fonts"
    ICONS = root / "assets" / "icons"
