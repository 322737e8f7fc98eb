"""Velmora's asset generator, one module per family of assets. Run it as
`/usr/bin/python3 scripts/make_assets.py`."""
