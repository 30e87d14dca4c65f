#pragma once

#include <cstdint>

// Where a resource piece is on its road, in the road's order: a cell throws it out of its pool, it lands
// and lies on the floor, the minecart reserves it and it flies into the cart, the cart throws it onto the
// conveyor's stack, a bucket takes it from the top (paid for on the way in), and the bucket's emptying
// puts it back in its pool.
enum class PiecePlace : std::uint8_t {
    Pooled,
    Flying,  // thrown from its cell, not landed yet
    Lying,   // loose in the mine; in physics or waiting out of it
    ToCart,  // reserved by the minecart, flying into it
    InCart,
    ToStack,  // thrown by the cart, flying to the stack
    Stacked,
    ToBucket,  // flying into a bucket, not paid yet
    InBucket,  // paid
};

// As the pieces' audit says it: "stacked", "flying into the cart".
const char* PiecePlaceName(PiecePlace place);
