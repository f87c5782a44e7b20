#pragma once

#include "upload/OrderPackage.h"

#include <string>
#include <vector>

// The figure as Wavefront OBJ with its material library: one object and one
// material per part, positions as given (the caller bakes them to metres,
// y up), one texture coordinate per triangle corner with v counted upwards
// as OBJ readers expect, faces indexed over the whole file. A textured part's
// material names its JPEG; an untextured one is plain grey.

// The OBJ text, naming mtlName as its material library. Parts without
// triangles are skipped; empty when none is left.
std::string formatFigureObj(const std::vector<OrderPart>& parts, const std::string& mtlName);

// The material library for the same parts: textureNames[i] is the JPEG of
// part i, empty for a part drawn without texture.
std::string formatFigureMtl(const std::vector<OrderPart>& parts, const std::vector<std::string>& textureNames);
