#!/usr/bin/python3
"""Draws Velmora's images and synthesises its sounds.

Everything is built from signed distance fields and plain synthesis so the
art can be tweaked here and regenerated; no outside art is used. Output is
deterministic: fixed seeds, no timestamps, so a re-run only shows real changes
in git. The code lives in the `assetgen` package next to this script, one
module per family of assets.

    /usr/bin/python3 scripts/make_assets.py            # everything
    /usr/bin/python3 scripts/make_assets.py tiles hud  # only these families
    /usr/bin/python3 scripts/make_assets.py --out DIR  # into DIR/assets/ instead

Needs python3-pil and python3-numpy (Debian packages).
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.dont_write_bytecode = True

from assetgen.main import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
