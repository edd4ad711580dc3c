#pragma once

#include <string>
#include <vector>

/* Whether beats that sit on the attacks run on a machine's clock: one straight line of
   time against beat index, or a few straight pieces where the tempo was changed in steps.
   Pure functions of their arguments; any thread. "Points" below are the snapped beats as
   (index in the whole list, time). */
namespace tc::detail
{

class Attacks;

/** One straight stretch: beat i at offset + slope * i, fitted on the clean attacks with
    indices from..to. */
struct Piece
{
    double from = 0.0;
    double to = 0.0;
    double slope = 0.0;
    double offset = 0.0;
};

/** How many beats of a candidate grid land on attacks. */
struct MusicHits
{
    int on = 0;           // grid beats on an attack
    int of = 0;           // beats flagged as snapped
    int missedInARow = 0; // longest run of snapped beats whose grid beat missed
};

/** The number of straight pieces through the snapped beats, 0 when they do not run on a
    clock. On success beats are replaced by the line or the pieces (one entry per beat) and
    oneLine tells whether a single line held; on failure beats stay and text says which
    measures failed. Fewer than 8 beats, or flags that do not match the beats one for one,
    give 0 with text left alone. */
int machineTimed (std::vector<double>& beats, const std::vector<bool>& snapped, const Attacks& attacks,
                  std::string& text, bool& oneLine);

/** The piecewise step of machineTimed: splits the clean attacks into straight pieces of at
    least 24 attacks. Appends its failure to text. */
int straightPieces (std::vector<double>& beats, const std::vector<bool>& snapped, const Attacks& attacks,
                    std::string& text);

/** Counts the beats of gridBeats that lie on attacks, against the flags in snapped (a
    missing flag counts as clear). */
MusicHits onTheMusic (const std::vector<double>& gridBeats, const std::vector<bool>& snapped, const Attacks& attacks);

} // namespace tc::detail
