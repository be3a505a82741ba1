#!/usr/bin/env python3
"""Writes the binary .mci fixtures of mci.cases into data/ (little-endian).

Run from anywhere:  python3 tests/petrinets/io/make_mci_fixtures.py
The output is committed; run it again only when a fixture below changes.

Layout: nC, nE; the original transition (1-based) of each event; for each
condition its original place, its pre-event (0: initial) and its post-events
ended by 0; cut-off pairs (event, correspondent: k event k, 0 the empty
configuration, -1 unknown) ended by 0; groups ended by an empty group; nP,
nT, maxlen; place names, an empty name, transition names, each ended by a
zero byte.
"""

import os
import struct


def word(value):
    return struct.pack("<i" if value < 0 else "<I", value)


def mci(transitions_of_events, conditions, places, transitions,
        cut_offs=(), groups=(), last_zero=True):
    """conditions: (place, pre-event, [post-events]) with 1-based indices."""
    out = word(len(conditions)) + word(len(transitions_of_events))
    out += b"".join(word(t) for t in transitions_of_events)
    for place, pre_event, post_events in conditions:
        out += word(place) + word(pre_event)
        out += b"".join(word(e) for e in post_events) + word(0)
    for event, correspondent in cut_offs:
        out += word(event) + word(correspondent)
    out += word(0)
    for group in groups:
        out += b"".join(word(v) for v in group) + word(0)
    out += word(0)
    names = [n.encode() for n in places + transitions]
    out += word(len(places)) + word(len(transitions))
    out += word(max((len(n) for n in names), default=0))
    out += b"".join(n + b"\0" for n in names[:len(places)]) + b"\0"
    tail = b"".join(n + b"\0" for n in names[len(places):])
    if not last_zero and tail:
        tail = tail[:-1]
    return out + tail


# A four-phase handshake, req+ ack+ req- ack-, unfolded once round the
# cycle; ack- is a cut-off whose correspondent is the empty configuration.
# A skipped group stands after the cut-offs, and d.idle has no event.
HANDSHAKE = mci(
    transitions_of_events=[2, 4, 3, 5],
    conditions=[(1, 0, [1]), (2, 1, [2]), (3, 2, [3]), (4, 3, [4]), (1, 4, [])],
    places=["p0", "p1", "p2", "p3"],
    transitions=["d.idle", "i.req+", "i.req-", "O.ack+", "O.ack-"],
    cut_offs=[(4, 0)],
    groups=[[3, 1, 2]],
    last_zero=False)

# Two concurrent signals, each rising and falling once, and a third one
# beside them; a- is a cut-off with the unknown correspondent, b- one whose
# correspondent is event e0. x has a toggle transition only, so its
# initial value is assumed.
CUT_OFFS = mci(
    transitions_of_events=[1, 3, 2, 4, 5],
    conditions=[(1, 0, [1]), (3, 0, [2]), (2, 1, [3]), (4, 2, [4]),
                (1, 3, []), (3, 4, []), (5, 0, [5]), (5, 5, [])],
    places=["pa0", "pa1", "pb0", "pb1", "px"],
    transitions=["O.a+", "O.a-", "i.b+", "i.b-", "I.x~"],
    cut_offs=[(3, -1), (4, 1)])

DATA = {
    "handshake.mci": HANDSHAKE,
    "cut_offs.mci": CUT_OFFS,
    # the handshake cut inside its condition records: far below the size
    # that its counts announce
    "truncated.mci": HANDSHAKE[:40],
    # I.a+ and O.a+ are both a+ once their prefixes are cut
    "prefix_collision.mci": mci(
        transitions_of_events=[1],
        conditions=[(1, 0, [1]), (1, 1, [])],
        places=["p"],
        transitions=["I.a+", "O.a+"]),
    # a rises twice in a row
    "inconsistent.mci": mci(
        transitions_of_events=[1, 2],
        conditions=[(1, 0, [1]), (2, 1, [2]), (1, 2, [])],
        places=["p", "q"],
        transitions=["O.a+", "O.a+/2"]),
    # c0 lists e0 twice: the signal analysis copes, the structural check
    # reports the repeated arc
    "repeated_arc.mci": mci(
        transitions_of_events=[1],
        conditions=[(1, 0, [1, 1]), (2, 1, [])],
        places=["p", "q"],
        transitions=["O.a+"]),
}


def main():
    data_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
    for name, content in DATA.items():
        with open(os.path.join(data_dir, name), "wb") as f:
            f.write(content)


if __name__ == "__main__":
    main()
