"""The arithmetic that puts the clip on Live's timeline, without Live."""
import pytest

from conftest import script_module

placing = script_module("placing")


@pytest.mark.parametrize("position, meter, reading, expected", [
    (0.0, (4, 4), (1, 1, 1, 0), (0.0, 1)),
    (5.5, (4, 4), (2, 2, 3, 0), (4.0, 2)),
    (7.0, (3, 4), (3, 2, 1, 0), (6.0, 3)),
    # 6/8: bars of 3 beats counted in eighths; 4.5 is the 4th eighth of bar 2.
    (4.5, (6, 8), (2, 4, 1, 0), (3.0, 2)),
    # An earlier 3/4 bar moved the bar lines: Live's reading disagrees with plain 4/4...
    (10.0, (4, 4), (3, 2, 1, 0), None),
    # ...unless the point is exactly on one of Live's bar lines, ticks counted from 0 or 1.
    (7.0, (4, 4), (3, 1, 1, 0), (7.0, 3)),
    (7.0, (4, 4), (3, 1, 1, 1), (7.0, 3)),
    (7.1, (4, 4), (3, 1, 1, 25), None),
])
def test_clicked_bar(position, meter, reading, expected):
    assert placing.clicked_bar(position, meter[0], meter[1], reading) == expected


# Clicked bar: beat 8, bar 3, in 4/4 unless said otherwise. The 1 lands at
# position - start_marker, which must be the bar line of `one_bar`.
@pytest.mark.parametrize("start_beat, bar_beat, on_one, bar, expected", [
    (-0.03, 4.0, False, 4.0, (11.97, -0.03, 4)),   # a tiny lead-in still gets its bar
    (-0.03, 0.0, True, 4.0, (8.0, 0.0, 3)),        # starting on the 1 hides it
    (-8.0, 8.0, False, 4.0, (8.0, -8.0, 5)),       # exactly two bars
    (-8.5, 12.0, False, 4.0, (11.5, -8.5, 6)),     # a beat over: three bars
    (-2.0, 3.0, False, 4.0, (10.0, -2.0, 4)),      # a waltz bar in a 4/4 set: one 4/4 bar
    (-5.0, 4.0, False, 4.0, (11.0, -5.0, 5)),      # more audio before the 1 than bar_beat says
    (0.5, 0.0, False, 4.0, (8.5, 0.5, 3)),         # audio starting after the 1
    (0.5, 0.0, True, 4.0, (8.5, 0.5, 3)),
    (-1.0, 3.0, False, 3.0, (10.0, -1.0, 4)),      # a 3/4 set
])
def test_warped_place(start_beat, bar_beat, on_one, bar, expected):
    at, start_marker, one_bar = placing.warped_place(8.0, 3, bar, start_beat, bar_beat, on_one)
    assert at == pytest.approx(expected[0])
    assert start_marker == pytest.approx(expected[1])
    assert one_bar == expected[2]
    one_at = at - start_marker
    assert one_at == pytest.approx(8.0 + (one_bar - 3) * bar)
    assert at >= 8.0 - 1e-9


@pytest.mark.parametrize("first_word, on_bar, expected", [
    (2.6, True, (9.4, 4)),
    (0.0, True, (8.0, 3)),
    (4.0, True, (8.0, 4)),
    (2.6, False, (8.0, None)),
])
def test_unwarped_place(first_word, on_bar, expected):
    at, bar = placing.unwarped_place(8.0, 3, 4.0, first_word, on_bar)
    assert at == pytest.approx(expected[0])
    assert bar == expected[1]


# 4/4 to beat 6 (bar 2 cut short), 3/4 to 12, then 6/8: bars start at 0, 4, 6, 9, 12, 15.
METERS = [(0.0, 4, 4), (6.0, 3, 4), (12.0, 6, 8)]


@pytest.mark.parametrize("beat, at_or_before, from_, number", [
    (0.0, (0.0, 1), (0.0, 1), 1.0),
    (5.0, (4.0, 2), (6.0, 3), 2.5),
    (6.0, (6.0, 3), (6.0, 3), 3.0),
    (10.5, (9.0, 4), (12.0, 5), 4.5),
    (13.5, (12.0, 5), (15.0, 6), 5.5),
    (15.0, (15.0, 6), (15.0, 6), 6.0),
])
def test_bar_lines_of_a_set_that_changes_meter(beat, at_or_before, from_, number):
    meters = placing.Meters(METERS)
    assert meters.bar_at_or_before(beat) == at_or_before
    assert meters.bar_from(beat) == from_
    assert meters.bar_number(beat) == pytest.approx(number)


def test_the_saved_meters_place_the_1_across_a_change():
    meters = placing.Meters(METERS)
    # Clicked in bar 2 (4..6); 4 beats of lead-in: the first bar line at least 4 beats on is 9.
    line, number = placing.clicked_bar(5.0, 4, 4, (2, 2, 1, 0), meters)
    at, start, one_bar = placing.warped_place(line, number, 4.0, -1.0, 4.0, False, meters)
    assert (line, number, at - start, one_bar) == (4.0, 2, 9.0, 4)
