/*
 * Turns a piece's place into the fixed phrase that Resource's refused hand-off message puts after
 * "piece", so each phrase has to read on from there.
 */
#include "mine/PiecePlace.h"

const char* PiecePlaceName(PiecePlace place) {
    switch (place) {
        case PiecePlace::Pooled:
            return "in its pool";
        case PiecePlace::Flying:
            return "thrown";
        case PiecePlace::Lying:
            return "loose";
        case PiecePlace::ToCart:
            return "flying into the cart";
        case PiecePlace::InCart:
            return "in the cart";
        case PiecePlace::ToStack:
            return "flying to the stack";
        case PiecePlace::Stacked:
            return "stacked";
        case PiecePlace::ToBucket:
            return "flying into a bucket";
        case PiecePlace::InBucket:
            return "in a bucket";
    }
    // Reached only by a value that is none of the enumerators above.
    return "nowhere";
}
