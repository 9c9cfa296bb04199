"""Where NCS records belong in an ABF file's synch array and where their events
belong among its tags, worked out from the record stamps alone, so that the
converter's output can be checked entry by entry."""

import numpy as np

SAMPLES_PER_RECORD = 512
LARGEST_START = 2 ** 31 - 1  # a synch start is an int32


def rounded(x):
    """Rounds half away from zero (Python's round() rounds half to even)."""
    return int(np.copysign(np.floor(abs(x) + 0.5), x))


class Timing:
    """The time units of n channels recorded at rate Hz (the header's text)."""

    def __init__(self, n, rate):
        rate = float(np.float32(rate))  # the header's value, as the converter holds it
        self.n = n
        self.interval = float(np.float32(1e6 / n / rate))  # fADCSampleInterval, us
        self.record_us = SAMPLES_PER_RECORD * 1e6 / rate
        self.tolerance_us = 0.5e6 / rate  # half a sample of one channel
        self.length = SAMPLES_PER_RECORD * n  # lLength of every synch entry

    def offsets(self, stamps):
        """How far each record starts after the end of the one before, in us (0 for the first)."""
        return np.concatenate([[0.0], np.diff(np.asarray(stamps, dtype=np.int64)) - self.record_us])


def parts(stamps, timing, first_start=0, split=False):
    """The synch starts of records with these stamps, as (index of the part's first record, starts)
    for each part. A record follows the one before; a hole adds its length in sample intervals; a
    clock that steps back, or repeats a stamp, takes nothing away. With split, a new part (starting
    at 0) begins where the time of a record's last sample, or the part's samples, would not fit an
    int32: so every sample, and every event during a record, has a tag time."""
    result = [(0, [first_start])]
    for r, off in enumerate(timing.offsets(stamps)[1:], 1):
        start = result[-1][1][-1] + timing.length
        if off > timing.tolerance_us:
            start += rounded(off / timing.interval)
        if split and (start + timing.length - 1 > LARGEST_START or
                      (len(result[-1][1]) + 1) * timing.length > LARGEST_START):
            result.append((r, [0]))
        else:
            result[-1][1].append(start)
    return result


def first_start(stamps, reference, timing):
    """The first record's start of a whole file: its time after the first input's first record, in
    sample intervals, never before 0."""
    return max(0, rounded((int(stamps[0]) - int(reference)) / timing.interval))


def tags(events, stamps, starts, timing, following=None):
    """The lTagTime of each event a file with these records holds, with the event: on the last record
    k whose stamps so far all lie at or before it, counted in whole sample intervals from record k.
    Events before the first record are left out, and those at or after the end: the end of the
    latest record, or for a part before another, that part's first stamp (following). So is one
    whose time would not fit an int32."""
    reach = np.maximum.accumulate(np.asarray(stamps, dtype=np.int64))
    end = reach[-1] + timing.record_us if following is None else int(following)
    held = []
    for event in events:
        k = int(np.searchsorted(reach, event[0], side='right')) - 1
        if k < 0 or event[0] >= end:
            continue
        time = starts[k] + int((event[0] - int(stamps[k])) / timing.interval)
        if time <= LARGEST_START:
            held.append((time, event))
    return held


def breaks(stamps, timing):
    """What info tells of a recording's stamps: holes and the time they miss, and steps back and
    how far back in all (from where each record should have begun)."""
    offsets = timing.offsets(stamps)
    holes = offsets[offsets > timing.tolerance_us]
    back = offsets[offsets < -timing.tolerance_us]
    return {'holes': len(holes), 'missing_us': holes.sum(), 'backwards': len(back), 'stepped_back_us': -back.sum()}
