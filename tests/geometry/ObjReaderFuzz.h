#pragma once

#include <cstddef>
#include <cstdint>

// Reads bytes as an OBJ file and checks what the reader promises whatever
// the input: every triangle addresses a vertex, texture entries come in
// threes, no normals, and the written text reads back to the same
// triangles. Aborts with a message on a broken promise.
void checkObjReader(const std::uint8_t* data, std::size_t size);
