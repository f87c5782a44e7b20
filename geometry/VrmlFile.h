#pragma once

#include "geometry/Mesh.h"

#include <string>

// Writes mesh as one "Shape" node of a VRML 2.0 file named basePath + ".wrl",
// un-indexed: every triangle gets its own three points and texture points.
// The header line is written only when append is false; with append the node
// is added to the end of the file. An empty textureUrl means no texture.
// False for a mesh without vertices or triangles, a file that does not open,
// or any write, flush or close that fails. The file is always plain text.
bool writeVrml(const Mesh& mesh, const char* basePath, const char* textureUrl, bool append);

// The text writeVrml adds to the file.
std::string formatVrml(const Mesh& mesh, const char* textureUrl, bool withHeader);
