/*
 * Pins the bit layout of a move word: makeMoveWord packs the fields, flags are ORed on, and the
 * accessors must return the same numbers.
 */
#include "board/types.h"
#include <gtest/gtest.h>

TEST(MoveWord, FieldsRoundTrip) {
  // White king-side castling from e1 to g1 has the word 0x4005F80 | 60.
  Move castle = makeMoveWord(60, 62, WhiteKing) | EnroqueCorto;
  // Destination 62 << 6 gives 0xF80, and piece 5 << 12 gives 0x5000.
  EXPECT_EQ(castle, 0x4005F80u | 60u);
  EXPECT_EQ(Origen(castle), 60u);
  EXPECT_EQ(Destino(castle), 62u);
  EXPECT_EQ(Pieza(castle), 5u);
  EXPECT_EQ(Enroque(castle), 1u);
  Move promo = makeMoveWord(9, 0, WhitePawn, BlackRook, WhiteQueen);
  EXPECT_EQ(Captura(promo), 8u);
  EXPECT_EQ(Promocion(promo), 9u);
  EXPECT_EQ(AlPaso(promo | AlPasoFlag), 1u);
  EXPECT_EQ(MovDobleP(promo | MovDoblePFlag), 1u);
}
