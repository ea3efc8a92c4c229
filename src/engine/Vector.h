/*
 * Small float vectors with by-value arithmetic that returns new vectors and leaves the operands
 * alone. Equality compares components exactly, without tolerance, so results that differ by
 * rounding are unequal. Scaling is defined with the vector on the left.
 */
#pragma once

#include <cmath>

namespace volix::engine {

struct Vector2 {
    float x = 0;
    float y = 0;

    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector2 a, Vector2 b) = default;
};

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vector3 a, Vector3 b) = default;
    // Square root of the summed squares: (2, 3, 6) gives 7.
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

}  // namespace volix::engine
