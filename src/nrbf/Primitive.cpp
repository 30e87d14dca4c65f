/*
 * Tells how many wire bytes a primitive type takes, whether its values are supported, and what it
 * is called. IsValueType rests on FixedSize, so a type given a size there counts as supported at
 * once, and code that reads or writes values must then be able to handle it.
 */
#include "nrbf/Primitive.h"

namespace nrbf {

std::size_t FixedSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        // Char lands here along with the unsupported types, so 0 alone does not mean unsupported.
        // Values outside the enum also end up here.
        default:
            return 0;
    }
}

bool IsValueType(PrimitiveType type) {
    // Int32 passes through its size of 4 and Decimal fails with 0; Char has size 0 too and needs
    // its own test.
    return type == PrimitiveType::Char || FixedSize(type) != 0;
}

// The names are string literals, so the pointer stays valid and the caller must not free it.
const char* PrimitiveTypeName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::None:
            return "None";
        case PrimitiveType::Boolean:
            return "Boolean";
        case PrimitiveType::Byte:
            return "Byte";
        case PrimitiveType::Char:
            return "Char";
        case PrimitiveType::Decimal:
            return "Decimal";
        case PrimitiveType::Double:
            return "Double";
        case PrimitiveType::Int16:
            return "Int16";
        case PrimitiveType::Int32:
            return "Int32";
        case PrimitiveType::Int64:
            return "Int64";
        case PrimitiveType::SByte:
            return "SByte";
        case PrimitiveType::Single:
            return "Single";
        case PrimitiveType::TimeSpan:
            return "TimeSpan";
        case PrimitiveType::DateTime:
            return "DateTime";
        case PrimitiveType::UInt16:
            return "UInt16";
        case PrimitiveType::UInt32:
            return "UInt32";
        case PrimitiveType::UInt64:
            return "UInt64";
        case PrimitiveType::Null:
            return "Null";
        case PrimitiveType::String:
            return "String";
    }
    // Reached for a value that matches no enumerator, such as one cast from an unexpected byte, so
    // the result is never null.
    return "unknown";
}

}  // namespace nrbf
