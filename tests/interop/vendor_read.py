#!/usr/bin/python3
"""Reads ABF files with python3-stfio and saves what it read for a test to
compare: per file its time step, start, and per channel the name, units
and each section's values.

Usage: vendor_read.py OUT.pickle FILE.abf...

Started with the sopenfail module in LD_PRELOAD, stfio reads every file with
the ABF vendor's own reading library; the preload must be there when the
interpreter starts, hence a process of its own. A file the library refuses
is saved as its error text (the library's reason goes to stderr).
"""

import pickle
import sys

import stfio


def read(path):
    try:
        rec = stfio.read(path, 'abf')
    except stfio.StfIOException as e:
        return {'error': str(e)}
    return {'dt': rec.dt, 'xunits': rec.xunits,
            # Fixed-size fields, padded with NULs.
            'date': rec.date.rstrip('\0'), 'time': rec.time.rstrip('\0'),
            'channels': [{'name': ch.name, 'units': ch.yunits, 'sections': [s.asarray() for s in ch]}
                         for ch in rec]}


def main():
    with open(sys.argv[1], 'wb') as f:
        pickle.dump([read(path) for path in sys.argv[2:]], f)


if __name__ == '__main__':
    main()
