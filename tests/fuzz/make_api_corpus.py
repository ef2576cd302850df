#!/usr/bin/env python3
"""Writes the seed programs of api_fuzz (api_corpus/). Each byte string is a
program in the format api_fuzz.cpp reads: an operation byte (modulo 20)
followed by its arguments. Seeds named beats_* stream enough real ECG to pass
training and detect beats; the replay test checks that they do."""
import os
import struct

# Operations (api_fuzz.cpp, Session::Step).
CREATE, FREE, INIT, PUSH, PROCESS, STREAM, ACK, RESET, CLEAR, AVERAGE, NULL_ANALYSER = range(11)
TEXT_FILTER, CATALOGUE_FILTER, USE_FILTER, DELETE_FILTER, LIST, USE_LIST, NULL_FILTERS, \
    FILTER_PROMISES = range(11, 19)

RATE = {250: 0, 500: 1, 1000: 2, -1: 8, 0: 9, 9: 10, 10: 11, 1001: 14}  # kRates indices
RECORD = {"mitdb100": 0, "mghdb": 1, "chal2015": 2}
HOSTILE = {"zero": 0, "denormal": 2, "max": 5, "huge": 7, "nan": 11, "inf": 12}
ODD_WINDOW = {"int_min": 0, "int_min_15000": 1, "minus_1e9": 2, "zero": 4, "int_max": 10}


def create(slot, rate, window=(0,), intervals=0, record="mitdb100", set_up=True, speed=1):
    """speed: the recording played that many times faster (1 to 4)."""
    return bytes([CREATE, slot, 0, RATE[rate], *window, 0, intervals,
                  RECORD[record] + 3 * (speed - 1), 1 if set_up else 0])


def stream(slot, blocks, length=(0,)):
    """blocks of one hop ((0,)), k hops ((4, k - 1)), or a big block ((2, index))."""
    return bytes([STREAM, slot, blocks - 1, *length])


def push(slot, length=(0,), fill=None, runs=()):
    mode = 0x10 if fill is not None else 0
    out = bytes([PUSH, slot, *length, mode, len(runs)])
    if fill is not None:
        out += bytes([HOSTILE[fill]])
    for at, value, run in runs:
        out += struct.pack("<H", at) + bytes([HOSTILE[value], run - 1])
    return out


def op(code, *args):
    return bytes([code, *args])


SEEDS = {
    # 25.6 s of MIT-BIH 100 at 250 Hz, one hop per push; the host's reset, then
    # more beats.
    "beats_mitdb_250_hops": create(0, 250) + stream(0, 256) + op(ACK, 0) + op(RESET, 0)
    + stream(0, 200) + op(PROCESS, 0),
    # 1000 Hz in one-second blocks.
    "beats_mitdb_1000_seconds": create(1, 1000) + stream(1, 20, (4, 9)),
    # 500 Hz in blocks at the documented limit (14878), then one over it.
    "beats_mitdb_500_limit": create(2, 500) + stream(2, 3, (2, 5)) + stream(2, 1, (2, 11)),
    # Inverted QRS at 250 Hz; NaN and huge values mid-stream restart detection,
    # which then finds beats again.
    "beats_mghdb_250_hostile": create(0, 250, record="mghdb") + stream(0, 120)
    + push(0, runs=((3, "nan", 1),)) + op(PROCESS, 0) + stream(0, 120)
    + push(0, fill="huge") + op(PROCESS, 0) + stream(0, 150),
    # A window several hops below the training window, a noisy record.
    "beats_chal2015_500_early_window": create(1, 500, window=(1, 20), record="chal2015")
    + stream(1, 200),
    # Heart rates of 150 to 300 beats per minute: recordings played faster.
    "beats_fast_heart": create(0, 250, speed=3) + stream(0, 250) + create(1, 1000, speed=4)
    + stream(1, 25, (4, 9)) + create(2, 500, record="mghdb", speed=2) + stream(2, 120, (4, 1)),
    # Lifecycle: clear, set up again, keep using; set up twice mid-stream.
    "lifecycle_clear_init_process": create(0, 250) + stream(0, 100) + op(CLEAR, 0)
    + op(INIT, 0) + op(PROCESS, 0) + stream(0, 80) + op(INIT, 0) + op(INIT, 0) + stream(0, 40)
    + op(CLEAR, 0) + op(RESET, 0) + stream(0, 90) + op(FREE, 0),
    # Odd arguments: unsupported rates, extreme windows, never set up.
    "odd_arguments": create(0, 1001) + stream(0, 30) + create(1, 250, window=(2, ODD_WINDOW["int_min"]))
    + stream(1, 70, (4, 3)) + create(2, 1000, window=(2, ODD_WINDOW["minus_1e9"]), set_up=False)
    + stream(2, 20, (4, 9)) + op(INIT, 2) + stream(2, 5, (4, 9)) + op(AVERAGE, 0, 0, 0)
    + op(NULL_ANALYSER, 0, 0, 0, 0, 0) + create(0, 0) + push(0, (2, 12)) + op(PROCESS, 0),
    # Filters, lists and the catalogue side by side. USE_FILTER and USE_LIST
    # take a slot, an error-flag choice and a call: 0 one value, 1 an array,
    # 2 reset, 3 clear; a filter's 4 sets parameters, 5 reads the identifier;
    # a list's 4 adds a filter, 5 deletes by identifier.
    "filters_and_lists": op(TEXT_FILTER, 0, 0, 0, 1, 1) + op(CATALOGUE_FILTER, 1, 7, 0, 0, 1, 1)
    + op(CATALOGUE_FILTER, 2, 3, 0, 4, 0, 2, 1) + op(LIST, 0, 1, 1, 1)
    + op(USE_LIST, 0, 1, 4, 0) + op(USE_LIST, 0, 1, 4, 1) + op(USE_LIST, 0, 2, 0, 0, 30)
    + op(USE_LIST, 0, 1, 1, 40, 0, 0, 0, 0, 0) + op(USE_FILTER, 0, 1, 1, 40, 0, 0, 0, 0, 0)
    + op(USE_FILTER, 1, 2, 3, 0, 7) + op(USE_FILTER, 0, 1, 4, 0, 0x80, 30)
    + b"K = 3\nTerm 1:\n1, 1\n1, .5\n" + op(USE_LIST, 0, 1, 5, 0, 1)
    + op(USE_LIST, 0, 2, 3, 1, 5) + op(NULL_FILTERS, *range(20))
    + op(FILTER_PROMISES, 1, 0, 40, 0, 0, 2, 3, 11, 9, 5) + op(DELETE_FILTER, 0, 1)
    + op(LIST, 0, 0, 0),
}

if __name__ == "__main__":
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "api_corpus")
    os.makedirs(folder, exist_ok=True)
    for name, program in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(program)
