#pragma once

// Readers for the files every part of the figure comes from: the faces of
// the library and the catalogue in Models/. A damaged file gives an empty
// object, never a partial one.

class Bitmap;
class Mesh;

// The catalogue of parts and the generic head and ears the face creator
// deforms (a relative path, like the library's Documents/).
extern const char* const kModelsFolder;  // "Models/"

// Reads a picture (scrambled or plain). An own-format BMP whose data ends
// before its header says gives an empty picture.
void readPartTexture(const char* path, Bitmap& out);

// Reads an OBJ mesh (scrambled or plain). A mesh whose triangles name
// vertices the file does not have gives an empty mesh.
void readPartMesh(const char* path, Mesh& out);
