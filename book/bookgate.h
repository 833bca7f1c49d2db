#pragma once
// The opening book as the search sees it: one call before every search.
#include "board/types.h"

struct Position;

// Plays from the opening book when it may: the book option is on, the searcher neither
// analyses nor ponders, and the position's book gate is below 60. The book file named by
// settings.bookFile is opened for this call only. When the book gives a move: under WinBoard
// the line "0 1 0 0 <SAN> (Book move)" is printed, searcher.bookMove becomes 1,
// searcher.score 0 and searcher.ponderMove 0, and the move is returned. Otherwise 0 is
// returned and nothing else changes (beyond what the book itself records in the position's
// gate and the log).
Move playBookMove(Position& pos);
