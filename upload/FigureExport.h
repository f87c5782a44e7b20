#pragma once

#include "upload/OrderPackage.h"

#include <cstdint>
#include <string>
#include <vector>

// Saving the figure for use outside the program: glTF binary, OBJ (loose or
// zipped), binary STL and 3MF. The parts are baked exactly as the order
// package bakes them (orderPlacement, placedMesh), so what is saved is what
// would be printed. Plain functions on a list of parts: no window, no GL.

enum class FigureFormat { None, Glb, Obj, ObjZip, Stl, ThreeMf };

// The format named by the path's ending (".glb", ".obj", ".zip", ".stl",
// ".3mf", in any case); None for any other ending.
FigureFormat figureFormatFor(const std::string& path);

// The figure in metres, y up, standing on y = 0 and centred in x and z,
// inches x 2.54 cm tall: every part with a mesh, in order, placed as the
// order places it. Parts without triangles are left out.
std::vector<OrderPart> bakeFigure(const std::vector<OrderPart>& parts, double inches);

// True when the part's texture can be drawn on it: a non-empty picture and
// three texture coordinates for every triangle.
bool isTexturedPart(const OrderPart& part);

// The JPEG bytes of a picture, written by the program's image writer (the
// one the order package uses) through a scratch file that is gone after the
// call. False, with out untouched, when it cannot be written or read back.
bool jpegBytesOf(const Bitmap& picture, const std::string& scratchPath, std::vector<std::uint8_t>& out);

// Bakes parts at inches and writes them to path in the format of its
// ending: glTF and OBJ in metres with y up, STL and 3MF in millimetres with
// z up as printers expect, each standing on 0. Every file is first written under a temporary name in the same
// folder and renamed only when complete, so a failure leaves no file under
// the chosen name and nothing of the temporary ones. False, with reason
// set, for an unknown ending, a figure without parts or a failed write.
bool saveFigure(const std::vector<OrderPart>& parts, double inches, const std::string& path, std::string& reason);

// The files saveFigure writes for path: path itself, and for ".obj" the
// material file and one JPEG per textured part beside it.
std::vector<std::string> savedFigureFiles(const std::vector<OrderPart>& parts, const std::string& path);

// Writes bytes to path through a temporary file in the same folder and a
// rename. False, with reason set and no file left behind, on any failure.
bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t size, std::string& reason);

// The temporary name beside path that a save writes first:
// folder + "." + name + ".saving".
std::string temporaryNameFor(const std::string& path);
